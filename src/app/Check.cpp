#include "app/Check.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/AimAhead.h"
#include "app/LevelFile.h"
#include "app/Session.h"
#include "flow/CoreLoopUi.h"
#include "level_objects/DiamondsInLevelManager.h"
#include "level_objects/LevelRewardManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/SceneLoader.h"
#include "run/PlayerMovement.h"

namespace app {

using Json = nlohmann::ordered_json;

bool betterReward(const RunResult& a, const RunResult& b) {
    if (a.won != b.won) return a.won;
    const auto pay = [](const RunResult& r) { return static_cast<int64_t>(r.diamonds) * r.multiplier; };
    if (pay(a) != pay(b)) return pay(a) > pay(b);
    if (a.multiplier != b.multiplier) return a.multiplier > b.multiplier;
    return a.crowdAtLine > b.crowdAtLine;
}

namespace {

constexpr double kFrameDt = 1.0 / 60.0;
// Far beyond the longest shipped level (about 40 s from load to the end):
// a run still going then is counted as not won.
constexpr double kRunTimeout = 240.0;
// The tap comes this long after the level has loaded, as a player's does.
constexpr double kTapDelay = 0.5;
// The swerve moves the leader by about 0.02 units a pixel dragged on the
// shipped levels; a finger moves at most 14 pixels a frame. The players who
// aim correct for the rest by looking again each frame.
constexpr float kUnitsPerPixel = 0.02f;
constexpr float kFingerStep = 14.0f;

enum class Strategy { None, Greedy, Search, FirstTimer };

const char* nameOf(Strategy s) {
    switch (s) {
        case Strategy::None:
            return "none";
        case Strategy::Greedy:
            return "greedy";
        case Strategy::Search:
            return "search";
        case Strategy::FirstTimer:
            return "first-timer";
    }
    return "?";
}

// One run to play: a strategy, and for the seeded ones the seed.
struct Job {
    std::size_t level = 0;
    Strategy strategy = Strategy::None;
    uint32_t seed = 0;
};

// The player of a run. It waits for the level, taps to start it, then
// steers as its strategy says, with a finger that moves as a finger does.
class CheckPlayer final : public throng::InputSource {
public:
    CheckPlayer(throng::World& world, Strategy strategy, uint32_t seed, throng::Vec2 screen)
        : world_(world), strategy_(strategy), random_(seed), screen_(screen) {}

    void poll(double t, throng::InputEvents& out) override {
        using K = throng::InputEvents::Kind;
        const PlayerMovement* leader = PlayerMovement::instance(world_).get();
        if (!leader) return;
        if (!levelAt_) {
            levelAt_ = t;
            for (const throng::Scene* scene : world_.scenes())
                for (throng::Object* root : scene->roots) aim_.collect(*root);
        }
        if (!tapped_) {
            if (t + 1e-9 < *levelAt_ + kTapDelay) return;
            at_ = throng::Vec2(screen_.x / 2, screen_.y * 0.26f);
            out.pointer.push_back({K::Down, at_});
            held_ = true;
            tapped_ = true;
            if (strategy_ == Strategy::None) {
                out.pointer.push_back({K::Up, at_});
                held_ = false;
            }
            nextAt_ = t;
            return;
        }
        const CoreLoopUi* ui = CoreLoopUi::instance(world_).get();
        if (ui && (ui->checkIfWon() || ui->checkIfLost())) {
            if (held_) out.pointer.push_back({K::Up, at_});
            held_ = false;
            return;
        }
        switch (strategy_) {
            case Strategy::None:
                break;
            case Strategy::Greedy:
                aimAt(
                    aim_.wanted(leader->object(), AimAhead::better, true).value_or(leader->object().localPosition().x),
                    *leader, out);
                break;
            case Strategy::Search:
                if (t + 1e-9 >= nextAt_) {
                    // A plan: hold each place across the track for a while.
                    goal_ = random_.range(leader->xMin, leader->xMax);
                    nextAt_ = t + random_.range(0.4f, 3.0f);
                }
                aimAt(goal_, *leader, out);
                break;
            case Strategy::FirstTimer:
                firstTimer(t, *leader, out);
                break;
        }
    }

private:
    // Moves the finger toward the drag that takes the leader to `x`.
    void aimAt(float x, const PlayerMovement& leader, throng::InputEvents& out) {
        const float w = std::max(leader.xMin, std::min(leader.xMax, x));
        const float gap = w - leader.object().localPosition().x;
        const float step = std::max(-kFingerStep, std::min(kFingerStep, gap / kUnitsPerPixel));
        if (std::abs(step) < 0.5f) return;
        at_.x = std::max(0.0f, std::min(screen_.x, at_.x + step));
        out.pointer.push_back({throng::InputEvents::Kind::Move, at_});
    }

