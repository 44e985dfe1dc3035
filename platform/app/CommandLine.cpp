/*
 * Turns the command line into an Options, or into an exit code and a message when the run should
 * not go on. CLI11 checks names and simple ranges first and writes plain values straight into the
 * Options. Values with a format of their own land in local strings and go through the small
 * parsers afterwards, which return false and fill an error string when they refuse. Optional
 * settings are copied over only when given, so the host can tell an absent one from a chosen one.
 * The checks between options need those copies, and the default folders come last because they
 * depend on whether a monkey run was asked for.
 */
#include "platform/app/CommandLine.h"

#include <charconv>
#include <cstdlib>
#include <sstream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "platform/input/InputScript.h"

namespace rl::app {

namespace {

// Screen positions beyond this are a typo, not a place on a screen.
constexpr double kMaxPixels = 100000;

std::string Shown(double v) { return fmt::format("{}", v); }

// A finite number within [lo, hi]. CLI11's own Range lets NaN through, and
// a NaN that slips past every comparison would silently switch a limit off.
CLI::Validator FiniteIn(double lo, double hi, const char* unit) {
    // CLI11 takes an empty return as acceptance and other text as the error to show. The lambda is
    // called after FiniteIn has returned, so it holds copies of the limits and of the unit
    // pointer, which must therefore point at lasting text such as a literal.
    return CLI::Validator(
        [lo, hi, unit](std::string& text) -> std::string {
            auto v = ParseFiniteNumber(text);
            if (!v) return fmt::format("'{}' is not a finite number of {}", text, unit);
            if (*v < lo || *v > hi) return fmt::format("{} {} is out of range ({} to {})", text, unit, Shown(lo), Shown(hi));
            return "";
        },
        fmt::format("NUMBER in [{} - {}]", Shown(lo), Shown(hi)));
}

bool ParseTimedFile(const std::string& text, TimedFile& out, std::string& error) {
    // Splits at the first colon, so the file name may hold more of them: "2.5:a:b.png" gives 2.5
    // seconds and the file "a:b.png". A colon at either end would leave one part empty and is
    // refused.
    auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        error = "expected SECONDS:FILE, got '" + text + "'";
        return false;
    }
    std::string seconds = text.substr(0, colon);
    auto v = ParseFiniteNumber(seconds);
    if (!v || *v < 0) {
        error = "'" + seconds + "' is not a number of seconds (in '" + text + "')";
        return false;
    }
    if (*v > kMaxScriptSeconds) {
        error = fmt::format("{} seconds is longer than a day ({} at most, in '{}')", seconds, kMaxScriptSeconds, text);
        return false;
    }
    out.seconds = *v;
    out.file = text.substr(colon + 1);
    return true;
}

bool ParseSize(const std::string& text, int& w, int& h, std::string& error) {
    int a = 0, b = 0;
    char x = 0, extra = 0;
    std::istringstream in(text);
    // For "1280x720" the reads give 1280, 'x' and 720, and the read of extra has to fail. In
    // "1280x720p" it picks up the 'p', so the text is refused. The stream skips blanks, so "1280 x
    // 720" passes, and a number too large for an int fails its read.
    if (!(in >> a >> x >> b) || (x != 'x' && x != 'X') || (in >> extra) || a < 16 || b < 16 || a > 8192 || b > 8192) {
        error = "--size expects WIDTHxHEIGHT between 16 and 8192, got '" + text + "'";
        return false;
    }
    // Written only after every check, since the caller passes the width and height of its Options
    // directly: a refused size leaves them as they were.
    w = a;
    h = b;
    return true;
}

bool ParseSafeArea(const std::string& text, Rect& out, std::string& error) {
    double v[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three fields end at a comma and the last runs to the end of the text, so a
        // further comma stays inside the fourth field for ParseFiniteNumber to judge.
        size_t comma = i < 3 ? text.find(',', start) : text.size();
        if (comma == std::string::npos) { error = "--safe-area expects X,Y,W,H, got '" + text + "'"; return false; }
        auto n = ParseFiniteNumber(std::string_view(text).substr(start, comma - start));
        if (!n) { error = "--safe-area expects X,Y,W,H as finite numbers, got '" + text + "'"; return false; }
        v[i] = *n;
        // When the third comma ends the text, start equals its size. substr still accepts that and
        // gives an empty field rather than throwing.
        start = comma + 1;
    }
    if (v[2] <= 0 || v[3] <= 0) { error = "--safe-area needs a positive width and height, got '" + text + "'"; return false; }
    if (v[0] < 0 || v[1] < 0) { error = "--safe-area starts inside the screen (X and Y from 0), got '" + text + "'"; return false; }
    for (double n : v)
        if (n > kMaxPixels) {
            error = fmt::format("--safe-area: {} is larger than any screen ({} pixels at most), in '{}'", n, kMaxPixels, text);
            return false;
        }
    out = Rect(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3]));
    return true;
}

