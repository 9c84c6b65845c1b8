#pragma once
// The editor's camera: it circles a target point. Yaw turns about the
// world's y (0 looks down +z, as the game's cameras do), pitch tilts the
// view down (positive) or up, and the eye sits `distance` back from the
// target along the view. Left-handed like the game's renderer, so +x draws
// on the right. Screen points are window pixels from the top-left, as the
// mouse gives them.

#include "editor/Geometry.h"

namespace editor {

class OrbitCamera {
public:
    Vec3 target{0.0f};
    float yaw = 0.0f;     // degrees
    float pitch = 30.0f;  // degrees, kept within +-89
    float distance = 20.0f;
    float fieldOfView = 60.0f;  // vertical, degrees
    // The nearest the projection ever clips; from far off it clips further
    // out (a share of the distance), so the depth buffer still tells the
    // track ribbon from the ground 2 cm under it.
    float nearClip = 0.1f;
    float farClip = 5000.0f;
    static constexpr float kNearShare = 0.02f;

    // Degrees turned per pixel dragged.
    static constexpr float kOrbitRate = 0.3f;

    // A drag of (dx, dy) pixels turns the view round the target: right
    // turns it right, down tilts it to look further down.
    void orbit(float dx, float dy);
    // Slides the target in the view plane so that the point under the
    // pointer follows it, for a view `viewHeight` pixels high.
    void pan(float dx, float dy, int viewHeight);
    // Moves toward the target (positive notches) or away, by a share of the
    // distance each notch, never onto or through it.
    void zoom(float notches);
    // Looks at the box from the current direction, near enough that it
    // fills most of a view of the given shape.
    void frame(const Bounds& bounds, float aspect = 1.0f);

    // The view's direction, right and up in the world.
    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    Vec3 eye() const { return target - forward() * distance; }
    Mat4 view() const;
    Mat4 projection(int width, int height) const;
    // The world ray through a screen point of a view of that size.
    Ray ray(float screenX, float screenY, int width, int height) const;
    // A world point's screen point (pixels from the top-left); z is its
    // depth in front of the eye, negative behind it.
    Vec3 toScreen(const Vec3& world, int width, int height) const;
    // World units per pixel at `distance` in front of the eye.
    float unitsPerPixel(float atDistance, int viewHeight) const;
};

}  // namespace editor
