/*
 * Turns pointer movement into a camera that circles a target point, and converts between screen
 * and world. orbit(), pan(), zoom() and frame() change only yaw, pitch, target and distance; the
 * axes, matrices and rays are worked out from these on each call, so nothing needs refreshing. The
 * convention is left-handed, looking along +z at zero angles.
 */
#include "editor/OrbitCamera.h"

#include <glm/gtc/matrix_transform.hpp>

namespace editor {

namespace {
// Stops short of 90 degrees, so an orbit cannot tip over the pole.
constexpr float kPitchLimit = 89.0f;
constexpr float kZoomStep = 0.85f;  // the distance kept per notch toward the target
constexpr float kNearest = 0.05f;
constexpr float kFarthest = 4000.0f;

throng::Quat turn(float yaw, float pitch) { return throng::vec::fromEuler(Vec3(pitch, yaw, 0)); }
}  // namespace

void OrbitCamera::orbit(float dx, float dy) {
    // fmod() keeps the sign, so yaw stays between -360 and 360: -370 becomes -10.
    yaw = std::fmod(yaw + dx * kOrbitRate, 360.0f);
    pitch = std::clamp(pitch + dy * kOrbitRate, -kPitchLimit, kPitchLimit);
}

void OrbitCamera::pan(float dx, float dy, int viewHeight) {
    const float k = unitsPerPixel(distance, viewHeight);
    // Dragging right takes the world right with the pointer: the target
    // moves left. Screen y grows downward.
    target += -right() * (dx * k) + up() * (dy * k);
}

void OrbitCamera::zoom(float notches) {
    // Each notch multiplies the distance: from 10, two notches give 7.225 and minus one gives
    // about 11.76.
    distance = std::clamp(distance * std::pow(kZoomStep, notches), kNearest, kFarthest);
}

void OrbitCamera::frame(const Bounds& bounds, float aspect) {
    if (bounds.empty()) return;
    target = bounds.centre();
    // Fits a sphere around the bounds; the floor of 0.5 keeps a single point from pulling the
    // camera onto it.
    const float radius = std::max(0.5f * glm::length(bounds.size()), 0.5f);
    const float halfV = glm::radians(fieldOfView) * 0.5f;
    const float halfH = std::atan(std::tan(halfV) * std::max(aspect, 1e-3f));
    // The narrower angle decides. With 30 degrees and radius 2 the distance is 2 / 0.5 * 1.05 =
    // 4.2.
    const float half = std::min(halfV, halfH);
    distance = std::clamp(radius / std::sin(half) * 1.05f, kNearest, kFarthest);
}

Vec3 OrbitCamera::forward() const { return turn(yaw, pitch) * Vec3(0, 0, 1); }
Vec3 OrbitCamera::right() const { return turn(yaw, pitch) * Vec3(1, 0, 0); }
Vec3 OrbitCamera::up() const { return turn(yaw, pitch) * Vec3(0, 1, 0); }

Mat4 OrbitCamera::view() const { return glm::lookAtLH(eye(), target, up()); }

Mat4 OrbitCamera::projection(int width, int height) const {
    const float aspect = static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
    // The near plane moves out with the distance, and the far plane is kept at least twice as far,
    // so the depth range is never empty.
    const float nearest = std::max(nearClip, distance * kNearShare);
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearest, std::max(farClip, nearest * 2));
}

Ray OrbitCamera::ray(float screenX, float screenY, int width, int height) const {
    const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    const float ndcX = 2.0f * screenX / w - 1.0f;
    // Screen y grows downward, so it is flipped: the top row gives 1 and the bottom gives -1.
    const float ndcY = 1.0f - 2.0f * screenY / h;
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const Vec3 dir = forward() + right() * (ndcX * tanHalf * (w / h)) + up() * (ndcY * tanHalf);
    return {eye(), glm::normalize(dir)};
}

Vec3 OrbitCamera::toScreen(const Vec3& world, int width, int height) const {
    const Vec4 clip = projection(width, height) * view() * Vec4(world, 1.0f);
    const float depth = glm::dot(world - eye(), forward());
    // A point level with the eye has no screen position, and dividing would blow up. The depth is
    // negative behind the eye, where x and y still come out as numbers, so callers should look at
    // z first.
    if (std::abs(clip.w) < 1e-9f) return Vec3(0, 0, depth);
    const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
    const float y = (0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(height);
    return Vec3(x, y, depth);
}

float OrbitCamera::unitsPerPixel(float atDistance, int viewHeight) const {
    return 2.0f * atDistance * std::tan(glm::radians(fieldOfView) * 0.5f) / static_cast<float>(std::max(viewHeight, 1));
}

}  // namespace editor
