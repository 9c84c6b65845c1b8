#pragma once
// The editor's window: `throng editor [SCENE]`. Dear ImGui panels in fixed
// windows over the edited scene, drawn by the game's own renderer: the
// toolbar (top), the hierarchy (left), the inspector (right) and the
// problems (bottom). The scene runs edit-mode frames, so the components
// marked to run in the editor follow each change live. Play runs the scene
// as it stands, unsaved, as the current level through the core scene, in
// the same window; Stop or Escape comes back to the scene as it was.

#include <iosfwd>
#include <string>

namespace editor {

struct EditorOptions {
    std::string scene;    // the scene file; empty: level 1's
    std::string assets;   // empty: the default assets folder
    std::string dataDir;  // of a play started in the editor; empty: a fresh one each time
    std::string select;   // the object path selected on opening
    std::string screenshot;
    int afterFrames = 30;
    int width = 1280, height = 800;
    bool logActions = false;
    bool play = false;  // press Play at once (a screenshot of a play)
};

// Exit status: 0 closed (or the screenshot written), 2 no window or a
// screenshot that could not be written.
int runEditor(const EditorOptions& o, std::ostream& out, std::ostream& err);

}  // namespace editor
