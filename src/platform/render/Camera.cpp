#include "platform/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/World.h"

namespace throng {

namespace {
Camera* liveCameraUnder(Object& o) {
    if (!o.activeInHierarchy()) return nullptr;
    if (Camera* c = o.getComponent<Camera>(); c && c->enabled()) return c;
    for (Object* child : o.children())
        if (Camera* c = liveCameraUnder(*child)) return c;
    return nullptr;
}
}  // namespace

Camera* Camera::main(World& world) {
    for (Scene* s : world.scenes())
        for (Object* root : s->roots)
            if (Camera* c = liveCameraUnder(*root)) return c;
    return nullptr;
}

Vec2 Camera::screenSize() const { return world().input().screenSize(); }

float Camera::aspect() const {
    Vec2 s = screenSize();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    const Object& o = object();
    return glm::lookAtLH(o.position(), o.position() + o.forward(), o.up());
}

Mat4 Camera::projectionMatrix() const {
    // Game code may set any angle (the follow camera widens with the crowd
    // without a cap), but a view of 180 degrees or more has no projection:
    // the tangent passes through infinity and the picture turns upside down.
    // The projection keeps to the range the field offers, as engines do.
    const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect(), nearClip, farClip);
}

Vec3 Camera::worldToViewportPoint(const Vec3& p) const {
    const Vec4 view = viewMatrix() * Vec4(p, 1.0f);
    const Vec4 clip = projectionMatrix() * view;
    if (clip.w == 0.0f) return Vec3(0.5f, 0.5f, 0.0f);
    const Vec3 ndc = Vec3(clip) / clip.w;
    return Vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z);
}

}  // namespace throng
