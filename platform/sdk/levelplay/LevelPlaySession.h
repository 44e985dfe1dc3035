#pragma once
// What the LevelPlay stand-in keeps for a run, shared by its parts
// (start-up, the banner, interstitials and rewarded videos): the behaviour,
// the run's steps and draws, its record and its impressions.
//
// Everything happens on the main thread, inside frames: a step runs once its
// time has come (StandInSteps), and what it sets off reaches the game's
// listeners through Raise, in a later frame still. Nothing the game asks for
// is answered inside the call that asked, and a new run or the engine's end
// drops what is on its way.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/sdk/AdScreens.h"
#include "platform/sdk/StandInSteps.h"
#include "platform/sdk/levelplay/LevelPlay.h"
#include "platform/sdk/levelplay/LevelPlayBehaviour.h"

namespace rl::sdk::levelplay {

// The errors the stand-in gives besides an unfilled load's.
extern const LevelPlayError kNotInitialised;
extern const LevelPlayError kScreenTaken;

namespace session {

LevelPlayBehaviour Behaviour();  // any thread
void SetBehaviour(LevelPlayBehaviour behaviour);

// A new run: what is on its way is dropped, the draws start again from the seed.
void NewRun();

// Main thread: runs `step` once `delay` seconds of `clock` have passed, in
// a later frame. False without an engine.
bool Later(StepClock clock, double delay, std::function<void()> step);
// Main thread: raises an event (runs `raise`) in the next frame, unless a
// new run or the engine's end comes first, or `still` says no by then.
void Raise(std::function<void()> raise, std::function<bool()> still = {});
// Main thread: whether an engine runs to raise events in; an error in the
// log naming `call` when none does.
bool Running(const char* call);

// One entry of the "ads" record, tagged with the network.
void Record(nlohmann::json entry);

// What a request comes to, decided when it is made: filled after the load
// time by the fill rate, or failed with the configured error.
struct Outcome {
    double delay = 0;
    std::optional<LevelPlayError> error;  // none: filled
};
Outcome Request();
// The request's end, in the record and the log.
void RecordResult(const char* format, const std::optional<LevelPlayError>& error, nlohmann::json extra = {});
// An error of a call, in the record and the log.
void RecordFailure(const char* call, const char* format, const LevelPlayError& error);

// An impression of `adUnit` seen in `placement`: recorded, and its data
// raised (unless `still` says no by then).
void Impression(const char* adUnit, const char* placement, std::function<bool()> still = {});

}  // namespace session

// The banner strip in a game view of `view` pixels at `dpi`: the size's
// height in dp at that density (BANNER and LARGE 320 dp wide, RECTANGLE 300;
// SMART the view's full width, and 90 dp high when the view is taller than
// 720 pixels times dpi/160 rounded half to even, else 50), in whole pixels
// held to the view, centred at the top or the bottom. Any thread.
Rect BannerStripFor(BannerSize size, BannerPosition position, Vec2 view, float dpi);

// ---- the parts' own, for the stand-in's controls (main thread) ----
bool Initialised();
void ForgetStartup();
void ForgetBanner();
void ForgetFullScreen();
void LoadRewardedVideo();  // the SDK's own, once started and after each show
bool ClickShownBanner();
std::optional<Rect> ShownBannerRect();
std::string ShowingFormat();
bool CloseShowing();
bool ClickShowing();
const FullScreenPage* ShowingPage();  // null when none is showing

}  // namespace rl::sdk::levelplay
