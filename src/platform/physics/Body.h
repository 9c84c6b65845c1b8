#pragma once
// A physics body. Colliders on its object and on descendants without a body
// of their own form one compound that moves with it and reports its contacts
// to it.

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Table.h"

namespace throng {

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Body final : public Component {
    THRONG_COMPONENT(Body)
public:
    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    // The solver never moves the body along a frozen axis; code still may.
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    Vec3 velocity{0.0f};

    static void describe(Table<Body>& t) {
        t.setting("mass", &Body::mass).tooltip("Kilograms").range(0.001f, 1000.0f);
        t.setting("useGravity", &Body::useGravity);
        t.setting("isKinematic", &Body::isKinematic).tooltip("Moved by code only; pushes others, is not pushed");
        t.setting("freezeRotation", &Body::freezeRotation).tooltip("Contacts never turn the body");
        t.setting("freezePositionX", &Body::freezePositionX).tooltip("Contacts never move the body along world x");
        t.setting("freezePositionY", &Body::freezePositionY);
        t.setting("freezePositionZ", &Body::freezePositionZ).tooltip("Contacts never move the body along world z");
        t.state("velocity", &Body::velocity);
    }

    // Velocity change and impulse act independently of nothing but mass as
    // their names say; force and acceleration act over the next step.
    void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
    const Vec3& pendingForce() const { return force_; }
    void clearPendingForce() { force_ = Vec3(0.0f); }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorld::Impl;
    Vec3 force_{0.0f};  // accumulated force (N) for the next step
    int32_t physicsIndex_ = -1;
};

}  // namespace throng
