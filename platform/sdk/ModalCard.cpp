/*
 * Shows a modal card, takes the input while it is up and reports the chosen button once. Open
 * stores the content, takes the input capture and adds an overlay pass; from then on OnInput turns
 * presses into Choose, and Draw paints from the same rectangles that OnInput tests. Both get them
 * from Arrange, which keeps one layout until the view's size changes or a new card opens. Choose
 * ends in Close, which gives back the capture and the pass before the owner hears of the choice.
 */
#include "platform/sdk/ModalCard.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"

namespace rl::sdk {

namespace {

// The card is laid out in pixels of a 1920x1080 view.
constexpr float kDesignWidth = 1920, kDesignHeight = 1080;
constexpr float kCardWidth = 1200;
constexpr float kPadding = 64;
constexpr float kTitleSize = 64, kLineSize = 38, kLabelSize = 46;
constexpr float kTitleGap = 32, kLineGap = 16, kButtonsGap = 56;
constexpr float kButtonHeight = 150, kButtonSpacing = 48;
constexpr float kCardRadius = 48, kButtonRadius = 40;
constexpr float kOutline = 6;
// Above every other overlay: nothing of the game may show through a card.
constexpr int kOverlayOrder = 1000;
// How much darker a button looks while a finger holds it.
constexpr Color kPressedTint{0.86f, 0.86f, 0.86f, 1};

const Color kTitleColor = Color::Rgb(0x5b3a66);
const Color kTextColor = Color::Rgb(0x5e4d66);
const Color kLabelColor = Color::Rgb(0x4a3552);

struct ButtonLook {
    Color fill, line;
};
// Soft pastels of equal weight, so that no choice is pushed on the player.
const ButtonLook kButtonLooks[] = {
    {Color::Rgb(0xc4ecd8), Color::Rgb(0x8fcfae)},  // mint
    {Color::Rgb(0xdcd0f4), Color::Rgb(0xb1a0de)},  // lilac
    {Color::Rgb(0xc8e3f8), Color::Rgb(0x93c3e8)},  // sky
    {Color::Rgb(0xfad2e0), Color::Rgb(0xeaa2bc)},  // pink
};

TextStyle Style(float size, bool bold, Color color, int wrapWidth) {
    TextStyle s;
    s.size = size;
    s.bold = bold;
    s.color = color;
    s.align = TextAlign::Center;
    s.wrapWidth = wrapWidth;
    s.richText = false;  // a service's text is shown as written
    return s;
}

// Rounds the edges, not the size, so the far edge lands on the pixel nearest to where it was. With
// x 10.4 and w 20.3 the edges are 10 and 31, so the width is 21, where rounding w alone would give
// 20.
Rect Rounded(Rect r) {
    float x = std::round(r.x), y = std::round(r.y);
    return {x, y, std::round(r.x + r.w) - x, std::round(r.y + r.h) - y};
}

}  // namespace

// Coverage goes into alpha and the outline is blended into the colour. A size below 1 still gives
// a 1x1 texture, with no pixel written.
TexturePtr RoundedBox(int w, int h, float radius, float outline, Color fill, Color line) {
    auto t = Texture::Create(std::max(w, 1), std::max(h, 1));
    t->name = "modal-card-box";
    // A radius over half the shorter side would make the straight part of that side negative.
    radius = std::min(radius, std::min(w, h) / 2.f);
    const float hx = w / 2.f, hy = h / 2.f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Signed distance from the rounded edge, negative inside.
            float qx = std::fabs(x + 0.5f - hx) - (hx - radius);
            float qy = std::fabs(y + 0.5f - hy) - (hy - radius);
            float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
            // For a 100x100 box of radius 20, the pixel at x 0, y 50 has qx 19.5 and qy -29.5, so
            // d is -0.5 and it is fully covered; the corner pixel has 19.5 twice, so d is about
            // 7.6 and it is skipped.
            float d = outside + std::min(std::max(qx, qy), 0.f) - radius;
            float coverage = std::clamp(0.5f - d, 0.f, 1.f);
            if (coverage <= 0) continue;
            // The same one-pixel ramp, moved inwards by the outline's width: with an outline of 6,
            // d -3 is pure line colour, -6 an even mix and -7 pure fill.
            float inner = std::clamp(0.5f - (d + outline), 0.f, 1.f);
            t->SetPixel(x, y, {line.r + (fill.r - line.r) * inner, line.g + (fill.g - line.g) * inner,
                               line.b + (fill.b - line.b) * inner, coverage});
        }
    return t;
}

const Color ModalCard::kBackdrop = Color::Rgb(0x2e1f3a, 0.55f);
const Color ModalCard::kCardFill = Color::Rgb(0xfff3f7);
const Color ModalCard::kCardLine = Color::Rgb(0xeab9cb);

