/*
 * Puts banner strips and full-screen ad pages on screen as overlay passes of the renderer, and
 * turns presses and lifts on them into the callbacks their owner gave. A page captures the input
 * and works out its layout afresh for each draw and input sample, so what is drawn and what is hit
 * agree; strips cover just their own rectangles. A pass carries a token that its owner watches
 * through a weak pointer, to know whether the pass still exists. Strip layers and pages are also
 * admitted to an engine's door, and DoorClosed takes them off the screen.
 */
#include "platform/sdk/AdScreens.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/ModalCard.h"
#include "platform/ui/EventSystem.h"

namespace rl::sdk {

namespace {

// The page is laid out in pixels of a 1920x1080 view, centred and scaled to
// the view; its background fills the whole view.
constexpr float kDesignWidth = 1920, kDesignHeight = 1080;
// Lengths in design pixels; Arrange and Draw multiply them by the page's scale.
constexpr float kMargin = 60;
constexpr float kHeaderHeight = 130;  // the badge, the title, the countdown and the close button
constexpr float kBadgeWidth = 130;
constexpr float kCountdownWidth = 560;
constexpr float kBodyRadius = 56, kPillRadius = 40, kOutline = 6;
constexpr float kSun = 300;
constexpr float kTitleSize = 56, kBadgeSize = 50, kHeadlineSize = 84, kLineSize = 40, kCloseSize = 64,
                kCountdownSize = 44;
// A due time within this much counts as reached: run time adds up float steps.
constexpr double kTimeSlack = 1e-5;

const Color kTitleColor = Color::Rgb(0x5b3a66);
const Color kTextColor = Color::Rgb(0x4a3552);
const Color kMutedColor = Color::Rgb(0x9a8fa3);
const Color kBodyLine = Color::Rgb(0x93c3e8);
const Color kSunFill = Color::Rgb(0xfbe39a), kSunLine = Color::Rgb(0xe8c25c);
const Color kBadgeFill = Color::Rgb(0xf9dc7a), kBadgeLine = Color::Rgb(0xe0b94a);
const Color kCloseLine = Color::Rgb(0xb1a0de);
const Color kWaitFill = Color::Rgb(0xece6f2), kWaitLine = Color::Rgb(0xd3c8de);
const Color kCountdownFill = Color::Rgb(0xc4ecd8), kCountdownLine = Color::Rgb(0x8fcfae);
const Color kStripLabel = Color::Rgb(0x4a3552);

TextStyle Style(float size, bool bold, Color color) {
    TextStyle s;
    s.size = size;
    s.bold = bold;
    s.color = color;
    s.align = TextAlign::Center;
    s.richText = false;  // shown as written
    return s;
}

// Rounds the edges, not the width, so rectangles that share an edge still share it afterwards. For
// x 10.4 and w 5.2 the edges 10.4 and 15.6 become 10 and 16: a width of 6, where rounding w alone
// would give 5.
Rect Rounded(Rect r) {
    float x = std::round(r.x), y = std::round(r.y);
    return {x, y, std::round(r.x + r.w) - x, std::round(r.y + r.h) - y};
}

// A label centred in `at`, drawn at its texture's own size.
void Label(DrawList& list, LabelTexture& tex, const std::string& text, const TextStyle& style, Rect at) {
    if (text.empty()) return;
    const TexturePtr& t = tex.Update(text, style);
    if (!t) return;
    const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
    list.DrawRect(t.get(), Rounded({at.x + (at.w - w) / 2, at.y + (at.h - h) / 2, w, h}), Color::White());
}

// Stands at 0 without an engine, so a page due to become closable later stays closed to taps.
double RunTime() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->realtime() : 0;
}

// Rounds up, so a countdown reads 1 until its end: 2.3 seconds left give 3. The slack comes off
// first, so 2.000004 left give 2 and not 3.
int WholeSecondsUntil(double at) {
    double left = at - RunTime();
    return left <= kTimeSlack ? 0 : static_cast<int>(std::ceil(left - kTimeSlack));
}

}  // namespace

// ---------------------------------------------------------------- boxes

Texture* BoxTexture::Get(int w, int h, float radius, float outline, Color fill, Color line) {
    // Holds a single texture, so each box on screen needs a BoxTexture of its own: two looks
    // sharing one would remake it at every draw. The pointer returned stays owned here, and a
    // later call with other arguments replaces the texture.
    if (!texture_ || w != w_ || h != h_ || radius != radius_ || outline != outline_ || !(fill == fill_) ||
        !(line == line_)) {
        texture_ = RoundedBox(w, h, radius, outline, fill, line);
        w_ = w, h_ = h, radius_ = radius, outline_ = outline, fill_ = fill, line_ = line;
    }
    return texture_.get();
}

