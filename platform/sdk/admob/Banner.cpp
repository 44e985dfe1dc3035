// Banner views: a request and the SDK's own reloads every refresh period, a
// strip on screen while the view is shown and filled, one impression (with
// its paid event) per filled ad once it is on screen, a tap on the strip as
// a click.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/admob/AdScreens.h"
#include "platform/sdk/admob/AdmobSession.h"

namespace rl::sdk::admob {

using json = nlohmann::json;

struct BannerView::State {
    std::string unit;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
    // Read by the callbacks on the SDK's thread: once set, nothing more is told.
    std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>>(false);

    // Main thread.
    bool visible = true;  // a new view shows itself once filled, as on the phone
    bool loaded = false;
    bool impressed = false;  // the ad on screen has had its impression
    int serial = 0;          // the current request; steps of older ones are dropped
    uint64_t shownOrder = 0;  // the view shown last lies on top
    ResponseInfo info;
    // The game's handlers as they were at the last LoadAd or Show.
    std::function<void()> onLoaded;
    std::function<void(const LoadAdError&)> onFailed;
    AdEvents events;
    BannerStrip strip;
};

namespace {

using State = BannerView::State;
using StatePtr = std::shared_ptr<State>;

// Main thread only.
struct Banners {
    std::vector<StatePtr> live;  // views that are neither destroyed nor of an earlier run
    uint64_t order = 0;
    std::shared_ptr<StripLayer> screen;
};

Banners& TheBanners() {
    static Banners* b = new Banners();  // strips may be drawn while the process ends
    return *b;
}

bool OnScreen(const State& s) { return !s.gone->load() && s.loaded && s.visible; }

Rect StripRect(const State& s) {
    const Vec2 view = Renderer::ViewSize();
    // An adaptive size was measured for the view it was asked in; held to
    // its share of this one.
    float h = Pixels(static_cast<float>(s.size.height));
    if (s.size.adaptive) h = std::min(h, view.y * 0.15f);
    h = StripSide(h, view.y);
    const float w = s.size.width == AdSize::FullWidth || s.size.width <= 0
                        ? view.x
                        : StripSide(Pixels(static_cast<float>(s.size.width)), view.x);
    const float top = view.y - h, right = view.x - w;
    switch (s.position) {
        case AdPosition::Top: return {0, top, view.x, h};
        case AdPosition::Bottom: return {0, 0, view.x, h};
        case AdPosition::TopLeft: return {0, top, w, h};
        case AdPosition::TopRight: return {right, top, w, h};
        case AdPosition::BottomLeft: return {0, 0, w, h};
        case AdPosition::BottomRight: return {right, 0, w, h};
        case AdPosition::Center: return {std::round(right / 2), std::round(top / 2), w, h};
    }
    return {0, 0, view.x, h};
}

std::string SizeName(const AdSize& size) {
    std::string width = size.width == AdSize::FullWidth ? "full width" : std::to_string(size.width);
    return (size.adaptive ? "adaptive " : "") + width + "x" + std::to_string(size.height);
}

const char* PositionName(AdPosition p) {
    switch (p) {
        case AdPosition::Top: return "top";
        case AdPosition::Bottom: return "bottom";
        case AdPosition::TopLeft: return "top_left";
        case AdPosition::TopRight: return "top_right";
        case AdPosition::BottomLeft: return "bottom_left";
        case AdPosition::BottomRight: return "bottom_right";
        case AdPosition::Center: return "center";
    }
    return "bottom";
}

void Note(const State& s, const char* call, json extra = json::object()) {
    json entry = {{"call", call}, {"format", "banner"}, {"unit", s.unit}};
    entry.update(extra);
    session::Record(entry);
}

// Hands a handler to the SDK's thread; it is not called once the view is gone.
template <class Fn, class... Args>
void Tell(const State& s, bool nextFrame, const Fn& handler, Args... args) {
    if (!handler) return;
    auto job = [gone = s.gone, handler, args...] {
        if (!gone->load()) handler(args...);
    };
    if (nextFrame) session::DeliverNextFrame(job);
    else session::Deliver(job);
}

// The view on top at `p` (any view on screen when p is null).
StatePtr TopAt(const Vec2* p) {
    StatePtr top;
    for (auto& s : TheBanners().live)
        if (OnScreen(*s) && (!p || StripRect(*s).Contains(*p)) && (!top || s->shownOrder > top->shownOrder)) top = s;
    return top;
}

void Click(State& s) {
    Note(s, "click");
    Log::Info("AdMob: the banner ad {} was clicked", s.unit);
    Tell(s, true, s.events.OnAdClicked);
}

// The ad on screen is seen: its impression and what it earned, once.
void Impression(State& s, bool nextFrame) {
    if (!OnScreen(s) || s.impressed) return;
    s.impressed = true;
    Note(s, "impression");
    AdValue value = session::Paid(AdFormat::Banner, s.unit);
    Tell(s, nextFrame, s.events.OnAdImpressionRecorded);
    Tell(s, nextFrame, s.events.OnAdPaid, value);
}

// The strips on screen, the one shown last on top.
std::vector<StripLayer::Shown> Shown() {
    std::vector<StatePtr> shown;
    for (auto& s : TheBanners().live)
        if (OnScreen(*s)) shown.push_back(s);
    std::sort(shown.begin(), shown.end(), [](auto& a, auto& b) { return a->shownOrder < b->shownOrder; });
    std::vector<StripLayer::Shown> out;
    for (auto& s : shown) out.push_back({s.get(), StripRect(*s), &s->strip, "Ad \u00b7 banner \u00b7 " + SizeName(s->size)});
    return out;
}

void EnsureScreen() {
    StripLayer::Ensure(TheBanners().screen,
                       {Shown,
                        [](const void* id) {
                            for (auto& s : TheBanners().live)
                                if (s.get() == id && OnScreen(*s)) return Click(*s);
                        },
                        [] {
                            // The views of a gone engine say nothing more and leave the screen.
                            auto& b = TheBanners();
                            for (auto& s : b.live) s->gone->store(true);
                            b.live.clear();
                            b.screen.reset();  // the door's lock keeps the layer alive until it returns
                        }});
}

void Request(const StatePtr& s, const AdRequest& request, int serial, bool refresh);

// The SDK reloads the view after its refresh period, with the same request.
void ScheduleRefresh(const StatePtr& s, const AdRequest& request, int serial) {
    const double every = session::Behaviour().bannerRefreshSeconds;
    if (every <= 0) return;
    std::weak_ptr<State> weak = s;
    session::Later(session::Clock::Unscaled, every, [weak, request, serial] {
        auto s = weak.lock();
        if (s && !s->gone->load() && s->serial == serial) Request(s, request, serial, true);
    });
}

void Finish(const StatePtr& s, const AdRequest& request, int serial, bool refresh, const std::optional<AdError>& error) {
    json extra = refresh ? json{{"refresh", true}} : json::object();
    session::RecordResult(AdFormat::Banner, s->unit, error, extra);
    if (error) {
        // A failed reload leaves the ad before it on screen and tries again later.
        Tell(*s, false, s->onFailed, *error);
        if (refresh) ScheduleRefresh(s, request, serial);
        return;
    }
    s->loaded = true;
    s->impressed = false;
    s->info = {kAdapterClassName};
    Tell(*s, false, s->onLoaded);
    Impression(*s, false);
    ScheduleRefresh(s, request, serial);
}

void Request(const StatePtr& s, const AdRequest& request, int serial, bool refresh) {
    json extra = {{"size", SizeName(s->size)}, {"position", PositionName(s->position)}};
    if (refresh) extra["refresh"] = true;
    session::Outcome outcome = session::Request(AdFormat::Banner, s->unit, request, extra);
    std::weak_ptr<State> weak = s;
    bool scheduled = session::Later(session::Clock::Unscaled, outcome.delay, [weak, request, serial, refresh, outcome] {
        auto s = weak.lock();
        if (s && !s->gone->load() && s->serial == serial) Finish(s, request, serial, refresh, outcome.error);
    });
    if (!scheduled) Log::Error("AdMob: banner ad {} requested without a running engine; no answer will come", s->unit);
}

}  // namespace

// ---------------------------------------------------------------- the stand-in's side

void ForgetBanners() {
    auto& b = TheBanners();
    for (auto& s : b.live) s->gone->store(true);
    b.live.clear();
}

bool ClickTopBanner() {
    StatePtr top = TopAt(nullptr);
    if (!top) return false;
    Click(*top);
    return true;
}

std::optional<Rect> TopBannerRect() {
    StatePtr top = TopAt(nullptr);
    if (!top) return std::nullopt;
    return StripRect(*top);
}

// ---------------------------------------------------------------- BannerView

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position) : state_(std::make_shared<State>()) {
    state_->unit = std::move(adUnitId);
    state_->size = size;
    state_->position = position;
    auto& b = TheBanners();
    state_->shownOrder = ++b.order;
    b.live.push_back(state_);
    EnsureScreen();
}

