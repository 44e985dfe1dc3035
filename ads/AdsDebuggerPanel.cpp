#include "ads/AdsDebuggerPanel.h"

#include "ads/AdsDebugger.h"
#include "ads/SafeAreaResizer.h"
#include "platform/engine/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace Vesperlin {

namespace {

// Above the game's canvases (the fade overlay's is 1000).
constexpr int kSortingOrder = 5000;

// Design units of a 1920x1080 screen. A grown-up's panel: words on the
// buttons, a finger's width high.
constexpr float kPanelWidth = 1040, kPanelHeight = 680, kMargin = 16;
constexpr float kButtonHeight = 96, kLogFontSize = 24, kButtonFontSize = 30;
constexpr float kFoldWidth = 200;

constexpr rl::Color kPanelFill{0.07f, 0.06f, 0.11f, 0.86f};
constexpr rl::Color kButtonFill = rl::Color::Rgb(0x4a4560);
constexpr rl::Color kWarningFill = rl::Color::Rgb(0x8a5a1e);
constexpr rl::Color kHangFill = rl::Color::Rgb(0x8c2f3c);

constexpr const char* kFoldedCaption = "Ads log";
constexpr const char* kOpenCaption = "Hide";

// The last position of a scroll view that still counts as showing the end.
constexpr float kAtEnd = 0.01f;

rl::GameObject* AddBox(const std::string& name, rl::GameObject& parent, rl::Vec2 anchor, rl::Vec2 position,
                       rl::Vec2 size) {
    rl::GameObject* object = rl::CreateUiObject(name, &parent);
    rl::RectTransform* rect = rl::RectOf(*object);
    rect->SetAnchorsAndPivot(anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return object;
}

// Fills the parent but for the given margins.
void StretchInside(rl::RectTransform& rect, float left, float right, float top, float bottom) {
    rect.SetAnchors({0, 0}, {1, 1});
    rect.pivot = {0.5f, 0.5f};
    rect.SetSizeDelta({-(left + right), -(top + bottom)});
    rect.SetAnchoredPosition({(left - right) / 2, (bottom - top) / 2});
}

rl::Text* AddCaption(rl::GameObject& parent, const std::string& words) {
    rl::GameObject* object = rl::CreateUiObject("Caption", &parent);
    rl::RectOf(*object)->Stretch();
    auto* text = object->AddComponent<rl::Text>();
    text->text = words;
    text->fontSize = kButtonFontSize;
    text->bold = true;
    text->wrap = false;
    text->richText = false;
    text->color = rl::Color::White();
    return text;
}

rl::Button* AddButton(const std::string& name, rl::GameObject& parent, float x, float width, rl::Color fill,
                      const std::string& words) {
    rl::GameObject* object = AddBox(name, parent, {0, 1}, {x, -kMargin}, {width, kButtonHeight});
    object->AddComponent<rl::Image>()->color = fill;
    auto* button = object->AddComponent<rl::Button>();
    AddCaption(*object, words);
    return button;
}

void BuildOverlay(rl::GameObject& root) {
    root.AddComponent<rl::RectTransform>();
    auto* canvas = root.AddComponent<rl::Canvas>();
    canvas->scaleMode = rl::CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1920, 1080};
    canvas->matchWidthOrHeight = 1;  // landscape: the height decides
    canvas->sortingOrder = kSortingOrder;
    auto* debugger = root.AddComponent<AdsDebugger>();

    // The log itself: kept, never drawn.
    rl::GameObject* store = rl::CreateUiObject("Log", &root);
    auto* log = store->AddComponent<rl::Text>();
    log->SetEnabled(false);
    debugger->m_debugTexts = log;

    rl::GameObject* safe = rl::CreateUiObject("SafeArea", &root);
    rl::RectOf(*safe)->Stretch();
    safe->AddComponent<SafeAreaResizer>();

    // Top centre: clear of the back button (top left) and the camera (top
    // right), above the trays and the banner at the bottom.
    rl::GameObject* panel = AddBox("Panel", *safe, {0.5f, 1}, {0, 0}, {kPanelWidth, kPanelHeight});
    panel->AddComponent<rl::Image>()->color = kPanelFill;  // takes the taps that land on the open panel

    float x = kMargin + kFoldWidth + kMargin;
    rl::Button* lowMemory = AddButton("LowMemory", *panel, x, 240, kWarningFill, "Low memory");
    x += 240 + kMargin;
    rl::Button* hang = AddButton("ANR", *panel, x, 150, kHangFill, "ANR");
    x += 150 + kMargin;
    rl::Button* clear = AddButton("Clear", *panel, x, 150, kButtonFill, "Clear");
    lowMemory->onClick.Add(debugger, &AdsDebugger::ForceLowMemory);
    hang->onClick.Add(debugger, &AdsDebugger::ANR);
    clear->onClick.Add(debugger, &AdsDebugger::ClearDebug);
    debugger->ANRButton = hang;

    rl::GameObject* view = rl::CreateUiObject("View", panel);
    StretchInside(*rl::RectOf(*view), kMargin, kMargin, kMargin * 2 + kButtonHeight, kMargin);
    view->AddComponent<rl::Image>()->color = rl::Color::Clear();  // the surface drags and the wheel land on
    view->AddComponent<rl::RectMask>();
    auto* scroll = view->AddComponent<rl::ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = rl::ScrollMovement::Clamped;

    rl::GameObject* lines = rl::CreateUiObject("Lines", view);
    rl::RectTransform* content = rl::RectOf(*lines);
    content->SetAnchors({0, 1}, {1, 1});
    content->pivot = {0.5f, 1};
    content->SetSizeDelta({0, 0});
    content->SetAnchoredPosition({0, 0});
    auto* shown = lines->AddComponent<rl::Text>();
    shown->font = "DejaVu Sans Mono";
    shown->fontSize = kLogFontSize;
    shown->alignment = rl::TextAnchor::UpperLeft;
    shown->color = rl::Color::White();
    shown->fitHeight = true;
    scroll->content = content;

    auto* tail = panel->AddComponent<AdsLogTail>();
    tail->source = log;
    tail->label = shown;
    tail->scroll = scroll;

    // The toggle is the panel's sibling, over the panel's top left corner:
    // folded, it is all that is left on the screen.
    const float panelLeft = -kPanelWidth / 2;
    rl::GameObject* toggle =
        AddBox("Fold", *safe, {0.5f, 1}, {panelLeft + kMargin + kFoldWidth / 2, -kMargin}, {kFoldWidth, kButtonHeight});
    toggle->AddComponent<rl::Image>()->color = kButtonFill;
    auto* button = toggle->AddComponent<rl::Button>();
    auto* fold = toggle->AddComponent<AdsDebuggerFold>();
    fold->panel = panel;
    fold->caption = AddCaption(*toggle, kOpenCaption);
    button->onClick.Add(fold, &AdsDebuggerFold::Toggle);
}

}  // namespace

