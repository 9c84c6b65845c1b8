#pragma once
// `throng edit SCENE --run 'PATH#Type.Command' ... [--out FILE] [--frames N]`:
// opens a scene file in edit mode (only the components marked to run in the
// editor run, so nothing of the game starts), runs the editor commands in
// order, and writes the scene back (in place unless --out). No frame runs
// unless --frames asks. The commands of one call are all or nothing: any
// failure writes nothing and exits 2 naming the command. The file is
// written whole or not at all (a temporary file beside it, then a rename).

#include <CLI/CLI.hpp>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace throng {
class Component;
}

namespace app {

// The editor commands a component offers, as its context menu lists them:
// its table's commands that take no argument, then "Reset", which every
// component has.
std::vector<std::string> editorCommandsOf(const throng::Component& c);
// Runs one of them on `c`; throws std::runtime_error saying what is wrong
// (with the commands it does offer).
void runEditorCommand(throng::Component& c, const std::string& command);

struct EditOptions {
    std::string scene;              // a scene file on disk
    std::vector<std::string> runs;  // "PATH#Type.Command", in order
    std::string out;                // where to write; empty: the scene file itself
    int64_t frames = 0;             // edit-mode frames after the commands
    std::string assets;             // the assets folder; empty: the default one
};

// Exit status: 0 written, 2 bad input or a failed command (told on `err`).
int runEdit(const EditOptions& o, std::ostream& out, std::ostream& err);

// The verb on the command line: registers itself with `cli`, and runs when
// chosen.
class EditCommand {
public:
    explicit EditCommand(CLI::App& cli);
    // The parser writes the options into this object.
    EditCommand(const EditCommand&) = delete;
    EditCommand& operator=(const EditCommand&) = delete;
    bool chosen() const { return cmd_->parsed(); }
    int run(const std::string& assets, std::ostream& out, std::ostream& err);

private:
    CLI::App* cmd_ = nullptr;
    EditOptions options_;
};

}  // namespace app
