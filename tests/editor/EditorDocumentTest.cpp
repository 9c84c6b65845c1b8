// The editor's document: changes, undo and redo by snapshots, saving, and
// what the hierarchy and the inspector do, written back so that the saved
// file loads to the same scene.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/Edit.h"
#include "editor/EditorDocument.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Table.h"
#include "run/CameraFollow.h"
#include "support/TempDir.h"

namespace throng::test {
namespace {

namespace fs = std::filesystem;
using editor::EditorDocument;

const char* const kScene = R"({
 "name": "edited",
 "objects": [
  {"name": "Box", "position": [1.0, 0, 2.50], "components": [{"type": "BoxCollider", "fields": {"size": [2, 1, 1]}}]},
  {"name": "Gem", "instance": "diamond.json", "position": [0, 0, 5]},
  {"name": "Rig", "components": [{"type": "CameraFollow", "fields": {"target": "Rig/Leader", "zoomPerFame": 2}}],
   "children": [{"name": "Leader", "position": [0, 1, 0]}]},
  {"name": "Shelf"}
 ]
})";

// Every object of the scene by path, with what a file can say of it: the
// scene as a designer sees it, whatever text it came from.
Json sceneShape(EditorDocument& doc) {
    Json out = Json::object();
    std::function<void(const Object&)> walk = [&](const Object& o) {
        const DumpContext ctx{[&doc](const Object& ob) { return doc.pathOf(ob); }};
        Json comps = Json::array();
        for (const auto& c : o.components()) {
            Json fields = Json::object();
            for (const auto& f : c->type().fields)
                if (f->role == FieldRole::Setting) fields[f->name] = f->dump(*c, ctx);
            comps.push_back(Json{{"type", std::string(c->typeName())}, {"enabled", c->enabled()}, {"fields", fields}});
        }
        out[doc.pathOf(o)] = Json{{"active", o.activeSelf()},
                                  {"position", FieldCodec<Vec3>::dump(o.localPosition(), {})},
                                  {"euler", FieldCodec<Vec3>::dump(o.localEulerAngles(), {})},
                                  {"scale", FieldCodec<Vec3>::dump(o.localScale(), {})},
                                  {"components", comps}};
        for (const Object* c : o.children()) walk(*c);
    };
    for (const Object* r : doc.scene()->roots) walk(*r);
    return out;
}

struct Edited {
    TempDir dir{"throng-editor"};
    fs::path file = dir / "edited.json";
    EditorDocument doc{THRONG_TEST_ASSETS};
    Edited() {
        writeText(file, kScene);
        EXPECT_TRUE(doc.open(file));
    }
    Object& at(const std::string& path) {
        Object* o = doc.find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Saves, then opens the file in a fresh document: its shape must be the
    // one edited.
    void expectRoundTrip() {
        const Json edited = sceneShape(doc);
        ASSERT_TRUE(doc.save()) << (doc.problems().empty() ? "" : doc.problems().back());
        EditorDocument again(THRONG_TEST_ASSETS);
        ASSERT_TRUE(again.open(file)) << (again.problems().empty() ? "" : again.problems().front());
        EXPECT_EQ(sceneShape(again), edited) << readText(file);
    }
};

TEST(EditorDocument, ChangesUndoAndRedoKeepingTheSelectionThenSave) {
    Edited e;
    EditorDocument& doc = e.doc;
    const Json opened = sceneShape(doc);
    EXPECT_EQ(doc.title(), "edited.json");
    doc.select(&e.at("Rig/Leader"));

    ASSERT_TRUE(doc.rename(e.at("Box"), "Crate"));
    ASSERT_TRUE(doc.change("Move", [&] { e.at("Rig/Leader").setLocalPosition(Vec3(0, 2, 3)); }));
    EXPECT_TRUE(doc.dirty());
    EXPECT_EQ(doc.title(), "edited.json*");
    const Json changed = sceneShape(doc);

    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.redoName(), "Move");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(sceneShape(doc), opened);
    EXPECT_FALSE(doc.dirty());  // back to the file as saved
    EXPECT_FALSE(doc.canUndo());
    // The selection survives the reloads, by its path.
    ASSERT_NE(doc.selected(), nullptr);
    EXPECT_EQ(doc.pathOf(*doc.selected()), "Rig/Leader");

    ASSERT_TRUE(doc.redo());
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(sceneShape(doc), changed);
    EXPECT_FALSE(doc.canRedo());
    // A new change after an undo drops what could be redone.
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.rename(e.at("Shelf"), "Rack"));
    EXPECT_FALSE(doc.canRedo());

    e.expectRoundTrip();
    EXPECT_FALSE(doc.dirty());
    EXPECT_EQ(doc.title(), "edited.json");
}

