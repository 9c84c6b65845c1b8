#pragma once
// `throng editor [SCENE]`: the scene editor in a window (editor/EditorApp.h).

#include <CLI/CLI.hpp>
#include <iosfwd>
#include <string>

#include "editor/EditorApp.h"

namespace app {

// The verb on the command line: registers itself with `cli`, and runs when
// chosen.
class EditorCommand {
public:
    explicit EditorCommand(CLI::App& cli);
    EditorCommand(const EditorCommand&) = delete;
    EditorCommand& operator=(const EditorCommand&) = delete;
    bool chosen() const { return cmd_->parsed(); }
    int run(const std::string& assets, std::ostream& out, std::ostream& err);

private:
    CLI::App* cmd_ = nullptr;
    editor::EditorOptions options_;
    std::string windowSize_;
};

}  // namespace app