    // A player who has never seen the level, on a phone. The thumb rests on
    // the screen; the eye catches the nearest gate or saw ahead (what the
    // greedy player reads) and, a reaction time later, the thumb makes one
    // stroke toward where the crowd should go, its length judged by eye: off
    // by up to a third and aimed up to 0.6 units off. The next look comes a
    // reaction time after the stroke, so a misjudged stroke is put right if
    // there is time. Of a pair it takes the better-looking gate, but one
    // time in five the other; a saw it sees in time three looks in five.
    // Now and then it lifts the thumb and puts it down elsewhere. Nothing
    // ahead, it waits.
    void firstTimer(double t, const PlayerMovement& leader, throng::InputEvents& out) {
        using K = throng::InputEvents::Kind;
        if (dragFrames_ > 0) {
            --dragFrames_;
            at_.x = std::max(0.0f, std::min(screen_.x, at_.x + dragStep_));
            out.pointer.push_back({K::Move, at_});
            if (dragFrames_ > 0) return;
            nextAt_ = t + random_.range(0.25f, 0.7f);
            if (liftAfter_) {
                out.pointer.push_back({K::Up, at_});
                held_ = false;
                liftAfter_ = false;
            }
            return;
        }
        if (t + 1e-9 < nextAt_) return;
        if (!held_) {
            at_.x = screen_.x / 2 + random_.range(-0.3f, 0.3f) * screen_.x / 2;
            out.pointer.push_back({K::Down, at_});
            held_ = true;
        }
        const bool seesSaws = random_.value() < 0.6f;
        const auto misread = [this](MultiplayerPortal& nearest, MultiplayerPortal& partner) -> MultiplayerPortal& {
            MultiplayerPortal& better = AimAhead::better(nearest, partner);
            if (random_.value() >= 0.2f) return better;
            return &better == &nearest ? partner : nearest;
        };
        const std::optional<float> goal = aim_.wanted(leader.object(), misread, seesSaws);
        const float x = leader.object().localPosition().x;
        const float gap = goal ? std::max(leader.xMin, std::min(leader.xMax, *goal)) - x : 0.0f;
        if (!goal || std::abs(gap) < 0.5f) {
            nextAt_ = t + 0.25;
            return;
        }
        const float aimed = gap + random_.range(-0.6f, 0.6f);
        const float stroke = aimed * random_.range(0.67f, 1.33f) / kUnitsPerPixel;
        dragFrames_ = std::max(1, static_cast<int>(random_.range(0.15f, 0.45f) / kFrameDt));
        dragStep_ = stroke / static_cast<float>(dragFrames_);
        // Lifted after this stroke, put down again at the next look.
        liftAfter_ = random_.value() < 0.15f;
    }

