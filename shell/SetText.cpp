#include "shell/SetText.h"

#include "localization/Texts.h"
#include "localization/Utf8Text.h"
#include "platform/engine/Log.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/GameManager.h"
#include "shell/GameTextsContainer.h"

namespace rl {

void SetText::Awake() {
    if (!GameManager::Instance) {
        // Nothing to follow: the label keeps its authored text, and its
        // frames cost nothing.
        UseUpdate(false);
        return;
    }
    _rt = GetComponent<RectTransform>();
    textComponent = GetComponent<Text>();
    worldText_ = GetComponent<SpriteRenderer>();
    Show("");
    if (!textCode.empty()) {
        CheckAndChangeText();
        return;
    }
    Show(kMissing);
    textChanged = true;
}

void SetText::Update() {
    const GameManager* gm = GameManager::Instance.Get();
    if (!gm) return;
    if (!textChanged || gm->language_ != language_) CheckAndChangeText();
}

void SetText::CheckAndChangeText() {
    const GameManager* gm = GameManager::Instance.Get();
    const GameTextsContainer* container = GameTextsContainer::Instance.Get();
    if (!gm || !container) return;
    language_ = gm->language_;
    std::string text = Texts::FormatText(container->texts_.GetText(language_, textCode));
    if (toUpperCase) text = ToUpperCase(text);
    text_ = std::move(text);
    Show(text_);
    textChanged = true;
}

void SetText::Show(const std::string& text) {
    if (Text* label = textComponent.Get()) {
        label->text = text;
    } else if (SpriteRenderer* world = worldText_.Get()) {
        auto sprite = Sprite::Create(RasterizeText(text, worldTextStyle), {0.5f, 0.5f}, worldTextPixelsPerUnit);
        sprite->name = "SetText:" + textCode;
        world->sprite = std::move(sprite);
    }
    if (autoSizeFitter) {
        Log::Info("ResizeCo");
        StartCoroutine(ResizeCo());
    }
}

// After the frame, when the label has its text for good (later changes in
// the same frame start their own resize).
Routine SetText::ResizeCo() {
    co_await WaitForEndOfFrame();
    const Vec2 size = LabelSize();
    Log::Info("SetText: {} label width {}", gameObject().name(), size.x);
    RectTransform* rt = _rt.Get();
    if (RectTransform* parent = rt ? rt->parentRect() : nullptr)
        parent->SetSize({size.x + offsetSizeFitter.x, size.y + offsetSizeFitter.y});
}

// What the label asks for: a UI text's preferred size, a world-space
// label's sprite in world units.
Vec2 SetText::LabelSize() {
    if (Text* label = textComponent.Get()) return label->PreferredSize();
    if (SpriteRenderer* world = worldText_.Get())
        if (world->sprite) return world->sprite->size();
    return {};
}

}  // namespace rl
