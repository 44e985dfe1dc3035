#pragma once
// The monkey's hand: what a small child does to the game, drawn from a seeded
// stream of random numbers.
//
// A child mostly taps what looks tappable and drags things across the
// screen; now and then she presses and holds, scribbles, presses back, pulls
// down the notification shade (focus lost), leaves the app for a moment
// (pause) or opens another app so the phone runs low on memory. The hand
// also switches scenes directly once in a while, as a parent restarting the
// game somewhere else would.
//
// Everything goes in through Input::Feed as the input script player's events
// do, so it meets the game where a real finger would. One gesture at a time:
// the pointer is always lifted before the next one goes down, and whatever
// leaves the app (pause, focus lost) always comes back after a short while.
// Time is counted in frames of the hand's own, so a pause of the game's
// clock does not stop it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/app/MonkeyRandom.h"
#include "platform/engine/Math.h"
#include "platform/render/Display.h"

namespace rl::app {

enum class MonkeyAct {
    ButtonTap,    // a tap on a visible, interactable button
    ObjectTap,    // a tap on another visible object
    Tap,          // a tap anywhere
    Drag,         // from one place (often an object) to another
    Scribble,     // a long drag through several places: painting
    LongPress,    // down, hold, up
    Back,         // the back key
    Focus,        // focus lost, and gained again a little later
    Pause,        // the app in the background, and back a little later
    LowMemory,    // the system's low-memory warning
    SceneSwitch,  // a scene loaded directly
};
inline constexpr int kMonkeyActs = 11;
const char* ToString(MonkeyAct act);

// What the hand did: acts by kind, the display events they were made of,
// and a fingerprint of every event (kind, frame, position) and scene
// switched to, which two runs of one seed must share.
struct MonkeyTally {
    std::array<long, kMonkeyActs> acts{};
    long events = 0;
    uint64_t fingerprint = 0xcbf29ce484222325ULL;

    long operator[](MonkeyAct act) const { return acts[static_cast<size_t>(act)]; }
};

class MonkeyHand {
public:
    // step: game seconds per frame; scenes: what direct switches pick from.
    MonkeyHand(float step, std::vector<std::string> scenes);

    // Starts the stream of a new run (the gesture under way, if any, is
    // ended first).
    void Reseed(uint64_t seed);
    // One frame of play: the gesture under way goes on, or the next act
    // begins once the child has waited long enough.
    void Play();
    // Finger lifted, app resumed and focused: a state to measure from.
    void Rest();

    const MonkeyTally& tally() const { return tally_; }

private:
    struct Gesture {
        std::vector<Vec2> path;  // down at the first point, up at the last
        int frames = 0;          // from down to up
        int done = 0;
    };
    struct Target {
        Rect rect;  // screen pixels, cut to the view
        bool button;
    };

    void Begin(MonkeyAct act);
    void StepGesture();
    void ComeBack();
    void StartGesture(MonkeyAct act, std::vector<Vec2> path, float seconds);
    void TapAt(Vec2 p, int times);

    std::vector<Target> VisibleTargets() const;
    Vec2 PointOn(const Rect& r);
    Vec2 AnyPoint();
    // A point on a visible object (buttons if asked and any exist), or
    // anywhere when nothing is visible.
    Vec2 SomewhereToTouch(bool preferButtons);
    int Frames(float seconds) const;

    void Feed(DisplayEvent::Kind kind, Vec2 p = {});
    void Note(MonkeyAct act);
    void Mix(uint64_t value);

    float step_;
    std::vector<std::string> scenes_;
    MonkeyRandom random_;
    MonkeyTally tally_;
    long frame_ = 0;
    int wait_ = 0;             // frames until the next act
    bool gestureOn_ = false;
    Gesture gesture_;
    int away_ = 0;             // frames until the app comes back
    bool paused_ = false, unfocused_ = false;
};

}  // namespace rl::app
