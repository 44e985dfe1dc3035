#pragma once
// The command line of the game binary.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Math.h"

namespace rl::app {

// "SECONDS:FILE" as given to --screenshot-at and --dump-at.
struct TimedFile {
    double seconds = 0;
    std::string file;
};

struct Options {
    bool headless = false;
    int width = 1280, height = 720;
    int fps = 60;
    std::optional<int> frames;
    std::optional<double> seconds;
    std::string scene;            // empty: the game's first scene
    std::string inputScript;
    std::string dataDir;
    std::string galleryDir;
    std::string servicesFile;
    std::string logFile;
    std::string assetsDir;
    std::vector<TimedFile> screenshotsAt;
    std::vector<TimedFile> dumpsAt;
    // Device overrides.
    std::optional<std::string> language;
    std::optional<std::string> country;
    std::optional<int> memoryMb;
    std::optional<std::string> model;
    std::optional<int> dpi;
    std::optional<Rect> safeArea;  // screen pixels, origin bottom left
    // The wall clock at start; it then moves with the run's real time.
    std::optional<ClockSetting> clock;
    bool quiet = false;
    // The ad log overlay for the maker's testers.
    bool adsDebugger = false;
    // A monkey run (see Monkey.h): random input from this seed, this many
    // frames of it in each scene.
    std::optional<uint64_t> monkeySeed;
    int monkeyFrames = 3000;
};

struct ParseResult {
    enum class Outcome { Run, Exit } outcome = Outcome::Run;
    int exitCode = 0;     // for Exit: 0 after --help/--version, 2 after an error
    std::string message;  // what to print (stdout for 0, stderr for 2)
};

// Parses argv into options. Bad options or values give Exit with code 2 and a
// message naming the problem.
ParseResult ParseCommandLine(int argc, const char* const* argv, Options& out);

// Default folders when not given: $XDG_DATA_HOME/rosalume (or
// ~/.local/share/rosalume) and the user's pictures folder.
std::string DefaultDataDir();
std::string DefaultGalleryDir();

}  // namespace rl::app
