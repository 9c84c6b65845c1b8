/*
 * Registers the `editor` verb with the command-line parser and, when that verb is chosen, starts
 * the editor with what was typed. Parsing writes straight into this object's fields, so the object
 * must stay in place until then. The window size is kept as text and turned into width and height
 * only in run(), which therefore has to come after parsing.
 */
#include "app/EditorCommand.h"

#include <ostream>

#include "app/Simulate.h"
#include "platform/core/Log.h"

namespace app {

EditorCommand::EditorCommand(CLI::App& cli) {
    cmd_ = cli.add_subcommand("editor",
                              "Edit a scene in a window: hierarchy, inspector, undo, save, and play it as the current "
                              "level");
    cmd_->add_option("scene", options_.scene, "The scene file (default: level 1's file in the assets folder)");
    cmd_->add_option("--window", windowSize_, "The window's size, WxH pixels (default 1280x800)");
    cmd_->add_option("--data-dir", options_.dataDir,
                     "Data folder of a play started in the editor (default: a fresh one, removed after the play)");
    cmd_->add_option("--select", options_.select, "Select this object (its path) when the scene opens");
    auto* shot = cmd_->add_option("--screenshot", options_.screenshot,
                                  "Write a PNG of the window after --after-frames frames, then quit");
    // Parsing itself refuses a count of 0 or less, and the option given without --screenshot.
    cmd_->add_option("--after-frames", options_.afterFrames, "Frames before the screenshot (default 30)")
        ->check(CLI::PositiveNumber)
        ->needs(shot);
    cmd_->add_flag("--play", options_.play, "Press Play as soon as the scene is open");
    cmd_->add_flag("--log-actions", options_.logActions,
                   "Print a line on stdout for each thing done in the editor, and where its controls are");
}

int EditorCommand::run(const std::string& assets, std::ostream& out, std::ostream& err) {
    throng::quietConsole();
    // With no size given, the width and height already in the options stand. Text that is not WxH
    // ends here with 2, before the editor starts.
    if (!windowSize_.empty() && !parseScreen(windowSize_, options_.width, options_.height)) {
        err << "throng editor: --window '" << windowSize_ << "': expected WxH, e.g. 1280x800\n";
        return 2;
    }
    options_.assets = assets;
    return editor::runEditor(options_, out, err);
}

}  // namespace app
