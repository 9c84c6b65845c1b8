// The demo track (a level without level objects) played through `throng simulate` with a scripted
// tap and a drag right then left (tests/fixtures/traces/tap-drag.json): the
// run starts on the tap, the leader swerves with the drag inside the track's
// limits, and the follower ends on the last sample of the track.

#include <gtest/gtest.h>

#include <string>

#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

using Json = nlohmann::ordered_json;

const Json& objectAt(const Json& dump, const std::string& path) {
    for (const Json& o : dump["objects"])
        if (o["path"] == path) return o;
    throw std::runtime_error("the dump has no object " + path);
}

const Json& fieldsOf(const Json& object, const std::string& type) {
    for (const Json& c : object["components"])
        if (c["type"] == type) return c["fields"];
    throw std::runtime_error("no " + type + " on " + object["path"].get<std::string>());
}

// The level after `seconds` of the drag trace.
Json playDemoLevel(const std::string& seconds, const TempDir& dir) {
    const auto dump = dir / ("dump-" + seconds + ".json");
    const auto r = runThrong("simulate scenes/demo.json --seconds " + seconds + " --input " +
                                 quoted(traceFixture("tap-drag.json").string()) + " --dump " + quoted(dump.string()),
                             dir);
    if (r.status != 0) throw std::runtime_error("throng simulate failed:\n" + r.err);
    return readJson(dump);
}

TEST(DemoLevel, TapStartsTheRunTheLeaderSwervesWithTheDragAndTheFollowerReachesTheEnd) {
    TempDir dir;
    // The right drag ends at 2 s, the left one at 3 s; each is longer than the
    // track is wide, so the leader is pushed against each limit in turn.
    const Json afterRight = playDemoLevel("2", dir);
    const Json atEnd = playDemoLevel("60", dir);

    const Json& limits = fieldsOf(objectAt(atEnd, "Track/Follower/Leader"), "PlayerMovement");
    const float xMin = limits["xMin"], xMax = limits["xMax"];
    EXPECT_EQ(xMin, -3.0f);
    EXPECT_EQ(xMax, 3.0f);

    const float xRight = objectAt(afterRight, "Track/Follower/Leader")["localPosition"][0];
    EXPECT_GT(xRight, 0.0f);
    EXPECT_LE(xRight, xMax);
    const float xEnd = objectAt(atEnd, "Track/Follower/Leader")["localPosition"][0];
    EXPECT_LT(xEnd, 0.0f);
    EXPECT_GE(xEnd, xMin);

    const Json& follower = objectAt(atEnd, "Track/Follower");
    const Json& run = fieldsOf(follower, "CustomSplineFollower");
    const Json& samples = run["allPoints"];
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(run["currentIndex"], samples.size());
    const Json& last = samples.back();
    EXPECT_NEAR(follower["position"][0].get<double>(), last[0].get<double>(), 1e-3);
    EXPECT_NEAR(follower["position"][2].get<double>(), last[2].get<double>(), 1e-3);
    // The start panel went away on the tap.
    EXPECT_EQ(objectAt(atEnd, "Canvas/StartPanel")["activeSelf"], false);
}

}  // namespace
}  // namespace throng::test
