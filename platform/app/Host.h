#pragma once
// The host: reads the command line, sets up the engine and the platform's
// servers, and drives frames (windowed by the clock, headless by a fixed step).
#include <functional>
#include <string>

#include "platform/app/CommandLine.h"

namespace rl::app {

struct GameDefinition {
    // Takes the game's own switches from the command line, before anything
    // else of the game runs.
    std::function<void(const Options&)> applyOptions;
    // Registers the game's scenes and templates with the engine.
    std::function<void()> registerScenes;
    // Scene the game starts in when --scene is not given.
    std::string firstScene;
};

// Runs the game; returns the process exit status (2 for bad options or a bad
// input script, 1 when the run itself failed).
int Run(int argc, const char* const* argv, const GameDefinition& game);

// Name of the built-in scene with nothing in it.
inline constexpr const char* kEmptyScene = "Empty";

}  // namespace rl::app