// ---------------------------------------------------------------- the banner strip

float PixelsAt(float dp, float dpi) { return dp * dpi / 160; }

// At 320 dpi, 50 dp are 100 pixels.
float Pixels(float dp) { return PixelsAt(dp, Device::Dpi()); }

// The upper bound is raised to 1 as well, because std::clamp needs its bounds in order. With
// `most` at 300, 0.3 gives 1 and 412.6 gives 300; with `most` at 0 the side is still 1.
float StripSide(float pixels, float most) { return std::clamp(std::round(pixels), 1.f, std::max(1.f, most)); }

const Color BannerStrip::kFill = Color::Rgb(0xd8f3e6);
const Color BannerStrip::kLine = Color::Rgb(0x9fd8bd);

void BannerStrip::Draw(DrawList& list, Rect at, const std::string& label) {
    const int w = static_cast<int>(at.w), h = static_cast<int>(at.h);
    if (w <= 0 || h <= 0) return;
    // The look follows the height: a strip 100 pixels high gets an outline of 5, a corner radius
    // of 18 and text of size 42. The outline does not go below 1 nor the text below 8.
    const float outline = std::max(1.f, std::round(h * 0.05f));
    list.DrawRect(box_.Get(w, h, h * 0.18f, outline, kFill, kLine), at, Color::White());
    Label(list, label_, label, Style(std::max(8.f, std::round(h * 0.42f)), true, kStripLabel), at);
}

// ---------------------------------------------------------------- the page

const Color AdPage::kPage = Color::Rgb(0xf6effc);
const Color AdPage::kBodyFill = Color::Rgb(0xc8e3f8);
const Color AdPage::kCloseFill = Color::White();

// View pixels, rounded to whole ones by Arrange. No layout is kept between calls, so a resized
// view needs no notice.
struct AdPage::Layout {
    Vec2 view;
    float scale = 1;
    Rect badge, title, countdown, close, body, sun, headline, line;
};

AdPage::AdPage() = default;

// The capture and the pass both call back into this object, so they must go before it does.
AdPage::~AdPage() { Close(); }

bool AdPage::Open(Content content, Tap onBody, Tap onClose) {
    if (open_) {
        // Names the page that is up, not the one being refused.
        Log::Error("{}: the '{}' ad page is already open", content_.network, content_.title);
        return false;
    }
    // The capture comes first because it can be refused: until it is held nothing of the page has
    // changed, and `content` is still there for the message.
    if (!Input::SetCapture(this, [this](const PointerSample& p, bool back) { OnInput(p, back); })) {
        Log::Error("{}: the '{}' ad cannot take the screen: something else holds the input", content.network,
                   content.title);
        return false;
    }
    content_ = std::move(content);
    onBody_ = std::move(onBody);
    onClose_ = std::move(onClose);
    open_ = true;
    pressed_ = Part::None;
    // Without a renderer the page still opens and takes input, but it is not drawn.
    if (Renderer* r = Renderer::Current()) {
        // Once this block ends the pass's function holds the token, so `passAlive_` expires when
        // the renderer drops the pass.
        auto token = std::make_shared<int>(0);
        passAlive_ = token;
        passId_ = r->AddScreenPass(Renderer::Pass::Overlay, kPageOverlayOrder, [this, token](DrawList& list) {
            (void)token;
            Draw(list);
        });
    }
    return true;
}

void AdPage::Close() {
    if (!open_) return;
    open_ = false;
    // Lets go of whatever the callbacks hold. A tap that is running now runs from a copy, so
    // clearing them under it does no harm.
    onBody_ = {};
    onClose_ = {};
    pressed_ = Part::None;
    Input::ReleaseCapture(this);
    // A pass whose token lives is in the renderer that runs now: only one
    // renderer exists at a time and its passes go with it.
    if (!passAlive_.expired())
        if (Renderer* r = Renderer::Current()) r->RemovePass(passId_);
    passAlive_.reset();
}

// The owner may close the page from a tap: it runs from a copy.
bool AdPage::TapBody() {
    if (!open_ || !onBody_) return false;
    Tap tap = onBody_;
    tap();
    return true;
}

// Keeps the same condition as a pointer's tap in OnInput: before closableAt it returns false and
// the owner hears nothing.
bool AdPage::TapClose() {
    if (!open_ || !onClose_ || !Closable()) return false;
    Tap tap = onClose_;
    tap();
    return true;
}

