// Typed notices: each goes to the listeners of its own type, in the order
// they started listening, and only while their Listening lives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Events.h"

namespace throng::test {
namespace {

struct Scored {
    int points;
};
struct Ended {
    bool won;
};

TEST(Events, ANoticeGoesToItsTypesListenersInTheOrderTheyStarted) {
    Events events;
    std::vector<std::string> heard;
    auto first = events.listen<Scored>([&](const Scored& s) { heard.push_back("first " + std::to_string(s.points)); });
    auto ends = events.listen<Ended>([&](const Ended& e) { heard.push_back(e.won ? "won" : "lost"); });
    auto second =
        events.listen<Scored>([&](const Scored& s) { heard.push_back("second " + std::to_string(s.points)); });

    events.send(Scored{3});
    events.send(Ended{false});
    events.send(3.5);  // a type nobody listens for
    EXPECT_EQ(heard, (std::vector<std::string>{"first 3", "second 3", "lost"}));
}

TEST(Events, AListenerHearsOnlyWhileItsListeningLives) {
    Events events;
    int heardA = 0, heardB = 0;
    Events::Listening b = events.listen<Scored>([&](const Scored&) { ++heardB; });
    {
        Events::Listening a = events.listen<Scored>([&](const Scored&) { ++heardA; });
        events.send(Scored{1});
    }
    events.send(Scored{1});
    EXPECT_EQ(heardA, 1);
    EXPECT_EQ(heardB, 2);

    // Moved, it still hears once; reset, not at all.
    Events::Listening moved = std::move(b);
    events.send(Scored{1});
    EXPECT_EQ(heardB, 3);
    moved.reset();
    events.send(Scored{1});
    EXPECT_EQ(heardB, 3);
}

}  // namespace
}  // namespace throng::test
