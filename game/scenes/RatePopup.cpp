/*
 * Builds the rating popup in code as a canvas holding a veil and a card, and wires its parts
 * together. The rate controller sits on the canvas and holds a pointer to the rate functions
 * component on the popup object, whose methods are also what the three buttons call. An animator
 * on the popup plays clips made here, which scale the card and set the veil's alpha on the Open
 * and Close triggers. The popup object is switched off as the last step, once its components,
 * drawings and clips are in place.
 */
#include "game/scenes/RatePopup.h"

#include <string>

#include "game/scenes/MenuParts.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/SetText.h"
#include "shell/PopupRate.h"
#include "shell/RateController.h"
#include "shell/RateFunctions.h"
#include "shell/RateNativo.h"
#include "shell/SoundSynth.h"

using namespace rl;
using namespace rosalume::menu;

namespace rosalume {

namespace {

constexpr const char* kArt = "art/rate/";
// Above the menus' canvases, the grown-ups' area and every card drawing;
// below the fade overlay (1000), which covers scene changes.
constexpr int kPopupOrder = 600;
constexpr Vec2 kCardSize{1200, 820};
// The veil's alpha once open. The clips write alpha alone, so the tint comes from kVeilColor,
// whose own alpha is 0 until then.
constexpr float kVeilAlpha = 0.55f;
const Color kVeilColor = Color(0.29f, 0.18f, 0.42f, 0);
const Color kTitleColor = Color::Rgb(0x6b3a5c);
const Color kTextColor = Color::Rgb(0x7a5a70);

// The grown-up's words: codes of assets/Texts.csv, authored in English.
struct Words {
    const char* code;
    const char* text;
};
constexpr Words kTitle{"RATE_TITLE", "Enjoying Rosalume?"};
constexpr Words kMessage{"RATE_MESSAGE", "If you enjoy the game, please take a moment to rate it. Thank you!"};
constexpr Words kYes{"RATE_YES", "Rate now"};
constexpr Words kLater{"RATE_LATER", "Not now"};
constexpr Words kNever{"RATE_NEVER", "Don't ask again"};

std::string Art(const char* file) { return std::string(kArt) + file; }

// Makes a text centred on its parent, with offset counted from the parent's middle. Rich text is
// off, so tags in a translation are not interpreted, and the label takes no taps of its own.
Text* AddLabel(const std::string& name, GameObject* parent, const Words& words, Vec2 offset, Vec2 size, float fontSize,
               bool bold, Color color) {
    GameObject* object = CreateUiObject(name, parent);
    RectTransform* rect = RectOf(*object);
    rect->SetAnchorsAndPivot({0.5f, 0.5f});
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(offset);
    auto* label = object->AddComponent<Text>();
    label->text = words.text;
    label->richText = false;
    label->fontSize = fontSize;
    label->bold = bold;
    label->color = color;
    label->raycastTarget = false;
    // It follows the game's language; a scene without a game manager keeps the English.
    object->AddComponent<SetText>()->textCode = words.code;
    return label;
}

// Hidden until "Open"; the card pops in with a little overshoot while the
// veil darkens, and shrinks away on "Close", whose end hides the popup.
void AddPopAnimation(GameObject& popup, Image& veil) {
    // The clips keep this reference and check it at each call, so a clip that outlives the veil
    // writes nothing instead of touching a dead image.
    Ref<Image> target(&veil);
    auto veilAlpha = [target](float a) {
        if (Image* i = target.Get()) i->color.a = a;
    };
    // Gives Close its starting alpha, because that clip's first key has no value of its own.
    auto veilNow = [target] {
        Image* i = target.Get();
        return i ? i->color.a : 0.f;
    };
    const Vec3 gone{0, 0, 1}, full{1, 1, 1}, swell{1.08f, 1.08f, 1};

    AnimationClip hidden("Hidden");
    hidden.LocalScale({{0, gone}}, "Card").Float(veilAlpha, nullptr, {{0, 0.f}});
    AnimationClip open("Open");
    // The card passes full size, 1.08 at 0.2 s, then settles to 1 at 0.32 s. The veil is already
    // at 0.55 when the card is at its largest.
    open.LocalScale({{0, gone}, {0.2f, swell, Ease::OutQuad}, {0.32f, full, Ease::InOutQuad}}, "Card")
        .Float(veilAlpha, nullptr, {{0, 0.f}, {0.2f, kVeilAlpha, Ease::OutQuad}});
    AnimationClip close("Close");
    // The empty first keys start from the current scale and alpha, so closing in the middle of the
    // opening does not jump. Card and veil both reach zero at 0.3 s, the moment the end event
    // fires.
    close.LocalScale({{0, std::nullopt}, {0.08f, swell, Ease::OutQuad}, {0.3f, gone, Ease::InQuad}}, "Card")
        .Float(veilAlpha, veilNow, {{0, std::nullopt}, {0.3f, 0.f, Ease::InQuad}})
        .OnEnd("Disable");

    auto* animator = popup.AddComponent<Animator>();
    animator->AddState("Hidden", std::move(hidden));
    animator->AddState("Open", std::move(open));
    animator->AddState("Close", std::move(close));
    animator->AddTransition("Hidden", "Open").OnTrigger("Open");
    // Leaving from any state lets a quick tap close the popup while it is still popping in. The
    // Open trigger, by contrast, leads only out of Hidden.
    animator->AddTransition(Animator::kAnyState, "Close").OnTrigger("Close");
}

// A button with its short label below it. The popup clicks by itself, so
// the buttons only bounce.
Button* AddChoice(const std::string& name, GameObject* card, const char* svg, Vec2 offset, Vec2 size,
                  const Words& words, float labelGap, float fontSize, std::function<void()> onTap) {
    Button* button = AddIconButton(name, card, Art(svg), {0.5f, 0.5f}, offset, size, std::move(onTap), false);
    // The label hangs below the drawing: a button 150 high with a gap of 32 puts the label's
    // centre 107 under the button's.
    AddLabel("Label", &button->gameObject(), words, {0, -(size.y / 2 + labelGap)}, {460, 60}, fontSize, false,
             kTextColor);
    return button;
}

void AddReviewFlow() {
    // The object outlives scene loads, so a menu built a second time would add another one without
    // this check.
    if (RateNativo::Instance) return;
    GameObject* object = GameObject::Create("RateNativo");
    DontDestroyOnLoad(object);  // a flow under way goes on when the player leaves the menu
    object->AddComponent<RateNativo>();
}

}  // namespace

GameObject* AddRatePopup() {
    AddReviewFlow();

    Canvas* canvas = AddCanvas("RatePopup", kPopupOrder);
    GameObject* root = &canvas->gameObject();
    // On the canvas rather than on the popup, so the controller stays active while the popup is
    // switched off.
    auto* controller = root->AddComponent<RateController>();

    GameObject* popup = CreateUiObject("Popup", root);
    RectOf(*popup)->Stretch();
    auto* functions = popup->AddComponent<RateFunctions>();
    popup->AddComponent<PopupRate>();
    auto* click = popup->AddComponent<AudioSource>();
    click->SetClip(SoundSynth::Clip(GameSound::ButtonClick));
    controller->rateFunctions = functions;

    GameObject* veilObject = CreateUiObject("Veil", popup);
    RectOf(*veilObject)->Stretch();
    auto* veil = veilObject->AddComponent<Image>();
    veil->color = kVeilColor;  // clear at first; the animation darkens it

    Image* cardArt = AddArt("Card", popup, Art("card.svg"), {0.5f, 0.5f}, {0, -20}, kCardSize);
    // Taps on the card's empty parts fall through to the veil, which keeps them from the menu.
    cardArt->raycastTarget = false;
    GameObject* card = &cardArt->gameObject();
    AddArt("Heart", card, Art("heart.svg"), {0.5f, 0.5f}, {0, kCardSize.y / 2 - 10}, {220, 200})->raycastTarget = false;
    // Offsets count from the card's middle. The title spans 205 to 295 and the message 95 to 205,
    // so they meet without overlapping; a taller box for either needs a new offset.
    AddLabel("Title", card, kTitle, {0, 250}, {1000, 90}, 62, true, kTitleColor);
    AddLabel("Message", card, kMessage, {0, 150}, {920, 110}, 38, false, kTextColor);

    // The buttons are bound to the component created above, so it must exist before them.
    AddChoice("Yes", card, "stars.svg", {0, -10}, {640, 194}, kYes, 40, 44, Calls(functions, &RateFunctions::OpenRate));
    AddChoice("No", card, "no.svg", {-330, -250}, {150, 150}, kLater, 32, 36,
              Calls(functions, &RateFunctions::CloseRate));
    AddChoice("Never", card, "never.svg", {330, -255}, {124, 124}, kNever, 36, 30,
              Calls(functions, &RateFunctions::DontShowAgainRate));

    AddPopAnimation(*popup, *veil);
    popup->SetActive(false);
    return root;
}

}  // namespace rosalume
