#pragma once
// SetText: a label that shows the text of its code in the game's current
// language, and follows the language when the grown-ups change it.
//
// Each frame it compares the language it last showed with the game
// manager's; the table is searched only when they differ (or before the
// first text). A label made in a scene without a game manager stays as it
// was authored for its whole life.
//
// The text goes to the first display the object has:
//  - a UI Text (platform/ui's one label class: plain, or rich when its
//    richText flag is on, so the plain and rich kinds are one display here);
//  - else a SpriteRenderer, the world-space kind: the text is rasterised
//    into its sprite in worldTextStyle at worldTextPixelsPerUnit.
//
// The shown text is the table's text with "<br>" turned into line breaks
// (cells cannot hold a break), in capitals when toUpperCase is set;
// GetRawText() returns exactly what is shown.
#include <string>

#include "localization/LanguageCode.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/render/TextRaster.h"

namespace rl {

class RectTransform;
class SpriteRenderer;
class Text;

class SetText : public Component {
public:
    static constexpr const char* kMissing = "Missing";

    SetText() { UseUpdate(); }

    // ---- fields ----
    std::string textCode;
    bool toUpperCase = false;
    // After each change, the parent's rectangle takes the label's size plus
    // offsetSizeFitter (a button's plate around its caption).
    bool autoSizeFitter = false;
    Vec2 offsetSizeFitter{0, 0};
    Ref<Text> textComponent;  // found on the object
    TextStyle worldTextStyle;
    float worldTextPixelsPerUnit = 100;

    // Looks the code up in the current language and shows it.
    void CheckAndChangeText();
    const std::string& GetRawText() const { return text_; }

    void Awake() override;
    void Update() override;

private:
    void Show(const std::string& text);
    Routine ResizeCo();
    Vec2 LabelSize();

    Ref<SpriteRenderer> worldText_;
    Ref<RectTransform> _rt;
    std::string text_;
    LanguageCode language_ = LanguageCode::EN;
    bool textChanged = false;
};

}  // namespace rl