BannerView::~BannerView() { Destroy(); }

namespace {
// False, with a warning naming the call, for a view that is gone.
bool Usable(const State& s, const char* call) {
    if (!s.gone->load()) return true;
    Log::Warning("AdMob: BannerView::{} on banner view {} after it was destroyed (or in an earlier run); ignored", call,
                 s.unit);
    return false;
}
}  // namespace

void BannerView::LoadAd(const AdRequest& request) {
    if (!Usable(*state_, "LoadAd")) return;
    state_->onLoaded = OnBannerAdLoaded;
    state_->onFailed = OnBannerAdLoadFailed;
    state_->events = *this;
    EnsureScreen();
    Request(state_, request, ++state_->serial, false);
}

void BannerView::Show() {
    if (!Usable(*state_, "Show")) return;
    state_->events = *this;
    EnsureScreen();
    Note(*state_, "show");
    state_->visible = true;
    state_->shownOrder = ++TheBanners().order;
    Impression(*state_, true);
}

void BannerView::Hide() {
    if (!Usable(*state_, "Hide")) return;
    Note(*state_, "hide");
    state_->visible = false;
}

void BannerView::Destroy() {
    if (state_->gone->exchange(true)) return;
    Note(*state_, "destroy");
    state_->visible = false;
    std::erase(TheBanners().live, state_);
}

ResponseInfo BannerView::GetResponseInfo() const { return state_->info; }

}  // namespace rl::sdk::admob
