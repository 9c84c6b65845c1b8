#include <gtest/gtest.h>

#include <string>

#include "platform/scene/Assets.h"
#include "support/TempDir.h"

namespace throng::test {
namespace {

namespace fs = std::filesystem;

std::string repeated(const std::string& part, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += part;
    return s;
}

// Every name gets an answer: a path inside the folder, or an AssetError
// that says what is wrong with it. Nothing else comes out of resolve().
TEST(Assets, EveryNameResolvesInsideTheFolderOrIsRefusedWithAReason) {
    TempDir dir;
    const fs::path root = dir / "assets";
    fs::create_directories(root / "scenes");
    fs::create_directories(dir / "elsewhere");
    writeText(root / "scenes" / "a.json", "{}");
    fs::create_directory_symlink(dir / "elsewhere", root / "out");
    fs::create_symlink(root / "loop2", root / "loop1");
    fs::create_symlink(root / "loop1", root / "loop2");
    const Assets assets(root);

    const struct Case {
        const char* name;
        std::string path;
        std::string expected;  // a part of the error; empty when it resolves
    } cases[] = {
        {"a file", "scenes/a.json", ""},
        {"a file that does not exist yet", "scenes/b.json", ""},
        {"a name of 255 characters", "scenes/" + std::string(255, 'n'), ""},
        {"a long path of short names", repeated("abcd/", 200), ""},
        {"empty", "", "an empty asset path"},
        {"a NUL byte", std::string("scenes/a.json\0.png", 18),
         "'scenes/a.json\\x00.png' holds the control character \\x00"},
        {"a tab", "scenes/\ta.json", "holds the control character \\x09"},
        {"a name of 300 characters", "templates/" + std::string(300, 'n') + ".json",
         "(315 characters) holds a name of 305 characters; a file or folder name is at most 255"},
        {"a path of 1025 characters", repeated("abcd/", 205),
         "(1025 characters) is too long: an asset path is at most 1024"},
        {"absolute", "/etc/hosts", "'/etc/hosts' is an absolute path"},
        {"up and out", "../x.json", "leaves the assets folder"},
        {"up and out from inside", "scenes/../../x.json", "leaves the assets folder"},
        {"through a link that points outside", "out/x.json", "'out/x.json' leads outside the assets folder"},
        {"through a link loop", "loop1/x.json", "'loop1/x.json' cannot be looked up in the assets folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const fs::path full = assets.resolve(c.path);
            EXPECT_TRUE(c.expected.empty()) << "resolved to " << full;
            EXPECT_EQ(full.lexically_relative(assets.root()), fs::path(c.path).lexically_normal());
        } catch (const AssetError& e) {
            EXPECT_FALSE(c.expected.empty()) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            EXPECT_LT(std::string(e.what()).size(), 300u) << "a long name is shown cut short: " << e.what();
        }
    }
}

// A path through plain folders is taken as it is, without asking the
// system to resolve it; it must be the very path resolving it would give,
// and every other path must still be resolved.
TEST(Assets, APathIsTheCanonicalOneWhetherOrNotItPassesThroughALink) {
    TempDir dir;
    const fs::path root = dir / "assets";
    fs::create_directories(root / "scenes" / "deep");
    writeText(root / "scenes" / "a.json", "{}");
    writeText(root / "scenes" / "deep" / "b.json", "{}");
    fs::create_directory_symlink(root / "scenes" / "deep", root / "inside");
    fs::create_symlink(root / "scenes" / "a.json", root / "scenes" / "alias.json");
    const Assets assets(root);
    const std::string paths[] = {
        "scenes/a.json", "scenes/deep/b.json", "scenes",          "scenes/deep/", "scenes/./a.json", "scenes/missing/x",
        "inside/b.json", "scenes/alias.json",  "scenes/a.json/x",
    };
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        EXPECT_EQ(assets.resolve(p), fs::weakly_canonical(assets.root() / fs::path(p).lexically_normal()));
    }
    EXPECT_EQ(assets.resolve("inside/b.json"), assets.root() / "scenes" / "deep" / "b.json");
}

TEST(Assets, ANameInAMessageIsCutShortAtACharacterAndStaysText) {
    // 'é' is two bytes: a cut through one would leave a byte that is not
    // UTF-8, which a JSON report could not hold.
    const std::string shown = shownName(repeated("\xc3\xa9", 300));
    EXPECT_NE(shown.find("...' (600 characters)"), std::string::npos) << shown;
    EXPECT_NO_THROW((void)nlohmann::json(shown).dump());
    EXPECT_EQ(shownName("scenes/a.json"), "'scenes/a.json'");
    EXPECT_EQ(shownName(std::string("a\0b\x7f", 4)), "'a\\x00b\\x7f'");
}

// Documents are kept between reads, so a file rewritten on disk, even to the
// same length within the same second, must still read as it is now.
TEST(Assets, ADocumentReadsAsTheFileIsNowAfterEachRewrite) {
    TempDir dir;
    const fs::path root = dir / "assets";
    fs::create_directories(root / "scenes");
    const fs::path file = root / "scenes" / "a.json";
    const Assets assets(root);
    const struct Step {
        const char* text;
        int value;               // what "v" reads
        const char* error = "";  // a part of the error instead
    } steps[] = {
        {R"({"v": 1})", 1}, {R"({"v": 1})", 1}, {R"({"v": 2})", 2}, {R"({"v": 2)", 0, "scenes/a.json"},
        {R"({"v": 3})", 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        writeText(file, step.text);
        if (*step.error) {
            try {
                assets.document("scenes/a.json");
                ADD_FAILURE() << "a broken file read as a document";
            } catch (const AssetError& e) {
                EXPECT_NE(std::string(e.what()).find(step.error), std::string::npos) << e.what();
            }
            continue;
        }
        EXPECT_EQ(assets.document("scenes/a.json")->at("v"), step.value);
        EXPECT_EQ(assets.readJson("scenes/a.json").at("v"), step.value);
    }
}

}  // namespace
}  // namespace throng::test
