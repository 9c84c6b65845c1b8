#include "platform/physics/Body.h"

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"

namespace throng {

void Body::addForce(const Vec3& f, ForceMode mode) {
    const float m = mass > 0 ? mass : 1.0f;
    switch (mode) {
        case ForceMode::Force: force_ += f; break;
        case ForceMode::Acceleration: force_ += f * m; break;
        case ForceMode::Impulse: velocity += f / m; break;
        case ForceMode::VelocityChange: velocity += f; break;
    }
}

Body* Collider::attachedBody() const { return object().getComponentInParent<Body>(); }

}  // namespace throng
