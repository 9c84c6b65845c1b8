#include "run/MatchWidth.h"

#include <cmath>

#include "platform/core/Object.h"

using namespace throng;

void MatchWidth::onStart() { _camera = Ref<Camera>(object().getComponent<Camera>()); }

void MatchWidth::onFrame() {
    if (!is3DCamera) return;
    Camera* c = _camera.get();
    if (!c) return;
    const Vec2 screen = c->screenSize();
    // No screen yet (a window not open): keep the view rather than divide by 0.
    if (screen.x <= 0 || screen.y <= 0) return;
    const float h = horizontalFoV * 0.5f * 0.017453292f;
    const float v = std::atan(std::tan(h) * screen.y / screen.x);
    c->fieldOfView = 2.0f * v * 57.29578f;
}