    throng::World& world_;
    Strategy strategy_;
    throng::Random random_;
    throng::Vec2 screen_;
    std::optional<double> levelAt_;
    bool tapped_ = false, held_ = false, liftAfter_ = false;
    double nextAt_ = 0;
    float goal_ = 0, dragStep_ = 0;
    int dragFrames_ = 0;
    throng::Vec2 at_{0.0f};
    AimAhead aim_;
};

// Sessions open and close one at a time: the audio output they share (the
// dummy one here) counts its users without a lock.
std::mutex sessionLock;

struct Level {
    std::string shownAs;  // "scenes/level1.json", or the file as given
    std::string file;     // what --level takes
};

// Plays one run of `level`; false, told on `err`, when the level cannot be
// played.
bool playRun(const CheckOptions& o, const Level& level, const Job& job, const std::string& dataDir, RunResult& r,
             std::ostream& err) {
    const auto started = std::chrono::steady_clock::now();
    RunOptions run;
    run.scene = "0";
    run.level = level.file;
    run.assets = o.assets;
    run.dataDir = dataDir;
    SessionOptions so(run, "throng check");
    so.keepCalls = false;
    std::unique_ptr<Session> s;
    {
        const std::lock_guard<std::mutex> hold(sessionLock);
        s = Session::open(so, err);
    }
    if (!s) return false;
    CheckPlayer player(s->world, job.strategy, job.seed, {1080.0f, 1920.0f});
    s->world.setInputSource(&player);
    bool ok = s->start(err);
    bool crossed = false;
    while (ok && s->world.time() < kRunTimeout) {
        s->runFrame(kFrameDt);
        const PlayerMovement* leader = PlayerMovement::instance(s->world).get();
        if (leader && !crossed && leader->reachedEndingLine()) {
            crossed = true;
            if (const FormationManager* crowd = leader->crowd()) r.crowdAtLine = crowd->retunrnTheSize();
        }
        const CoreLoopUi* ui = CoreLoopUi::instance(s->world).get();
        if (ui && (ui->checkIfWon() || ui->checkIfLost())) {
            r.ended = true;
            r.won = ui->checkIfWon();
            if (const LevelRewardManager* m = LevelRewardManager::instance(s->world).get())
                r.multiplier = m->returnCurrentX();
            if (const DiamondsInLevelManager* d = DiamondsInLevelManager::instance(s->world).get())
                r.diamonds = d->returnTotalDiamonds();
            break;
        }
    }
    {
        const std::lock_guard<std::mutex> hold(sessionLock);
        s.reset();
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return ok;
}

// The levels the argument names.
bool levelsOf(const CheckOptions& o, std::vector<Level>& levels, std::ostream& err) {
    const throng::Assets assets(o.assets.empty() ? defaultAssetsFolder() : std::filesystem::path(o.assets));
    if (o.level != "all" && !isBuildIndex(o.level)) {
        levels.push_back({o.level, o.level});
        return true;
    }
    int count = 0;
    std::optional<throng::BuildList> list;
    try {
        list = throng::BuildList::load(assets);
        count = list->count();
    } catch (const throng::SceneLoadError& e) {
        err << "throng check: the build list cannot be read:\n";
        for (const auto& p : e.problems) err << "  " << p << "\n";
        return false;
    }
    if (o.level == "all") {
        for (int i = 1; i < count; ++i) levels.push_back({list->fileOf(i), list->fileOf(i)});
        if (levels.empty()) err << "throng check: the build list holds no level, only the core scene\n";
        return !levels.empty();
    }
    // Build index 0 is the core scene, so a level's number is its index.
    const std::string& n = o.level;
    if (n.size() > 6 || std::stoi(n) < 1 || std::stoi(n) >= count) {
        err << "throng check: there is no level " << n << " (the build list has levels 1 to " << count - 1 << ")\n";
        return false;
    }
    levels.push_back({list->fileOf(std::stoi(n)), list->fileOf(std::stoi(n))});
    return true;
}

// A strategy's figures on one level: one run's, or for the first-timer the
// runs' count won and their means.
struct Row {
    Strategy strategy = Strategy::None;
    int runs = 1, won = 0;
    double crowdAtLine = 0, multiplier = 0, diamonds = 0, seconds = 0;
    int bestPlan = -1;  // the search's winning plan
    bool timedOut = false;
};

Row single(Strategy s, const RunResult& r) {
    Row row;
    row.strategy = s;
    row.won = r.won ? 1 : 0;
    row.crowdAtLine = r.crowdAtLine;
    row.multiplier = r.multiplier;
    row.diamonds = r.diamonds;
    row.seconds = r.seconds;
    row.timedOut = !r.ended;
    return row;
}

Row meanOf(Strategy s, const std::vector<const RunResult*>& runs) {
    Row row;
    row.strategy = s;
    row.runs = static_cast<int>(runs.size());
    for (const RunResult* r : runs) {
        row.won += r->won ? 1 : 0;
        row.crowdAtLine += r->crowdAtLine;
        row.multiplier += r->multiplier;
        row.diamonds += r->diamonds;
        row.seconds += r->seconds;
        row.timedOut = row.timedOut || !r->ended;
    }
    if (!runs.empty()) {
        const auto n = static_cast<double>(runs.size());
        row.crowdAtLine /= n;
        row.multiplier /= n;
        row.diamonds /= n;
    }
    return row;
}

std::string fixed(double v, int decimals) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << v;
    return s.str();
}

// Rounded as the table prints them (2.25 is 2.2 there, the float being a
// little under), so the JSON and the table agree.
double rounded(double v, int decimals) { return std::stod(fixed(v, decimals)); }

struct LevelReport {
    Level level;
    std::vector<Row> rows;
    bool winnable() const {
        return std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.won > 0; });
    }
    const Row& firstTimer() const { return rows.back(); }
};