// Wraps round the looks as Draw does, so button 5 has the fill of button 1; a negative index
// counts as 0.
Color ModalCard::ButtonFill(int button) {
    return kButtonLooks[static_cast<size_t>(std::max(button, 0)) % std::size(kButtonLooks)].fill;
}

// Where everything goes for the view's present size.
struct ModalCard::Layout {
    Vec2 view;
    float scale = 1;
    Rect card;
    Rect title;
    std::vector<Rect> lines;
    std::vector<Rect> buttons, labels;
    TextStyle titleStyle, lineStyle, labelStyle;
};

ModalCard::ModalCard() = default;

ModalCard::~ModalCard() { Close(); }

// Every refusal comes before the first member is changed, so a failed call leaves a card that is
// already open as it was.
bool ModalCard::Open(Content content, Chosen onChosen) {
    if (open_) {
        Log::Error("ModalCard: '{}' is already open", content_.title);
        return false;
    }
    if (content.buttons.empty()) {
        Log::Error("ModalCard: '{}' has no buttons, so it could never be closed; not shown", content.title);
        return false;
    }
    if (!Input::SetCapture(this, [this](const PointerSample& p, bool back) { OnInput(p, back); })) {
        Log::Error("ModalCard: '{}' not shown: something else holds the input", content.title);
        return false;
    }
    content_ = std::move(content);
    // An index past the last button becomes -1, so OnInput need only test for 0 or more.
    if (content_.backButton >= static_cast<int>(content_.buttons.size())) content_.backButton = -1;
    onChosen_ = std::move(onChosen);
    // Arrange compares only the view's size, so without this a new card would get the rectangles
    // of the previous content.
    layout_.reset();
    open_ = true;
    pressed_ = -1;
    pressedInside_ = false;
    lines_.resize(content_.lines.size());
    labels_.resize(content_.buttons.size());
    buttonBoxes_.resize(content_.buttons.size());
    // With no renderer the card still opens and takes input; it just has no pass to draw it.
    if (Renderer* r = Renderer::Current()) {
        // The pass's function holds the token and the card only watches it, so Close can tell
        // whether `passId_` still means anything.
        auto token = std::make_shared<int>(0);
        passAlive_ = token;
        passId_ = r->AddScreenPass(Renderer::Pass::Overlay, kOverlayOrder, [this, token](DrawList& list) {
            (void)token;
            Draw(list);
        });
    }
    return true;
}

void ModalCard::Close() {
    // Makes a second call harmless, such as the destructor's after Choose has closed the card.
    if (!open_) return;
    open_ = false;
    onChosen_ = {};
    pressed_ = -1;
    Input::ReleaseCapture(this);
    // A pass whose token lives is in the renderer that runs now: only one
    // renderer exists at a time and its passes go with it.
    if (!passAlive_.expired())
        if (Renderer* r = Renderer::Current()) r->RemovePass(passId_);
    passAlive_.reset();
}

bool ModalCard::Choose(int button) {
    if (!open_ || button < 0 || button >= static_cast<int>(content_.buttons.size())) return false;
    // Taken out first, because Close empties `onChosen_`.
    Chosen chosen = std::move(onChosen_);
    Close();
    // The owner may destroy this card from its call back: nothing after it.
    if (chosen) chosen(button);
    return true;
}

Rect ModalCard::CardRect() const { return Arrange().card; }

Rect ModalCard::ButtonRect(int button) const {
    const Layout& l = Arrange();
    if (button < 0 || button >= static_cast<int>(l.buttons.size())) return {};
    return l.buttons[button];
}