// A run time that has added up to 4.999995 counts as having reached 5.
bool AdPage::Closable() const { return RunTime() + kTimeSlack >= content_.closableAt; }

int AdPage::SecondsUntilClosable() const { return WholeSecondsUntil(content_.closableAt); }

int AdPage::SecondsOfCountdown() const { return content_.countdownEnd < 0 ? 0 : WholeSecondsUntil(content_.countdownEnd); }

Rect AdPage::BodyRect() const { return Arrange().body; }

Rect AdPage::CloseRect() const { return Arrange().close; }

// Fits the design page into the view by the smaller of the two ratios and centres it. A view of
// 1280x1080 gives a scale of 2/3, so the page is 720 high and starts at (0, 180).
AdPage::Layout AdPage::Arrange() const {
    Layout l;
    l.view = Renderer::ViewSize();
    const float s = l.scale = std::min(l.view.x / kDesignWidth, l.view.y / kDesignHeight);
    const Vec2 origin{(l.view.x - kDesignWidth * s) / 2, (l.view.y - kDesignHeight * s) / 2};
    auto at = [&](float x, float y, float w, float h) { return Rounded({origin.x + x * s, origin.y + y * s, w * s, h * s}); };
    const float headerY = kDesignHeight - kMargin - kHeaderHeight;
    l.badge = at(kMargin, headerY + 20, kBadgeWidth, kHeaderHeight - 40);
    l.title = at(kMargin + kBadgeWidth + 30, headerY, 520, kHeaderHeight);
    l.countdown = at((kDesignWidth - kCountdownWidth) / 2, headerY + 15, kCountdownWidth, kHeaderHeight - 30);
    l.close = at(kDesignWidth - kMargin - kHeaderHeight, headerY, kHeaderHeight, kHeaderHeight);
    const float bodyTop = headerY - 40;
    l.body = at(kMargin + 80, kMargin + 20, kDesignWidth - 2 * (kMargin + 80), bodyTop - kMargin - 20);
    l.sun = at((kDesignWidth - kSun) / 2, bodyTop - 100 - kSun, kSun, kSun);
    l.headline = at(kMargin + 80, bodyTop - 100 - kSun - 170, kDesignWidth - 2 * (kMargin + 80), 140);
    l.line = at(kMargin + 80, bodyTop - 100 - kSun - 260, kDesignWidth - 2 * (kMargin + 80), 80);
    return l;
}

// A tap is a press and a lift on the same part. A press on the body that lifts on the close button
// does nothing.
void AdPage::OnInput(const PointerSample& pointer, bool back) {
    const Layout l = Arrange();
    auto partAt = [&](Vec2 p) {
        if (l.close.Contains(p)) return Part::Close;
        if (l.body.Contains(p)) return Part::Body;
        return Part::None;
    };
    // Taken before the lift, so a sample that holds both is a whole tap.
    if (pointer.pressed) pressed_ = partAt(pointer.position);
    // Takes a copy of the callback, so that Close can clear the page's own while this one runs.
    Tap tap;
    if (pointer.released) {
        // Forgotten at every lift, wherever it lands, so an old press cannot pair with a later
        // lift.
        Part began = std::exchange(pressed_, Part::None);
        if (began != Part::None && partAt(pointer.position) == began) {
            // The time is checked at the lift: a press on the close button just before closableAt
            // counts if the lift comes after it.
            if (began == Part::Body) tap = onBody_;
            else if (Closable()) tap = onClose_;
        }
    }
    // One sample makes one call at most: a pointer's tap goes before the back key, which waits for
    // closableAt as the button does.
    if (!tap && back && Closable()) tap = onClose_;
    // The owner may close this page from its call back: nothing after it.
    if (tap) tap();
}

