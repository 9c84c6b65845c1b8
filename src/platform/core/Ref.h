#pragma once
// Ref<T>: a handle to an object or a component that reads as absent once the
// target's destruction has taken effect. Never keep a raw pointer across
// frames; keep a Ref.
//
// Every object and component owns a small shared "life" cell. Destruction
// flips it; every Ref sees that at once. The memory of a destroyed target is
// released only at the end of the frame, so even a raw pointer taken during
// the frame never dangles within it.

#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/core/Assert.h"

namespace throng {

struct Life {
    bool alive = true;
};
using LifeToken = std::shared_ptr<Life>;

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? p->lifeToken() : nullptr) {}
    Ref(T& p) : Ref(&p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        THRONG_ASSERT(p, "Ref: the target is absent (never set, or destroyed); check the Ref first");
        return p;
    }
    T& operator*() const { return *operator->(); }

    // Identity of what was once set, alive or not (for remapping and dumps).
    T* raw() const { return ptr_; }
    bool isSet() const { return ptr_ != nullptr; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* ptr_ = nullptr;
    LifeToken life_;
};

}  // namespace throng