// A seed is any 64-bit number, written in decimal.
bool ParseSeed(const std::string& text, uint64_t& out, std::string& error) {
    // from_chars takes no leading blanks and, for an unsigned type, no sign, so " 7", "+7" and
    // "-7" are refused. The comparison with the end of the text refuses "12ab", and
    // 18446744073709551616 is reported as out of range through ec. For "12ab" out already holds
    // 12, so it counts only when the result is true.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        error = "--monkey expects a seed, a whole number from 0 to 18446744073709551615, got '" + text + "'";
        return false;
    }
    return true;
}

}  // namespace

std::string DefaultDataDir() {
    // A variable set to nothing counts as unset; otherwise the result would be "/rosalume", at the
    // root of the file system. With neither variable the folder is relative to the working
    // directory.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/rosalume";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/rosalume";
    return ".rosalume";
}

std::string DefaultGalleryDir() {
    // Used as it stands, with no subfolder of the game's added, unlike the data folder.
    if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x) return x;
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/Pictures";
    return "Pictures";
}

ParseResult ParseCommandLine(int argc, const char* const* argv, Options& o) {
    CLI::App app{"Rosalume: dress up a princess, paint her makeup and nails, take her photo."};
    app.set_version_flag("--version", std::string(ROSALUME_PRODUCT_NAME) + " " + ROSALUME_VERSION);
    std::string size, safeArea;
    std::vector<std::string> shotsAt, dumpsAt;
    // -1 lies outside the range of each of these options, so it still means "not given" after
    // parsing. 0 would not do, as --frames 0 is valid.
    int frames = -1, memoryMb = -1, dpi = -1;
    double seconds = 0;
    std::string language, country, model, clock;
    std::string monkeySeed;

    app.add_flag("--headless", o.headless, "Run without a window (also chosen when there is no display)");
    app.add_option("--size", size, "Game view size WIDTHxHEIGHT (default 1280x720)");
    // The lower limit matters to the host, which divides 1 by this rate to get its headless step.
    app.add_option("--fps", o.fps, "Fixed steps per game second when headless (default 60)")->check(CLI::Range(1, 1000));
    app.add_option("--frames", frames, "Stop after this many frames")->check(CLI::Range(0, 100000000));
    app.add_option("--seconds", seconds, "Stop after this many seconds of run time (a day at most)")
        ->check(FiniteIn(0, kMaxScriptSeconds, "seconds"));
    app.add_option("--scene", o.scene, "Scene to start in");
    // The script reader judges the file itself (it must be a regular one).
    app.add_option("--input", o.inputScript, "Input script to play");
    app.add_option("--data-dir", o.dataDir, "Folder for stored settings and records");
    app.add_option("--gallery", o.galleryDir, "Folder that stands for the photo gallery");
    app.add_option("--services", o.servicesFile, "JSON file describing how the stand-in services behave")->check(CLI::ExistingFile);
    app.add_option("--log", o.logFile, "Also write the log to this file");
    app.add_option("--assets", o.assetsDir, "Folder holding the game's assets")->check(CLI::ExistingDirectory);
    app.add_option("--screenshot-at", shotsAt, "SECONDS:FILE.png, a screenshot at that game time (repeatable)");
    app.add_option("--dump-at", dumpsAt, "SECONDS:FILE.json, a scene dump at that game time (repeatable)");
    app.add_option("--language", language, "Device language by its English name (Spanish, German, ...)");
    app.add_option("--country", country, "Device country code (may be empty)");
    app.add_option("--memory-mb", memoryMb, "Device memory in MB")->check(CLI::Range(1, 1 << 24));
    app.add_option("--model", model, "Device model name");
    app.add_option("--dpi", dpi, "Screen dots per inch")->check(CLI::Range(1, 2000));
    app.add_option("--safe-area", safeArea, "Safe area X,Y,W,H in screen pixels");
    app.add_option("--clock", clock,
                   "Wall clock at start, ISO-8601: 2025-03-01T09:30:00Z, 2025-03-01T09:30:00+02:00, or 2025-03-01 "
                   "(midnight local)");
    app.add_flag("--quiet", o.quiet, "Only warnings and errors on the console");
    app.add_flag("--ads-debugger", o.adsDebugger, "Show the ad log overlay (for testing the ads)");
    app.add_option("--monkey", monkeySeed, "Play every scene headless with random input from this seed, and check the game holds up")
        ->type_name("SEED");
    app.add_option("--monkey-frames", o.monkeyFrames, "Frames of random input in each scene of a monkey run (default 3000)")
        ->check(CLI::Range(1, 100000000));

    ParseResult r;
    try {
        // Help and version arrive as exceptions too, of types derived from ParseError. Their
        // handlers must come before the general one, which would turn --help into an error with
        // code 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        r.outcome = ParseResult::Outcome::Exit;
        r.message = app.help();
        return r;
    } catch (const CLI::CallForVersion&) {
        r.outcome = ParseResult::Outcome::Exit;
        r.message = app.version() + "\n";
        return r;
    } catch (const CLI::ParseError& e) {
        r.outcome = ParseResult::Outcome::Exit;
        r.exitCode = 2;
        r.message = std::string("rosalume: ") + e.what() + "\nTry --help for the options.\n";
        return r;
    }

    std::string error;
    // Fills r and returns a copy, so a check can leave in one statement. Options stored by earlier
    // checks stay stored, so o is meant for use only when the outcome is Run.
    auto fail = [&](const std::string& msg) {
        r.outcome = ParseResult::Outcome::Exit;
        r.exitCode = 2;
        r.message = "rosalume: " + msg + "\n";
        return r;
    };
    if (!size.empty() && !ParseSize(size, o.width, o.height, error)) return fail(error);
    // The host takes an empty script name as no script at all, so without this check the run would
    // start and play nothing.
    if (app.count("--input") && o.inputScript.empty()) return fail("--input needs the name of a script file");
    for (auto& s : shotsAt) {
        TimedFile t;
        if (!ParseTimedFile(s, t, error)) return fail("--screenshot-at: " + error);
        o.screenshotsAt.push_back(t);
    }
    for (auto& s : dumpsAt) {
        TimedFile t;
        if (!ParseTimedFile(s, t, error)) return fail("--dump-at: " + error);
        o.dumpsAt.push_back(t);
    }
    if (!safeArea.empty()) {
        Rect area;
        if (!ParseSafeArea(safeArea, area, error)) return fail(error);
        o.safeArea = area;
    }
    if (app.count("--clock")) {
        // Reached by count rather than by a non-empty text, so that an empty value goes to the
        // parser instead of passing for an absent option.
        o.clock = ParseClockSetting(clock, error);
        if (!o.clock) return fail("--clock: '" + clock + "' is not a date and time: " + error);
    }
    if (frames >= 0) o.frames = frames;
    // 0 seconds is a valid limit and also the variable's starting value, so only count can tell
    // whether the option was given.
    if (app.count("--seconds")) o.seconds = seconds;
    if (app.count("--language")) o.language = language;
    // An empty country is a valid override, distinct from leaving the device's own.
    if (app.count("--country")) o.country = country;
    if (memoryMb > 0) o.memoryMb = memoryMb;
    if (app.count("--model")) o.model = model;
    if (dpi > 0) o.dpi = dpi;
    if (app.count("--monkey")) {
        uint64_t seed = 0;
        if (!ParseSeed(monkeySeed, seed, error)) return fail(error);
        // The first two are optionals, so this tests whether they were given, not their values:
        // --frames 0 clashes with --monkey as well. Both must have been copied into o by now.
        if (o.frames || o.seconds || !o.inputScript.empty())
            return fail("--monkey plays its own input for its own number of frames: leave out --frames, --seconds "
                        "and --input (--monkey-frames sets the frames per scene)");
        o.monkeySeed = seed;
    } else if (app.count("--monkey-frames")) {
        // monkeyFrames holds 3000 when nothing is given, so its value cannot show that the option
        // was used.
        return fail("--monkey-frames needs --monkey SEED");
    }
    // A monkey run starts from folders of its own unless given some.
    if (o.dataDir.empty() && !o.monkeySeed) o.dataDir = DefaultDataDir();
    // Each folder is decided by itself: with --monkey and --data-dir the gallery is still left
    // empty here, and Monkey::Create places it in a scratch folder.
    if (o.galleryDir.empty() && !o.monkeySeed) o.galleryDir = DefaultGalleryDir();
    return r;
}

}  // namespace rl::app
