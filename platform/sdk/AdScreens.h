#pragma once
// How the ad networks' stand-ins show their ads on the desktop, where a
// phone would: a banner is a labelled strip over the game that takes the
// presses landing on it; a full-screen ad is a page that covers the game,
// with the format named, a big picture that is the ad's body, a close button
// and, for the rewarded kinds, a countdown, and the game paused under it.
//
// Both are drawn in the renderer's Overlay pass: strips below the page, the
// page below the stand-ins' modal cards. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/MainThreadDoor.h"
#include "platform/engine/Math.h"
#include "platform/render/TextRaster.h"
#include "platform/render/Texture.h"

namespace rl {
class DrawList;
struct PointerSample;
}  // namespace rl

namespace rl::sdk {

// Overlay orders: above the game's own overlays, below the modal cards.
inline constexpr int kBannerOverlayOrder = 800;
inline constexpr int kPageOverlayOrder = 900;

// A texture of a rounded box, made again only when its size or look changes.
class BoxTexture {
public:
    Texture* Get(int w, int h, float radius, float outline, Color fill, Color line);

private:
    int w_ = 0, h_ = 0;
    float radius_ = 0, outline_ = 0;
    Color fill_, line_;
    TexturePtr texture_;
};

// Density-independent pixels to the game view's pixels at a density, or as
// the device's density says (160 dpi to the dp), unrounded.
float PixelsAt(float dp, float dpi);
float Pixels(float dp);
// A side of a strip in whole pixels: `pixels` rounded to the nearest (halves
// away from zero), at least 1 and at most `most` (the view's side).
float StripSide(float pixels, float most);

// One banner's strip: how it looks.
class BannerStrip {
public:
    void Draw(DrawList& list, Rect at, const std::string& label);

    static const Color kFill, kLine;

private:
    BoxTexture box_;
    LabelTexture label_;
};

// A full-screen ad on screen. It takes the input while open; a tap on the
// body calls `onBody`, a tap on the close button or the back key calls
// `onClose` once the button takes taps (the owner decides what follows and
// may close the page from there).
class AdPage {
public:
    struct Content {
        std::string network;        // who shows it, for the log: "AdMob"
        std::string title;          // the format as a player reads it: "Interstitial"
        double closableAt = 0;      // run time from which the close button takes taps
        double countdownEnd = -1;   // run time a rewarded ad's countdown ends at; below 0: none
    };
    using Tap = std::function<void()>;

    AdPage();
    ~AdPage();  // closes
    AdPage(const AdPage&) = delete;
    AdPage& operator=(const AdPage&) = delete;

    // False (and an error in the log) when it is open already or another
    // capture holds the input.
    bool Open(Content content, Tap onBody, Tap onClose);
    void Close();
    bool open() const { return open_; }
    // A player's tap on the body, or on the close button once it takes taps,
    // as the pointer would make it. False when it is not open (or the close
    // button does not take taps yet).
    bool TapBody();
    bool TapClose();

    bool Closable() const;
    // Whole seconds left until the close button takes taps (0 once it does)
    // and until the countdown ends (0 once it has, or without one).
    int SecondsUntilClosable() const;
    int SecondsOfCountdown() const;

    // Where the parts lie now, in game-view pixels (origin bottom left).
    Rect BodyRect() const;
    Rect CloseRect() const;

    static const Color kPage, kBodyFill, kCloseFill;

private:
    struct Layout;
    Layout Arrange() const;
    void OnInput(const PointerSample& pointer, bool back);
    void Draw(DrawList& list);

    Content content_;
    Tap onBody_, onClose_;
    bool open_ = false;
    enum class Part { None, Body, Close } pressed_ = Part::None;
    int passId_ = 0;
    std::weak_ptr<int> passAlive_;  // expires with the pass, that is with its renderer

    BoxTexture bodyBox_, sunBox_, badgeBox_, closeBox_, countdownBox_;
    LabelTexture badge_, title_, headline_, line_, close_, countdown_;
};

// A network's banner strips in one engine: drawn in the Overlay pass, and
// covering the game where they lie (Input's covers), so that a press on a
// strip is the strip's and the game's UI and world never see it. A press
// and a lift on the same strip is a tap on it. The layer belongs to the
// engine it was made under; when that engine goes the strips leave the
// screen and the network is told.
class StripLayer : public MainThreadDoor::Tenant {
public:
    struct Shown {
        const void* id = nullptr;  // which banner
        Rect at;                   // game-view pixels, origin bottom left
        BannerStrip* look = nullptr;
        std::string label;
    };
    struct Network {
        // The strips on screen now, the one on top last.
        std::function<std::vector<Shown>()> shown;
        std::function<void(const void* id)> tapped;
        // The engine has gone: the network forgets its banners.
        std::function<void()> gone;
    };