void AdPage::Draw(DrawList& list) {
    const Layout l = Arrange();
    const float s = l.scale, outline = std::max(1.f, kOutline * s);
    // The radius comes in design pixels and is scaled here; the outline is scaled already. The
    // rectangles are whole pixels, so the casts lose nothing.
    auto box = [&](BoxTexture& b, Rect r, float radius, Color fill, Color line) {
        list.DrawRect(b.Get(static_cast<int>(r.w), static_cast<int>(r.h), radius * s, outline, fill, line), r,
                      Color::White());
    };
    list.DrawRect(nullptr, {0, 0, l.view.x, l.view.y}, kPage);

    box(badgeBox_, l.badge, kPillRadius, kBadgeFill, kBadgeLine);
    Label(list, badge_, "Ad", Style(kBadgeSize * s, true, kTextColor), l.badge);
    TextStyle titleStyle = Style(kTitleSize * s, true, kTitleColor);
    // Label centres both ways, so the title is placed by hand: at the left edge, centred in height
    // only.
    titleStyle.align = TextAlign::Left;
    if (const TexturePtr& t = title_.Update(content_.title, titleStyle)) {
        const float h = static_cast<float>(t->height());
        list.DrawRect(t.get(), Rounded({l.title.x, l.title.y + (l.title.h - h) / 2, static_cast<float>(t->width()), h}),
                      Color::White());
    }

    // The pill stays after the countdown and then reads "Reward granted". It follows run time
    // alone; nothing here tells the owner that the time has come.
    if (content_.countdownEnd >= 0) {
        const int left = SecondsOfCountdown();
        box(countdownBox_, l.countdown, kPillRadius, kCountdownFill, kCountdownLine);
        Label(list, countdown_, left > 0 ? "Reward in " + std::to_string(left) + " s" : "Reward granted",
              Style(kCountdownSize * s, true, kTextColor), l.countdown);
    }

    // The close button shows the seconds left until it takes a tap.
    const bool closable = Closable();
    box(closeBox_, l.close, kHeaderHeight / 2, closable ? kCloseFill : kWaitFill, closable ? kCloseLine : kWaitLine);
    // A button that takes no taps yet must not read 0. Closable and the count apply the slack on
    // different sides, where rounding could part them, so the number is held at 1 or more.
    Label(list, close_, closable ? "\u2715" : std::to_string(std::max(1, SecondsUntilClosable())),
          Style(kCloseSize * s, true, closable ? kTextColor : kMutedColor), l.close);

    box(bodyBox_, l.body, kBodyRadius, kBodyFill, kBodyLine);
    // A radius of half the side makes the box a circle.
    box(sunBox_, l.sun, kSun / 2, kSunFill, kSunLine);
    Label(list, headline_, content_.title + " ad", Style(kHeadlineSize * s, true, kTitleColor), l.headline);
    Label(list, line_, "A tap here visits the advertiser", Style(kLineSize * s, false, kTextColor), l.line);
}

// ---------------------------------------------------------------- the strips' layer

void StripLayer::Ensure(std::shared_ptr<StripLayer>& slot, Network network) {
    auto door = MainThreadDoor::Current();
    if (!door) return;
    // The door tells the engines apart: a layer left from an earlier engine holds another door, or
    // an expired one, and is replaced below.
    if (slot && slot->door_.lock() == door) return;
    slot = std::make_shared<StripLayer>(door, std::move(network));
    door->Admit(slot);
    // The hook and the cover hold the layer weakly, so they do not keep it alive; once it is gone
    // the hook does nothing and the cover gives no rectangles.
    std::weak_ptr<StripLayer> weak = slot;
    Engine::Current().AddStageHook(Stage::Render, [weak] {
        if (auto layer = weak.lock()) layer->Frame();
    });
    slot->coverId_ = Input::AddCover(
        [weak] {
            // Read from the network at each call, so a strip that moves or hides needs no new
            // cover.
            std::vector<Rect> rects;
            if (auto layer = weak.lock())
                for (auto& s : layer->network_.shown()) rects.push_back(s.at);
            return rects;
        },
        [weak](const PointerSample& pointer) {
            if (auto layer = weak.lock()) layer->OnPointer(pointer);
        });
}

StripLayer::StripLayer(std::weak_ptr<MainThreadDoor> door, Network network)
    : door_(std::move(door)), network_(std::move(network)) {}

// The pass captures `this` and must be removed before the layer goes.
StripLayer::~StripLayer() { Leave(); }

// May run twice, from DoorClosed and then the destructor: the id is zeroed and the token reset, so
// the second run finds nothing to remove.
void StripLayer::Leave() {
    if (coverId_) Input::RemoveCover(std::exchange(coverId_, 0));
    if (!passAlive_.expired())
        if (Renderer* r = Renderer::Current()) r->RemovePass(passId_);
    passAlive_.reset();
}

void StripLayer::DoorClosed() {
    Leave();
    // Runs from a copy and comes last, so the network may drop this layer from inside the call.
    if (auto gone = network_.gone) gone();
}