// ---- the tail ----

std::string_view AdsLogTail::Tail(std::string_view log, size_t maxLines, size_t maxBytes) {
    if (maxLines == 0 || maxBytes == 0) return {};
    // The log ends with a separator; the lines are what comes before it.
    const size_t body = !log.empty() && log.back() == '\n' ? log.size() - 1 : log.size();
    size_t start = body, lines = 0;
    while (start > 0 && lines < maxLines) {
        // The line before `start` ends at `start` itself the first time (the
        // body's end), later at the separator just before it.
        const size_t end = start == body ? body : start - 1;
        const size_t separator = end == 0 ? std::string_view::npos : log.rfind('\n', end - 1);
        const size_t lineStart = separator == std::string_view::npos ? 0 : separator + 1;
        if (log.size() - lineStart > maxBytes) break;
        start = lineStart;
        ++lines;
    }
    if (lines > 0 || log.size() <= maxBytes) return log.substr(lines > 0 ? start : 0);
    // One line longer than the whole allowance: its end, from a character's
    // first byte on.
    size_t cut = log.size() - maxBytes;
    while (cut < log.size() && (static_cast<unsigned char>(log[cut]) & 0xC0) == 0x80) ++cut;
    return log.substr(cut);
}

void AdsLogTail::LateUpdate() {
    rl::Text* from = source.Get();
    rl::Text* to = label.Get();
    if (!from || !to) return;
    const std::string_view tail = Tail(from->text, kTailLines, kTailBytes);
    if (tail == shown_) return;
    rl::ScrollRect* view = scroll.Get();
    // Checked before the text changes: the end as it was is what the tester saw.
    const bool follow = !view || view->normalizedPosition().y <= kAtEnd;
    shown_.assign(tail);
    // The last separator would show as an empty line under the newest one.
    to->text.assign(tail.substr(0, !tail.empty() && tail.back() == '\n' ? tail.size() - 1 : tail.size()));
    if (follow) FollowNewest();
}

void AdsLogTail::FollowNewest() {
    rl::ScrollRect* view = scroll.Get();
    rl::Text* to = label.Get();
    if (!view || !to) return;
    // The label fits its height only when drawn, later this frame: fit it
    // now, so that the end is the end of the new text.
    if (rl::RectTransform* rect = to->rectTransform()) {
        const rl::Vec2 size = to->PreferredSize();
        rect->SetSizeAlongAxis(1, size.y);
    }
    view->StopMovement();
    view->SetNormalizedPosition({0, 0});
}

// ---- the toggle ----

void AdsDebuggerFold::Toggle() {
    if (rl::GameObject* p = panel.Get()) p->SetActive(!p->activeSelf());
    ShowCaption();
}

void AdsDebuggerFold::ShowCaption() {
    rl::GameObject* p = panel.Get();
    if (rl::Text* c = caption.Get()) c->text = p && p->activeSelf() ? kOpenCaption : kFoldedCaption;
}

// ---- the template ----

void RegisterAdsDebuggerTemplate() { rl::Prefabs::Register(AdsDebugger::kTemplateName, BuildOverlay); }

}  // namespace Vesperlin
