// Damaged files the game reads (scenes, templates, the saved settings) run
// through the real `throng simulate`: each gives its exit status and a
// message that names the file and what is wrong, and never a crash.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

namespace fs = std::filesystem;

// Opens `depth` arrays and closes them all again, so `nested(3)` is `[[[]]]`. The brackets
// balance, which leaves the depth itself as the only thing to refuse.
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// `name` is pasted in as raw JSON, so the caller brings the quotes. That lets a case pass an
// escaped NUL, a raw NUL byte or an empty string exactly as written.
std::string instanceOf(const std::string& name) { return R"({"objects": [{"name": "X", "instance": )" + name + "}]}"; }

// Each case is either a scene run or a settings run, chosen by whether `scene` is empty. A bad
// scene or template stops the run with 2, while bad settings are reported and the run still ends
// with 0.
TEST(BadDataFiles, EachGivesItsExitStatusAndSaysWhatIsWrongWhere) {
    // The columns expected below follow from the limit of 1000 levels. In the scene case 39
    // characters come first and leave 3 levels open, so the 998th bracket is level 1001, at column
    // 39 + 998 = 1037. In the settings case 33 characters leave 1 level open, so it is the 1000th
    // bracket, at column 1033.
    const std::string deep = nested(100000);
    const struct Case {
        const char* name;
        std::string scene;                             // the scene played, when not empty
        std::map<std::string, std::string> templates;  // under the run's own assets/templates/
        std::string settings;                          // the saved settings, when not empty (level 0 is played)
        int status;
        // Every entry must occur somewhere in stderr, in no set order.
        std::vector<std::string> expected;  // {scene} stands for the scene file
    } cases[] = {
        {"a scene number beyond a double",
         R"({"objects": [{"name": "R", "position": [0, 1e400, 0]}]})",
         {},
         "",
         2,
         {"{scene}: line 1, column 44: 1e400 is a number beyond the range of a double"}},
        {"a template number beyond a double",
         instanceOf(R"("bad.json")"),
         {{"bad.json", "{\"objects\": [{\"name\": \"T\",\n \"scale\": [1, 1, -1e400]}]}"}},
         "",
         2,
         {"{scene}: object 'objects[0]': field 'instance'",
          "templates/bad.json: line 2, column 18: -1e400 is a number "
          "beyond the range of a double"}},
        {"a template name of 300 characters",
         instanceOf("\"" + std::string(300, 'n') + "\""),
         {},
         "",
         2,
         {"field 'instance'", "(310 characters) holds a name of 300 characters; a file or folder name is at most 255"}},
        {"an empty template name", instanceOf(R"("")"), {}, "", 2, {"field 'instance': an empty template file name"}},
        // The name up to the NUL is a template that exists, so only the
        // check of the whole name can refuse it.
        {"a template name with a NUL",
         instanceOf(R"("good.json\u0000.png")"),
         {{"good.json", R"({"objects": [{"name": "Good"}]})"}},
         "",
         2,
         {"field 'instance'", "'templates/good.json\\x00.png' holds the control character \\x00"}},
        {"a template name with a raw NUL byte",
         instanceOf(std::string("\"good.json\0.png\"", 16)),
         {{"good.json", R"({"objects": [{"name": "Good"}]})"}},
         "",
         2,
         {"{scene}: not valid JSON: parse error at line 1"}},
        {"a scene 100,000 deep",
         R"({"objects": [{"name": "R", "position": )" + deep + "}]}",
         {},
         "",
         2,
         {"{scene}: line 1, column 1037: arrays and objects nest deeper than 1000 levels"}},
        {"a template 100,000 deep",
         instanceOf(R"("deep.json")"),
         {{"deep.json", R"({"objects": [{"name": "T", "components": )" + deep + "}]}"}},
         "",
         2,
         {"templates/deep.json: line 1, column 1039: arrays and objects nest deeper than 1000 levels"}},
        {"a physics layer beyond an int",
         R"({"objects": [{"name": "Physics", "components": [{"type": "PhysicsSettings", "fields": )"
         R"({"ignoredLayerPairs": [[8, 8], [2147483648, 8]]}}]}]})",
         {},
         "",
         2,
         {"{scene}: object 'Physics': field 'PhysicsSettings.ignoredLayerPairs': item 1: layer 2147483648 is not a "
          "collider layer (layers are whole numbers 0 to 31)"}},
        {"a negative physics layer",
         R"({"objects": [{"name": "Physics", "components": [{"type": "PhysicsSettings", "fields": )"
         R"({"ignoredLayerPairs": [[8, -1]]}}]}]})",
         {},
         "",
         2,
         {"item 0: layer -1 is not a collider layer"}},
        {"settings 100,000 deep",
         "",
         {},
         R"({"DIAMONDS": 37, "CURRENTLEVEL": )" + deep + "}",
         0,
         {"settings.json is damaged (line 1, column 1033: arrays and objects nest deeper than 1000 levels", "kept as"}},
        {"settings with one bad key",
         "",
         {},
         R"({"CURRENTLEVEL": "5", "DIAMONDS": 37, "start": 1})",
         0,
         {"settings.json has bad values ('CURRENTLEVEL' is \"5\", not a whole number that fits in 32 bits)",
          "the other 2 keys kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps templates and settings from reaching the next one, and
        // lets the set-aside file's name end in `-1` every time.
        TempDir dir;
        const std::string scene = (dir / "scene.json").string();
        const fs::path data = dir / "data";
        std::string args = "simulate --frames 2 ";
        if (!c.scene.empty()) {
            writeText(scene, c.scene);
            args += quoted(scene);
        } else {
            fs::create_directories(data);
            writeText(data / "settings.json", c.settings);
            args += "0 --data-dir " + quoted(data.string());
        }
        const fs::path assets = dir / "assets";
        fs::create_directories(assets / "templates");
        for (const auto& [file, text] : c.templates) writeText(assets / "templates" / file, text);
        // A settings run plays build index 0, which the folder made above cannot supply as it
        // holds only templates, so just the scene runs are pointed at it.
        const auto r = c.scene.empty() ? runThrong(args, dir) : runThrongOver(assets, args, dir);
        EXPECT_EQ(r.status, c.status) << r.err;
        for (const auto& e : c.expected) {
            const std::string want = replaced(e, "{scene}", scene);
            EXPECT_NE(r.err.find(want), std::string::npos) << "missing \"" << want << "\" in:\n" << r.err;
        }
        // Scene runs end here, as they wrote no settings to look at.
        if (c.settings.empty()) continue;

        // The damaged file is kept whole, what held is saved, and the next
        // start finds a good file.
        fs::path aside = data / "settings.json";
        // `+=` appends to the file name itself, giving `settings.json.damaged-1`; `/=` would name
        // a child of `settings.json`.
        aside += ".damaged-1";
        EXPECT_EQ(readText(aside), c.settings);
        const auto saved = readJson(data / "settings.json");
        // Only the bad-key case has a quoted 5 in its text, so this tells the two settings cases
        // apart.
        const bool oneBadKey = c.settings.find("\"5\"") != std::string::npos;
        // One bad key costs only itself, so the 37 diamonds survive; text nested too deep loses
        // everything, and 0 is saved. The fallback of -1 matches neither, so a missing key fails
        // too.
        EXPECT_EQ(saved.value("DIAMONDS", -1), oneBadKey ? 37 : 0) << saved.dump();
        // The same arguments name the same data folder, so this run reads what the first one
        // saved.
        const auto again = runThrong(args, dir);
        EXPECT_EQ(again.status, 0) << again.err;
        // Other output on stderr is allowed here; only a message about the settings fails the
        // case.
        EXPECT_EQ(again.err.find("settings:"), std::string::npos) << again.err;
    }
}

}  // namespace
}  // namespace throng::test
