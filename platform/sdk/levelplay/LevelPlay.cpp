// The SDK's start-up, meta data, integration check and pause state, and the
// stand-in's controls.
#include "platform/sdk/levelplay/LevelPlay.h"

#include <map>
#include <utility>

#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "platform/input/SceneDump.h"
#include "platform/sdk/AdScreens.h"
#include "platform/sdk/levelplay/LevelPlaySession.h"

namespace rl::sdk::levelplay {

namespace {

using json = nlohmann::json;

constexpr const char* kPluginVersion = "8.4.0";

// Main thread only.
struct Startup {
    // Init sets initialising and Complete swaps it for this flag, so at most one of the two is
    // true. Both are false before an accepted Init and after ForgetStartup.
    bool initialised = false;
    bool initialising = false;
    std::string appKey;
    std::map<std::string, std::string> metaData;
    bool paused = false;
};

Startup& TheStartup() {
    static Startup s;
    return s;
}

// True when no character lies outside the whitespace set, which covers the empty string too: ""
// and " \t" are blank, " k" is not.
bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// The delayed step that Init schedules. The flag must be set before LoadRewardedVideo is called,
// since that returns at once while Initialised() is false.
void Complete() {
    auto& s = TheStartup();
    s.initialised = true;
    s.initialising = false;
    session::Record({{"call", "initialized"}});
    Log::Info("LevelPlay: the SDK is initialised");
    session::Raise([] { LevelPlayEvents::OnInitializationCompleted.Raise(); });
    // The SDK keeps a rewarded video loaded from start-up on.
    LoadRewardedVideo();
}

}  // namespace

bool Initialised() { return TheStartup().initialised; }

// Clears the app key, meta data and pause flag along with both start-up flags. It does not itself
// cancel a Complete that Init has scheduled.
void ForgetStartup() { TheStartup() = {}; }

// ---------------------------------------------------------------- LevelPlay

void LevelPlay::SetMetaData(const std::string& key, const std::string& value) {
    auto& s = TheStartup();
    session::Record({{"call", "meta_data"}, {"key", key}, {"value", value}});
    if (s.initialised || s.initialising)
        Log::Warning("LevelPlay: meta data '{}' set after Init; the networks may not see it (set meta data before Init)",
                     key);
    // A late value is still stored despite the warning, and a repeated key replaces its earlier
    // value.
    s.metaData[key] = value;
}

void LevelPlay::ValidateIntegration() {
    const auto& s = TheStartup();
    session::Record({{"call", "validate_integration"}});
    Log::Info("LevelPlay: --- integration check: plugin {}, engine {} ---", PluginVersion(), EngineVersion());
    Log::Info("LevelPlay: adapter levelplay_standin (banner, interstitial, rewarded video) - VERIFIED");
    std::string meta;
    // The map iterates in key order, so b=2 set before a=1 still prints as "a=1, b=2".
    for (auto& [key, value] : s.metaData) meta += (meta.empty() ? "" : ", ") + key + "=" + value;
    Log::Info("LevelPlay: meta data: {}", meta.empty() ? "none" : meta);
    Log::Info("LevelPlay: --- integration check done: VERIFIED ---");
}

void LevelPlay::Init(const std::string& appKey) {
    auto& s = TheStartup();
    // Built before the checks so that a refused call is recorded with the same fields plus its
    // error. The meta data is copied as it stands now; later changes do not reach this record.
    json entry = {{"call", "init"}, {"app_key", appKey}, {"meta_data", s.metaData}};
    auto refuse = [&](const std::string& why) {
        Log::Error("LevelPlay: Init: {}; nothing changes", why);
        entry["error"] = why;
        session::Record(entry);
    };
    if (Blank(appKey)) return refuse("the app key is empty");
    if (s.initialised || s.initialising) return refuse("the SDK was started already (with app key '" + s.appKey + "')");
    session::Record(entry);
    // Returning here leaves both flags false, so a later Init is not refused as a second start.
    if (!session::Running("Init")) return;
    // Set before the delay begins, so another Init during the wait is refused.
    s.initialising = true;
    s.appKey = appKey;
    session::Later(StepClock::Unscaled, session::Behaviour().initAfterSeconds, Complete);
}

void LevelPlay::OnApplicationPause(bool paused) {
    TheStartup().paused = paused;
    session::Record({{"call", paused ? "pause" : "resume"}});
}

std::string LevelPlay::PluginVersion() { return kPluginVersion; }

std::string LevelPlay::EngineVersion() { return std::string(Device::Version()); }

// ---------------------------------------------------------------- the stand-in

json LevelPlayStandIn::Defaults() { return LevelPlayBehaviour::Defaults(); }

// Init reads its delay when called, so a change made here does not move a start-up already
// scheduled.
void LevelPlayStandIn::Configure(const json& section) { session::SetBehaviour(LevelPlayBehaviour::Read(section)); }

void LevelPlayStandIn::Start() {
    session::NewRun();
    ForgetStartup();
    ForgetFullScreen();
    ForgetBanner();
    // The lambda reads the banner and the full-screen ad each time it is called, so one
    // registration serves ads shown later.
    SetDumpSection("levelplay", [] { return DumpedFaces(ShownBannerRect(), ShowingFormat()); });
}

void LevelPlayStandIn::Reset() {
    Configure(Defaults());
    Start();
}

// An empty optional means the key was never set; a key set to an empty value returns that empty
// string.
std::optional<std::string> LevelPlayStandIn::MetaData(const std::string& key) {
    const auto& m = TheStartup().metaData;
    auto it = m.find(key);
    if (it == m.end()) return std::nullopt;
    return it->second;
}

// The namespace qualifier is needed: a bare Initialised() here would find this member and recurse
// without end.
bool LevelPlayStandIn::Initialised() { return levelplay::Initialised(); }
std::string LevelPlayStandIn::AppKey() { return TheStartup().appKey; }
bool LevelPlayStandIn::ApplicationPaused() { return TheStartup().paused; }

std::string LevelPlayStandIn::ShowingFullScreen() { return ShowingFormat(); }
bool LevelPlayStandIn::CloseFullScreen() { return CloseShowing(); }
bool LevelPlayStandIn::ClickFullScreen() { return ClickShowing(); }
bool LevelPlayStandIn::ClickBanner() { return ClickShownBanner(); }
std::optional<Rect> LevelPlayStandIn::BannerStripRect() { return ShownBannerRect(); }
std::optional<Rect> LevelPlayStandIn::FullScreenBodyRect() { return FullScreenPage::BodyRect(ShowingPage()); }
std::optional<Rect> LevelPlayStandIn::FullScreenCloseRect() { return FullScreenPage::CloseRect(ShowingPage()); }
bool LevelPlayStandIn::FullScreenClosable() { return FullScreenPage::Closable(ShowingPage()); }

}  // namespace rl::sdk::levelplay
