#pragma once
// What the AdMob stand-in keeps for a run, shared by its parts (start-up,
// banner views, full-screen ads): the behaviour, the request configuration,
// the run's generation, its clocks, its thread and its record.
//
// The stand-in decides everything on the main thread, inside frames, so a
// run timed by its steps replays exactly: Later runs a step on the main
// thread once its time has come; the step changes what the SDK knows and
// hands the game's callbacks to the "admob" service thread with Deliver.
// Nothing the game asks for is answered inside the call that asked.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/MainThreadDoor.h"
#include "platform/sdk/AdScreens.h"
#include "platform/sdk/StandInSteps.h"
#include "platform/sdk/admob/AdmobBehaviour.h"
#include "platform/sdk/admob/MobileAds.h"

namespace rl::sdk::admob {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
// "banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open".
const char* FormatName(AdFormat format);

// The adapter class every filled response names.
inline constexpr const char* kAdapterClassName = "com.google.ads.mediation.admob.AdMobAdapter";

namespace session {

using Clock = StepClock;

AdmobBehaviour Behaviour();  // any thread
void SetBehaviour(AdmobBehaviour behaviour);
RequestConfiguration Configuration();
void SetConfiguration(const RequestConfiguration& configuration);

// A new run: what is on its way is dropped, the draws start again from the seed.
void NewRun();
uint64_t Generation();  // any thread

// Main thread: the current engine's door (null without one), remembered so
// that other threads can reach the main thread through it.
std::shared_ptr<MainThreadDoor> Door();
// Any thread: whether this is the main thread of the engine last seen.
bool OnMainThread();
// Any thread: `fn` runs on that engine's main thread in its next frame.
// False (and `fn` dropped) when no engine runs there any more.
bool PostToMainThread(std::function<void()> fn);

// Main thread: runs `step` on the main thread once `delay` seconds of
// `clock` have passed, in a later frame (StandInSteps). Dropped by a new run
// or the engine's end. False without an engine.
bool Later(Clock clock, double delay, std::function<void()> step);
// Main thread: runs `callback` on the SDK's thread, after what was handed
// to it before. Dropped by a new run or the engine's end.
void Deliver(std::function<void()> callback);
// Main thread: Deliver, from the next frame: for what a call of the game or
// a player's tap sets off, so its callbacks never run inside that call.
void DeliverNextFrame(std::function<void()> callback);

// The configuration's tags as a record shows them: "child_directed" and
// "under_age" (true, false, or null when not given) and
// "max_ad_content_rating" ("G", ..., or empty).
nlohmann::json Tags(const RequestConfiguration& configuration);

// One entry of the "ads" record, tagged with the network.
void Record(nlohmann::json entry);

// What a request comes to, decided (and recorded) when it is made.
struct Outcome {
    double delay = 0;
    std::optional<AdError> error;  // none: filled
};
// A request for `unit`: fails at once (in the next frame) before the SDK is
// initialised or without a unit, else fills by the fill rate after the load
// time. `extra` joins the load record.
Outcome Request(AdFormat format, const std::string& unit, const AdRequest& request, nlohmann::json extra = {});
// The request's end, in the record and the log.
void RecordResult(AdFormat format, const std::string& unit, const std::optional<AdError>& error,
                  nlohmann::json extra = {});

// The paid event of one impression, recorded; what the SDK reports.
AdValue Paid(AdFormat format, const std::string& unit);

}  // namespace session

// ---- the parts' own, for the stand-in's controls (main thread) ----
bool Initialised();
void ForgetInitialisation();
void ForgetBanners();
void ForgetFullScreen();
bool ClickTopBanner();
std::optional<Rect> TopBannerRect();
std::string ShowingFormat();
bool CloseShowing();
bool ClickShowing();
const FullScreenPage* ShowingPage();  // null when none is showing

}  // namespace rl::sdk::admob