TEST(EditorDocument, EditModeFramesLeaveALayoutToolOnAndTheSceneAsItWas) {
    // A layout tool switches itself off when a level is played; the editor's
    // frames must not look like play to it, or saving would write it off.
    EditorDocument doc(THRONG_TEST_ASSETS);
    ASSERT_TRUE(doc.open(std::string(THRONG_TEST_FIXTURES) + "/scenes/editor-route.json"));
    const std::string opened = doc.text();
    for (int i = 0; i < 5; ++i) doc.frame(1.0 / 60.0);
    EXPECT_TRUE(doc.find("Route")->components().front()->enabled());
    EXPECT_EQ(doc.text(), opened);
}

TEST(EditorDocument, ASliderDraggedOverManyFramesIsOneUndoStep) {
    Edited e;
    auto& box = *e.at("Box").getComponent<BoxCollider>();
    for (float x : {2.5f, 3.0f, 3.5f})
        ASSERT_TRUE(e.doc.change(
            "Set size",
            [&] {
                setField(e.doc.world(), box, "size", Json::array({x, 1, 1}));
            },
            "Box#BoxCollider.size"));
    ASSERT_TRUE(e.doc.undo());
    EXPECT_FALSE(e.doc.canUndo());
    EXPECT_EQ(e.at("Box").getComponent<BoxCollider>()->size, Vec3(2, 1, 1));
}

// Each row changes the scene one way the hierarchy or the inspector can;
// the saved file must load to the scene as edited.
struct WriteCase {
    const char* name;
    std::function<void(Edited&)> edit;
    std::function<void(Edited&)> check;
};

TEST(EditorDocument, EveryHierarchyAndInspectorChangeIsSavedAsMade) {
    const WriteCase cases[] = {
        {"delete", [](Edited& e) { ASSERT_TRUE(e.doc.remove(e.at("Box"))); },
         [](Edited& e) { EXPECT_EQ(e.doc.find("Box"), nullptr); }},
        {"delete an instance", [](Edited& e) { ASSERT_TRUE(e.doc.remove(e.at("Gem"))); },
         [](Edited& e) { EXPECT_EQ(e.doc.find("Gem"), nullptr); }},
        {"reparent under another", [](Edited& e) { ASSERT_TRUE(e.doc.reparent(e.at("Box"), &e.at("Shelf"))); },
         [](Edited& e) {
             // The world position stays: the shelf is at the origin, so the local one does too.
             EXPECT_EQ(e.at("Shelf/Box").localPosition(), Vec3(1, 0, 2.5f));
         }},
        {"reparent to the top level", [](Edited& e) { ASSERT_TRUE(e.doc.reparent(e.at("Rig/Leader"), nullptr)); },
         [](Edited& e) {
             EXPECT_EQ(e.at("Leader").localPosition(), Vec3(0, 1, 0));
             // The reference follows the object to its new path.
             EXPECT_EQ(e.at("Rig").getComponent<CameraFollow>()->target.get(), &e.at("Leader"));
         }},
        {"rename, with a reference to it", [](Edited& e) { ASSERT_TRUE(e.doc.rename(e.at("Rig/Leader"), "Boss")); },
         [](Edited& e) { EXPECT_EQ(e.at("Rig").getComponent<CameraFollow>()->target.get(), &e.at("Rig/Boss")); }},
        {"add a component", [](Edited& e) { ASSERT_NE(e.doc.addComponent(e.at("Shelf"), "SphereCollider"), nullptr); },
         [](Edited& e) { EXPECT_NE(e.at("Shelf").getComponent<SphereCollider>(), nullptr); }},
        {"remove a component",
         [](Edited& e) { ASSERT_TRUE(e.doc.removeComponent(*e.at("Box").getComponent<BoxCollider>())); },
         [](Edited& e) { EXPECT_TRUE(e.at("Box").components().empty()); }},
        {"duplicate, references inside the copy remapped",
         [](Edited& e) { ASSERT_NE(e.doc.duplicate(e.at("Rig")), nullptr); },
         [](Edited& e) {
             EXPECT_EQ(e.at("Rig[1]").getComponent<CameraFollow>()->target.get(), &e.at("Rig[1]/Leader"));
             EXPECT_EQ(e.at("Rig[1]").getComponent<CameraFollow>()->zoomPerFame, 2.0f);
         }},
        {"a field set to a template file",
         [](Edited& e) {
             Object& shelf = e.at("Shelf");
             ASSERT_NE(e.doc.addComponent(shelf, "OrloLine"), nullptr);
             Component& line = *shelf.components().back();
             ASSERT_TRUE(e.doc.change("Set Items", [&] {
                 setField(e.doc.world(), line, "Items", Json::parse(R"([{"file": "diamond.json"}])"));
             }));
         },
         [](Edited& e) {
             EXPECT_NE(readText(e.file).find(R"("file": "diamond.json")"), std::string::npos) << readText(e.file);
         }},
        {"place a template", [](Edited& e) { ASSERT_NE(e.doc.instantiate("diamond.json", &e.at("Shelf")), nullptr); },
         [](Edited& e) {
             EXPECT_NE(e.doc.find("Shelf/Diamond/Burst"), nullptr);
             // Placed as an instance of the template file, not a copy of it.
             EXPECT_NE(readText(e.file).find("\"instance\": \"diamond.json\""), std::string::npos);
         }},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        Edited e;
        c.edit(e);
        e.expectRoundTrip();
        EditorDocument again(THRONG_TEST_ASSETS);
        ASSERT_TRUE(again.open(e.file));
        c.check(e);
    }
}

