/*
 * Turns the command line into an Options value and finds the default folders for player data and
 * assets. Parsing has two stages: CLI11 checks each value alone, then a chain of tests refuses
 * combinations that do not go together. An empty result means go on with the run; a number is the
 * exit status, 0 after help or version and 2 after a refusal. A refused command line can leave the
 * output partly filled, since many options are bound straight to its fields.
 */
#include "app/options.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <CLI/CLI.hpp>

namespace cb::app {

namespace {
// What the window options say, or why they cannot be used.
std::optional<std::string> windowOptions(const std::string& size, const std::string& vsync, const std::string& screenshot,
                                         Options& out) {
    // An empty size means the option was not given, so the caller's width and height stay as they
    // are.
    if (!size.empty()) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        // The fourth conversion is there to catch trailing text: "1280x720" converts 3 items and
        // passes, "1280x720p" converts 4 and "1280x" only 2, so both are refused.
        if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 64 ||
            h < 64 || w > 16384 || h > 16384)
            return "--size wants WIDTHxHEIGHT in pixels, each 64 to 16384, not \"" + size + "\"";
        out.width = w;
        out.height = h;
        out.sizeGiven = true;
    }
    out.vsync = vsync == "on";
    out.screenshot = screenshot;
    const bool windowAsked = !size.empty() || out.fullscreen || !screenshot.empty();
    // Fullscreen is read from the options because its flag is bound there directly, while size and
    // screenshot arrive as text.
    if (out.headless && windowAsked) return "--size, --fullscreen and --screenshot need a window, not --headless";
    if (!screenshot.empty() && (!out.frames || *out.frames < 1))
        return "--screenshot needs --frames N of at least 1 (it saves the last frame)";
    return std::nullopt;
}
}  // namespace