void printTable(const std::vector<LevelReport>& reports, const CheckOptions& o, double wall, std::ostream& out) {
    std::size_t width = 5;
    for (const auto& r : reports) width = std::max(width, r.level.shownAs.size());
    char line[256];
    std::snprintf(line, sizeof line, "%-*s  %-11s  %-9s  %6s  %10s  %8s  %8s\n", static_cast<int>(width), "level",
                  "strategy", "outcome", "crowd", "multiplier", "diamonds", "seconds");
    out << line;
    for (const auto& rep : reports) {
        for (const Row& row : rep.rows) {
            const bool mean = row.strategy == Strategy::FirstTimer;
            const std::string outcome =
                mean ? std::to_string(row.won) + "/" + std::to_string(row.runs) + " won" : (row.won ? "won" : "lost");
            std::snprintf(line, sizeof line, "%-*s  %-11s  %-9s  %6s  %10s  %8s  %8s\n", static_cast<int>(width),
                          rep.level.shownAs.c_str(), nameOf(row.strategy), outcome.c_str(),
                          fixed(row.crowdAtLine, mean ? 1 : 0).c_str(),
                          ("x" + fixed(row.multiplier, mean ? 2 : 0)).c_str(),
                          fixed(row.diamonds, mean ? 1 : 0).c_str(), fixed(row.seconds, 2).c_str());
            out << line;
        }
        const Row& ft = rep.firstTimer();
        out << rep.level.shownAs << ": difficulty " << fixed(100.0 * ft.won / std::max(1, ft.runs), 0)
            << "% of first-timer runs won, mean multiplier x" << fixed(ft.multiplier, 2)
            << (rep.winnable() ? "" : "; NO STRATEGY WINS IT") << "\n";
    }
    out << "search: the best of " << o.plans << " plans a level; first-timer: " << o.firstTimers << " runs; checked in "
        << fixed(wall, 1) << " s\n";
}

Json jsonOf(const std::vector<LevelReport>& reports, const CheckOptions& o, double wall) {
    Json levels = Json::array();
    for (const auto& rep : reports) {
        Json strategies = Json::array();
        for (const Row& row : rep.rows) {
            const bool mean = row.strategy == Strategy::FirstTimer;
            Json j;
            j["strategy"] = nameOf(row.strategy);
            if (mean) {
                j["runs"] = row.runs;
                j["won"] = row.won;
            } else {
                j["won"] = row.won > 0;
            }
            j["crowdAtLine"] = rounded(row.crowdAtLine, mean ? 1 : 0);
            j["multiplier"] = rounded(row.multiplier, mean ? 2 : 0);
            j["diamonds"] = rounded(row.diamonds, mean ? 1 : 0);
            if (row.strategy == Strategy::Search) j["plan"] = row.bestPlan;
            if (row.timedOut) j["timedOut"] = true;
            j["seconds"] = rounded(row.seconds, 2);
            strategies.push_back(std::move(j));
        }
        const Row& ft = rep.firstTimer();
        levels.push_back({{"level", rep.level.shownAs},
                          {"strategies", std::move(strategies)},
                          {"difficulty",
                           {{"wonShare", rounded(static_cast<double>(ft.won) / std::max(1, ft.runs), 2)},
                            {"meanMultiplier", rounded(ft.multiplier, 2)}}},
                          {"winnable", rep.winnable()}});
    }
    return Json{{"plans", o.plans},
                {"firstTimers", o.firstTimers},
                {"levels", std::move(levels)},
                {"seconds", rounded(wall, 1)}};
}

}  // namespace