TEST(EditorDocument, ATemplatesOwnObjectCannotBeChangedAndWhatCodeChangesInItIsNotSaved) {
    Edited e;
    const Json before = sceneShape(e.doc);
    Object& burst = e.at("Gem/Burst");
    EXPECT_FALSE(e.doc.editable(burst));
    EXPECT_FALSE(e.doc.remove(burst));
    EXPECT_FALSE(e.doc.rename(burst, "Bang"));
    EXPECT_EQ(e.doc.duplicate(burst), nullptr);
    EXPECT_EQ(e.doc.addEmpty(&burst), nullptr);
    EXPECT_EQ(sceneShape(e.doc), before);
    ASSERT_FALSE(e.doc.problems().empty());
    EXPECT_NE(e.doc.problems().back().find("Gem/Burst"), std::string::npos) << e.doc.problems().back();
    EXPECT_FALSE(e.doc.canUndo());
    // A gate's label drawn from its value is such a change: the file cannot
    // hold it, and it is written as the template has it.
    e.at("Gem/Burst").setActive(true);
    ASSERT_TRUE(e.doc.save());
    EXPECT_EQ(readText(e.file), kScene);
    // Moving one of them out of its instance stays refused, and turned back.
    EXPECT_FALSE(e.doc.change("Move out", [&] { e.at("Gem/Burst").setParent(nullptr); }));
    EXPECT_NE(e.doc.find("Gem/Burst"), nullptr);
}

TEST(EditorDocument, AFileThatDoesNotLoadOpensEmptyWithItsProblemsAndIsNeverWritten) {
    TempDir dir{"throng-editor"};
    const fs::path file = dir / "broken.json";
    const std::string text =
        R"({"name": "broken", "objects": [{"name": "Box", "components": [{"type": "BoxCollider", "fields": {"size": "big"}}]}]})";
    writeText(file, text);
    EditorDocument doc(THRONG_TEST_ASSETS);
    EXPECT_FALSE(doc.open(file));
    EXPECT_FALSE(doc.loaded());
    ASSERT_EQ(doc.problems().size(), 1u);
    const std::string& p = doc.problems()[0];
    EXPECT_NE(p.find("broken.json"), std::string::npos) << p;
    EXPECT_NE(p.find("Box"), std::string::npos) << p;
    EXPECT_NE(p.find("size"), std::string::npos) << p;
    EXPECT_FALSE(doc.save());
    EXPECT_EQ(doc.addEmpty(nullptr), nullptr);
    EXPECT_EQ(readText(file), text);
}

TEST(EditorDocument, ACommandFromTheContextMenuRunsAndUndoes) {
    Edited e;
    Component& follow = *e.at("Rig").getComponent<CameraFollow>();
    const std::vector<std::string> commands = app::editorCommandsOf(follow);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), "Reset");

    ASSERT_TRUE(e.doc.runCommand(follow, "Reset"));
    EXPECT_EQ(e.at("Rig").getComponent<CameraFollow>()->target.get(), nullptr);
    EXPECT_EQ(e.doc.undoName(), "Reset on CameraFollow");
    ASSERT_TRUE(e.doc.undo());
    EXPECT_EQ(e.at("Rig").getComponent<CameraFollow>()->target.get(), &e.at("Rig/Leader"));

    // One it does not have is refused, told, and leaves no undo step.
    EXPECT_FALSE(e.doc.runCommand(*e.at("Rig").getComponent<CameraFollow>(), "Explode"));
    EXPECT_NE(e.doc.problems().back().find("no editor command 'Explode'"), std::string::npos);
    EXPECT_FALSE(e.doc.canUndo());
}

}  // namespace
}  // namespace throng::test
