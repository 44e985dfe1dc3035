// The banner: one at a time, loaded on request and shown by the SDK as soon
// as it has loaded, reloaded every refresh period while on screen, a strip
// across the top or the bottom of the game that takes the taps landing on
// it. After DestroyBanner, or a new LoadBanner, nothing more of the old one
// comes.
#include <cmath>
#include <utility>

#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/AdScreens.h"
#include "platform/sdk/levelplay/LevelPlaySession.h"

namespace rl::sdk::levelplay {

namespace {

using json = nlohmann::json;

constexpr const char* kFormat = "banner";
constexpr const char* kPlacement = "DefaultBanner";

// Main thread only. Never destroyed: the strip may be drawn while the
// process ends.
struct Banner {
    BannerSize size = BannerSize::Banner;
    BannerPosition position = BannerPosition::Bottom;
    int serial = 0;       // the banner there is; steps and events of earlier ones are dropped
    bool live = false;    // asked for and not destroyed
    bool shown = false;   // loaded, so on screen
    BannerStrip look;
    std::shared_ptr<StripLayer> layer;
};

Banner& TheBanner() {
    static Banner* b = new Banner();
    return *b;
}

// Whether the banner of `serial` is still the one there is.
std::function<bool()> Still(int serial) {
    return [serial] { return TheBanner().live && TheBanner().serial == serial; };
}

// dpi/160 to the nearest whole number, halves to the even neighbour; a
// result that is not finite counts as 0.
double DensityBucket(double dpi) {
    const double x = dpi / 160;
    if (!std::isfinite(x)) return 0;
    const double low = std::floor(x), part = x - low;
    if (part > 0.5) return low + 1;
    if (part < 0.5) return low;
    return std::fmod(low, 2) == 0 ? low : low + 1;
}

// The size's height and width in dp; a width of 0 is the view's full width.
std::pair<float, float> SizeDp(BannerSize size, float viewHeight, float dpi) {
    switch (size) {
        case BannerSize::Banner: return {50, 320};
        case BannerSize::Large: return {90, 320};
        case BannerSize::Rectangle: return {250, 300};
        case BannerSize::Smart: return {viewHeight > 720 * DensityBucket(dpi) ? 90.f : 50.f, 0};
    }
    return {50, 320};
}

Rect StripRect(const Banner& b) { return BannerStripFor(b.size, b.position, Renderer::ViewSize(), Device::Dpi()); }

const char* SizeName(BannerSize size) {
    switch (size) {
        case BannerSize::Banner: return "banner";
        case BannerSize::Large: return "large";
        case BannerSize::Rectangle: return "rectangle";
        case BannerSize::Smart: return "smart";
    }
    return "banner";
}

const char* PositionName(BannerPosition p) { return p == BannerPosition::Top ? "top" : "bottom"; }

void Note(const char* call, json extra = json::object()) {
    json entry = {{"call", call}, {"format", kFormat}};
    entry.update(extra);
    session::Record(entry);
}

void Click() {
    auto& b = TheBanner();
    Note("click");
    Log::Info("LevelPlay: the banner was clicked");
    session::Raise(
        [] {
            LevelPlayBannerEvents::OnAdClicked.Raise();
            LevelPlayBannerEvents::OnAdScreenPresented.Raise();
            LevelPlayBannerEvents::OnAdLeftApplication.Raise();
        },
        Still(b.serial));
}

void EnsureLayer() {
    StripLayer::Ensure(TheBanner().layer,
                       {[] {
                            auto& b = TheBanner();
                            std::vector<StripLayer::Shown> out;
                            if (b.shown)
                                out.push_back({&b, StripRect(b), &b.look,
                                               std::string("Ad \u00b7 LevelPlay \u00b7 ") + SizeName(b.size)});
                            return out;
                        },
                        [](const void*) {
                            if (TheBanner().shown) Click();
                        },
                        [] {
                            // The banner of a gone engine says nothing more and leaves the screen.
                            auto& b = TheBanner();
                            ++b.serial;
                            b.live = b.shown = false;
                            b.layer.reset();  // the door's lock keeps the layer alive until it returns
                        }});
}

void Request(int serial, bool refresh);

// While on screen the SDK loads the banner again after its refresh period.
void ScheduleRefresh(int serial) {
    const double every = session::Behaviour().bannerRefreshSeconds;
    if (every <= 0) return;
    session::Later(StepClock::Unscaled, every, [serial] {
        if (Still(serial)() && TheBanner().shown) Request(serial, true);
    });
}

void Finish(int serial, bool refresh, const std::optional<LevelPlayError>& error) {
    auto& b = TheBanner();
    session::RecordResult(kFormat, error, refresh ? json{{"refresh", true}} : json::object());
    if (error) {
        // A failed reload leaves the ad on screen, and the game is told
        // nothing changed; the next period tries again.
        if (refresh) return ScheduleRefresh(serial);
        session::Raise([e = *error] { LevelPlayBannerEvents::OnAdLoadFailed.Raise(e); }, Still(serial));
        return;
    }
    b.shown = true;
    EnsureLayer();
    session::Raise([] { LevelPlayBannerEvents::OnAdLoaded.Raise(); }, Still(serial));
    session::Impression(kFormat, kPlacement, Still(serial));
    ScheduleRefresh(serial);
}

void Request(int serial, bool refresh) {
    auto& b = TheBanner();
    json extra = {{"size", SizeName(b.size)}, {"position", PositionName(b.position)}};
    if (refresh) extra["refresh"] = true;
    Note("load", extra);
    if (!Initialised()) {
        session::RecordResult(kFormat, kNotInitialised);
        session::Raise([] { LevelPlayBannerEvents::OnAdLoadFailed.Raise(kNotInitialised); }, Still(serial));
        return;
    }
    const session::Outcome outcome = session::Request();
    session::Later(StepClock::Unscaled, outcome.delay, [serial, refresh, outcome] {
        if (Still(serial)()) Finish(serial, refresh, outcome.error);
    });
}

}  // namespace

Rect BannerStripFor(BannerSize size, BannerPosition position, Vec2 view, float dpi) {
    const auto [heightDp, widthDp] = SizeDp(size, view.y, dpi);
    const float h = StripSide(PixelsAt(heightDp, dpi), view.y);
    const float w = widthDp > 0 ? StripSide(PixelsAt(widthDp, dpi), view.x) : view.x;
    const float x = std::round((view.x - w) / 2);
    return {x, position == BannerPosition::Top ? view.y - h : 0, w, h};
}

// ---------------------------------------------------------------- the stand-in's side

void ForgetBanner() {
    auto& b = TheBanner();
    ++b.serial;
    b.live = b.shown = false;
}

bool ClickShownBanner() {
    if (!TheBanner().shown) return false;
    Click();
    return true;
}

std::optional<Rect> ShownBannerRect() {
    if (!TheBanner().shown) return std::nullopt;
    return StripRect(TheBanner());
}

// ---------------------------------------------------------------- LevelPlay

void LevelPlay::LoadBanner(BannerSize size, BannerPosition position) {
    auto& b = TheBanner();
    // The banner there is goes; the new one shows once it has loaded.
    const int serial = ++b.serial;
    b.size = size;
    b.position = position;
    b.live = true;
    b.shown = false;
    if (!session::Running("LoadBanner")) {
        Note("load", {{"size", SizeName(size)}, {"position", PositionName(position)}});
        return;
    }
    Request(serial, false);
}

void LevelPlay::DestroyBanner() {
    Note("destroy");
    ForgetBanner();
}

}  // namespace rl::sdk::levelplay
