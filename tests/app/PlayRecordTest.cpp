// A play's input written with `throng play --record` replays through
// `throng simulate --input` to the very same state.

#include <gtest/gtest.h>

#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

TEST(PlayRecord, ARecordedPlayReplaysToTheSameDumpByteForByte) {
    TempDir dir;
    const auto trace = dir / "play.json", played = dir / "played.json", replayed = dir / "replayed.json";
    const auto p = runThrong(
        "play --headless --seconds 5 --record " + quoted(trace.string()) + " --dump " + quoted(played.string()), dir);
    ASSERT_EQ(p.status, 0) << p.err;
    const auto r = runThrong(
        "simulate 0 --seconds 5 --input " + quoted(trace.string()) + " --dump " + quoted(replayed.string()), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string a = readText(played), b = readText(replayed);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the replay's dump differs from the play's";
    // The trace carries the frame delta and the pointer the play was given.
    const auto events = readJson(trace);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0]["type"], "frame");
    bool pressed = false;
    for (const auto& e : events) pressed = pressed || e["type"] == "down";
    EXPECT_TRUE(pressed);
}

}  // namespace
}  // namespace throng::test
