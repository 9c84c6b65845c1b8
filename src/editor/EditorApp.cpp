/*
 * Runs the scene editor: one window in which ImGui panels and a 3D view work on a single document,
 * and in which the edited scene can also be played. runEditor opens the window, sets up ImGui and
 * hands over to EditorApp::run, whose loop pumps events, draws a frame and swaps. While play_ is
 * set, a frame runs the play's session and shows only the toolbar; otherwise it handles shortcuts,
 * the panels and the view. A play works from a text snapshot of the document, which is loaded back
 * when it stops. The window's event hook only records the pointer and Escape, and the loop and the
 * next frame act on them.
 */
#include "editor/EditorApp.h"

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/AtomicFile.h"
#include "app/Session.h"
#include "editor/ActionLog.h"
#include "editor/EditorDocument.h"
#include "editor/FixedPanel.h"
#include "editor/HierarchyPanel.h"
#include "editor/InspectorPanel.h"
#include "editor/SplineEditing.h"
#include "editor/Viewport.h"
#include "platform/core/Log.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Window.h"
#include "platform/scene/SceneLoader.h"
#include "platform/spline/TrackSpline.h"

namespace editor {

namespace fs = std::filesystem;

namespace {

// The step given to the document and to a play in each frame, whatever time has really passed, so
// a slow machine runs slower rather than in bigger steps.
constexpr double kFrameDt = 1.0 / 60.0;
// The panels and the view both lay themselves out from these sizes. A 1280 by 720 window leaves
// the view 1280 - 280 - 380 = 620 by 720 - 40 - 130 = 550 pixels.
constexpr float kToolbarHeight = 40.0f;
constexpr float kHierarchyWidth = 280.0f;
constexpr float kInspectorWidth = 380.0f;
constexpr float kProblemsHeight = 130.0f;

// The editor's window lent to a play: the play draws and reads the pointer
// through it, while the editor keeps pumping the events and swapping.
class LentWindow final : public throng::Window {
public:
    explicit LentWindow(throng::GlWindow& w) : w_(w) {}
    int width() const override { return w_.width(); }
    int height() const override { return w_.height(); }
    std::string describe() const override { return "in the editor's window"; }
    // Reports success without pumping, since run() has already taken this frame's events; a close
    // request is seen there and not by the play.
    bool pumpEvents() override { return true; }
    bool isMinimized() const override { return w_.isMinimized(); }
    throng::InputSource& pointerInput() override { return w_.pointerInput(); }
    void show(throng::World& world) override { w_.show(world); }
    throng::DrawCount drawn() const override { return w_.drawn(); }
    bool writeScreenshot(const std::string& path, std::string& error) const override {
        return w_.writeScreenshot(path, error);
    }
    int refreshRate() override { return w_.refreshRate(); }
    bool setSwapInterval(int interval) override { return w_.setSwapInterval(interval); }
    // Does nothing because the toolbar still has to be drawn over the play's picture; run() swaps
    // once the whole frame is done.
    void swap() override {}

private:
    throng::GlWindow& w_;
};

// A play of the edited scene: its text in a file of its own folder, played
// as the current level; the data folder is the session's (a fresh one,
// removed after, unless --data-dir named one).
struct EditorPlay {
    fs::path folder;
    std::string snapshot;
    std::unique_ptr<app::Session> session;
    // The session goes first, so it no longer exists when the folder its level came from is
    // deleted. The error_code overload keeps a failed removal from throwing out of the destructor.
    // The folder is empty when the play was given up before one could be made.
    ~EditorPlay() {
        session.reset();
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

// mkdtemp creates the folder and writes its unique name over the X's in place, so pattern holds
// the real path afterwards. An empty path means failure.
fs::path freshFolder() {
    std::string pattern = (fs::temp_directory_path() / "throng-editor-play-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// Keeps references to the options, the streams and the window, so all of them must outlive it.
// Members are destroyed in reverse order: a play goes before the renderer, and the renderer before
// the document whose world it was built on.
class EditorApp {
public:
    EditorApp(const EditorOptions& o, std::ostream& out, std::ostream& err, throng::GlWindow& window,
              const fs::path& assets)
        : o_(o), out_(out), err_(err), window_(window), assets_(assets), doc_(assets), log_(out, o.logActions) {}

    int run(const fs::path& file);

private:
    void frame();
    void view(int w, int h);
    ViewportContext viewContext();
    void toolbar(float w);
    void problems(float y, float w);
    void keys();
    void startPlay();
    void stopPlay();
    void save();
    void quitDialog();
    void setTitle();
    bool button(const char* label, const char* tip = nullptr);

    const EditorOptions& o_;
    std::ostream& out_;
    std::ostream& err_;
    throng::GlWindow& window_;
    fs::path assets_;
    EditorDocument doc_;
    ActionLog log_;
    std::unique_ptr<throng::GlRenderer> renderer_;
    HierarchyPanel hierarchy_;
    InspectorPanel inspector_;
    Viewport viewport_;
    std::string changing_;  // what the view's drag under way changes
    // Set once the camera has been placed, so that later frames leave it where the user moved it.
    bool framed_ = false;
    // How many of the document's problems have already been written to the action log.
    std::size_t problemsTold_ = 0;
    std::unique_ptr<EditorPlay> play_;
    // escape_ is set by the event hook and used up by the loop; quitAsked_ asks for the unsaved
    // changes dialog; quit_ ends the loop after the frame under way.
    bool escape_ = false, quitAsked_ = false, quit_ = false;
    // The pointer as the window's events told it. The backend asks SDL for
    // the global pointer instead, which a virtual display (and a pointer
    // driven by a test) does not always keep up to date while a button is
    // held; the events are what the window got.
    float mouseX_ = -1, mouseY_ = -1;
    // Indexed in ImGui's button order: left, right, middle.
    bool mouseDown_[3] = {false, false, false};
    bool mouseSeen_ = false;
    std::string shownTitle_;
};

// The rectangle and hover queries refer to the last item ImGui was given, so they must directly
// follow the Button call. The logged place is the button's centre, where a script can click.
bool EditorApp::button(const char* label, const char* tip) {
    const bool pressed = ImGui::Button(label);
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    log_.place(std::string("button:") + label, (lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
    if (tip && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tip);
    return pressed;
}

// Called in every frame, but SDL is only told when the text differs from the one shown.
void EditorApp::setTitle() {
    const std::string title =
        play_ ? "Throng editor - playing " + doc_.file().filename().string() : "Throng editor - " + doc_.title();
    if (title == shownTitle_) return;
    SDL_SetWindowTitle(static_cast<SDL_Window*>(window_.sdlWindow()), title.c_str());
    shownTitle_ = title;
}

void EditorApp::save() {
    if (doc_.save())
        log_.action("save " + doc_.file().string());
    else
        log_.action("save failed");
}

// Builds the play in a local pointer and moves it to play_ only once the session has started. Each
// early return therefore destroys the half-made play, and its destructor removes the folder. Does
// nothing during a play or without a loaded scene.
void EditorApp::startPlay() {
    if (play_ || !doc_.loaded()) return;
    auto play = std::make_unique<EditorPlay>();
    try {
        // Taken before anything else, as this text is both what the play loads and what stopPlay
        // restores.
        play->snapshot = doc_.text();
    } catch (const std::exception& e) {
        doc_.clearProblems();
        log_.action("play refused");
        err_ << "throng editor: cannot play: " << e.what() << "\n";
        return;
    }
    play->folder = freshFolder();
    if (play->folder.empty()) {
        err_ << "throng editor: cannot play: no temporary folder\n";
        return;
    }
    // Keeps the scene's own file name, in the temporary folder, so the user's file is not written
    // by playing.
    const fs::path level = play->folder / doc_.file().filename();
    try {
        app::writeFileAtomically(level, play->snapshot);
    } catch (const std::exception& e) {
        err_ << "throng editor: cannot play: " << e.what() << "\n";
        return;
    }
    app::RunOptions run;
    run.scene = "0";
    run.level = level.string();
    run.assets = assets_.string();
    run.dataDir = o_.dataDir;
    app::SessionOptions so(run, "throng editor");
    so.steering = app::SessionOptions::Steering::Player;
    so.keepCalls = false;
    so.levelBeforeData = true;
    // The session asks for a window through this hook and gets a wrapper round the editor's own,
    // so no second window opens.
    so.openWindow = [this](std::string&) -> std::unique_ptr<throng::Window> {
        return std::make_unique<LentWindow>(window_);
    };
    std::ostringstream why;
    play->session = app::Session::open(so, why);
    // The session may have begun to show its world before it failed, so the window stops showing
    // it before play.reset() destroys it.
    if (!play->session || !play->session->start(why)) {
        window_.stopShowing();
        play.reset();
        err_ << why.str();
        log_.action("play failed");
        return;
    }
    play_ = std::move(play);
    log_.action("play " + doc_.file().filename().string());
}

// Does nothing without a play, so run() can call it unconditionally at the end.
void EditorApp::stopPlay() {
    if (!play_) return;
    // The play's renderer goes with its world.
    window_.stopShowing();
    // A copy, because the next line destroys the play that owns the text.
    const std::string snapshot = play_->snapshot;
    play_.reset();
    throng::quietConsole();
    // The edited scene as it was at Play, the selection kept.
    doc_.reloadFrom(snapshot);
    log_.action("stop");
}

// Runs only in frames without a play. While a text field has the keyboard, every shortcut is
// skipped, so that Delete or Ctrl+Z there does not also change the scene. The false given to
// IsKeyPressed turns key repeat off: a held key acts once.
void EditorApp::keys() {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.WantTextInput) return;
    const bool ctrl = io.KeyCtrl, shift = io.KeyShift;
    auto pressed = [](SDL_Scancode k) { return ImGui::IsKeyPressed(static_cast<int>(k), false); };
    if (ctrl && pressed(SDL_SCANCODE_S)) save();
    // Shift is ruled out here because Ctrl+Shift+Z means redo below; without the test one press
    // would undo and then redo.
    if (ctrl && pressed(SDL_SCANCODE_Z) && !shift) {
        // The name is read before the undo, so that the log names the step being undone and not
        // the one that comes after it.
        const std::string name = doc_.undoName();
        if (doc_.undo()) log_.action("undo " + name);
    }
    if (ctrl && (pressed(SDL_SCANCODE_Y) || (shift && pressed(SDL_SCANCODE_Z)))) {
        const std::string name = doc_.redoName();
        if (doc_.redo()) log_.action("redo " + name);
    }
    if (ctrl && pressed(SDL_SCANCODE_P)) startPlay();
    if (ctrl && pressed(SDL_SCANCODE_D))
        if (throng::Object* sel = doc_.selected())
            if (throng::Object* made = doc_.duplicate(*sel)) log_.action("duplicate as " + doc_.pathOf(*made));
    if (!ctrl && pressed(SDL_SCANCODE_DELETE))
        if (throng::Object* sel = doc_.selected()) {
            // The path has to be worked out while the object is still in the scene.
            const std::string path = doc_.pathOf(*sel);
            if (doc_.remove(*sel)) log_.action("delete " + path);
        }
    if (!ctrl && pressed(SDL_SCANCODE_F2)) hierarchy_.beginRename(doc_);
}

// Drawn in both modes. During a play it offers Stop alone and returns early, with its own End to
// close the panel.
void EditorApp::toolbar(float w) {
    beginFixedPanel("Toolbar", 0, 0, w, kToolbarHeight, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar);
    if (play_) {
        if (button("Stop", "Back to the scene as it was at Play (Escape)")) stopPlay();
        ImGui::SameLine();
        ImGui::Text("Playing %s as the current level: press to start, drag to steer",
                    doc_.file().filename().string().c_str());
        ImGui::End();
        return;
    }
    ImGui::BeginDisabled(!doc_.loaded());
    if (button("Save", "Write the scene over its file (Ctrl+S)")) save();
    ImGui::SameLine();
    // Disabled blocks nest: Undo is usable only with a loaded scene and a step to undo. Each
    // BeginDisabled needs its EndDisabled, whichever way the button went.
    ImGui::BeginDisabled(!doc_.canUndo());
    if (button("Undo", "Ctrl+Z")) {
        const std::string name = doc_.undoName();
        if (doc_.undo()) log_.action("undo " + name);
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!doc_.canRedo());
    if (button("Redo", "Ctrl+Y")) {
        const std::string name = doc_.redoName();
        if (doc_.redo()) log_.action("redo " + name);
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (button("Play", "Play the scene as it is now, unsaved, as the current level (Ctrl+P)")) startPlay();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::TextDisabled("|");
    ImGui::SameLine();
    // The radio buttons work on a plain number that is cast back to Tool, so 0, 1 and 2 must stay
    // in step with that enum's move, rotate and scale.
    int tool = static_cast<int>(viewport_.tool());
    bool picked = ImGui::RadioButton("Move (W)", &tool, 0);
    ImGui::SameLine();
    // |= always evaluates its right side, so each radio button is drawn even after an earlier one
    // was picked; a short-circuiting || would drop it for that frame.
    picked |= ImGui::RadioButton("Rotate (E)", &tool, 1);
    ImGui::SameLine();
    picked |= ImGui::RadioButton("Scale (R)", &tool, 2);
    if (picked) viewport_.setTool(static_cast<Tool>(tool));
    ImGui::SameLine();
    ImGui::TextDisabled("|  %s", doc_.title().c_str());
    ImGui::End();
}

// Fills the strip between the two side panels. The loop reads the list again after the Clear
// button, so a click empties the panel within the same frame.
void EditorApp::problems(float y, float w) {
    beginFixedPanel("Problems", kHierarchyWidth, y, w - kHierarchyWidth - kInspectorWidth, kProblemsHeight);
    if (doc_.problems().empty())
        ImGui::TextDisabled("No problems");
    else if (ImGui::SmallButton("Clear"))
        doc_.clearProblems();
    for (const std::string& p : doc_.problems()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.55f, 0.45f, 1.0f));
        ImGui::TextWrapped("%s", p.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::End();
}

// Opens the popup once per request: the flag stays set while the dialog is up, and the IsPopupOpen
// test keeps it from being opened again in each frame.
void EditorApp::quitDialog() {
    if (quitAsked_ && !ImGui::IsPopupOpen("Unsaved changes")) ImGui::OpenPopup("Unsaved changes");
    if (ImGui::BeginPopupModal("Unsaved changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Text("%s has changes that are not saved.", doc_.file().filename().string().c_str());
        if (button("Save and quit")) {
            save();
            // Quits only if the save really left the document unchanged from its file; after a
            // failed save the dialog closes and the editor stays open.
            if (!doc_.dirty()) quit_ = true;
            quitAsked_ = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (button("Quit without saving")) {
            quit_ = true;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (button("Cancel")) {
            quitAsked_ = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
}

// Dereferences the scene, so the document must be loaded; view() checks that first. The callbacks
// let the view wrap a drag in one document change without knowing the document.
ViewportContext EditorApp::viewContext() {
    ViewportContext ctx{doc_.world(), *doc_.scene(), doc_.selected(), nullptr, nullptr};
    ctx.beginChange = [this](const std::string& what) {
        changing_ = what;
        doc_.beginChange(what);
    };
    ctx.endChange = [this] {
        // Logs only when endChange returns true, so a drag it does not count as a change leaves no
        // line. The first letter is lowered to match the other actions: "Move" becomes "move". The
        // unsigned char cast is needed because tolower is undefined for negative values.
        if (doc_.endChange() && !changing_.empty()) {
            std::string what = changing_;
            what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
            log_.action(what);
        }
        changing_.clear();
    };
    return ctx;
}

// The edited scene through the view's own camera, with its guide lines, in
// the part of the window the panels leave; the pointer and keys reach the
// view when the panels do not want them (or a drag that began in the view
// goes on over a panel).
void EditorApp::view(int w, int h) {
    // The whole window is cleared, not just the view's part, and before the loaded check, so that
    // a scene that failed to load still leaves a plain background behind the panels.
    glViewport(0, 0, w, h);
    glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!doc_.loaded()) return;
    const int vx = static_cast<int>(kHierarchyWidth), vy = static_cast<int>(kToolbarHeight);
    // At least one pixel each way, since a small window would give a negative size: 600 - 280 -
    // 380 is -60 and becomes 1.
    const int vw = std::max(1, w - vx - static_cast<int>(kInspectorWidth));
    const int vh = std::max(1, h - vy - static_cast<int>(kProblemsHeight));
    // OpenGL counts y from the bottom of the window, the panels from the top. At a height of 720
    // the lower edge is 720 - 40 - 550 = 130, just above the problems panel.
    renderer_->setViewport(vx, h - vy - vh, vw, vh);
    ViewportContext ctx = viewContext();
    const ImGuiIO& io = ImGui::GetIO();
    // Read before any input is handled, so the frame in which the button is released over a panel
    // still reaches the view and can end the drag.
    const bool midDrag = viewport_.dragging() != Viewport::Drag::None;
    ViewportInput in;
    // The view gets the pointer relative to its own top-left corner.
    in.mouseX = io.MousePos.x - static_cast<float>(vx);
    in.mouseY = io.MousePos.y - static_cast<float>(vy);
    in.width = vw;
    in.height = vh;
    if (!framed_) {
        // The first input only gives the view its size, to frame in it the
        // object the editor was opened on, or else the whole scene.
        ViewportInput sizeOnly;
        sizeOnly.width = vw;
        sizeOnly.height = vh;
        viewport_.handleInput(sizeOnly, ctx);
        if (ctx.selected)
            viewport_.frameSelection(ctx);
        else
            viewport_.frameScene(ctx);
        framed_ = true;
    }
    if (!io.WantCaptureMouse || midDrag) {
        in.leftDown = io.MouseDown[0];
        in.leftPressed = ImGui::IsMouseClicked(ImGuiMouseButton_Left);
        in.leftReleased = ImGui::IsMouseReleased(ImGuiMouseButton_Left);
        in.rightDown = io.MouseDown[1];
        in.middleDown = io.MouseDown[2];
        in.wheel = io.MouseWheel;
        in.alt = io.KeyAlt;
        in.shift = io.KeyShift;
        in.ctrl = io.KeyCtrl;
        // Ctrl is excluded so that a Ctrl shortcut does not switch the tool as well. If several of
        // these keys go down in one frame, the last test wins.
        if (!io.WantCaptureKeyboard && !io.KeyCtrl) {
            if (ImGui::IsKeyPressed(SDL_SCANCODE_W, false)) in.key = 'w';
            if (ImGui::IsKeyPressed(SDL_SCANCODE_E, false)) in.key = 'e';
            if (ImGui::IsKeyPressed(SDL_SCANCODE_R, false)) in.key = 'r';
            if (ImGui::IsKeyPressed(SDL_SCANCODE_F, false)) in.key = 'f';
        }
        // The view changes the selection only in ctx; comparing before and after finds a pick,
        // which is then passed on to the document.
        throng::Object* before = ctx.selected;
        viewport_.handleInput(in, ctx);
        if (ctx.selected != before) {
            doc_.select(ctx.selected);
            log_.action(ctx.selected ? "select " + doc_.pathOf(*ctx.selected) : std::string("select nothing"));
        }
    }
    // Where the move handle's x arrow is, for a script that drags it.
    if (throng::Object* sel = doc_.selected(); sel && log_.on() && viewport_.tool() == Tool::Move) {
        const TransformHandle::Frame f = TransformHandle::frameOf(*sel, Tool::Move, viewport_.camera(), vh);
        // A point 60% along the arrow, clear of the handle's centre where the axes meet.
        const throng::Vec3 p = f.origin + f.axes[0] * (f.length * 0.6f);
        const throng::Vec4 clip =
            viewport_.camera().projection(vw, vh) * viewport_.camera().view() * throng::Vec4(p, 1.0f);
        // With w at or below zero the point is not in front of the camera and dividing by w would
        // give a false place. The division yields -1 to 1 across the view: x = 0.5 in a view 620
        // wide gives (0.25 + 0.5) * 620 = 465, and 745 in the window after adding vx. y is flipped
        // because it points up in clip space.
        if (clip.w > 0) {
            const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(vw);
            const float y = (0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(vh);
            log_.place("handle:x", x + static_cast<float>(vx), y + static_cast<float>(vy));
        }
    }
    // The document's selection is what gets drawn, including one just made above.
    ctx.selected = doc_.selected();
    viewport_.prepareDraw(*renderer_, ctx, vw, vh);
    renderer_->draw();
}

// Draws one whole frame but does not swap. The ImGui calls in the middle only collect the panels;
// they reach the screen in RenderDrawData, after the scene, and so lie on top of it.
void EditorApp::frame() {
    const int w = window_.width(), h = window_.height();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // Must stand between the backend's NewFrame, which writes its own pointer position, and
    // ImGui::NewFrame, which reads it. The buttons are combined with or, so a press that only the
    // backend reports is kept.
    if (mouseSeen_) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(mouseX_, mouseY_);
        for (int b = 0; b < 3; ++b) io.MouseDown[b] = io.MouseDown[b] || mouseDown_[b];
    }
    ImGui::NewFrame();
    if (play_) {
        throng::World& world = play_->session->world;
        world.input().setScreenSize(throng::Vec2(fw, fh));
        play_->session->runFrame(kFrameDt);
        // Last in this branch, because Stop destroys the session that world refers to.
        toolbar(fw);
    } else {
        // A play started by a key or by the toolbar sets play_ during this branch; the rest of the
        // frame still draws the editor, and the session first runs in the next one.
        keys();
        doc_.frame(kFrameDt);
        toolbar(fw);
        const float below = kToolbarHeight;
        hierarchy_.draw(doc_, log_, 0, below, kHierarchyWidth, fh - below);
        inspector_.draw(doc_, log_, fw - kInspectorWidth, below, kInspectorWidth, fh - below);
        problems(fh - kProblemsHeight, fw);
        quitDialog();
        view(w, h);
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    setTitle();
    // New problems are told as actions too, so that a script sees why.
    const auto& problems = doc_.problems();
    // A shorter list means it was cleared, so telling starts over: with 3 told and 1 now listed,
    // the count returns to 0 and that one is logged.
    if (problems.size() < problemsTold_) problemsTold_ = 0;
    for (; problemsTold_ < problems.size(); ++problemsTold_) log_.action("problem: " + problems[problemsTold_]);
}

// Returns 0 after a normal end and 2 when the screenshot could not be written.
int EditorApp::run(const fs::path& file) {
    // The inspector's way to change a spline's segments. Components of other types are ignored.
    // The edit runs inside doc_.change under a name of its own, and a refusal is thrown so that
    // the reason reaches the document.
    inspector_.splineSegments = [this](throng::Component& c, bool add) {
        auto* spline = dynamic_cast<throng::TrackSpline*>(&c);
        if (!spline) return;
        doc_.change(add ? "Add segment" : "Remove last segment", [spline, add] {
            const bool done = add ? SplineEditing::addSegment(*spline)
                                  : SplineEditing::removeSegment(*spline, spline->segmentCount() - 1);
            if (!done)
                throw std::runtime_error(add ? "the spline's points are not a whole number of segments"
                                             : "a spline keeps at least one segment");
        });
    };
    // A scene that fails to open does not end the program: the loop still runs, with the problems
    // in their panel and on the error stream.
    if (!doc_.open(file))
        for (const std::string& p : doc_.problems()) err_ << "throng editor: " << p << "\n";
    // Done before the first frame, because that frame aims the camera at the selection.
    if (!o_.select.empty()) doc_.select(doc_.find(o_.select));
    renderer_ = std::make_unique<throng::GlRenderer>(doc_.world());
    // ImGui gets every event first, whatever is returned. The result is true for Escape and for
    // mouse or key events that ImGui is capturing.
    window_.setEventHook([this](const void* ev) {
        const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
        ImGui_ImplSDL2_ProcessEvent(&e);
        const ImGuiIO& io = ImGui::GetIO();
        if (e.type == SDL_MOUSEMOTION) {
            mouseSeen_ = true;
            mouseX_ = static_cast<float>(e.motion.x);
            mouseY_ = static_cast<float>(e.motion.y);
        } else if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && e.button.button >= 1 &&
                   e.button.button <= 3) {
            mouseSeen_ = true;
            mouseX_ = static_cast<float>(e.button.x);
            mouseY_ = static_cast<float>(e.button.y);
            // SDL numbers the buttons left, middle, right; ImGui left, right, middle.
            static const int kImGuiButton[4] = {0, 0, 2, 1};
            // The range check above keeps the index within 1 to 3; SDL's right button, 3, lands in
            // slot 1.
            mouseDown_[kImGuiButton[e.button.button]] = e.type == SDL_MOUSEBUTTONDOWN;
        }
        // Escape stops a play, and never closes the editor.
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) {
            // Only noted here; the loop stops the play after pumpEvents has returned, not in the
            // middle of event handling.
            escape_ = true;
            return true;
        }
        const bool mouse = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION ||
                           e.type == SDL_MOUSEWHEEL;
        const bool keys = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
        return (mouse && io.WantCaptureMouse) || (keys && io.WantCaptureKeyboard);
    });
    log_.action("open " + file.string() + (doc_.loaded() ? "" : " (did not load)"));
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    int frames = 0;
    while (!quit_) {
        // False is treated as a request to close. A play is stopped first, then unsaved changes
        // bring up the dialog. A screenshot run has nobody to answer it and quits without asking.
        if (!window_.pumpEvents()) {
            if (play_) stopPlay();
            if (doc_.dirty() && o_.screenshot.empty())
                quitAsked_ = true;
            else
                quit_ = true;
        }
        if (escape_) {
            escape_ = false;
            if (play_) stopPlay();
        }
        frame();
        ++frames;
        // Told after a full frame, when the controls drawn in it have already logged their places
        // for a script.
        if (frames == 1) {
            log_.action("ready");
            if (o_.play) startPlay();
        }
        // Taken before the swap, as the back buffer's content is undefined afterwards. The test
        // comes after a frame is counted, so an afterFrames of 0 or 1 both capture the first
        // frame.
        if (!o_.screenshot.empty() && frames >= o_.afterFrames) {
            std::string error;
            if (!window_.writeScreenshot(o_.screenshot, error)) {
                err_ << "throng editor: " << error << "\n";
                return 2;
            }
            out_ << "throng editor: screenshot written to " << o_.screenshot << "\n";
            break;
        }
        window_.swap();
        // The display may not wait for its refresh (a virtual one does
        // not): the editor keeps to 60 frames a second itself.
        next += std::chrono::microseconds(16667);
        // A late frame moves the deadline to now instead of keeping the debt; after a 100 ms stall
        // the editor goes on at its normal pace rather than rushing frames to catch up.
        const auto now = Clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else
            next = now;
    }
    // Leaving through a screenshot can find a play still running.
    stopPlay();
    // The hook captures this object, so it must not stay with the window, which lives longer.
    window_.setEventHook(nullptr);
    return 0;
}

}  // namespace

// Returns 2 when no scene can be found or no window opened, and otherwise what run() gives.
// Without a scene it falls back to the build list's entry 1.
int runEditor(const EditorOptions& o, std::ostream& out, std::ostream& err) {
    const fs::path assets = o.assets.empty() ? app::defaultAssetsFolder() : fs::path(o.assets);
    fs::path file = o.scene;
    if (file.empty()) {
        try {
            const throng::Assets a(assets);
            file = a.resolve(throng::BuildList::load(a).fileOf(1));
        } catch (const std::exception& e) {
            err << "throng editor: no scene given, and level 1's cannot be found: " << e.what() << "\n";
            return 2;
        }
    }
    std::string error;
    auto window = throng::GlWindow::open("Throng editor", o.width, o.height, error);
    if (!window) {
        err << "throng editor: " << error << "\n";
        return 2;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The layout is fixed; nothing is written beside the scene.
    io.IniFilename = nullptr;
    ImGui::StyleColorsDark();
    // The panels sit beside the view, not over it.
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg].w = 1.0f;
    // The backends need the ImGui context created above and the window's OpenGL context, so both
    // must exist by now.
    ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window->sdlWindow()), window->glContext());
    ImGui_ImplOpenGL3_Init("#version 330");
    int status = 0;
    {
        // The inner block destroys the app, with its renderer and any play, while ImGui and the
        // window are still alive; the shutdown below then undoes the setup in reverse order.
        EditorApp app(o, out, err, *window, assets);
        status = app.run(file);
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return status;
}

}  // namespace editor
