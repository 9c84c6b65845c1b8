// The `throng` command.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "app/Check.h"
#include "app/Edit.h"
#ifndef THRONG_NO_EDITOR
#include "app/EditorCommand.h"
#endif
#include "app/Play.h"
#include "app/Simulate.h"
#include "app/TrackSample.h"

namespace {

// Builds the whole command line, parses it once, then hands over to the one verb that was chosen
// and returns its exit status. CLI11 keeps references to the variables and fields bound here and
// fills them during the parse, so they must all be declared before it and stay alive until the
// dispatch below.
int run(int argc, char** argv) {
    CLI::App cli{
        "Throng: steer a crowd of runners along the track.\n"
        "With no verb, plays the game."};
    // Zero verbs is allowed because plain `throng` plays the game; two verbs in one command are
    // refused by the parser.
    cli.require_subcommand(0, 1);
    // Declared on the program and not on a verb, so for play and simulate it goes before the verb,
    // as in `throng --assets DIR play`. It stays empty when not given, and is passed on that way.
    std::string assets;
    cli.add_option("--assets", assets, "The assets folder (default: $THRONG_ASSETS, else the checkout's)");

    app::PlayOptions play;
    auto* playCmd = cli.add_subcommand(
        "play", "Play the game in its window: press to start, drag sideways to steer (progress is kept)");
    playCmd->add_option("scene", play.scene,
                        "Build index or scene file (default 0: the core scene, which loads the saved level); a level "
                        "file plays as --level does");
    playCmd->add_option("--level", play.level,
                        "Play this level file as the current level, through the core scene and again after each "
                        "restart; saved progress is left alone");
    playCmd->add_flag(
        "--verbose", play.verbose,
        "Show every log line on stderr (by default only warnings; the data folder's throng.log has them all)");
    // Kept apart from the play options and copied over only when --seconds was really given, so
    // that 0 here never passes for a requested length.
    double playSeconds = 0;
    auto* playSecOpt =
        playCmd
            ->add_option(
                "--seconds", playSeconds,
                "Stop after this much game time (default: until the window is closed; 60 s when not played by hand)")
            ->check(CLI::PositiveNumber);
    std::string windowSize;
    playCmd->add_option("--window", windowSize, "The window's size, WxH pixels (default 540x960)");
    playCmd->add_flag("--fullscreen", play.fullscreen, "Take the whole screen");
    auto* headlessOpt =
        playCmd->add_flag("--headless", play.headless, "No window: play the demo (or --input) and tell what happened");
    playCmd->add_flag("--demo", play.demo,
                      "Play the demo: level 1 won by a recorded session (a level played alone: a built-in drag)");
    playCmd->add_option("--input", play.input, "Drive the play with an input trace, as simulate --input does");
    playCmd->add_option("--data-dir", play.dataDir,
                        "Data folder (default: the player's own when played by hand, else a fresh one)");
    playCmd->add_option("--record", play.record, "Write the play's input as a trace that simulate --input replays");
    playCmd->add_option("--dump", play.dump, "Write the state dump here after the last frame");
    // Two parallel lists: the first --at belongs to the first --screenshot, and so on. They are
    // paired by index once their lengths have been checked after the parse.
    std::vector<std::string> shotFiles;
    std::vector<double> shotTimes;
    auto* shotOpt =
        playCmd
            ->add_option("--screenshot", shotFiles,
                         "Write a PNG of the window at the matching --at, then stop after the last (repeatable)")
            ->excludes(headlessOpt);
    playCmd->add_option("--at", shotTimes, "Game time of each screenshot in seconds (default 0: the first frame)")
        ->check(CLI::NonNegativeNumber)
        ->needs(shotOpt);

    app::SimulateOptions sim;
    // The default is text too, so it goes through the same parseScreen call as a given size.
    std::string screen = "1080x1920";
    double seconds = 0;
    int64_t frames = 0;
    auto* simCmd =
        cli.add_subcommand("simulate", "Run a scene headless with scripted input; write a report and a state dump");
    simCmd
        ->add_option("scene", sim.scene,
                     "Build index (0 core, 1.. levels) or scene file; a level file plays as --level does")
        ->required();
    simCmd->add_option("--level", sim.level,
                       "Play this level file as the current level, through the core scene and again after each "
                       "restart; saved progress is left alone");
    simCmd->add_flag(
        "--verbose", sim.verbose,
        "Show every log line on stderr (by default only warnings; the data folder's throng.log has them all)");
    simCmd->add_option("--input", sim.input, "Input trace: JSON array of {t, type, ...} events");
    // The handles of these two options are kept because the dispatch asks each whether it was
    // given. They exclude each other, so at most one sets the run's length.
    auto* secOpt = simCmd->add_option("--seconds", seconds, "Run ceil(S / frame delta) frames (default 60 s)");
    auto* frameOpt = simCmd->add_option("--frames", frames, "Run exactly N frames");
    secOpt->excludes(frameOpt);
    simCmd->add_option("--seed", sim.seed, "Seed of the shared random generator (default 1)");
    simCmd->add_option("--frame-dt", sim.frameDt, "Frame delta in seconds (default 1/60)");
    simCmd->add_option("--screen", screen, "Screen size WxH in pixels (default 1080x1920)");
    simCmd->add_option("--data-dir", sim.dataDir, "Data folder (default: a fresh temporary one)");
    simCmd->add_option("--watch", sim.watches, "PATH:Type.field to sample at the end of every frame (repeatable)");
    simCmd->add_option("--dump", sim.dump, "Write the state dump here after the last frame");
    simCmd->add_option("--report", sim.report, "Write the report (watches, facility calls) here");

    // Each of these adds its own verb to the parser as it is constructed, so they have to exist
    // before the parse and outlive it.
    app::TrackSampleCommand trackSample(cli);
    app::CheckCommand check(cli);
    app::EditCommand edit(cli);
#ifndef THRONG_NO_EDITOR
    // The editor's window is the desktop's (Dear ImGui on SDL); the command
    // built for Node has none.
    app::EditorCommand editorCmd(cli);
#endif

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help, which is not a failure: exit() prints the help or the
        // error and returns 0 for help. Its various other codes all become 2, the status for bad
        // input.
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    // At most one verb can have been parsed, so the order of these tests does not affect the
    // outcome.
    if (trackSample.chosen()) return trackSample.run(std::cin, std::cout, std::cerr);
    if (check.chosen()) return check.run(assets, std::cout, std::cerr);
    if (edit.chosen()) return edit.run(assets, std::cout, std::cerr);
#ifndef THRONG_NO_EDITOR
    if (editorCmd.chosen()) return editorCmd.run(assets, std::cout, std::cerr);
#endif
    if (*simCmd) {
        if (!app::parseScreen(screen, sim.screenWidth, sim.screenHeight)) {
            std::cerr << "throng simulate: --screen '" << screen << "': expected WxH, e.g. 1080x1920\n";
            return 2;
        }
        // An option converts to true when it appeared on the command line. Without either one, the
        // simulate options keep their initial state.
        if (*secOpt) sim.seconds = seconds;
        if (*frameOpt) sim.frames = frames;
        sim.assets = assets;
        return app::runSimulate(sim, std::cout, std::cerr);
    }
    // From here on it is play, whether named or left out; with no verb its options hold their
    // defaults. An empty size means --window was not given, and the options' own width and height
    // stand.
    if (!windowSize.empty() && !app::parseScreen(windowSize, play.windowWidth, play.windowHeight)) {
        std::cerr << "throng play: --window '" << windowSize << "': expected WxH, e.g. 540x960\n";
        return 2;
    }
    // Refuses more times than files, and two or more times that do not match the files: 2 times
    // for 3 files would leave it unclear which file goes without.
    if (shotTimes.size() > shotFiles.size() || (shotTimes.size() > 1 && shotTimes.size() != shotFiles.size())) {
        std::cerr << "throng play: give one --at for each --screenshot (or one --at, or none, for a single one)\n";
        return 2;
    }
    // A file with no time of its own is taken at 0.0, the first frame.
    for (std::size_t i = 0; i < shotFiles.size(); ++i)
        play.screenshots.push_back({shotFiles[i], i < shotTimes.size() ? shotTimes[i] : 0.0});
    if (*playSecOpt) play.seconds = playSeconds;
    play.assets = assets;
    return app::runPlay(play, std::cout, std::cerr);
}

}  // namespace

// Every failure the game knows of is reported where it happens, with exit 2;
// what escapes to here is a fault of ours, and it still says what it was
// instead of ending in std::terminate.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "throng: internal error: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "throng: internal error: an unknown exception\n";
    }
    // Reached only after one of the catches above. The status is 1, which tells an internal error
    // from the 2 of bad input.
    return 1;
}
