#pragma once
// Which collider layers touch: a symmetric 32 by 32 table, every pair on by
// default. A layer outside 0 to 31 touches everything: the scene loader
// refuses such layers, and code that sets one still gets contacts.

#include <cstdint>

namespace throng {

class CollisionLayers {
public:
    static constexpr int kCount = 32;

    CollisionLayers() {
        for (auto& m : masks_) m = ~0u;
    }

    void set(int a, int b, bool collide) {
        if (!valid(a) || !valid(b)) return;
        setOne(a, b, collide);
        setOne(b, a, collide);
    }
    bool collide(int a, int b) const {
        if (!valid(a) || !valid(b)) return true;
        return (masks_[a] >> b) & 1u;
    }

private:
    static bool valid(int layer) { return layer >= 0 && layer < kCount; }
    void setOne(int x, int y, bool collide) {
        if (collide)
            masks_[x] |= 1u << y;
        else
            masks_[x] &= ~(1u << y);
    }

    uint32_t masks_[kCount];
};

}  // namespace throng
