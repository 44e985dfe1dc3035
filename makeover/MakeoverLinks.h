#pragma once
// What the makeover components take from modules that sit beside them: the
// primary pointer, the painting sound, the ad calls of the dressing room and
// the chosen princess.
//
// Each link is one function, wired from the start to the engine's input and
// the game's managers (audio, ads, game) and replaceable by tests. A
// manager that does not exist is skipped, so painting still works without
// sound, ads or a game manager. Keeping them here means the components call
// one narrow door instead of reaching into those modules.
#include <functional>
#include <optional>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace rl {

class AudioSource;

// The engine's primary pointer (first touch or left mouse button) this frame.
struct PointerState {
    bool down = false;  // went down this frame
    bool held = false;  // is down now (the frame it went down included)
    bool up = false;    // was lifted this frame
    Vec2 screen{};      // screen pixels, origin bottom left; last known when up
};

// The five child indices of the chosen princess.
struct PrincessLook {
    int skin = 0, eyes = 0, brows = 0, hair = 0, dress = 0;
};

struct MakeoverLinks {
    // Pointer of the current frame.
    static std::function<PointerState()> pointer;
    // Starts the painting loop; returns the playing source (or null).
    static std::function<AudioSource*()> playPaintLoop;
    static std::function<void(AudioSource*)> stopSound;
    // Asks for the banner (never collapsible in the dressing room).
    static std::function<void()> showBanner;
    static std::function<void()> destroyBanner;
    static std::function<void()> showInterstitial;
    // A rewarded ad without a per-call callback: the reward comes through
    // the ads manager's OnRewardEarned.
    static std::function<void()> showRewarded;
    // The chosen princess, when a game manager exists.
    static std::function<std::optional<PrincessLook>()> princess;

    // Null-safe calls.
    static PointerState Pointer() { return pointer ? pointer() : PointerState{}; }
    static AudioSource* PlayPaintLoop() { return playPaintLoop ? playPaintLoop() : nullptr; }
    static void StopSound(AudioSource* s) { if (stopSound && s) stopSound(s); }
    static void ShowBanner() { if (showBanner) showBanner(); }
    static void DestroyBanner() { if (destroyBanner) destroyBanner(); }
    static void ShowInterstitial() { if (showInterstitial) showInterstitial(); }
    static void ShowRewarded() { if (showRewarded) showRewarded(); }
    static std::optional<PrincessLook> Princess() { return princess ? princess() : std::nullopt; }
    // Back to the managers' wiring (tests).
    static void Reset();
};

}  // namespace rl
