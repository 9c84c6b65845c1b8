// `throng edit`: editor commands run on a scene opened in edit mode, and the
// scene written back; all of a call's commands, or nothing.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "app/Edit.h"
#include "game/GameComponents.h"
#include "platform/core/World.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

namespace fs = std::filesystem;

// A layout tool in small: "Run" replaces the objects it placed last time
// (kept in its saved list) with `count` new ones; "Explode" fails.
class EditTestPlacer : public Component {
    THRONG_COMPONENT(EditTestPlacer)
public:
    int count = 1;
    // Saved as object paths such as Row/Placed[1]. A later call starts from the file alone, so
    // without this list a second Run would leave the old pair standing beside two new objects.
    std::vector<Ref<Object>> placed;
    static void describe(Table<EditTestPlacer>& t) {
        t.runInEditor();
        t.setting("count", &EditTestPlacer::count);
        t.setting("placed", &EditTestPlacer::placed);
        t.command("Run", &EditTestPlacer::Run);
        t.command("Explode", &EditTestPlacer::Explode);
    }
    void Run() {
        for (auto& p : placed)
            if (Object* o = p.get()) world().destroyImmediate(*o);
        placed.clear();
        for (int i = 0; i < count; ++i) {
            Object& o = world().createObject("Placed", &object());
            o.setLocalPosition(Vec3(static_cast<float>(i), 0, 0));
            placed.emplace_back(o);
        }
    }
    void Explode() { throw std::runtime_error("the layout has no room"); }
};

// Both the file each fixture test starts from and the text a refused edit must leave behind. It
// gives count 2 where the member starts at 1, so a reset can be told from no change.
const char* const kScene = R"({
 "name": "edited",
 "objects": [
  {
   "name": "Row",
   "components": [
    {
     "type": "EditTestPlacer",
     "fields": {
      "count": 2
     }
    }
   ]
  }
 ]
}
)";

// Gives each test its own folder with a fresh copy of the scene. The file member is built from
// dir, so dir has to stay declared before it.
struct EditFixture : ::testing::Test {
    TempDir dir{"throng-edit"};
    fs::path file = dir / "edited.json";
    void SetUp() override {
        registerAllComponents();
        Registry::global().add<EditTestPlacer>();
        writeText(file, kScene);
    }
    // Calls runEdit in this process, where EditTestPlacer is registered, and replaces err with
    // what this call wrote, so messages of an earlier call do not linger.
    int edit(std::vector<std::string> runs, std::string& err) {
        app::EditOptions o;
        o.scene = file.string();
        o.runs = std::move(runs);
        o.assets = THRONG_TEST_ASSETS;
        std::ostringstream out, errs;
        const int status = app::runEdit(o, out, errs);
        err = errs.str();
        return status;
    }
};

// The second of two siblings with one name is addressed as Placed[1]. The first child sits at the
// origin and so has no position in the file, while the second, at x 1, does.
TEST_F(EditFixture, RunPlacesObjectsAndTheNextRunReplacesThem) {
    std::string err;
    ASSERT_EQ(edit({"Row#EditTestPlacer.Run"}, err), 0) << err;
    const std::string once = readText(file);
    const Json expected = Json::parse(R"({"name": "edited", "objects": [
      {"name": "Row",
       "components": [{"type": "EditTestPlacer", "fields": {"count": 2, "placed": ["Row/Placed", "Row/Placed[1]"]}}],
       "children": [{"name": "Placed"}, {"name": "Placed", "position": [1, 0, 0]}]}]})");
    EXPECT_EQ(Json::parse(once), expected) << once;

    // A second call removes what the first placed, through the saved list.
    ASSERT_EQ(edit({"Row#EditTestPlacer.Run"}, err), 0) << err;
    // Compared as raw text, which is stricter than the parsed comparison above: even a change of
    // layout or key order fails.
    EXPECT_EQ(readText(file), once);
}

// Each row fails at a different step: finding the object, finding the component, finding the
// command, running it, and reading the PATH#Type.Command form. Reset appears among the commands
// though EditTestPlacer does not declare it.
TEST_F(EditFixture, AnyFailedCommandWritesNothingAndNamesIt) {
    const struct {
        const char* run;
        const char* says;
    } cases[] = {
        {"Nowhere#EditTestPlacer.Run", "'Nowhere' names no object"},
        {"Row#BoxCollider.Run", "has no component 'BoxCollider'"},
        {"Row#EditTestPlacer.Jump", "no editor command 'Jump' (its commands: Run, Explode, Reset)"},
        {"Row#EditTestPlacer.Explode", "the layout has no room"},
        {"Row.Run", "expected PATH#Type.Command"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        std::string err;
        // The good command first: it is undone with the rest.
        EXPECT_EQ(edit({"Row#EditTestPlacer.Run", c.run}, err), 2);
        EXPECT_NE(err.find(std::string("--run '") + c.run + "'"), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(readText(file), kScene);
    }
}

// The scene says 2 and the reset gives 1, the member's initial value in EditTestPlacer. The count
// is still written although it equals that value, while the empty placed list is left out.
TEST_F(EditFixture, ResetPutsTheSettingsBack) {
    std::string err;
    ASSERT_EQ(edit({"Row#EditTestPlacer.Reset"}, err), 0) << err;
    EXPECT_EQ(Json::parse(readText(file))["objects"][0]["components"][0],
              Json::parse(R"({"type": "EditTestPlacer", "fields": {"count": 1}})"));
}

TEST(EditCommand, TheVerbWritesALevelBackUnchangedAndRefusesABadCommand) {
    TempDir dir("throng-edit");
    const fs::path level = dir / "level1.json";
    const std::string text = readText(fs::path(THRONG_TEST_ASSETS) / "scenes" / "level1.json");
    writeText(level, text);
    CommandResult r = runThrong("edit " + quoted(level.string()), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readText(level), text);

    r = runThrong("edit " + quoted(level.string()) + " --run 'Track#TrackSpline.Bend'", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--run 'Track#TrackSpline.Bend'"), std::string::npos) << r.err;
    EXPECT_EQ(readText(level), text);
    // A default-made directory_iterator is the end, so this checks that the folder has entries and
    // the loop below has something to look at.
    EXPECT_EQ(fs::directory_iterator(dir.path()) == fs::directory_iterator(), false);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().rfind(".level1", 0), std::string::npos) << "a temporary file was left";
}

// Opening any shipped scene to edit it starts nothing of the game: no
// hand-over to the core scene, no other scene loaded, no setting written,
// no facility called, however many frames run.
TEST(EditCommand, AShippedSceneOpenedInEditModeRunsNothingOfTheGame) {
    registerAllComponents();
    for (const char* name : {"core.json", "level1.json", "level2.json", "level3.json", "level4.json", "level5.json"}) {
        SCOPED_TRACE(name);
        World world;
        world.setMode(WorldMode::Edit);
        const Assets assets(THRONG_TEST_ASSETS);
        SceneLoader& loader = SceneManager::install(world, assets).loader();
        loader.loadReplacingPath(fs::path(THRONG_TEST_ASSETS) / "scenes" / name);
        // 120 frames of 1/60 s are two seconds, well past the 0.1 s at which a normal run from the
        // core scene has its level.
        for (int i = 0; i < 120; ++i) world.runFrame(1.0 / 60);
        ASSERT_EQ(world.scenes().size(), 1u);
        EXPECT_EQ(world.scenes()[0]->name + ".json", name);
        // The message is built just when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(world.calls().records().empty()) << world.calls().records().front().call;
    }
}

}  // namespace
}  // namespace throng::test
