#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/StateDump.h"
#include "platform/spline/TrackSpline.h"
#include "run/CustomSplineFollower.h"
#include "support/Frames.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

// One physics step per frame, so frames count steps.
constexpr double kStep = 0.02;

// Straight and evenly spaced: the samples of a one-segment track land on
// whole units, one unit apart.
const std::vector<Vec3> kStraightAlongZ = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}};

TrackSpline& makeTrack(World& world, std::vector<Vec3> points, Vec3 position = Vec3(0.0f)) {
    Object& track = world.createObject("Track");
    track.setPosition(position);
    auto& spline = track.addComponent<TrackSpline>();
    spline.controlPoints = std::move(points);
    return spline;
}

CustomSplineFollower& makeFollower(World& world, TrackSpline& track, float moveSpeed, Vec3 start = Vec3(0.0f)) {
    Object& o = world.createObject("Follower");
    o.setPosition(start);
    auto& follower = o.addComponent<CustomSplineFollower>();
    follower.moveSpeed = moveSpeed;
    follower.splineHolder = &track;
    return follower;
}

Vec3 jsonVec3(const Json& j) { return Vec3(j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()); }

TEST(SplineFollower, SamplesOncePerControlPointAndHeadsForTheSecondSampleFromAnywhere) {
    World world;
    TrackSpline& track = makeTrack(world, {{0, 0, 0}, {0, 0, 3}, {3, 0, 3}, {3, 0, 6}});
    // Off the track, where heading for sample 0 would go quite another way.
    const Vec3 start(-2, 0.5f, -1);
    CustomSplineFollower& follower = makeFollower(world, track, 1, start);
    follower.canMove();

    world.runFrame(kStep);

    const std::vector<Vec3> samples = track.samplePath(4);
    ASSERT_EQ(follower.points().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_VEC3_NEAR(follower.points()[i], samples[i]);
    const Vec3 target(samples[1].x, start.y, samples[1].z);
    EXPECT_VEC3_NEAR(follower.object().position(), start + vec::normalized(target - start) * 0.02f);
    EXPECT_VEC3_NEAR(jsonVec3(dumpField(world, "Follower", "CustomSplineFollower", "toPos")), target);
    EXPECT_EQ(follower.index(), 1);
}

TEST(SplineFollower, RunsToTheLastSampleAtItsOwnHeightThenStopsForGood) {
    World world;
    // The track is raised; the follower stays on the ground.
    TrackSpline& track = makeTrack(world, kStraightAlongZ, {0, 4, 0});
    // 0.3 per step: four steps per unit, the fourth landing on the sample.
    CustomSplineFollower& follower = makeFollower(world, track, 15);
    Object& self = follower.object();
    follower.canMove();

    for (int frame = 1; frame <= 11; ++frame) {
        world.runFrame(kStep);
        ASSERT_FLOAT_EQ(self.position().y, 0.0f) << "frame " << frame;
    }
    EXPECT_EQ(follower.index(), 3);
    world.runFrame(kStep);
    EXPECT_EQ(follower.index(), 4);
    EXPECT_VEC3_NEAR(self.position(), Vec3(0, 0, 3));
    EXPECT_VEC3_NEAR(jsonVec3(dumpField(world, "Follower", "CustomSplineFollower", "toPos")), Vec3(0, 0, 3));

    stepFrames(world, 10, kStep);
    follower.cannotMove();
    follower.canMove();
    stepFrames(world, 10, kStep);
    EXPECT_EQ(follower.index(), 4);
    EXPECT_VEC3_NEAR(self.position(), Vec3(0, 0, 3));
}

TEST(SplineFollower, PassesAPointOnceWithinReachAndCarriesNothingOver) {
    const struct {
        const char* name;
        float moveSpeed;
        int stepsBeforePass;
        float zBefore, zAtPass, zAfter;
    } cases[] = {
        // Short steps pass the point 0.04 short of it.
        {"0.02 per step", 1, 47, 0.94f, 0.96f, 0.98f},
        // Long steps cannot come within reach without landing on it; the
        // 0.2 left over at the landing is lost.
        {"0.3 per step", 15, 3, 0.9f, 1.0f, 1.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        CustomSplineFollower& follower = makeFollower(world, makeTrack(world, kStraightAlongZ), c.moveSpeed);
        Object& self = follower.object();
        follower.canMove();

        stepFrames(world, c.stepsBeforePass, kStep);
        EXPECT_EQ(follower.index(), 1);
        EXPECT_NEAR(self.position().z, c.zBefore, 1e-4);
        world.runFrame(kStep);
        EXPECT_EQ(follower.index(), 2);
        EXPECT_NEAR(self.position().z, c.zAtPass, 1e-4);
        world.runFrame(kStep);
        EXPECT_EQ(follower.index(), 2);
        EXPECT_NEAR(self.position().z, c.zAfter, 1e-4);
    }
}

TEST(SplineFollower, TurnsTowardThePointByStepTimesSpeedOverFivePerStep) {
    World world;
    // The track runs along +x; the follower starts facing +z, a quarter
    // turn away. 25 units/s at 0.02 s closes a tenth of the angle per step.
    CustomSplineFollower& follower =
        makeFollower(world, makeTrack(world, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), 25);
    follower.canMove();

    for (int k = 1; k <= 3; ++k) {
        world.runFrame(kStep);
        const Vec3 f = follower.object().forward();
        const double yaw = std::atan2(f.x, f.z) * 180.0 / M_PI;
        EXPECT_NEAR(yaw, 90.0 * (1.0 - std::pow(0.9, k)), 1e-3) << "step " << k;
        EXPECT_NEAR(f.y, 0.0f, 1e-6);
    }
}

// Collects the engine log's lines for the life of the test.
class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) { addLogSink(sink_); }
    ~LogCapture() { removeLogSink(sink_); }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& m : sink_->last_raw()) out.emplace_back(m.payload.data(), m.payload.size());
        return out;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

