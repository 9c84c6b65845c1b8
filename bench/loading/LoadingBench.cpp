// Scene loading, per object: files of 10^3, 10^4 and 10^5 same-named
// siblings (plain, and each naming the sibling before it by path), and
// chains nested up to the deepest a file may go. Each file is read, checked
// and built, then thrown away (SceneLoader::checkPath), as `--level` does.
// The per-object figure should stay the same across sizes and depths:
// loading is linear in the file.
// Then the game's own scenes as the session loads them: the core scene and
// levels 1 to 5 into a new world (every file read and parsed for the first
// time, every template built), and a level loaded again in place of the one
// before (the documents and templates kept), each load followed by a frame
// that frees the level it replaced.
//
//   ./throng bench runs it after the frame loop (alone: build/release/throng_loading_bench)

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Session.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"

namespace {

namespace fs = std::filesystem;

// A component whose one setting names another object, so that files can
// hold a reference per object.
class BenchLink : public throng::Component {
    THRONG_COMPONENT(BenchLink)
public:
    throng::Ref<throng::Object> other;
    static void describe(throng::Table<BenchLink>& t) { t.setting("other", &BenchLink::other); }
};

// A folder of the run's own, removed at the end.
struct Scratch {
    Scratch() {
        std::string tmpl = (fs::temp_directory_path() / "throng-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path = tmpl;
        fs::create_directories(path / "assets" / "templates");
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path write(const std::string& name, const std::string& text) const {
        fs::path p = path / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    fs::path path;
};

const Scratch& scratch() {
    static Scratch s;
    return s;
}

std::string siblings(int n, bool linked) {
    std::string s = R"({"objects": [{"name": "Crowd", "children": [)";
    for (int i = 0; i < n; ++i) {
        if (i) s += ",\n";
        s += R"({"name": "Runner")";
        if (linked) {
            const std::string before = i <= 1 ? "Crowd/Runner" : "Crowd/Runner[" + std::to_string(i - 1) + "]";
            s += R"(, "components": [{"type": "BenchLink", "fields": {"other": ")" + before + R"("}}])";
        }
        s += "}";
    }
    return s + "]}]}";
}

// `chains` chains of `depth` objects each, one inside the other.
std::string chains(int chainCount, int depth) {
    std::string s = R"({"objects": [)";
    for (int c = 0; c < chainCount; ++c) {
        if (c) s += ",\n";
        for (int d = 0; d < depth; ++d) s += R"({"name": "Level", "children": [)";
        for (int d = 0; d < depth; ++d) s += "]}";
    }
    return s + "]}";
}

void runLoad(benchmark::State& state, const std::string& json, int objects) {
    static const bool registered = [] {
        throng::Registry::global().add<BenchLink>();
        return true;
    }();
    (void)registered;
    const fs::path file = scratch().write("scene.json", json);
    throng::World world;
    throng::Assets assets(scratch().path / "assets");
    throng::SceneLoader loader(world, assets);
    for (auto _ : state) loader.checkPath(file);
    state.SetItemsProcessed(state.iterations() * objects);
    // Seconds per object, printed with an SI prefix ("2.3u" = 2.3 us).
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(objects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LoadSameNamedSiblings(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    runLoad(state, siblings(n, false), n + 1);
}
BENCHMARK(BM_LoadSameNamedSiblings)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadLinkedSameNamedSiblings(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    runLoad(state, siblings(n, true), n + 1);
}
BENCHMARK(BM_LoadLinkedSameNamedSiblings)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// About 25,600 objects at every depth, so the per-object figures compare
// directly: 1,600 chains of 16, 400 of 64, 100 of 256 (the deepest allowed).
void BM_LoadNested(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    const int chainCount = 25600 / depth;
    runLoad(state, chains(chainCount, depth), chainCount * depth);
}
BENCHMARK(BM_LoadNested)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// A frame of no time: the replaced level's objects are freed at its end,
// and no level's clock moves.
void loadAndFrame(throng::World& world, int buildIndex) {
    throng::SceneManager::find(world)->loadScene(buildIndex);
    world.runFrame(0);
}

void BM_LoadGameScenesFirstTime(benchmark::State& state) {
    throng::log().set_level(spdlog::level::warn);
    for (auto _ : state) {
        app::Session session(app::defaultAssetsFolder());
        for (int i = 0; i <= 5; ++i) loadAndFrame(session.world, i);
    }
}
BENCHMARK(BM_LoadGameScenesFirstTime)->Unit(benchmark::kMillisecond);

void BM_LoadGameLevelAgain(benchmark::State& state) {
    throng::log().set_level(spdlog::level::warn);
    app::Session session(app::defaultAssetsFolder());
    for (int i = 0; i <= 5; ++i) loadAndFrame(session.world, i);
    int level = 1;
    for (auto _ : state) {
        loadAndFrame(session.world, level);
        level = level % 5 + 1;
    }
}
BENCHMARK(BM_LoadGameLevelAgain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
