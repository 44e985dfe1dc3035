#pragma once
// Where the game's assets are. In order: the --assets option; the
// ROSALUME_ASSETS environment variable; the installed copy beside the binary
// (<folder of the binary>/../share/rosalume/assets, as `cmake --install`
// lays it out); the source tree's assets/ (a binary run from its build
// folder).
#include <string>

namespace rl::app {

struct AssetsLookup {
    std::string option;       // --assets, empty when not given
    std::string environment;  // $ROSALUME_ASSETS, empty when unset
    std::string executable;   // the running binary's path, empty when unknown
    std::string sourceTree;   // the source tree's assets folder
};

// The folder to read assets from, by the order above. The installed copy is
// taken only when it is a folder; the source tree is the last resort, so
// the result may not exist (the caller says so).
std::string ChooseAssetsFolder(const AssetsLookup& lookup);

// The running binary's path (/proc/self/exe), empty when it cannot be read.
std::string ExecutablePath();

}  // namespace rl::app
