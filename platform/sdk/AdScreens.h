#pragma once
// How the AdMob stand-in's ads look on the desktop, where a phone would show
// them: a banner view is a labelled strip over the game; a full-screen ad is
// a page that covers the game, with the format named, a big picture that is
// the ad's body, a close button and, for the rewarded kinds, a countdown.
//
// Both are drawn in the renderer's Overlay pass: strips below the page, the
// page below the stand-ins' modal cards. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/TextRaster.h"
#include "platform/render/Texture.h"

namespace rl {
class DrawList;
struct PointerSample;
}  // namespace rl

namespace rl::sdk::admob {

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

// One banner view's strip.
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

}  // namespace rl::sdk::admob
