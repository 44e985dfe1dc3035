#pragma once
// A monkey run: `rosalume --monkey SEED` plays every registered scene with a
// child's random input (see MonkeyHand) and checks that the game holds up.
//
// The run first visits each scene briefly, so that every scene's art and
// sounds are cached before anything is measured. Then, scene by scene, in
// the order of their names:
//   warm-up    the scene is loaded and played for a third of its frames
//              (the game's own navigation may lead elsewhere);
//   measure    finger lifted, the scene loaded afresh, a few seconds left
//              alone; then the live objects and resident memory are read;
//   play       the rest of its frames, from there;
//   measure    the same again, and the two readings compared.
// Reading both points in the same state (the scene just loaded and settled)
// leaves out what the scene holds while it is played; what remains is what
// outlives a scene, which is where leaks gather.
//
// Checks, after each scene's run: no error in the log beyond the few listed
// as expected (Monkey.cpp); no more live objects at the end than at the
// warm-up point; heap in use and resident memory within their margins of
// the warm-up reading (Monkey.cpp says why each is as wide as it is). A
// failed check is printed at once (naming the check and the scene) and
// fails the run. A crash or a sanitizer report ends the process by itself.
//
// The seed is printed first; the same seed, frames, view size and step give
// the same input, event for event (the summary's fingerprint shows it).
// Without --data-dir and --gallery the run keeps its files in a scratch
// folder of its own, so that it starts from nothing and touches no
// player's settings: removed after a clean run, kept (and named) otherwise.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/CommandLine.h"
#include "platform/app/MonkeyHand.h"
#include "platform/engine/Log.h"

namespace rl {
class Engine;
}

namespace rl::app {

class Monkey {
public:
    // Readies a run for these options: headless, folders chosen. Null after
    // printing why when that cannot be done.
    static std::unique_ptr<Monkey> Create(Options& options);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Starts on the host's engine once its scenes are registered and its
    // servers installed.
    void Start(Engine& engine);
    // Every scene has had its run.
    bool finished() const { return phase_ >= plan_.size(); }
    // Final checks and the summary; false when the run failed.
    bool Finish();

private:
    struct Reading {
        uint64_t frame = 0;
        size_t objects = 0;
        long residentKb = 0;
        long heapKb = 0;  // allocated and not freed
    };
    struct SceneRun {
        std::string name;
        Reading warm, end;
        bool measured = false;
        bool passesThrough = false;  // hands over to another scene by itself
    };
    enum class Step { Visit, Start, Play, WarmUpPoint, EndPoint };
    struct Phase {
        Step step;
        std::string scene;
        size_t run;  // into runs_ (not for visits)
        int frames;
    };

    Monkey() = default;
    void Tick();
    bool Begin(const Phase& p);
    bool End(const Phase& p);
    Reading Read() const;
    void CompareReadings(const SceneRun& run);
    void CheckLog(const std::string& where);
    void Fail(const std::string& check, const std::string& what);
    void PrintSummary() const;

    uint64_t seed_ = 0;
    int framesPerScene_ = 0;
    int fps_ = 60;
    std::string onlyScene_;
    std::string scratch_;  // empty: the options named the folders
    LogCapture log_;
    Engine* engine_ = nullptr;
    std::unique_ptr<MonkeyHand> hand_;
    std::vector<SceneRun> runs_;
    std::vector<Phase> plan_;
    size_t phase_ = 0;
    int at_ = 0;           // frames gone in the current phase
    int attempts_ = 0;     // of the current measuring point
    bool resting_ = false;  // the hand has rested; the point's load waits for its input to land
    uint64_t stamp_ = 0;   // the load the current phase started from
    long frames_ = 0;
    int input_ = 0;        // Input source id
    std::chrono::steady_clock::time_point started_;
    std::vector<std::string> failures_;  // names of the failed checks
    long unexpectedErrors_ = 0, expectedErrors_ = 0;
    bool keepScratch_ = false;
};

}  // namespace rl::app