    // Main thread: makes `slot` the current engine's layer, unless it is
    // already. Nothing without an engine.
    static void Ensure(std::shared_ptr<StripLayer>& slot, Network network);

    StripLayer(std::weak_ptr<MainThreadDoor> door, Network network);
    ~StripLayer() override;
    StripLayer(const StripLayer&) = delete;
    StripLayer& operator=(const StripLayer&) = delete;
    void DoorClosed() override;

private:
    void Frame();
    void Draw(DrawList& list);
    void OnPointer(const PointerSample& pointer);
    const void* TopAt(Vec2 p) const;
    void Leave();

    std::weak_ptr<MainThreadDoor> door_;
    Network network_;
    int coverId_ = 0;
    int passId_ = 0;
    std::weak_ptr<int> passAlive_;  // expires with the pass, that is with its renderer
    const void* pressed_ = nullptr;
};

// A full-screen ad on screen, whichever network shows it: its page over the
// game, and the game under it as in the background on a phone (out of
// focus, paused) until it closes. One thing holds the screen at a time: a
// page does not open while another network's page or a modal card (any
// capture of the input) is up. It belongs to the engine it opened under:
// when that engine goes the page goes with it, nobody is told, and the
// device is no longer under an ad.
class FullScreenPage : public MainThreadDoor::Tenant, public std::enable_shared_from_this<FullScreenPage> {
public:
    // Whether something holds the screen now.
    static bool ScreenTaken();

    // Opens the page and puts the game under it. False, with an error in the
    // log, when the screen is taken (or the page is open already).
    bool Open(const std::shared_ptr<MainThreadDoor>& door, AdPage::Content content, AdPage::Tap onBody,
              AdPage::Tap onClose);
    // Opens `showing`'s page as the network's ad on screen, `slot`, which
    // holds it from before the game goes under it; taps on the body and the
    // close button reach `onBody` and `onClose` while it lives. False, with
    // the slot empty, when the screen is taken.
    template <class Showing, class OnBody, class OnClose>
    static bool OpenIn(std::shared_ptr<Showing>& slot, const std::shared_ptr<Showing>& showing,
                       const std::shared_ptr<MainThreadDoor>& door, AdPage::Content content, OnBody onBody,
                       OnClose onClose) {
        std::weak_ptr<Showing> weak = showing;
        slot = showing;
        const bool opened = showing->Open(
            door, std::move(content),
            [weak, onBody] {
                if (auto sh = weak.lock()) onBody(sh);
            },
            [weak, onClose] {
                if (auto sh = weak.lock()) onClose(sh);
            });
        if (!opened) slot.reset();
        return opened;
    }
    // Takes the page off the screen and gives the game back; nothing when
    // it is not open.
    void Close();
    bool open() const { return page_.open(); }
    const AdPage& page() const { return page_; }

    void DoorClosed() override;

    // What the stand-ins' controls do and ask of the page on screen (null:
    // none): a player's taps, its close button's state, where its parts lie.
    static bool TapBody(FullScreenPage* page) { return page && page->page_.TapBody(); }
    static bool TapClose(FullScreenPage* page) { return page && page->page_.TapClose(); }
    static bool Closable(const FullScreenPage* page) { return page && page->page_.Closable(); }
    static std::optional<Rect> BodyRect(const FullScreenPage* page);
    static std::optional<Rect> CloseRect(const FullScreenPage* page);

protected:
    // The engine went while the page was up (the page is closed already).
    virtual void EngineGone() {}

private:
    AdPage page_;
};

// What a scene dump shows of a network's faces: its banner strip (in image
// pixels, origin top left, as the dump's other rectangles) and the format of
// its full-screen ad, when they are on screen; null when neither is.
nlohmann::json DumpedFaces(const std::optional<Rect>& strip, const std::string& fullScreen);

}  // namespace rl::sdk
