/*
 * Builds the grown-ups' area on a canvas of its own: a veil over the screens below, a gate card
 * with a keypad, and a panel card with links, an offer and a language picker. One
 * ParentalController joins them: the builders hand it the text, layout, animators and cards it
 * works with, and most buttons only call its methods. The controller is therefore created before
 * the cards. The whole area is assembled while switched off and is returned that way, so it
 * appears only once something activates it.
 */
#include "game/scenes/ParentalArea.h"

#include <string>

#include "game/scenes/MenuParts.h"
#include "game/scenes/ServicesObject.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/RemoteButton.h"
#include "shell/GameTextsContainer.h"
#include "shell/LangSelector.h"
#include "shell/ParentalController.h"
#include "shell/SetText.h"

using namespace rl;
using namespace rosalume::menu;

namespace rosalume {

namespace {

constexpr const char* kArt = "art/parental/";
std::string Art(const char* file) { return std::string(kArt) + file; }

constexpr Color kInk = Color::Rgb(0x4b2e6b);
constexpr Vec2 kGateSize{820, 960};
constexpr Vec2 kPanelSize{1500, 900};
// Keys repeat every 136 + 18 = 154 design pixels, across and down.
constexpr float kKey = 136, kKeyGap = 18;

Text* AddText(const std::string& name, GameObject* parent, const std::string& text, Vec2 anchor, Vec2 offset,
              Vec2 size, float fontSize, bool bold = false) {
    GameObject* object = CreateUiObject(name, parent);
    RectTransform* rect = RectOf(*object);
    rect->SetAnchorsAndPivot(anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(offset);
    auto* label = object->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->bold = bold;
    label->color = kInk;
    // A text often lies over a button, as a digit does on its key; it must let the tap through to
    // the image below.
    label->raycastTarget = false;
    return label;
}

// A label on a code of the text table: it shows the code's text in the
// game's language and follows the language when the grown-ups change it.
// It is authored in English, which a scene without a game manager keeps.
Text* AddLabel(const std::string& name, GameObject* parent, const std::string& code, Vec2 anchor, Vec2 offset,
               Vec2 size, float fontSize, bool bold = false) {
    // Without a text table the label starts out as the bare code, such as PANEL_RATE.
    std::string authored = code;
    if (GameTextsContainer* texts = GameTextsContainer::Instance.Get())
        authored = texts->texts_.GetText(LanguageCode::EN, code).str();
    Text* label = AddText(name, parent, authored, anchor, offset, size, fontSize, bold);
    // The English text above is only the starting value; this component needs the code to look up
    // the text of another language.
    label->gameObject().AddComponent<SetText>()->textCode = code;
    return label;
}

// A card that pops in each time it is switched on and shrinks away on
// "CloseTrigger".
Animator* AddPanelAnimation(GameObject& panel) {
    // Open is the default state, which is why the card pops in without any trigger: from 0.8 up to
    // 1.03 at 0.18 seconds, then to 1 at 0.26.
    auto* animator = panel.AddComponent<Animator>();
    AnimationClip open("Open");
    open.LocalScale({{0, Vec3{0.8f, 0.8f, 1}}, {0.18f, Vec3{1.03f, 1.03f, 1}, Ease::OutQuad}, {0.26f, Vec3{1, 1, 1}}});
    animator->AddState("Open", std::move(open));
    AnimationClip close("Close");
    close.LocalScale({{0, Vec3{1, 1, 1}}, {0.2f, Vec3{0.6f, 0.6f, 1}, Ease::InQuad}});
    animator->AddState("Close", std::move(close));
    animator->SetDefaultState("Open");
    // No transition leads out of Close, and the clip only shrinks the card to 0.6. Switching the
    // card off is not done by this animator.
    animator->AddTransition(Animator::kAnyState, "Close").OnTrigger("CloseTrigger");
    return animator;
}

GameObject* AddCard(const std::string& name, GameObject* parent, Vec2 size) {
    Image* card = AddArt(name, parent, Art("card.svg"), {0.5f, 0.5f}, {0, 0}, size);
    // The one card picture is stretched to whatever size is asked for, 820x960 for the gate and
    // 1500x900 for the panel.
    card->preserveAspect = false;
    card->raycastTarget = true;  // taps between the keys stay on the card
    return &card->gameObject();
}

// A rounded button with a word on it.
Button* AddWordButton(const std::string& name, GameObject* parent, const std::string& code, Vec2 size,
                      std::function<void()> onTap, float fontSize = 40) {
    // The centred anchor and zero offset are only a start: these buttons are put into layout
    // groups, which arrange them by their size.
    Image* pill = AddArt(name, parent, Art("pill.svg"), {0.5f, 0.5f}, {0, 0}, size);
    pill->preserveAspect = false;
    auto* button = pill->gameObject().AddComponent<Button>();
    AddTapBounce(*button, true);
    button->onClick.Add(button, std::move(onTap));
    // The label is 30 narrower and 10 lower than the pill, which keeps the word off the rounded
    // ends. It does not wrap, so a long translation stays on one line.
    Text* label = AddLabel("Label", &pill->gameObject(), code, {0.5f, 0.5f}, {0, 0}, size - Vec2{30, 10}, fontSize);
    label->color = Color::White();
    label->bold = true;
    label->wrap = false;
    return button;
}

// The gate: a question, the digits typed so far and a keypad 1-9, delete, 0.
GameObject* AddGate(GameObject* area, ParentalController* controller) {
    // Everything but the close button hangs from the card's top centre, so y offsets are negative
    // and count downwards. The field ends at -190 - 110 = -300, and the keys begin 20 below it.
    GameObject* gate = AddCard("Numeros", area, kGateSize);
    AddLabel("Title", gate, "PARENTAL_TITLE", {0.5f, 1}, {0, -40}, {760, 70}, 50, true);
    AddLabel("Question", gate, "PARENTAL_QUESTION", {0.5f, 1}, {0, -105}, {740, 80}, 32);
    Image* field = AddArt("Field", gate, Art("field.svg"), {0.5f, 1}, {0, -190}, {480, 110});
    field->preserveAspect = false;
    field->raycastTarget = false;
    Text* solution = AddText("Solution", gate, "", {0.5f, 1}, {0, -195}, {440, 100}, 64, true);
    // Starts empty; the controller is given this text as the place for the typed digits.
    controller->solution = solution;

    const float top = -320;
    // Column 1 is the middle one, at x 0. The last row starts at -320 - 3 * 154 = -782 and ends at
    // -918, which leaves 42 of the card's 960 below it.
    auto keyAt = [&](int row, int col) { return Vec2{(col - 1) * (kKey + kKeyGap), top - row * (kKey + kKeyGap)}; };
    auto addKey = [&](int digit, Vec2 at) {
        // `PutChar` takes the digit, so the key needs its own handler here; `Calls` only fits
        // methods without arguments. The weak handle makes a late tap harmless once the controller
        // is gone.
        Button* key = AddIconButton("Key " + std::to_string(digit), gate, Art("key.svg"), {0.5f, 1}, at, {kKey, kKey},
                                    [handle = Ref<ParentalController>(controller), digit] {
                                        if (ParentalController* c = handle.Get()) c->PutChar(digit);
                                    });
        AddText("Digit", &key->gameObject(), std::to_string(digit), {0.5f, 0.5f}, {0, 0}, {kKey, kKey}, 64, true);
    };
    // Digits fill the rows from the top left: 6 gives row 5 / 3 = 1 and column 5 % 3 = 2, so it
    // stands at (154, -474).
    for (int d = 1; d <= 9; ++d) addKey(d, keyAt((d - 1) / 3, (d - 1) % 3));
    // Zero goes under the 8, in the middle of the fourth row, with delete to its right; the place
    // on its left stays empty.
    addKey(0, keyAt(3, 1));
    AddIconButton("Delete", gate, Art("delete.svg"), {0.5f, 1}, keyAt(3, 2), {kKey, kKey},
                  Calls(controller, &ParentalController::DeleteChar));
    // Anchored by its own top right corner and moved out by 30 both ways, so the cross overhangs
    // the card's corner.
    AddIconButton("Close", gate, "art/title/close.svg", {1, 1}, {30, 30}, {130, 130},
                  Calls(controller, &ParentalController::CloseNumeros));
    controller->_animNumeros = AddPanelAnimation(*gate);
    return gate;
}

// The maker's offer of another game: the built-in one, or the one remote
// configuration gives once its picture has arrived.
void AddCrossPromotion(GameObject* parent, Vec2 offset) {
    // The button wants its handler at creation, but the RemoteButton can only be added to the
    // button's object afterwards. The handler therefore shares this slot, which is filled at the
    // end; until then a tap finds it empty and does nothing.
    auto press = std::make_shared<Ref<RemoteButton>>();
    Button* button = AddPlainButton("CrossPromo", parent, {0.5f, 0.5f}, offset, {kCrossPromoSize, kCrossPromoSize},
                                    [press] {
                                        if (RemoteButton* b = press->Get()) b->PressButton();
                                    });
    // The picture is a child because the button's own image is the clear one that takes the taps.
    // As a child it also follows the button's bounce.
    GameObject* offer = CreateUiObject("Offer", &button->gameObject());
    RectOf(*offer)->Stretch();
    auto* picture = offer->AddComponent<Image>();
    picture->preserveAspect = true;  // a remote picture may have any shape
    picture->raycastTarget = false;
    auto* remote = button->gameObject().AddComponent<RemoteButton>();
    remote->img = picture;
    *press = remote;
}

// The panel: the links in a column on the left; the maker's offer and the
// language picker on the right.
GameObject* AddPanel(GameObject* area, ParentalController* controller) {
    GameObject* panel = AddCard("Info", area, kPanelSize);
    AddLabel("Title", panel, "PANEL_TITLE", {0.5f, 1}, {0, -40}, {1200, 70}, 50, true);

    // The controller puts the column back at its anchored position (0, 0)
    // on every opening: its place on the card is its anchor.
    GameObject* links = CreateUiObject("Links", panel);
    RectTransform* column = RectOf(*links);
    // The anchor is a fraction of the card: 60 / 1500 = 0.04 from the left and 1 - 150 / 900 =
    // 0.83 from the bottom. With the top left pivot, the column starts 60 in and 150 down. An
    // offset written to the anchored position instead would be lost at the next opening.
    column->anchorMin = column->anchorMax = {60 / kPanelSize.x, 1 - 150 / kPanelSize.y};
    column->pivot = {0, 1};
    column->SetSizeDelta({840, 700});
    column->SetAnchoredPosition({0, 0});
    auto* layout = links->AddComponent<VerticalLayoutGroup>();
    // Five rows of 100 with four gaps of 22 take 588 of the column's 700, so one more row of this
    // height would still fit.
    layout->spacing = 22;
    layout->childAlignment = TextAnchor::UpperCenter;
    controller->hlg = layout;

    const Vec2 wide{700, 100};
    AddWordButton("Rate", links, "PANEL_RATE", wide, Calls(controller, &ParentalController::RateApp));
    AddWordButton("MoreGames", links, "PANEL_MORE_GAMES", wide, Calls(controller, &ParentalController::MoreGames));
    GameObject* social = CreateUiObject("Social", links);
    RectOf(*social)->SetSizeDelta({840, 100});
    auto* row = social->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 16;
    row->childAlignment = TextAnchor::MiddleCenter;
    // Four buttons of 198 and three gaps of 16 fill the row's 840 exactly; a fifth button needs
    // narrower ones.
    const Vec2 small{198, 100};
    AddWordButton("Twitter", social, "PANEL_TWITTER", small, Calls(controller, &ParentalController::OpenTwitter), 30);
    AddWordButton("Facebook", social, "PANEL_FACEBOOK", small, Calls(controller, &ParentalController::OpenFacebook), 30);
    AddWordButton("Instagram", social, "PANEL_INSTAGRAM", small, Calls(controller, &ParentalController::OpenInstagram), 30);
    AddWordButton("Tiktok", social, "PANEL_TIKTOK", small, Calls(controller, &ParentalController::OpenTiktok), 30);
    AddWordButton("Website", links, "PANEL_WEBSITE", wide, Calls(controller, &ParentalController::OpenLumaro));
    AddWordButton("Privacy", links, "PANEL_PRIVACY", wide, Calls(controller, &ParentalController::OpenPrivacy));

    AddCrossPromotion(panel, {380, 120});

    GameObject* language = CreateUiObject("Language", panel);
    RectTransform* place = RectOf(*language);
    place->SetAnchorsAndPivot({0.5f, 0.5f});
    place->SetSizeDelta({560, 200});
    // Counted from the card's centre, so the box spans 850 to 1410 across the card. The wide
    // buttons, centred in their column, end at 830, just left of it.
    place->SetAnchoredPosition({380, -300});
    AddLabel("Caption", language, "PANEL_LANGUAGE", {0.5f, 1}, {0, 0}, {560, 60}, 36);
    // The picker: each language by its own name, in the picker's order.
    auto* picker = language->AddComponent<LangSelector>();
    picker->parental = controller;
    // The position in this list is what ties a name to a language, so adding or moving one has to
    // be matched in the picker's own order.
    picker->langName = {"English", "Espa\u00f1ol", "Fran\u00e7ais", "Portugu\u00eas", "Italiano",
                        "\u0420\u0443\u0441\u0441\u043a\u0438\u0439"};
    AddIconButton("Left", language, Art("arrow_left.svg"), {0, 0}, {0, 0}, {120, 120},
                  Calls(picker, &LangSelector::MoverIzda));
    AddIconButton("Right", language, Art("arrow_right.svg"), {1, 0}, {0, 0}, {120, 120},
                  Calls(picker, &LangSelector::MoverDcha));
    // The name's 300 in the middle leave 130 on each side of the 560 wide box, so the arrows of
    // 120 stay 10 clear of it.
    picker->textPointer = AddText("Name", language, "English", {0.5f, 0}, {0, 10}, {300, 100}, 44, true);

    AddIconButton("Close", panel, "art/title/close.svg", {1, 1}, {30, 30}, {130, 130},
                  Calls(controller, &ParentalController::CloseInfo));
    // The controller holds one animator per card, this one and `_animNumeros`, so each card can be
    // closed without the other.
    controller->_animInfo = AddPanelAnimation(*panel);
    return panel;
}

}  // namespace

// The canvas is drawn through `camera` and sorted by `kParentalAreaOrder`, which places it
// relative to the other canvases. The caller gets the inactive root object.
GameObject* AddParentalArea(Camera* camera) {
    GameObject* area = CreateUiObject("ParentalGate", nullptr);
    Canvas* canvas = MakeCanvas(*area, kParentalAreaOrder);
    canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    // Fields are set before the area first runs; it starts inactive.
    area->SetActive(false);
    auto* controller = area->AddComponent<ParentalController>();
    // Created before the two cards, so as the earlier sibling it lies behind them: they are drawn
    // over it and get their taps first.
    GameObject* veilObject = CreateUiObject("Veil", area);
    RectOf(*veilObject)->Stretch();
    auto* veil = veilObject->AddComponent<Image>();
    veil->color = Color(0.29f, 0.18f, 0.42f, 0.55f);  // takes the taps meant for the screens below
    controller->numeros = AddGate(area, controller);
    controller->info = AddPanel(area, controller);
    return area;
}

}  // namespace rosalume
