#include "run/CustomSplineFollower.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/World.h"

using namespace throng;

void CustomSplineFollower::onStart() {
    const int n = sampleCount();
    allPoints = splineHolder ? splineHolder->samplePath(n) : std::vector<Vec3>{};
}

void CustomSplineFollower::onPhysicsStep() {
    const int n = sampleCount();
    if (!shouldMove || currentIndex >= n) return;
    // Sampling happened before the first frame; a spline that gained points
    // since has no samples for them.
    if (currentIndex < 0 || static_cast<std::size_t>(currentIndex) >= allPoints.size()) return;

    Object& self = object();
    const float step = world().fixedDeltaTime();
    const Vec3 p = allPoints[static_cast<std::size_t>(currentIndex)];

    // Turn toward the point, level, smoothed.
    Vec3 dir = p - self.position();
    dir.y = 0;
    if (vec::normalized(dir) != Vec3(0.0f)) {
        const Quat look = vec::lookRotation(dir, Vec3(0, 1, 0));
        self.setRotation(vec::slerp(self.rotation(), look, step * moveSpeed / 5.0f));
    }

    // Move straight toward it at the follower's own height.
    const Vec3 here = self.position();
    toPos = Vec3(p.x, here.y, p.z);
    const Vec3 next = vec::moveTowards(here, toPos, moveSpeed * step);
    self.setPosition(next);

    if (vec::distance(next, toPos) < 0.05f && currentIndex < n) ++currentIndex;
}

float CustomSplineFollower::returnPercentage() {
    const int n = sampleCount();
    // Before sampling, or on a spline without points, there is nothing to
    // measure against.
    if (n < 1 || allPoints.size() < static_cast<std::size_t>(n)) return 0.0f;
    const float total = glm::length(allPoints[static_cast<std::size_t>(n - 1)]);
    const Vec3 here = object().position();
    const float current = glm::length(here);
    const float ratio = std::fabs(current / total);
    if (!differenceChached) {
        firstDifference = ratio;
        differenceChached = true;
    }
    // Asked every frame: the line is only put together when the log takes
    // it, in a buffer kept from one frame to the next.
    if (log().should_log(spdlog::level::info)) {
        thread_local std::string line;
        line.assign("totalValueis ");
        appendFloatText(line, total);
        line.append(" currentValue ");
        appendFloatText(line, current);
        log().info(line);
    }
    return here.z >= 0 ? ratio : ratio - firstDifference;
}
