/*
 * Sends taps through a world's haptics facility and checks what the device is asked, what is
 * recorded and when a log line stands in for the tap. A fake device notes each request and answers
 * with the abilities a test gave it, and those answers steer what the facility tries next. A tap
 * is recorded once, however many requests it causes. The last test uses the SDL device instead and
 * runs only where no input devices are found.
 */
#include <gtest/gtest.h>

#include "platform/haptics/Haptics.h"
#include "support/CapturedLog.h"

namespace throng::test {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// A device with the abilities a test gives it, writing down what it was asked.
class FakeDevice final : public HapticDevice {
public:
    // The list is held by reference so that the test can still read it after the device has been
    // handed over to the facility.
    FakeDevice(std::vector<std::string>& asked, bool haptics, bool vibrates, bool rumbles)
        : asked_(asked), haptics_(haptics), vibrates_(vibrates), rumbles_(rumbles) {}
    // The request is noted before the answer is given, so refused requests show up in the list
    // too. The answer tells the facility whether anything played.
    bool impact(Impact kind) override {
        asked_.push_back(std::string("impact ") + impactName(kind));
        return haptics_;
    }
    bool vibrate() override {
        asked_.push_back("vibrate");
        return vibrates_;
    }
    // Noted as "rumble 2 soft" for controller 2; a controller of -1 is passed on and noted as it
    // stands.
    bool rumble(int controller, Impact kind) override {
        asked_.push_back("rumble " + std::to_string(controller) + " " + impactName(kind));
        return rumbles_;
    }

private:
    std::vector<std::string>& asked_;
    bool haptics_, vibrates_, rumbles_;
};

TEST(Haptics, EachKindIsRecordedAndSentWithTheGamesOptionsAndPlayedAsThatKind) {
    World world;
    Object& canvas = world.createObject("Canvas");
    Object& gem = world.createObject("Gem");
    std::vector<std::string> asked;
    auto& haptics = Haptics::of(world);
    // The device can do everything, yet only impacts are expected below, since vibration and
    // rumble have to be asked for in the options.
    haptics.setDevice(std::make_unique<FakeDevice>(asked, true, true, true));
    std::vector<HapticTap> sent;
    const auto listening = world.events().listen<HapticTap>([&](const HapticTap& tap) { sent.push_back(tap); });

    haptics.soft(&canvas);
    haptics.light(&gem);
    haptics.heavy();

    EXPECT_EQ(asked, (std::vector<std::string>{"impact soft", "impact light", "impact heavy"}));
    // The taps above pass no options, so these are the defaults as recorded: an array holding one
    // object. Key order counts when ordered_json objects are compared.
    const Json gameOptions = Json::array(
        {{{"fallbackToVibration", false}, {"alsoRumble", false}, {"patternHost", nullptr}, {"controller", -1}}});
    const auto& calls = world.calls().records();
    ASSERT_EQ(calls.size(), 3u);
    const std::pair<const char*, const char*> expected[] = {{"soft", "Canvas"}, {"light", "Gem"}, {"heavy", ""}};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].facility, "haptics");
        EXPECT_EQ(calls[i].call, expected[i].first);
        EXPECT_EQ(calls[i].target, expected[i].second);
        EXPECT_EQ(calls[i].args, gameOptions);
    }
    // Each tap is sent as well, as it is recorded.
    ASSERT_EQ(sent.size(), 3u);
    // The event carries the object itself, where the record has its name; a tap without a target
    // is null here and an empty string there.
    const std::pair<Impact, const Object*> taps[] = {
        {Impact::Soft, &canvas}, {Impact::Light, &gem}, {Impact::Heavy, nullptr}};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].kind, taps[i].first) << i;
        EXPECT_EQ(sent[i].target, taps[i].second) << i;
    }
}

