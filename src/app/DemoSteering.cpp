#include "app/DemoSteering.h"

#include <exception>

#include "platform/core/Log.h"

namespace app {

namespace {
// A tap, then a drag to the right for a second and back to the left for two,
// then a release: the swerve within its limits. Written for a 1080-pixel
// wide screen: on another the drag starts at the same place on the screen,
// but the swerve follows pixels moved, so the steps keep their length and
// the run is the headless one. `delay` shifts it past a level's loading.
std::vector<throng::TraceEvent> builtInDrag(float scale, double delay) {
    using E = throng::TraceEvent;
    std::vector<E> ev;
    const float y = 500 * scale;
    const float step = 12;
    float x = 540 * scale;
    ev.push_back({delay + 0.5, E::Type::Down, {x, y}, {}, 0});
    ev.push_back({delay + 0.55, E::Type::Up, {x, y}, {}, 0});
    ev.push_back({delay + 1.0, E::Type::Down, {x, y}, {}, 0});
    for (double t = 1.05; t <= 2.0 + 1e-9; t += 0.05) ev.push_back({delay + t, E::Type::Move, {x += step, y}, {}, 0});
    for (double t = 2.05; t <= 4.0 + 1e-9; t += 0.05) ev.push_back({delay + t, E::Type::Move, {x -= step, y}, {}, 0});
    ev.push_back({delay + 4.05, E::Type::Up, {x, y}, {}, 0});
    return ev;
}
}  // namespace

DemoSteering demoSteering(const throng::Assets& assets, bool throughCore, float screenWidth) {
    if (throughCore) {
        try {
            return {throng::readTraceFile(assets.resolve(kDemoTrace).string()), true};
        } catch (const std::exception& e) {
            throng::log().warn("play: the demo '{}' cannot be read ({}); steering with the built-in drag", kDemoTrace,
                               e.what());
        }
    }
    return {builtInDrag(screenWidth / 1080.0f, 0.0), false};
}

}  // namespace app
