#pragma once
// A scene's physics settings: gravity and the layer pairs that never touch.
// Applied to the world's physics when the object is created.

#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Table.h"

namespace throng {

class PhysicsSettings final : public Component {
    THRONG_COMPONENT(PhysicsSettings)
public:
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    // Each entry [a, b]: colliders of layer a and layer b pass through each
    // other and report no contact (the overlap query still sees both).
    std::vector<Vec2> ignoredLayerPairs;

    static void describe(Table<PhysicsSettings>& t) {
        t.setting("gravity", &PhysicsSettings::gravity).tooltip("Metres per second squared");
        t.setting("ignoredLayerPairs", &PhysicsSettings::ignoredLayerPairs)
            .tooltip("Pairs of collider layers that never touch, e.g. [[8, 8]]");
    }

protected:
    void onCreate() override {
        PhysicsWorld& p = PhysicsWorld::of(world());
        p.setGravity(gravity);
        for (const Vec2& pair : ignoredLayerPairs)
            p.setLayersCollide(static_cast<int>(pair.x), static_cast<int>(pair.y), false);
    }
};

}  // namespace throng