// The reference holds only until the layout is made again, by a later call that finds another view
// size or by Open.
const ModalCard::Layout& ModalCard::Arrange() const {
    const Vec2 view = Renderer::ViewSize();
    if (layout_ && layout_->view == view) return *layout_;
    layout_ = std::make_unique<Layout>();
    Layout& l = *layout_;
    l.view = view;
    // The smaller ratio makes the design area fit both ways: a 1280x1080 view gives 2/3, so the
    // card is 800 wide.
    const float s = l.scale = std::min(view.x / kDesignWidth, view.y / kDesignHeight);
    const float width = kCardWidth * s, pad = kPadding * s;
    const int wrap = std::max(1, static_cast<int>(std::lround(width - 2 * pad)));
    l.titleStyle = Style(kTitleSize * s, true, kTitleColor, wrap);
    l.lineStyle = Style(kLineSize * s, false, kTextColor, wrap);
    const size_t buttons = content_.buttons.size();
    // Two buttons at scale 1 get (1200 - 128 - 48) / 2 = 512 each. With none, as before the first
    // Open, the division and the unsigned `buttons - 1` are both avoided.
    const float buttonWidth = buttons ? (width - 2 * pad - kButtonSpacing * s * (buttons - 1)) / buttons : 0;
    l.labelStyle = Style(kLabelSize * s, true, kLabelColor, std::max(1, static_cast<int>(buttonWidth - 2 * kOutline * s)));

    // Top to bottom from the card's top edge; the card's height follows.
    TextExtent title = MeasureText(content_.title, l.titleStyle);
    std::vector<TextExtent> lines;
    for (auto& line : content_.lines) lines.push_back(MeasureText(line, l.lineStyle));
    // At scale 1 this is 334 plus the title; the lines then add 32, 16 between neighbours, and
    // their own heights.
    float height = pad + title.height + kButtonsGap * s + kButtonHeight * s + pad;
    if (!lines.empty()) height += kTitleGap * s + kLineGap * s * (lines.size() - 1);
    for (auto& e : lines) height += e.height;

    l.card = Rounded({(view.x - width) / 2, (view.y - height) / 2, width, height});
    // y grows upwards, so `top` starts under the upper padding and sinks with each block.
    float top = l.card.y + l.card.h - pad;
    auto centred = [&](const TextExtent& e) {
        // Lowered before use, since a rectangle's y is its bottom edge.
        top -= e.height;
        return Rect{std::round(l.card.x + (l.card.w - e.width) / 2), std::round(top), static_cast<float>(e.width),
                    static_cast<float>(e.height)};
    };
    l.title = centred(title);
    if (!lines.empty()) top -= kTitleGap * s;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) top -= kLineGap * s;
        l.lines.push_back(centred(lines[i]));
    }
    // The buttons are placed up from the bottom edge, so what rounding leaves over falls into the
    // gap above them.
    const float buttonY = l.card.y + pad;
    for (size_t i = 0; i < buttons; ++i) {
        Rect r = Rounded({l.card.x + pad + i * (buttonWidth + kButtonSpacing * s), buttonY, buttonWidth, kButtonHeight * s});
        TextExtent e = MeasureText(content_.buttons[i], l.labelStyle);
        l.buttons.push_back(r);
        l.labels.push_back({std::round(r.x + (r.w - e.width) / 2), std::round(r.y + (r.h - e.height) / 2),
                            static_cast<float>(e.width), static_cast<float>(e.height)});
    }
    return l;
}

// The press is handled before the release, so a sample carrying both still counts as a tap.
void ModalCard::OnInput(const PointerSample& pointer, bool back) {
    auto inside = [&](int b) { return b >= 0 && ButtonRect(b).Contains(pointer.position); };
    if (pointer.pressed) {
        pressed_ = -1;
        for (int b = 0; b < static_cast<int>(content_.buttons.size()); ++b)
            if (inside(b)) pressed_ = b;
    }
    if (pointer.released) {
        int b = pressed_;
        pressed_ = -1;
        pressedInside_ = false;
        // A press that began off the buttons left -1 here, so lifting over a button chooses
        // nothing.
        if (inside(b)) {
            // The call back may destroy the card, so no member may be touched after this.
            Choose(b);
            return;
        }
    }
    // `pressed_` stays set while the finger slides off, so the button looks held again when it
    // slides back.
    pressedInside_ = pointer.held && inside(pressed_);
    if (back && content_.backButton >= 0) Choose(content_.backButton);
}

void ModalCard::Draw(DrawList& list) {
    const Layout& l = Arrange();
    list.DrawRect(nullptr, {0, 0, l.view.x, l.view.y}, kBackdrop);

    auto box = [&](Box& b, Rect r, float radius, Color fill, Color line) -> Texture* {
        int w = static_cast<int>(r.w), h = static_cast<int>(r.h);
        // Only the size is compared, not the colours, which works because each box is drawn with
        // the same colours every time.
        if (!b.texture || b.w != w || b.h != h) {
            // The outline never gets thinner than one pixel, however small the view.
            b = {w, h, RoundedBox(w, h, radius * l.scale, std::max(1.f, kOutline * l.scale), fill, line)};
        }
        return b.texture.get();
    };
    auto label = [&](LabelTexture& tex, const std::string& text, const TextStyle& style, Rect at) {
        if (text.empty()) return;
        if (const TexturePtr& t = tex.Update(text, style)) list.DrawRect(t.get(), at, Color::White());
    };

    list.DrawRect(box(cardBox_, l.card, kCardRadius, kCardFill, kCardLine), l.card, Color::White());
    label(title_, content_.title, l.titleStyle, l.title);
    for (size_t i = 0; i < l.lines.size(); ++i) label(lines_[i], content_.lines[i], l.lineStyle, l.lines[i]);
    for (size_t i = 0; i < l.buttons.size(); ++i) {
        const ButtonLook& look = kButtonLooks[i % std::size(kButtonLooks)];
        Rect r = l.buttons[i];
        bool held = pressedInside_ && pressed_ == static_cast<int>(i);
        // Holding changes only the draw colour, so the button's texture is not made again.
        list.DrawRect(box(buttonBoxes_[i], r, kButtonRadius, look.fill, look.line), r, held ? kPressedTint : Color::White());
        label(labels_[i], content_.buttons[i], l.labelStyle, l.labels[i]);
    }
}

}  // namespace rl::sdk
