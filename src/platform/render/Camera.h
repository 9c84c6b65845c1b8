#pragma once
// A perspective camera looking down its object's +z. The vertical field of
// view is in degrees; the screen is the input's screen size in pixels (the
// window's, or --screen headless).

#include "platform/scene/Table.h"

namespace throng {

class Camera final : public Component {
    THRONG_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Color background{0.55f, 0.8f, 0.95f, 1};

    // The camera the world is seen through: the first live one in scene
    // order (depth first), as the renderer picks it; null when there is none.
    static Camera* main(World& world);

    static void describe(Table<Camera>& t) {
        t.setting("fieldOfView", &Camera::fieldOfView).tooltip("Vertical, degrees").range(1.0f, 179.0f);
        t.setting("nearClip", &Camera::nearClip);
        t.setting("farClip", &Camera::farClip);
        t.setting("background", &Camera::background);
    }

    // Pixels of the screen it draws to.
    Vec2 screenSize() const;
    float aspect() const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;
    // (x, y) in [0, 1] from the bottom-left of the view, z the distance in
    // front of the camera (negative behind it).
    Vec3 worldToViewportPoint(const Vec3& world) const;
};

}  // namespace throng
