#pragma once
// What the window tests share: an offscreen window (SDL's offscreen driver
// on Mesa, no display needed; the test skips where no GL 3.3 context can be
// made), the frame read back as an image, and colour checks that allow for
// the scene's shading.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/gl/Window.h"

namespace throng::test {

// Sets a variable for the test's life and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

struct Rgb {
    int r = 0, g = 0, b = 0;
    int luma() const { return (r * 3 + g * 6 + b) / 10; }
};

// Rows from the top, as the picture reads; `at` takes the game's screen
// coordinates (pixels from the bottom-left).
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    Rgb at(int x, int yFromBottom) const {
        const int y = height - 1 - yFromBottom;
        const std::size_t i =
            3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    Rgb at(Vec2 p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // The share of pixels in the box of half-size `r` around `centre` (screen
    // coordinates) for which `pred` holds.
    template <class Pred>
    double share(Vec2 centre, int r, Pred pred) const {
        int hit = 0, all = 0;
        for (int y = static_cast<int>(centre.y) - r; y <= static_cast<int>(centre.y) + r; ++y)
            for (int x = static_cast<int>(centre.x) - r; x <= static_cast<int>(centre.x) + r; ++x) {
                if (!inside(x, y)) continue;
                ++all;
                if (pred(at(x, y))) ++hit;
            }
        return all ? static_cast<double>(hit) / all : 0.0;
    }

    // The same over the ring between radii `inner` and `outer`.
    template <class Pred>
    double shareInRing(Vec2 centre, float inner, float outer, Pred pred) const {
        int hit = 0, all = 0;
        const int r = static_cast<int>(std::ceil(outer));
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                const int x = static_cast<int>(centre.x) + dx, y = static_cast<int>(centre.y) + dy;
                if (d < inner || d > outer || !inside(x, y)) continue;
                ++all;
                if (pred(at(x, y))) ++hit;
            }
        return all ? static_cast<double>(hit) / all : 0.0;
    }
};

inline std::optional<Image> readFrame(const GlWindow& w, std::string& error) {
    Image img;
    img.width = w.width();
    img.height = w.height();
    if (!w.readPixels(img.rgb, error)) return std::nullopt;
    return img;
}

// Whether a pixel shows `c` lit more or less brightly: the same hue (the
// direction of its colour), whatever the light did to its brightness.
inline bool sameHue(Rgb p, Color c, float minCosine = 0.985f) {
    const Vec3 a(static_cast<float>(p.r), static_cast<float>(p.g), static_cast<float>(p.b));
    const Vec3 b(c.r, c.g, c.b);
    if (glm::length(a) < 20.0f || glm::length(b) < 1e-4f) return false;
    return glm::dot(glm::normalize(a), glm::normalize(b)) >= minCosine;
}

inline bool near(Rgb p, Rgb q, int tolerance) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
}

inline Rgb toRgb(Color c) {
    auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

}  // namespace throng::test