std::optional<int> parseOptions(int argc, char** argv, Options& out) {
    CLI::App cli("Cellblock Run: break out of prison and free your gang.", "cellblock");
    cli.set_version_flag("--version", std::string("cellblock ") + CELLBLOCK_VERSION);
    // -1 stands for not given. The range check starts at 0, so a user cannot type it, and an
    // explicit --frames 0 still counts as given in the tests below.
    long frames = -1;
    std::string dataDir;
    cli.add_flag("--headless", out.headless, "run without a window");
    cli.add_option("--frames", frames, "run this many frames, then exit")->check(CLI::Range(0L, 1L << 40, "a frame count"));
    cli.add_option("--data-dir", dataDir, "user data folder (progress, log, analytics)");
    cli.add_option("--scene", out.scene, "start in this scene instead of build index 0");
    CLI::Option* dt = cli.add_option("--dt", out.dt, "headless frame duration in seconds")->check(CLI::Range(1e-6, 1.0));
    cli.add_option("--scenario", out.scenario, "run a scenario script (- reads standard input)");
    cli.add_option("--level", out.level, "start \"GamePlay\" on this level, as the menu would")
        ->check(CLI::Range(1, 10, "a level from 1 to 10"));
    cli.add_flag("--autoplay", out.autoplay, "the bot plays every level headless (or the one --level names)");
    cli.add_option("--cycles", out.cycles, "with --autoplay: play this many levels (menu, level, win, next), going round again; prints memory and frame time per cycle")
        ->check(CLI::Range(1, 100000, "a count of levels"));
    cli.add_flag("--sdk-faults", out.sdkFaults, "the ad and analytics SDKs fail on every call (the game must play on)");
    cli.add_option("--store-churn", out.storeChurn, "with --headless --data-dir: make N writes to the preference store, printing \"saved KEY N\" as each is committed (the kill test)")
        ->check(CLI::Range(1L, 1L << 31, "a count of writes"));
    cli.add_flag("--churn-settings", out.churnSettings, "with --store-churn or --store-check: the settings file instead of the store");
    std::string storeCheck;
    cli.add_option("--store-check", storeCheck, "with --headless --data-dir: check the store against a churn's acknowledgements in this file");
    std::string record, replay;
    cli.add_option("--record", record, "keep every input of the run in this replay file (a windowed run, or --autoplay)");
    cli.add_option("--replay", replay, "play back a replay file headless, to the same hash line");
    std::string frameTimes;
    cli.add_option("--frame-times", frameTimes, "write each frame's wall time in ms to this file, one a line");
    std::string size, vsync = "on", screenshot;
    cli.add_option("--size", size, "window size in pixels, WxH (default 1280x720)");
    cli.add_flag("--fullscreen", out.fullscreen, "fill the screen");
    CLI::Option* vsyncOption = cli.add_option("--vsync", vsync, "wait for the display's refresh: on or off")->check(CLI::IsMember({"on", "off"}));
    cli.add_option("--screenshot", screenshot, "with --frames: save the last frame as this PNG file");
    try {
        // Help and version come out of the parser as exceptions derived from ParseError, so their
        // handlers must stay ahead of the general one or they would exit with status 2.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::cout << cli.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::cout << e.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        std::fprintf(stderr, "cellblock: %s (try --help)\n", what.c_str());
        return 2;
    }
    // Values the parser lets through but that would run a wrong game without a word.
    auto refuse = [](const std::string& why) {
        std::fprintf(stderr, "cellblock: %s\n", why.c_str());
        return 2;
    };
    // NaN passes any range check, and a clock that adds NaN never moves.
    if (!std::isfinite(out.dt)) {
        // The option keeps its text as typed, so the message can show "nan" rather than a
        // converted number.
        const std::string given = dt->results().empty() ? std::string() : dt->results().back();
        return refuse("--dt: " + given + " is not a number of seconds");
    }
    // An option given with an empty value looks the same as one left out once stored, so the
    // parser's count tells them apart.
    if (cli.count("--scenario") && out.scenario.empty())
        return refuse("--scenario: the name is empty; use - for standard input");
    std::error_code ec;
    // With the error code a path that does not exist gives false instead of throwing, and so
    // passes this test; only a folder is refused here.
    if (!out.scenario.empty() && out.scenario != "-" && std::filesystem::is_directory(out.scenario, ec))
        return refuse("--scenario: " + out.scenario.string() + " is a folder, not a script");
    if (cli.count("--data-dir") && dataDir.empty())
        return refuse("--data-dir: the name is empty; leave the option out for the usual folder");
    if (cli.count("--scene") && out.scene.empty()) return refuse("--scene: the name is empty");
    if (out.autoplay && !out.headless) return refuse("--autoplay runs headless: add --headless");
    // --level is left out of this list on purpose: it narrows the bot's run to one level.
    if (out.autoplay && (!out.scenario.empty() || !out.scene.empty() || frames >= 0))
        return refuse("--autoplay plays until its levels end: not with --scenario, --scene or --frames");
    if (out.cycles && (!out.autoplay || out.level || cli.count("--record") || cli.count("--replay")))
        return refuse("--cycles goes with --autoplay, round every level (not with --level, --record or --replay)");
    if (cli.count("--store-check") && storeCheck.empty()) return refuse("--store-check: the name is empty");
    if (out.storeChurn || !storeCheck.empty()) {
        if (out.storeChurn && !storeCheck.empty()) return refuse("--store-churn and --store-check are two runs");
        if (!out.headless || dataDir.empty()) return refuse("--store-churn and --store-check run headless on --data-dir DIR");
        if (out.autoplay || out.level || !out.scenario.empty() || !out.scene.empty() || frames >= 0 ||
            cli.count("--record") || cli.count("--replay"))
            return refuse("--store-churn and --store-check go with --headless and --data-dir only");
    }
    if (out.churnSettings && !out.storeChurn && storeCheck.empty()) return refuse("--churn-settings goes with --store-churn or --store-check");
    out.storeCheck = storeCheck;
    if (cli.count("--record") && record.empty()) return refuse("--record: the name is empty");
    if (cli.count("--replay") && replay.empty()) return refuse("--replay: the name is empty");
    // A bot's recording skips these tests, as the autoplay checks above have already refused a
    // scene, scenario or frame count.
    if (!record.empty() && !out.autoplay) {
        if (out.headless) return refuse("--record keeps a player's run in the window, or the bot's with --autoplay");
        if (!out.scenario.empty() || !out.scene.empty())
            return refuse("--record starts from the start-up screen or a --level, not --scene or --scenario");
    }
    if (!replay.empty()) {
        if (!out.headless) return refuse("--replay runs headless: add --headless");
        // --dt is tested by count because its field holds a usable duration even when the option
        // is absent.
        if (out.autoplay || !record.empty() || out.level || cli.count("--dt") || !out.scenario.empty() ||
            !out.scene.empty() || frames >= 0)
            return refuse("--replay goes with --headless only (the file says the rest)");
        // The file holds the store its run started from; a player's folder is never written.
        if (cli.count("--data-dir")) return refuse("--replay plays on a store of its own, from the file's prefs: not with --data-dir");
    }
    if (cli.count("--frame-times") && frameTimes.empty()) return refuse("--frame-times: the name is empty");
    // A headless run has frame times only from the bot or a replay: --headless --frames 100 with
    // --frame-times is refused, but passes with --replay in place of --frames. A scenario is
    // refused in either case.
    if (!frameTimes.empty() && ((out.headless && !out.autoplay && replay.empty()) || !out.scenario.empty()))
        return refuse("--frame-times goes with --autoplay, --replay or a window");
    out.frameTimes = frameTimes;
    out.record = record;
    out.replay = replay;
    // Must be set before windowOptions runs, which reads it to decide whether --screenshot has a
    // last frame to save.
    if (frames >= 0) out.frames = frames;
    // The value alone cannot tell a typed "on" from the default.
    out.vsyncGiven = vsyncOption->count() > 0;
    if (auto bad = windowOptions(size, vsync, screenshot, out)) {
        std::fprintf(stderr, "cellblock: %s (try --help)\n", bad->c_str());
        return 2;
    }
    // The flag goes with the path: a headless session makes a temporary folder unless it is set.
    if (!dataDir.empty()) {
        out.dataDir = dataDir;
        out.dataDirGiven = true;
    }
    return std::nullopt;
}

std::filesystem::path defaultUserDataDir() {
    // A variable set to nothing counts as unset, so the next choice is tried rather than a path
    // relative to the working folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "cellblock-run";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "cellblock-run";
    // A fixed folder under /tmp would be anyone's to plant links or a store in: none at all.
    return {};
}

std::filesystem::path defaultAssetsDir(const char* argv0) {
    std::error_code ec;
    // Resolves the link to the real binary, so the assets are found whatever folder the game is
    // started from; argv0 serves only if that fails.
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec && argv0) exe = std::filesystem::absolute(argv0, ec);
    // For /usr/bin/cellblock this tries /usr/bin/assets, then /usr/share/cellblock-run/assets; the
    // first that is a folder wins.
    for (auto dir : {exe.parent_path() / "assets", exe.parent_path().parent_path() / "share" / "cellblock-run" / "assets"})
        if (std::filesystem::is_directory(dir, ec)) return dir;
    // The last resort is a path fixed at build time, returned without checking that it exists.
    return CELLBLOCK_SOURCE_ASSETS;
}

}  // namespace cb::app
