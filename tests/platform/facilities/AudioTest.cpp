/*
 * Plays clips through a world's audio facility and checks how many are sounding, which calls were
 * recorded and what was warned about. A test opens the facility on an assets directory, then
 * preloads or plays clips by bare name. Playing is recorded even when nothing can be heard, while
 * preloading leaves no record. The last test reads the game's own wave files byte by byte to hold
 * them to one format.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/audio/Audio.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

namespace throng::test {
namespace {

namespace fs = std::filesystem;

// Bare names, as preload takes them; the last test adds the directory and ".wav" to read the files
// themselves.
const char* const kSounds[] = {"gate-gain", "gate-loss", "pop", "diamond", "win", "lose", "click"};

class AudioTest : public ::testing::Test {
protected:
    // A skip raised in SetUp also keeps the test body from running.
    void SetUp() override {
        // The environment's driver would override the one a test asks for.
        if (std::getenv("SDL_AUDIODRIVER")) GTEST_SKIP() << "SDL_AUDIODRIVER is set";
    }
};

TEST_F(AudioTest, OneShotsOverlapOnOnePlayerUpToItsChannels) {
    World world;
    Object& gate = world.createObject("Gate");
    auto& audio = Audio::of(world);
    ASSERT_TRUE(audio.open(Assets(THRONG_TEST_ASSETS)));
    EXPECT_EQ(audio.sounding(), 0);

    // "win" lasts 0.8 s, far longer than this test takes to play it.
    for (int i = 0; i < 3; ++i) audio.playOneShot("win", &gate);
    EXPECT_EQ(audio.sounding(), 3);
    // With the three above this makes 23 requests. The count has to stop at kChannels while all 23
    // are recorded, so raising kChannels above 23 would need more plays here.
    for (int i = 0; i < 20; ++i) audio.playOneShot("win");
    EXPECT_EQ(audio.sounding(), Audio::kChannels);

    const auto& calls = world.calls().records();
    ASSERT_EQ(calls.size(), 23u);
    EXPECT_EQ(calls[0].facility, "audio");
    EXPECT_EQ(calls[0].call, "playOneShot");
    EXPECT_EQ(calls[0].target, "Gate");
    EXPECT_EQ(calls[0].args, nlohmann::ordered_json::array({"win"}));
    // Index 22 is the last play, made without an object, which is recorded as an empty target.
    EXPECT_EQ(calls[22].target, "");
}

TEST_F(AudioTest, AClipIsLoadedOnceAndKept) {
    // A private copy of the assets, since the test deletes the clip's file.
    TempDir assets;
    fs::create_directories(assets / "sounds");
    fs::copy_file(fs::path(THRONG_TEST_ASSETS) / "sounds" / "win.wav", assets / "sounds" / "win.wav");

    World world;
    auto& audio = Audio::of(world);
    ASSERT_TRUE(audio.open(Assets(assets.path())));
    ASSERT_TRUE(audio.preload("win"));
    // With the file gone before the first play, the clip can sound only from what preload kept.
    fs::remove(assets / "sounds" / "win.wav");
    audio.playOneShot("win");
    EXPECT_EQ(audio.sounding(), 1);

    // Another player has a cache of its own, and the file has gone.
    World other;
    auto& fresh = Audio::of(other);
    ASSERT_TRUE(fresh.open(Assets(assets.path())));
    EXPECT_FALSE(fresh.preload("win"));
}

TEST_F(AudioTest, AClipThatCannotPlayIsWarnedAboutOnceAndStaysSilent) {
    TempDir assets;
    fs::create_directories(assets / "sounds");
    writeText(assets / "sounds" / "notes.wav", "not a sound");
    const struct {
        const char* name;
        const char* clip;
    } cases[] = {{"no such file", "nope"}, {"outside the assets", "../../nope"}, {"not a sound", "notes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        // A new world for each case, so that a warning already given in one case cannot silence
        // the next.
        World world;
        auto& audio = Audio::of(world);
        ASSERT_TRUE(audio.open(Assets(assets.path())));
        audio.playOneShot(c.clip);
        audio.playOneShot(c.clip);
        EXPECT_FALSE(audio.preload(c.clip));
        EXPECT_EQ(audio.sounding(), 0);
        // Two plays are recorded; the preload is not.
        EXPECT_EQ(world.calls().records().size(), 2u);
        const auto warnings = log.warnings();
        // Three requests for the same bad clip, two plays and a preload, share a single warning.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(std::string("'") + c.clip + "'"), std::string::npos) << warnings[0];
    }
}

TEST_F(AudioTest, WithoutAnOutputPlayGoesOnSilentAndRecorded) {
    const struct {
        const char* name;
        const char* driver;  // null: never opened
        std::size_t warnings;
    } cases[] = {{"never opened", nullptr, 0}, {"no such driver", "no-such-driver", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        World world;
        auto& audio = Audio::of(world);
        if (c.driver) {
            EXPECT_FALSE(audio.open(Assets(THRONG_TEST_ASSETS), c.driver));
        }
        // A null driver skips open altogether, so this covers both audio that was never opened and
        // audio whose open failed.
        EXPECT_FALSE(audio.isOpen());
        audio.playOneShot("pop");
        EXPECT_FALSE(audio.preload("pop"));
        EXPECT_EQ(audio.sounding(), 0);
        EXPECT_EQ(world.calls().records().size(), 1u);
        // The one warning comes from the failed open; playing and preloading without an output add
        // none.
        EXPECT_EQ(log.warnings().size(), c.warnings);
    }
    // A failed open leaves nothing behind that keeps the next one from working.
    World world;
    // SDL's audio subsystem belongs to the process, not to a world, so a failure above could still
    // reach this new one.
    EXPECT_TRUE(Audio::of(world).open(Assets(THRONG_TEST_ASSETS)));
}

// Reads a little-endian number of up to four bytes, highest byte first. 22050 is stored as 22 56
// 00 00 in hex, so v goes 0, 0, 0x56, 0x5622. The cast to unsigned char keeps bytes from 0x80 up
// from being sign-extended where char is signed.
uint32_t le(const std::string& b, std::size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
    return v;
}

TEST_F(AudioTest, TheGamesSoundsAreSmallMonoWavesThatLoad) {
    World world;
    auto& audio = Audio::of(world);
    ASSERT_TRUE(audio.open(Assets(THRONG_TEST_ASSETS)));
    for (const char* name : kSounds) {
        SCOPED_TRACE(name);
        const std::string bytes = readText(fs::path(THRONG_TEST_ASSETS) / "sounds" / (std::string(name) + ".wav"));
        // At 22050 samples a second of two bytes each, 40 KiB holds about 0.93 s of sound.
        EXPECT_LT(bytes.size(), 40u * 1024);
        // Stops here on a file too short for a plain 44-byte wave header, before the fields below
        // are read.
        ASSERT_GE(bytes.size(), 44u);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        // Bytes 4 to 7 hold a size and are skipped. The fixed offsets below are right only because
        // the format chunk is shown here to follow "WAVE" directly.
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le(bytes, 20, 2), 1u) << "PCM";
        EXPECT_EQ(le(bytes, 22, 2), 1u) << "channels";
        EXPECT_EQ(le(bytes, 24, 4), 22050u) << "sample rate";
        EXPECT_EQ(le(bytes, 34, 2), 16u) << "bits per sample";
        EXPECT_TRUE(audio.preload(name));
    }
}

}  // namespace
}  // namespace throng::test
