#pragma once
// The Android-side hang watcher (the bridge class "SystemControlKRV").
//
// A thread of its own watches the main thread: each finished frame ticks it
// (an end-of-frame hook of the engine, installed by Start). When no frame has
// finished for the threshold, it sends "ANRDetected" with a text describing
// the stall through the message bridge to the target object, once per stall;
// the text arrives on the main thread when the main thread runs again. Time
// while the application is paused does not count. It also sends
// "DebugFromJava" texts about what it does.
//
// ForceStall blocks the calling (main) thread past the threshold so that
// detection can be tried out.
#include <cstdint>
#include <string>
#include <vector>

namespace rl::android {

class HangWatcher {
public:
    struct Options {
        double thresholdSeconds = 5;
        double stallSeconds = 0;            // how long ForceStall blocks; 0: threshold + 1 s
        std::string target = "AdsManager";  // the scene object that receives the messages
    };
    struct Report {
        double stallSeconds = 0;  // how long the main thread had not finished a frame
        uint64_t frames = 0;      // frames finished before the stall
    };

    // Takes effect at the next Start.
    static void Configure(const Options& options);
    // Only the receiving object's name (scene set-up), keeping the timing
    // that the services file gave.
    static void SetTarget(const std::string& objectName);
    static Options Current();

    // The bridge's "create", "start" and "forceANR". Start is idempotent.
    static void Create();
    static void Start();
    static void ForceStall();
    static void Stop();
    static bool Running();

    // One finished frame (the engine hook calls it; a host without the hook
    // may call it itself).
    static void Tick();

    // What the watcher has reported since Create (tests).
    static std::vector<Report> Reports();
};

}  // namespace rl::android