TEST(Haptics, OptionsDecideWhatTheDeviceIsAskedAndNothingPlayedBecomesALogLine) {
    // Kept optional in the table, because having no device differs from having one that can do
    // nothing: only the latter is asked.
    struct Device {
        bool haptics, vibrates, rumbles;
    };
    // Options read in the order fallbackToVibration, alsoRumble, patternHost, controller. The
    // impact is tried first, and vibration only if that is refused and the fallback is on. Rumble
    // is tried whenever alsoRumble is on, whether or not the impact played. The log line appears
    // only if every request was refused: with both options on and no abilities, the device is
    // asked for impact, vibrate and rumble, and then the tap is logged.
    const struct {
        const char* name;
        std::optional<Device> device;
        HapticOptions options;
        std::vector<std::string> asked;
        bool logged;
    } cases[] = {
        {"no device", std::nullopt, {}, {}, true},
        {"a device with haptics", Device{true, true, true}, {}, {"impact soft"}, false},
        {"no haptics, no fallback asked", Device{false, true, true}, {}, {"impact soft"}, true},
        {"no haptics, fallback",
         Device{false, true, false},
         {true, false, nullptr, -1},
         {"impact soft", "vibrate"},
         false},
        {"haptics, fallback not needed", Device{true, true, false}, {true, false, nullptr, -1}, {"impact soft"}, false},
        {"no haptics, fallback fails too",
         Device{false, false, false},
         {true, false, nullptr, -1},
         {"impact soft", "vibrate"},
         true},
        {"rumble as well",
         Device{true, false, true},
         {false, true, nullptr, 2},
         {"impact soft", "rumble 2 soft"},
         false},
        {"only the rumble plays",
         Device{false, false, true},
         {false, true, nullptr, -1},
         {"impact soft", "rumble -1 soft"},
         false},
        {"nothing plays",
         Device{false, false, false},
         {true, true, nullptr, -1},
         {"impact soft", "vibrate", "rumble -1 soft"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        World world;
        std::vector<std::string> asked;
        auto& haptics = Haptics::of(world);
        if (c.device)
            haptics.setDevice(
                std::make_unique<FakeDevice>(asked, c.device->haptics, c.device->vibrates, c.device->rumbles));
        haptics.soft(nullptr, c.options);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(log.at(spdlog::level::info),
                  c.logged ? std::vector<std::string>{"haptics: soft tap"} : std::vector<std::string>{});
        // One record for the tap, even in the case where three requests went to the device.
        ASSERT_EQ(world.calls().records().size(), 1u);
        const Json& opts = world.calls().records()[0].args.at(0);
        EXPECT_EQ(opts["fallbackToVibration"], c.options.fallbackToVibration);
        EXPECT_EQ(opts["alsoRumble"], c.options.alsoRumble);
        EXPECT_EQ(opts["controller"], c.options.controller);
    }
}

TEST(Haptics, APatternHostIsRecordedByItsPath) {
    World world;
    Object& root = world.createObject("Root");
    Object& host = world.createObject("Host", &root);
    // The options hold a pointer, which would mean nothing in a record, so the names from the root
    // down are written instead, joined by slashes.
    Haptics::of(world).light(nullptr, {false, false, &host, -1});
    EXPECT_EQ(world.calls().records().at(0).args.at(0)["patternHost"], "Root/Host");
}

TEST(Haptics, TheSdlDeviceOnAMachineWithoutOneTurnsTapsIntoLogLines) {
    std::error_code ec;
    // is_empty returns false when it fails, so a directory that cannot be read also skips the
    // test.
    if (fs::exists("/dev/input", ec) && !fs::is_empty("/dev/input", ec))
        GTEST_SKIP() << "this machine has input devices, which may rumble";
    CapturedLog log;
    World world;
    auto& haptics = Haptics::of(world);
    haptics.useDevice();
    // Both extra routes are switched on, so the log line below means that impact, vibration and
    // rumble all came to nothing.
    haptics.heavy(nullptr, {true, true, nullptr, -1});
    haptics.light();
    EXPECT_EQ(world.calls().records().size(), 2u);
    const auto info = log.at(spdlog::level::info);
    // The lines are searched for, not counted, so other info lines would not upset the test.
    EXPECT_NE(std::find(info.begin(), info.end(), "haptics: heavy tap"), info.end());
    EXPECT_NE(std::find(info.begin(), info.end(), "haptics: light tap"), info.end());
}

}  // namespace
}  // namespace throng::test
