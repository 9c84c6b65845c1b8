// The game in a browser page (the web build's index.html): the core scene
// played by hand, as `throng play` plays it in the window, with the page's
// canvas as the window, the first finger as the pointer, Web Audio for the
// sounds and navigator.vibrate for the taps. The browser calls each frame
// from its animation frame (emscripten_set_main_loop), one PlayRun step at a
// time; nothing blocks.
//
// The progress is the same settings store on the same file, /data/
// settings.json, in the program's memory file system; the page's script
// (web/pre.js) fills /data from the browser's localStorage before this
// starts, and after each frame copies back what the store wrote: the
// settings file (and any damaged one put aside), each as one localStorage
// item, so each write is whole or not at all.
//
// The page's address may ask for more (all optional):
//   ?input=traces/first-win.json  replays a trace of the assets folder over
//                                 the play by hand (its frames at the
//                                 trace's 1/60 s steps while it lasts)
//   &until=S                      only the trace's events before S seconds
//   ?bench=N                      times frames of level 1 with a crowd of N
//   ?keep-frames                  keeps each frame readable (for tests)
// A test reads the page's state through throng_web_probe() and holds the
// game at a moment with throng_web_pause_at(t).

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Play.h"
#include "app/Session.h"
#include "crowd/FormationManager.h"
#include "level_objects/MultiplayerPortal.h"
#include "level_objects/Opponent.h"
#include "level_objects/Trap.h"
#include "nlohmann/json.hpp"
#include "platform/core/Log.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/InputTrace.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GameWindow.h"
#include "platform/render/gl/WebWindow.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "run/PlayerMovement.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kAssets = "/assets";
constexpr const char* kData = "/data";

// The page's side (web/library.js): a parameter of the address (malloc'd,
// null when absent), the progress copied into localStorage, the loading
// bar taken away.
extern "C" char* web_query(const char* name);
extern "C" void web_persist();
extern "C" void web_ready();
extern "C" void web_refused();

std::optional<std::string> query(const char* name) {
    char* v = web_query(name);
    if (!v) return std::nullopt;
    std::string s(v);
    std::free(v);
    return s;
}

Json rgb(const throng::Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }

Json rectJson(const throng::ScreenRect& r) {
    return {{"x", r.min.x}, {"y", r.min.y}, {"w", r.size.x}, {"h", r.size.y}};
}

throng::Camera* cameraOf(throng::World& world) {
    for (throng::Scene* s : world.scenes())
        for (throng::Object* root : s->roots)
            if (auto* c = root->getComponentInChildren<throng::Camera>()) return c;
    return nullptr;
}

// What a test needs to know of the page at this frame: where the leader is
// on the screen and its crowd's colour, the panels, the saved progress.
// Screen positions are pixels from the canvas's bottom-left.
Json probe(app::Session& s) {
    throng::World& world = s.world;
    Json j;
    j["time"] = world.time();
    j["frame"] = world.frameCount();
    j["width"] = s.window().width();
    j["height"] = s.window().height();
    Json scenes = Json::array();
    for (throng::Scene* scene : world.scenes()) scenes.push_back(scene->file.empty() ? scene->name : scene->file);
    j["scenes"] = scenes;
    j["leader"] = nullptr;
    if (PlayerMovement* leader = PlayerMovement::instance(world).get()) {
        Json l;
        const throng::Vec3 p = leader->object().position();
        l["position"] = {p.x, p.y, p.z};
        l["sideways"] = leader->object().localPosition().x;
        if (throng::Camera* camera = cameraOf(world)) {
            const throng::Vec3 v = camera->worldToViewportPoint(p + throng::Vec3(0, 0.6f, 0));
            if (v.z > 0)
                l["screen"] = {{"x", v.x * static_cast<float>(s.window().width())},
                               {"y", v.y * static_cast<float>(s.window().height())}};
        }
        if (auto* mr = leader->object().getComponentInChildren<throng::MeshRenderer>()) l["tint"] = rgb(mr->tint);
        if (FormationManager* crowd = leader->crowd()) l["crowd"] = crowd->retunrnTheSize();
        l["reachedEndingLine"] = leader->reachedEndingLine();
        j["leader"] = l;
    }
    const auto panel = [&](const char* path) -> Json {
        throng::Object* o = world.find(path);
        if (!o) return nullptr;
        Json p{{"active", o->activeInHierarchy()}};
        if (const auto r = throng::UiRect::screenRectOf(*o)) p["rect"] = rectJson(*r);
        if (auto* image = o->getComponent<throng::UiImage>()) p["color"] = rgb(image->color);
        if (auto* text = o->getComponentInChildren<throng::UiText>()) {
            p["text"] = text->text;
            p["textColor"] = rgb(text->color);
        }
        return p;
    };
    j["startPanel"] = panel("Canvas/StartPanel");
    j["winPanel"] = panel("Root/Canvas/WinPanel");
    j["nextButton"] = panel("Root/Canvas/WinPanel/NextButton");
    const auto& store = throng::SettingsStore::of(world);
    j["settings"] = {{"CURRENTLEVEL", store.getInt("CURRENTLEVEL")},
                     {"SCENEX", store.getInt("SCENEX")},
                     {"DIAMONDS", store.getInt("DIAMONDS")}};
    const throng::DrawCount drawn = s.window().drawn();
    j["drawCalls"] = drawn.drawCalls;
    j["instances"] = drawn.instances;
    return j;
}

