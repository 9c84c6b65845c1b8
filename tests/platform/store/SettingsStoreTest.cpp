/*
 * Runs a store of named integers through its whole life: opening a JSON file, reading and setting
 * keys, saving, and recovering from bad content. The store belongs to a World, so a test ends a
 * run by destroying that World and begins the next by opening the same path from a new one. Values
 * set during a run reach the disk at the end of a frame or when the store is destroyed, and the
 * tests look at the raw file text around both moments. Where warnings are counted, a CapturedLog
 * is created before the open, because loading can already warn. The last test runs the writer in a
 * forked process and kills it.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <memory>
#include <random>

#include "platform/store/SettingsStore.h"
#include "support/CapturedLog.h"
#include "support/Frames.h"
#include "support/TempDir.h"

namespace throng::test {
namespace {

namespace fs = std::filesystem;

// Spells out the name the store gives to a file it puts aside. The suffix goes after the whole
// file name, extension included, and += adds no separator: settings.json with n = 1 becomes
// settings.json.damaged-1 in the same folder.
fs::path asideOf(const fs::path& file, int n) {
    fs::path p = file;
    p += ".damaged-" + std::to_string(n);
    return p;
}

TEST(SettingsStore, KeepsNamedIntegersAcrossRunsInASortedFile) {
    TempDir dir;
    const fs::path file = dir / "data" / "settings.json";  // the folder is made on open
    {
        World world;
        auto& store = SettingsStore::of(world);
        store.open(file);
        // A missing key reads as 0, or as the caller's default, and asking with a default must not
        // create the key; the second run checks that again from the file.
        EXPECT_EQ(store.getInt("start"), 0);
        EXPECT_EQ(store.getInt("start", 7), 7);
        EXPECT_FALSE(store.hasKey("start"));

        // The keys are set out of alphabetical order and SCENEX is set twice, so the file text
        // below can only match if the store sorts its keys and lets the later value win. INT_MAX
        // and INT_MIN check the ends of the range.
        store.setInt("SCENEX", 3);
        store.setInt("CURRENTLEVEL", -2);
        store.setInt("BEST", INT_MAX);
        store.setInt("COLOR", INT_MIN);
        store.setInt("SCENEX", 4);
        EXPECT_EQ(store.getInt("SCENEX", 9), 4);
        EXPECT_TRUE(store.hasKey("SCENEX"));

        // Writes are recorded, reads are not.
        std::vector<nlohmann::ordered_json> written;
        // Both SCENEX writes must appear here, since the record lists calls and not final values.
        for (const auto& r : world.calls().records()) {
            EXPECT_EQ(r.facility, "store");
            EXPECT_EQ(r.call, "setInt");
            EXPECT_EQ(r.target, "");
            written.push_back(r.args);
        }
        // Each inner pair turns into a two-element JSON array of key and value, listed in the
        // order of the calls.
        EXPECT_EQ(written,
                  (std::vector<nlohmann::ordered_json>{
                      {"SCENEX", 3}, {"CURRENTLEVEL", -2}, {"BEST", INT_MAX}, {"COLOR", INT_MIN}, {"SCENEX", 4}}));
    }
    // No frame ran in the block above, so this text was written when the World, and the store with
    // it, went out of scope.
    EXPECT_EQ(readText(file),
              "{\n  \"BEST\": 2147483647,\n  \"COLOR\": -2147483648,\n  \"CURRENTLEVEL\": -2,\n"
              "  \"SCENEX\": 4\n}\n");

    World world;
    auto& store = SettingsStore::of(world);
    store.open(file);
    EXPECT_EQ(store.getInt("SCENEX"), 4);
    EXPECT_EQ(store.getInt("CURRENTLEVEL"), -2);
    EXPECT_EQ(store.getInt("BEST"), INT_MAX);
    // The default of 5 must lose to the stored value, even at the lowest int.
    EXPECT_EQ(store.getInt("COLOR", 5), INT_MIN);
    EXPECT_FALSE(store.hasKey("start"));
}

// Each text here fails as a whole document, so no key survives. That includes BEST, which stands
// intact before the bad part in the last two cases; a value that parses but has the wrong kind is
// the business of the next test.
TEST(SettingsStore, ADamagedFileIsPutAsideAndPlayGoesOnFromDefaults) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut off", "{\"SCENEX\": 3,"},
        {"not JSON", "SCENEX=3"},
        {"an array", "[1, 2]"},
        {"a bare number", "3"},
        {"a number beyond a double", "{\"BEST\": 1, \"SCENEX\": 1e400}"},
        // Deeper than any reader may walk: refused while parsing, not by a
        // crash on every later start.
        {"nested a hundred thousand deep",
         "{\"BEST\": 1, \"SCENEX\": " + std::string(100000, '[') + std::string(100000, ']') + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "settings.json";
        writeText(file, c.text);
        // Must exist before the open, which is where the warning is given.
        CapturedLog log;
        World world;
        auto& store = SettingsStore::of(world);
        store.open(file);

        EXPECT_FALSE(store.hasKey("SCENEX"));
        EXPECT_FALSE(store.hasKey("BEST"));
        EXPECT_EQ(store.getInt("SCENEX", 1), 1);
        // putAside() returns the path the damaged file was moved to. The original path is then
        // free until the next save, and the moved copy must match the input byte for byte.
        EXPECT_EQ(store.putAside(), asideOf(file, 1));
        EXPECT_EQ(readText(asideOf(file, 1)), c.text);
        EXPECT_FALSE(fs::exists(file));
        const auto warnings = log.warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("damaged"), std::string::npos) << warnings[0];

        // Play goes on and saves afresh.
        store.setInt("SCENEX", 5);
        // The value was set between frames, so it is the end of this frame that puts it on the
        // disk. The first World is still alive when the second one opens the file, so the save
        // cannot come from its destruction.
        world.runFrame(kFrameDt);
        World next;
        auto& reopened = SettingsStore::of(next);
        reopened.open(file);
        EXPECT_EQ(reopened.getInt("SCENEX"), 5);
        // An empty path means this open had nothing to put aside.
        EXPECT_TRUE(reopened.putAside().empty());
    }
}

// One bad value costs that key alone: the others are kept, the damaged file
// is kept aside, and the file on the disk holds the good keys at once.
TEST(SettingsStore, ABadValueTakesItsDefaultAndEveryGoodKeyIsKept) {
    // Every value here is valid JSON but not a 32-bit integer. 2147483648 is one above INT_MAX and
    // -2147483649 one below INT_MIN. 1e3 is refused although it equals 1000, because the parser
    // takes exponent form as floating point, hence 1000.0 in the warning. The array 999 deep still
    // parses, so it costs only its own key, unlike the far deeper one in the test before.
    const struct {
        const char* name;
        std::string value;  // SCENEX's, beside a good BEST and DIAMONDS
        std::string shown;  // how the warning shows it
    } cases[] = {
        {"a text", "\"5\"", "'SCENEX' is \"5\""},
        {"a fraction", "3.5", "'SCENEX' is 3.5"},
        {"a flag", "true", "'SCENEX' is true"},
        {"a null", "null", "'SCENEX' is null"},
        {"an object", "{\"a\": 1}", "'SCENEX' is an object of 1 keys"},
        {"above 32 bits", "2147483648", "'SCENEX' is 2147483648"},
        {"below 32 bits", "-2147483649", "'SCENEX' is -2147483649"},
        {"in exponent form", "1e3", "'SCENEX' is 1000.0"},
        {"a long text", "\"" + std::string(100000, 'x') + "\"", "'SCENEX' is a text of 100000 characters"},
        {"an array 999 deep", std::string(999, '[') + std::string(999, ']'), "'SCENEX' is an array of 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "settings.json";
        const std::string text = "{\"BEST\": 4, \"SCENEX\": " + c.value + ", \"DIAMONDS\": 37}";
        // The read-only pass has to come first: both passes share one folder, and the put-aside
        // file made by the saving pass would break the check that read-only leaves none.
        for (const bool readOnly : {true, false}) {
            SCOPED_TRACE(readOnly ? "read only" : "saving");
            writeText(file, text);
            CapturedLog log;
            World world;
            auto& store = SettingsStore::of(world);
            if (readOnly)
                store.openReadOnly(file);
            else
                store.open(file);

            EXPECT_FALSE(store.hasKey("SCENEX"));
            EXPECT_EQ(store.getInt("BEST"), 4);
            EXPECT_EQ(store.getInt("DIAMONDS"), 37);
            const auto warnings = log.warnings();
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find(c.shown), std::string::npos) << warnings[0];
            // A warning that also named a good key would wrongly suggest that its value was lost.
            EXPECT_EQ(warnings[0].find("'BEST'"), std::string::npos) << warnings[0];
            EXPECT_LT(warnings[0].size(), 400u) << "a value is described, not written out whole";
            if (readOnly) {
                EXPECT_TRUE(store.putAside().empty());
                EXPECT_EQ(readText(file), text) << "a read-only store touches nothing";
                EXPECT_FALSE(fs::exists(asideOf(file, 1)));
                // The rest of the body expects a moved file and a fresh save, which only the
                // writable store makes.
                continue;
            }
            EXPECT_EQ(store.putAside(), asideOf(file, 1));
            // The copy keeps the complete old text, so the refused value can still be recovered by
            // hand.
            EXPECT_EQ(readText(asideOf(file, 1)), text);
            // Saved before any frame: a kill now still finds the good keys.
            EXPECT_EQ(readText(file), "{\n  \"BEST\": 4,\n  \"DIAMONDS\": 37\n}\n");
            // The second open proves that the rewritten file is fully valid: it gives no warning
            // and moves nothing, so one bad value is reported in one run and not in each later
            // one.
            World next;
            auto& reopened = SettingsStore::of(next);
            CapturedLog quiet;
            reopened.open(file);
            EXPECT_EQ(reopened.getInt("DIAMONDS"), 37);
            EXPECT_TRUE(reopened.putAside().empty());
            EXPECT_TRUE(quiet.warnings().empty());
        }
    }
}

// Neither word is valid JSON, so both opens put the file aside. The second must take number 2 and
// leave the first copy as it was.
TEST(SettingsStore, EachDamagedFileKeepsAPlaceOfItsOwn) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    for (const char* text : {"first", "second"}) {
        writeText(file, text);
        World world;
        SettingsStore::of(world).open(file);
    }
    EXPECT_EQ(readText(asideOf(file, 1)), "first");
    EXPECT_EQ(readText(asideOf(file, 2)), "second");
}

// The leftover holds a newer SCENEX, 3 against 2, but is cut off. The finished file must win, the
// leftover must not count as damage, and the open itself removes it.
TEST(SettingsStore, WhatACrashLeftMidWriteIsIgnoredAndCleared) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    fs::path tmp = file;
    tmp += ".tmp";
    writeText(file, "{\"SCENEX\": 2}");
    writeText(tmp, "{\"SCENEX\": 3, \"CURR");
    CapturedLog log;
    World world;
    auto& store = SettingsStore::of(world);
    store.open(file);
    EXPECT_EQ(store.getInt("SCENEX"), 2);
    EXPECT_TRUE(store.putAside().empty());
    EXPECT_TRUE(log.warnings().empty());
    EXPECT_FALSE(fs::exists(tmp));
}

TEST(SettingsStore, AFramesWritesReachTheFileTogetherAtItsEnd) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    // Held by pointer so that the test can destroy the World at a chosen point and then still read
    // the file.
    auto owned = std::make_unique<World>();
    World& world = *owned;
    auto& store = SettingsStore::of(world);
    store.open(file);
    store.setInt("BEST", 1);
    EXPECT_FALSE(fs::exists(file)) << "a write between frames waits for the next frame's end";
    world.runFrame(kFrameDt);
    EXPECT_EQ(readText(file), "{\n  \"BEST\": 1\n}\n");

    // Filled from inside the frame. It must show the old text although both values are already
    // set, which proves that neither write goes out alone.
    std::string midFrame;
    atFrame(world, 2, [&] {
        store.setInt("CURRENTLEVEL", 2);
        store.setInt("SCENEX", 3);
        midFrame = readText(file);
    });
    world.runFrame(kFrameDt);
    EXPECT_EQ(midFrame, "{\n  \"BEST\": 1\n}\n");
    EXPECT_EQ(readText(file), "{\n  \"BEST\": 1,\n  \"CURRENTLEVEL\": 2,\n  \"SCENEX\": 3\n}\n");

    // What is still unsaved when the store goes (the end of a run) is saved then.
    store.setInt("SCENEX", 4);
    // Destroys the store too, so neither world nor store may be used after this line.
    owned.reset();
    EXPECT_EQ(readText(file), "{\n  \"BEST\": 1,\n  \"CURRENTLEVEL\": 2,\n  \"SCENEX\": 4\n}\n");
}

TEST(SettingsStore, AWriteTheDiskRefusesKeepsTheValueForTheRunAndWarnsOnce) {
    TempDir dir;
    // A path below a regular file can never be created, so making the folder and saving both fail
    // whatever rights the test runs with.
    writeText(dir / "blocker", "a file where the folder should be");
    CapturedLog log;
    World world;
    auto& store = SettingsStore::of(world);
    store.open(dir / "blocker" / "settings.json");
    // Opening may already warn, so the later check counts from here and not from zero.
    const auto before = log.warnings().size();  // the folder that cannot be made
    // The values are 11, 12 and 13, one new value per frame, so each frame's end has something to
    // save and is refused again.
    for (int frame = 1; frame <= 3; ++frame) {
        atFrame(world, frame, [&] { store.setInt("DIAMONDS", 10 + frame); });
        world.runFrame(kFrameDt);
    }
    EXPECT_EQ(store.getInt("DIAMONDS"), 13);
    const auto warnings = log.warnings();
    ASSERT_EQ(warnings.size(), before + 1) << "one warning for three refused saves";
    EXPECT_NE(warnings.back().find("cannot save"), std::string::npos) << warnings.back();
    EXPECT_NE(warnings.back().find((dir / "blocker" / "settings.json").string()), std::string::npos) << warnings.back();
}

TEST(SettingsStore, ReadOnlyItReadsTheFileAndNeverTouchesTheDisk) {
    TempDir dir;
    const fs::path good = dir / "good.json", damaged = dir / "damaged.json";
    writeText(good, "{\"SCENEX\": 3}");
    writeText(damaged, "{\"SCENEX\": ");
    {
        World world;
        auto& store = SettingsStore::of(world);
        store.openReadOnly(good);
        EXPECT_EQ(store.getInt("SCENEX"), 3);
        // The set runs inside a frame that then ends, and the World is destroyed at the closing
        // brace. These are the two moments at which a writable store saves, and neither may change
        // the file.
        atFrame(world, 1, [&] { store.setInt("SCENEX", 4); });
        world.runFrame(kFrameDt);
        // The new value still holds in memory for the rest of the run.
        EXPECT_EQ(store.getInt("SCENEX"), 4);
    }
    EXPECT_EQ(readText(good), "{\"SCENEX\": 3}");

    CapturedLog log;
    World world;
    auto& store = SettingsStore::of(world);
    store.openReadOnly(damaged);
    EXPECT_FALSE(store.hasKey("SCENEX"));
    EXPECT_TRUE(store.putAside().empty());
    EXPECT_EQ(readText(damaged), "{\"SCENEX\": ") << "a damaged file stays where it is";
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find(damaged.string()), std::string::npos) << log.warnings()[0];
    // The two entries are good.json and damaged.json. A third would be a temporary or a put-aside
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2) << "no file was made";
}

// A child process writes two keys in every frame (n, then m := n), and is
// killed at random moments. Whatever the moment, the file must load whole:
// no damage, n never below what an earlier kill left, and m equal to n,
// since a frame's writes reach the file together.
TEST(SettingsStore, AKillAtAnyMomentLeavesAWholeFileThatNeverGoesBack) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    // Random on each run; the trace prints it with a failure so the same pauses can be used again,
    // though the moment a kill lands also depends on the machine.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Up to 4 ms, so that some kills can come while the child is still starting and others after
    // it has run frames.
    std::uniform_int_distribution<int> pauseUs(0, 4000);
    // Up to 300 kills in 8 s, but never fewer than 100: on a loaded machine
    // (or under the sanitizers) each fork is slow, and the test is about the
    // moments the kills land on, not how many fit in a time. The long limit
    // only keeps a hang from running on.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(8), limit = start + std::chrono::seconds(180);

    fs::path tmp = file;
    tmp += ".tmp";
    // last is the n found after the previous kill, the floor for the next one. midWrite counts the
    // kills that left a temporary file.
    int last = 0, kills = 0, midWrite = 0;
    for (; kills < 300; ++kills) {
        const auto now = std::chrono::steady_clock::now();
        // With 60 kills after 8 s the loop goes on, with 100 it stops there, and at 180 s it stops
        // whatever the count; the check after the loop then fails if fewer than 100 were made.
        if ((now >= deadline && kills >= 100) || now >= limit) break;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child never leaves this block: its frame loop has no end, so it cannot run on into
        // the parent's checks or the rest of the test program.
        if (pid == 0) {
            World world;
            auto& store = SettingsStore::of(world);
            store.open(file);
            // Carries on from the value on the disk, so n keeps climbing from one child to the
            // next and a lost save would show as a step back.
            int v = store.getInt("n");
            world.createObject("Writer").addComponent<OnFrame>([&] {
                ++v;
                store.setInt("n", v);
                store.setInt("m", v);
                // Each set adds a call record, and this loop runs until it is killed, so the
                // records would otherwise pile up.
                world.calls().clear();
            });
            for (;;) world.runFrame(kFrameDt);
        }
        usleep(static_cast<useconds_t>(pauseUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        // The child must be gone before the file is looked at; otherwise it could still be writing
        // while the parent opens it.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
        // Has to be read before the open below, which deletes the leftover. The bool adds 0 or 1.
        midWrite += fs::exists(tmp);

        CapturedLog log;
        World world;
        auto& store = SettingsStore::of(world);
        store.open(file);
        ASSERT_TRUE(store.putAside().empty()) << "after kill " << kills;
        ASSERT_TRUE(log.warnings().empty()) << log.warnings().front();
        const int n = store.getInt("n"), m = store.getInt("m");
        // Equal is allowed, since a child can be killed before its first save.
        ASSERT_GE(n, last) << "after kill " << kills;
        ASSERT_EQ(m, n) << "after kill " << kills;
        last = n;
    }
    EXPECT_GE(kills, 100);
    EXPECT_GT(last, 0) << "the writer never got to write";
    // A temporary file left behind means the kill landed inside a write.
    EXPECT_GT(midWrite, 0) << "no kill landed inside a write, so nothing was tried";
}

}  // namespace
}  // namespace throng::test