TEST(SplineFollower, ProgressIsTheRatioFromTheOriginLessTheFirstReadingBehindIt) {
    struct Reading {
        Vec3 at;
        float progress;
        const char* current;  // as the log writes it
    };
    const struct {
        const char* name;
        std::vector<Reading> readings;
    } cases[] = {
        {"ahead of the origin: the plain ratio",
         {{{3, 0, 4}, 0.5f, "5"}, {{0, 0, 8}, 0.8f, "8"}, {{6, 0, 8}, 1, "10"}}},
        {"behind the origin: less the first reading; at z 0 and beyond the plain ratio again",
         {{{0, 0, -2}, 0, "2"}, {{0, 0, -1}, -0.1f, "1"}, {{5, 0, 0}, 0.5f, "5"}, {{0, 0, 2.5f}, 0.25f, "2.5"}}},
        {"the first reading is taken wherever the first query finds it",
         {{{0, 0, 6}, 0.6f, "6"}, {{0, 0, -2}, -0.4f, "2"}, {{0, -3, -4}, -0.1f, "5"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        // The last sample is (6, 0, 8) in the world, 10 from the origin; the
        // track's own offset must count.
        TrackSpline& track = makeTrack(world, {{0, 0, 0}, {0, 0, 3}, {0, 0, 5}, {0, 0, 8}}, {6, 0, 0});
        CustomSplineFollower& follower = makeFollower(world, track, 1);
        world.runFrame(kStep);

        LogCapture log;
        std::vector<std::string> expectedLines;
        for (const Reading& r : c.readings) {
            follower.object().setPosition(r.at);
            EXPECT_NEAR(follower.returnPercentage(), r.progress, 1e-5) << "at " << show(r.at);
            expectedLines.push_back(std::string("totalValueis 10 currentValue ") + r.current);
        }
        EXPECT_EQ(log.lines(), expectedLines);
    }
}

}  // namespace
}  // namespace throng::test
