/*
 * Edits a scene file from the command line: it is loaded into an edit-mode world, the commands run
 * on it in order, then any frames, and the result is written once at the end. EditCommand collects
 * the options and hands them to runEdit, which passes each --run through parseRun, runCommand and
 * runEditorCommand. Those three report trouble by throwing, and runEdit turns it into a message on
 * `err` and status 2. As the write comes after every command and frame, a failure before it leaves
 * the target as it was.
 */
#include "app/Edit.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "app/AtomicFile.h"
#include "app/Session.h"
#include "game/GameComponents.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneWriter.h"
#include "platform/scene/Table.h"

namespace app {

namespace fs = std::filesystem;
using throng::Json;

namespace {

// Fixed, not measured, so --frames 120 advances the scene by two seconds however long the work
// takes.
constexpr double kEditFrameDt = 1.0 / 60.0;

// One --run: the object's path, the component type and the command.
struct EditorCommand {
    std::string path, type, command;
};

EditorCommand parseRun(const std::string& run) {
    // The last '#' ends the path and the first '.' after it ends the type, so a path may hold both
    // signs: 'A.1#2#Door.Open' gives 'A.1#2', 'Door' and 'Open'.
    const auto hash = run.rfind('#');
    const auto dot = hash == std::string::npos ? std::string::npos : run.find('.', hash);
    // All three parts must be non-empty: '#T.C', 'P#.C' and 'P#T.' are refused.
    if (hash == std::string::npos || hash == 0 || dot == std::string::npos || dot == hash + 1 || dot + 1 == run.size())
        throw std::runtime_error("expected PATH#Type.Command, such as 'Level/Ring#CirclePositioner.ApplyPositioning'");
    return {run.substr(0, hash), run.substr(hash + 1, dot - hash - 1), run.substr(dot + 1)};
}

// Runs one command on the edited scene; throws with what went wrong.
void runCommand(throng::World& world, const throng::Scene& scene, const std::string& run) {
    const EditorCommand c = parseRun(run);
    throng::Object* o = world.findInScene(scene, c.path);
    if (!o) throw std::runtime_error("'" + c.path + "' names no object in this scene");
    throng::Component* comp = throng::detail::findComponentByName(*o, c.type);
    if (!comp) throw std::runtime_error("object '" + c.path + "' has no component '" + c.type + "'");
    runEditorCommand(*comp, c.command);
}

}  // namespace

// Lists commands without arguments only, since a --run has no place to put any.
std::vector<std::string> editorCommandsOf(const throng::Component& c) {
    std::vector<std::string> out;
    for (const auto& d : c.type().operations)
        if (d->command && d->arity() == 0) out.push_back(d->name);
    // Every component can be reset, whether its table says so or not.
    if (std::find(out.begin(), out.end(), "Reset") == out.end()) out.emplace_back("Reset");
    return out;
}

void runEditorCommand(throng::Component& c, const std::string& command) {
    const throng::OperationDesc* op = c.type().findOperation(command);
    if (op && op->command) {
        if (op->arity() != 0) throw std::runtime_error("command '" + command + "' takes arguments");
        op->invoke(c, Json::array());
        return;
    }
    // Reached only when the type has no command of its own called Reset, so a component's own
    // version wins over the general one.
    if (command == "Reset") {
        throng::resetComponent(c);
        return;
    }
    std::string offered;
    for (const std::string& name : editorCommandsOf(c)) offered += (offered.empty() ? "" : ", ") + name;
    throw std::runtime_error(std::string(c.typeName()) + " has no editor command '" + command +
                             "' (its commands: " + offered + ")");
}

int runEdit(const EditOptions& o, std::ostream& out, std::ostream& err) {
    std::ifstream in(o.scene, std::ios::binary);
    if (!in) {
        err << "throng edit: cannot read " << o.scene << "\n";
        return 2;
    }
    // The whole text is kept because the writer needs it beside the loaded scene.
    std::stringstream text;
    text << in.rdbuf();

    registerAllComponents();
    throng::World world;
    world.setMode(throng::WorldMode::Edit);
    const throng::Assets assets(o.assets.empty() ? defaultAssetsFolder() : fs::path(o.assets));
    throng::SceneLoader& loader = throng::SceneManager::install(world, assets).loader();
    const throng::Scene* scene = nullptr;
    try {
        scene = &loader.loadReplacingPath(o.scene);
    } catch (const throng::SceneLoadError& e) {
        err << "throng edit: " << o.scene << " cannot be edited:\n";
        for (const auto& p : e.problems) err << "  " << p << "\n";
        return 2;
    }
    try {
        // Made before the first command, so it meets the scene as loaded; write() is called once
        // the changes are in.
        const throng::SceneWriter writer(world, *scene, loader, text.str());
        for (const std::string& run : o.runs) {
            // The inner try names the --run that failed; the outer one catches the rest, from
            // building the writer to replacing the file.
            try {
                runCommand(world, *scene, run);
            } catch (const std::exception& e) {
                err << "throng edit: --run '" << run << "': " << e.what() << "; nothing was written\n";
                return 2;
            }
        }
        for (int64_t i = 0; i < o.frames; ++i) world.runFrame(kEditFrameDt);
        const std::string written = writer.write();
        const fs::path target = o.out.empty() ? fs::path(o.scene) : fs::path(o.out);
        writeFileAtomically(target, written);
        out << "throng edit: wrote " << target.string() << "\n";
    } catch (const std::exception& e) {
        err << "throng edit: " << o.scene << ": " << e.what() << "; nothing was written\n";
        return 2;
    }
    return 0;
}

EditCommand::EditCommand(CLI::App& cli) {
    cmd_ = cli.add_subcommand("edit",
                              "Open a scene file in edit mode, run editor commands on it and write it back "
                              "(all the commands, or nothing)");
    // The parser keeps references to the fields of options_ and fills them while parsing, so this
    // object must stay where it is until then.
    cmd_->add_option("scene", options_.scene, "The scene file")->required();
    cmd_->add_option("--run", options_.runs, "An editor command, PATH#Type.Command (repeatable, run in order)");
    cmd_->add_option("--out", options_.out, "Write here instead of over the scene file");
    cmd_->add_option("--frames", options_.frames, "Run this many edit-mode frames after the commands (default 0)")
        ->check(CLI::NonNegativeNumber);
}

int EditCommand::run(const std::string& assets, std::ostream& out, std::ostream& err) {
    // The console is the designer's: what went wrong, not each load.
    throng::quietConsole();
    options_.assets = assets;
    return runEdit(options_, out, err);
}

}  // namespace app
