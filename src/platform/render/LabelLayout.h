#pragma once
// Where the world's labels go on the screen. A crowd's count, a gate's
// number and a step's multiplier are read, not looked at as part of the
// scene, so they are drawn over the picture, facing the viewer whatever way
// the camera turns, and never on one another:
//
// - each label is centred where its object projects, its letters as high
//   as its size at that distance;
// - the nearest label keeps its place; each one further away takes the
//   nearest free place around its own (a little up or down before aside),
//   clear of the labels already placed and of what the interface draws;
// - a label that had to move keeps its move while that place stays free,
//   so it does not flicker between two places as the crowd passes.
//
// Headless: the renderer measures the texts and draws the result; the
// tests check the same rectangles it draws.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Canvas.h"

namespace throng {

class Camera;
class World;

// How wide a line of text is, and how its letters stand on the baseline,
// all in letter heights (a capital is 1 high).
struct TextMetrics {
    std::function<float(std::string_view)> width;
    float ascent = 1.2f;
    float descent = -0.25f;
};

struct LabelRequest {
    Vec3 at;  // world point it is centred on
    std::string text;
    float size = 1;                // letter height, world units
    float maxWidth = 0;            // widest it may be, world units; 0: no limit
    uint64_t key = 0;              // the same label from frame to frame (its object's serial)
    const void* source = nullptr;  // handed back untouched
};

struct PlacedLabel {
    const void* source = nullptr;
    std::string text;
    ScreenRect rect;         // the letters and their rim, screen pixels from the bottom-left
    float letterHeight = 0;  // pixels
    Vec2 anchor{0};          // where its object projects
    float depth = 0;         // in front of the camera, world units
    bool clear = true;       // false: no free place was found; drawn where it is
};

class LabelLayout {
public:
    // The rim round a label's letters and the gap kept to its neighbours,
    // in its letter heights.
    static constexpr float kRim = 0.13f;
    static constexpr float kGap = 0.12f;

    // Places the labels the camera sees on a screen of `screen` pixels,
    // clear of each other and of `keepClear`. Labels behind the camera,
    // beyond its far clip or wholly off the screen are left out. The result
    // runs from the farthest to the nearest, the order to draw them in.
    std::vector<PlacedLabel> place(const Camera& camera, Vec2 screen, const std::vector<LabelRequest>& labels,
                                   const std::vector<ScreenRect>& keepClear, const TextMetrics& metrics);

    // What the live interface draws, in screen pixels: its images and the
    // boxes of its texts' letters. None while an image covers (nearly) the
    // whole screen: a panel, the loading screen, over which the world is
    // only a backdrop.
    static std::vector<ScreenRect> interfaceShapes(World& world, const TextMetrics& metrics);

private:
    std::unordered_map<uint64_t, Vec2> moved_;  // by key: the last move a label needed
};

// Whether two rectangles share any area (touching edges do not).
bool overlaps(const ScreenRect& a, const ScreenRect& b);

}  // namespace throng