// A trace of the assets folder, cut before `until` when asked, as a file of
// its own in memory; empty (told on the console) when it cannot be played.
std::string traceFile(const std::string& asked, std::optional<double> until) {
    std::filesystem::path path;
    try {
        // An address is outside input: its path stays in the assets folder.
        path = throng::Assets(kAssets).resolve(asked);
    } catch (const throng::AssetError& e) {
        std::cerr << "throng: ?input=" << asked << ": " << e.what() << "\n";
        return {};
    }
    if (!until) return path.string();
    try {
        // Refused here as a whole trace would be.
        throng::readTraceFile(path.string());
        Json cut = Json::array();
        std::ifstream in(path);
        const Json all = Json::parse(in);
        for (const Json& e : all)
            if (e.value("t", 0.0) < *until) cut.push_back(e);
        // In the page's memory, beside the assets.
        std::string out = "/replay.json";
        std::ofstream(out) << cut.dump();
        return out;
    } catch (const std::exception& e) {
        std::cerr << "throng: ?input=" << asked << ": " << e.what() << "\n";
        return {};
    }
}

// The play by hand, a frame each animation frame.
struct Page {
    std::unique_ptr<app::PlayRun> run;
    double pauseAt = -1;
    bool paused = false;
};
Page page;

void playFrame() {
    if (page.paused) return;
    const bool more = page.run->step();
    web_persist();
    if (page.pauseAt >= 0 && page.run->session().world.time() + 1e-9 >= page.pauseAt) {
        page.paused = true;
        page.pauseAt = -1;
    }
    if (!more) {
        page.run->finish();
        emscripten_cancel_main_loop();
    }
}

int startPlay() {
    app::PlayOptions o;
    o.assets = kAssets;
    o.dataDir = kData;
    o.hostPaced = true;
    if (const auto input = query("input")) {
        std::optional<double> until;
        if (const auto u = query("until")) {
            char* end = nullptr;
            const double v = std::strtod(u->c_str(), &end);
            if (end && *end == '\0' && std::isfinite(v)) until = v;
        }
        o.input = traceFile(*input, until);
        if (o.input.empty()) return 2;
        o.inputOverPlayer = true;
    }
    int code = 0;
    page.run = app::PlayRun::start(o, std::cout, std::cerr, code);
    if (!page.run) return code;
    // A phone's motor, where the browser has one.
    throng::Haptics::of(page.run->session().world).setDevice(throng::makeWebHapticDevice());
    web_ready();
    emscripten_set_main_loop(playFrame, 0, false);
    return 0;
}

// ?bench=N: level 1 with a crowd of N and nothing that changes its size,
// as the desktop's window bench plays it; each animation frame runs one
// frame of 1/60 s (drawn) and times it, and how long WebGL takes to finish
// it, and the time between the browser's frames.
struct Bench {
    std::unique_ptr<app::Session> session;
    std::unique_ptr<throng::ScriptedInput> tap;
    throng::WebWindow* window = nullptr;
    int crowd = 0, warmup = 90;
    std::vector<double> frame, finished, interval;
    double lastBegan = -1;
};
Bench bench;

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Gates, opponents and traps off, so the crowd keeps its size. The level
// alone loads the core scene, which loads the level again: each warm-up
// frame looks.
void calm(throng::World& world) {
    const std::function<void(throng::Object&)> walk = [&](throng::Object& o) {
        if (o.getComponent<MultiplayerPortal>() || o.getComponent<Opponent>() || o.getComponent<Trap>())
            o.setActive(false);
        else
            for (throng::Object* c : o.children()) walk(*c);
    };
    for (throng::Scene* scene : world.scenes())
        for (throng::Object* root : scene->roots) walk(*root);
}