// The pass is added once a strip shows, under whichever renderer runs then.
void StripLayer::Frame() {
    Renderer* r = Renderer::Current();
    // An expired token means the pass went with its renderer, so a new one is added under the
    // next. Once added, the pass stays while strips come and go, and draws nothing when there are
    // none.
    if (!r || !passAlive_.expired() || network_.shown().empty()) return;
    auto token = std::make_shared<int>(0);
    passAlive_ = token;
    passId_ = r->AddScreenPass(Renderer::Pass::Overlay, kBannerOverlayOrder, [this, token](DrawList& list) {
        (void)token;
        Draw(list);
    });
}

void StripLayer::Draw(DrawList& list) {
    // Painted in the network's order, so the last strip lies on top; TopAt relies on the same
    // order.
    for (auto& s : network_.shown())
        if (s.look) s.look->Draw(list, s.at, s.label);
}

// Goes through all the strips and keeps the last hit, which is the one on top; null when `p` is on
// none.
const void* StripLayer::TopAt(Vec2 p) const {
    const void* top = nullptr;
    for (auto& s : network_.shown())
        if (s.at.Contains(p)) top = s.id;
    return top;
}

// A gesture that began on a strip: a press and a lift on the same one is a
// tap. The full-screen ad and the modal cards take the pointer from under
// it while they show.
void StripLayer::OnPointer(const PointerSample& pointer) {
    // Strips are matched by id, not by place: one that moved since the press is still tapped if
    // the pointer lifts on it.
    if (pointer.pressed) pressed_ = TopAt(pointer.position);
    if (!pointer.released) return;
    const void* pressed = std::exchange(pressed_, nullptr);
    if (pressed && pressed == TopAt(pointer.position) && network_.tapped) network_.tapped(pressed);
}

// ---------------------------------------------------------------- the full-screen page

bool FullScreenPage::ScreenTaken() { return Input::captured(); }

bool FullScreenPage::Open(const std::shared_ptr<MainThreadDoor>& door, AdPage::Content content, AdPage::Tap onBody,
                          AdPage::Tap onClose) {
    // On failure the game keeps its focus and runs on, since nothing else has been touched yet.
    if (!page_.Open(std::move(content), std::move(onBody), std::move(onClose))) return false;
    // The door gets a weak pointer, so it does not keep the page alive. This needs the object to
    // be owned by a shared_ptr; otherwise the pointer is empty.
    if (door) door->Admit(weak_from_this());
    // The game goes under the ad as into the background on a phone.
    Device::SetApplicationFocused(false);
    // Focus goes before the pause, and Close undoes the two in reverse order.
    Device::SetApplicationPaused(true);
    return true;
}

void FullScreenPage::Close() {
    // A repeated call must not resume a game that this page is not holding paused.
    if (!page_.open()) return;
    // The page goes first, so its input capture is released before the game runs again.
    page_.Close();
    // The game comes back from under the ad, as from the background.
    Device::SetApplicationPaused(false);
    Device::SetApplicationFocused(true);
}

void FullScreenPage::DoorClosed() {
    if (!page_.open()) return;
    page_.Close();
    // The engine that was paused is gone; the device is no longer under an ad.
    Device::NotePaused(false);
    Device::NoteFocused(true);
    // Called last, so an override finds the page closed and the device's state already set.
    EngineGone();
}

// Empty without a page. A closed page still gives a rectangle, because the layout depends on the
// view alone.
std::optional<Rect> FullScreenPage::BodyRect(const FullScreenPage* page) {
    if (!page) return std::nullopt;
    return page->page_.BodyRect();
}

std::optional<Rect> FullScreenPage::CloseRect(const FullScreenPage* page) {
    if (!page) return std::nullopt;
    return page->page_.CloseRect();
}

// ---------------------------------------------------------------- scene dumps

nlohmann::json DumpedFaces(const std::optional<Rect>& strip, const std::string& fullScreen) {
    nlohmann::json out = nlohmann::json::object();
    if (strip) {
        // The view counts y from the bottom and the image from the top, so the strip's upper edge
        // becomes its y: in a view 1080 high, a strip at y 0 and 100 high is dumped at 980.
        const float viewHeight = Renderer::ViewSize().y;
        out["banner"] = {{"x", std::lround(strip->x)},
                         {"y", std::lround(viewHeight - (strip->y + strip->h))},
                         {"w", std::lround(strip->w)},
                         {"h", std::lround(strip->h)}};
    }
    if (!fullScreen.empty()) out["fullScreen"] = fullScreen;
    // An object without keys becomes null, so "nothing on screen" has a single form.
    return out.empty() ? nlohmann::json() : out;
}

}  // namespace rl::sdk