int runCheck(const CheckOptions& o, std::ostream& out, std::ostream& err) {
    if (o.plans < 1 || o.firstTimers < 1 || o.threads < 0) {
        err << "throng check: --plans and --first-timers must be 1 or more, --threads 0 or more\n";
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    std::vector<Level> levels;
    if (!levelsOf(o, levels, err)) return 2;

    // One scratch data folder for every run: the log goes there once, and
    // a level file played keeps the settings in memory.
    throng::quietConsole();
    const DataFolder scratch("");
    // The audio output stays open between runs (the dummy one: nothing is
    // heard), instead of starting again for each of hundreds.
    Session keeper(o.assets.empty() ? defaultAssetsFolder() : std::filesystem::path(o.assets));
    throng::Audio::of(keeper.world).open(keeper.assets, "dummy");

    std::vector<Job> jobs;
    for (std::size_t l = 0; l < levels.size(); ++l) {
        jobs.push_back({l, Strategy::None, 1});
        jobs.push_back({l, Strategy::Greedy, 1});
        for (int i = 0; i < o.plans; ++i) jobs.push_back({l, Strategy::Search, static_cast<uint32_t>(i + 1)});
        for (int i = 0; i < o.firstTimers; ++i)
            jobs.push_back({l, Strategy::FirstTimer, static_cast<uint32_t>(1000 + i + 1)});
    }
    std::vector<RunResult> results(jobs.size());

    // Each level's first run plays here before the threads start, so a level
    // that cannot be played is told of once, with its log lines.
    std::vector<std::size_t> first, rest;
    for (std::size_t i = 0; i < jobs.size(); ++i) (jobs[i].strategy == Strategy::None ? first : rest).push_back(i);
    for (std::size_t i : first)
        if (!playRun(o, levels[jobs[i].level], jobs[i], scratch.path().string(), results[i], err)) return 2;

    // The logger writes without locks; what the runs would log (the same
    // lines as the first run's) is left out while they share it.
    spdlog::logger& logger = throng::log();
    const auto level = logger.level();
    logger.set_level(spdlog::level::off);
    const unsigned threads =
        o.threads > 0 ? static_cast<unsigned>(o.threads) : std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errLock;
    auto work = [&] {
        for (std::size_t k = next++; k < rest.size() && !failed; k = next++) {
            const std::size_t i = rest[k];
            std::ostringstream why;
            if (!playRun(o, levels[jobs[i].level], jobs[i], scratch.path().string(), results[i], why)) {
                const std::lock_guard<std::mutex> hold(errLock);
                if (!failed.exchange(true)) err << why.str();
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < std::min<std::size_t>(threads, rest.size()); ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    logger.set_level(level);
    if (failed) return 2;

    std::vector<LevelReport> reports(levels.size());
    for (std::size_t l = 0; l < levels.size(); ++l) reports[l].level = levels[l];
    std::vector<std::vector<const RunResult*>> firstTimers(levels.size());
    std::vector<int> best(levels.size(), -1);
    std::vector<double> searchSeconds(levels.size(), 0);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Job& j = jobs[i];
        switch (j.strategy) {
            case Strategy::None:
            case Strategy::Greedy:
                reports[j.level].rows.push_back(single(j.strategy, results[i]));
                break;
            case Strategy::Search:
                // Ties go to the earlier plan, whatever thread finished first.
                if (best[j.level] < 0 || betterReward(results[i], results[static_cast<std::size_t>(best[j.level])]))
                    best[j.level] = static_cast<int>(i);
                searchSeconds[j.level] += results[i].seconds;
                break;
            case Strategy::FirstTimer:
                firstTimers[j.level].push_back(&results[i]);
                break;
        }
    }
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const auto b = static_cast<std::size_t>(best[l]);
        Row search = single(Strategy::Search, results[b]);
        search.seconds = searchSeconds[l];
        search.bestPlan = static_cast<int>(jobs[b].seed);
        reports[l].rows.push_back(search);
        reports[l].rows.push_back(meanOf(Strategy::FirstTimer, firstTimers[l]));
    }

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (o.json)
        out << jsonOf(reports, o, wall).dump(2) << "\n";
    else
        printTable(reports, o, wall, out);
    const bool allWinnable =
        std::all_of(reports.begin(), reports.end(), [](const LevelReport& r) { return r.winnable(); });
    return allWinnable ? 0 : 1;
}

CheckCommand::CheckCommand(CLI::App& cli) {
    cmd_ = cli.add_subcommand("check",
                              "Play levels headless with fixed strategies (none, greedy, search, first-timer) and "
                              "tell which win and how hard each level is; exit 1 when no strategy wins a level");
    cmd_->add_option("level", options_.level,
                     "A level's number (its build index), a level file, or all: every level in the build list "
                     "(default all)");
    cmd_->add_flag("--json", options_.json, "Print the results as JSON instead of a table");
    cmd_->add_option("--plans", options_.plans, "Seeded drag plans the search tries on each level (default 300)");
    cmd_->add_option("--first-timers", options_.firstTimers, "Seeded first-timer runs on each level (default 20)");
    cmd_->add_option("--threads", options_.threads, "Runs played at once (default 0: one per core)");
}

int CheckCommand::run(const std::string& assets, std::ostream& out, std::ostream& err) const {
    CheckOptions o = options_;
    o.assets = assets;
    return runCheck(o, out, err);
}

}  // namespace app