void benchFrame() {
    throng::World& world = bench.session->world;
    bench.window->pumpEvents();
    world.input().setScreenSize(
        throng::Vec2(static_cast<float>(bench.window->width()), static_cast<float>(bench.window->height())));
    const double began = nowMs();
    world.runFrame(1.0 / 60.0);
    const double ran = nowMs();
    bench.window->finish();
    const double done = nowMs();
    if (bench.warmup > 0) {
        calm(world);
        if (--bench.warmup == 30) {
            // Grown once the level has settled.
            PlayerMovement* leader = PlayerMovement::instance(world).get();
            FormationManager* fm = leader ? leader->crowd() : nullptr;
            if (fm && !fm->object().children().empty()) {
                throng::Object& runner = *fm->object().children().front();
                while (static_cast<int>(fm->object().children().size()) < bench.crowd)
                    world.clone(runner, &fm->object());
            }
        }
    } else if (bench.frame.size() < 120) {
        bench.frame.push_back(ran - began);
        bench.finished.push_back(done - began);
        if (bench.lastBegan >= 0) bench.interval.push_back(began - bench.lastBegan);
    }
    bench.lastBegan = began;
}

int startBench(int crowd) {
    std::string error;
    std::unique_ptr<throng::WebWindow> window = throng::WebWindow::open(error);
    if (!window) {
        std::cerr << "throng: " << error << "\n";
        return 2;
    }
    throng::log().set_level(spdlog::level::warn);
    bench.window = window.get();
    bench.crowd = crowd;
    bench.session = std::make_unique<app::Session>(kAssets);
    throng::World& world = bench.session->world;
    // The window outlives the world's renderer: kept for the page's life.
    window->show(world);
    window.release();
    world.input().setScreenSize(
        throng::Vec2(static_cast<float>(bench.window->width()), static_cast<float>(bench.window->height())));
    bench.tap = std::make_unique<throng::ScriptedInput>(
        std::vector<throng::TraceEvent>{{0.2, throng::TraceEvent::Type::Down, {270, 400}, {}, 0},
                                        {0.25, throng::TraceEvent::Type::Up, {270, 400}, {}, 0}});
    world.setInputSource(bench.tap.get());
    bench.session->load("1");
    calm(world);
    web_ready();
    emscripten_set_main_loop(benchFrame, 0, false);
    return 0;
}

Json benchFigures() {
    throng::World& world = bench.session->world;
    PlayerMovement* leader = PlayerMovement::instance(world).get();
    FormationManager* fm = leader ? leader->crowd() : nullptr;
    const throng::DrawCount drawn = bench.window->drawn();
    return {{"crowd", bench.crowd},
            {"runners", fm ? fm->retunrnTheSize() : 0},
            {"frames", bench.frame.size()},
            {"frameMs", median(bench.frame)},
            {"finishedMs", median(bench.finished)},
            {"intervalMs", median(bench.interval)},
            {"drawCalls", drawn.drawCalls},
            {"instances", drawn.instances},
            {"width", bench.window->width()},
            {"height", bench.window->height()}};
}

std::string lastProbe;

}  // namespace

// The page's state as JSON (see probe above), for its tests.
extern "C" EMSCRIPTEN_KEEPALIVE const char* throng_web_probe() {
    if (page.run)
        lastProbe = probe(page.run->session()).dump();
    else if (bench.session)
        lastProbe = benchFigures().dump();
    else
        lastProbe = "null";
    return lastProbe.c_str();
}

// Holds the game after the first frame that reaches game time `t`: the
// frame stays on the canvas, and nothing moves, until throng_web_resume().
extern "C" EMSCRIPTEN_KEEPALIVE void throng_web_pause_at(double t) { page.pauseAt = t; }

extern "C" EMSCRIPTEN_KEEPALIVE void throng_web_resume() { page.paused = false; }

extern "C" EMSCRIPTEN_KEEPALIVE int throng_web_paused() { return page.paused ? 1 : 0; }

int main() {
    int code = 1;
    try {
        if (const auto n = query("bench"))
            code = startBench(std::clamp(std::atoi(n->c_str()), 1, 20000));
        else
            code = startPlay();
    } catch (const std::exception& e) {
        std::cerr << "throng: internal error: " << e.what() << "\n";
    }
    if (code != 0) web_refused();
    return code;
}
