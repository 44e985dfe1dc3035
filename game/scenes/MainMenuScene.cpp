#include "game/scenes/MainMenuScene.h"

#include "ads/AppOpenAdLoading.h"
#include "ads/ModifyConsentButton.h"
#include "game/scenes/DressingRoomParts.h"
#include "game/scenes/MenuParts.h"
#include "game/scenes/ParentalArea.h"
#include "game/scenes/RatePopup.h"
#include "game/scenes/PrincessCards.h"
#include "game/scenes/ServicesObject.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "services/RemoteButton.h"
#include "shell/AudioManager.h"
#include "shell/FadeAnimController.h"
#include "shell/GameManager.h"
#include "shell/GameTextsContainer.h"
#include "shell/MainMenuController.h"
#include "shell/SoundSynth.h"
#include "shell/SetImageByLang.h"
#include "shell/SplashManager.h"
#include "shell/UIBodyInfo.h"

using namespace rl;
using namespace rosalume;
using namespace rosalume::menu;

namespace {

constexpr const char* kArt = "art/title/";
constexpr Color kFadeColor = Color::Rgb(0xfff0f6);
// The launch cover: over the menu's canvas and the cards, under the
// grown-ups' area.
constexpr int kCoverOrder = 400;
constexpr Color kCoverColor = kFadeColor;

std::string Art(const char* file) { return std::string(kArt) + file; }

// The overlay fades in over half a second, fully covers the screen at 0.5 s
// (when scene changes and the title's transition happen), fades out and then
// hides itself through FadeAnimController.Disable.
void AddFadeAnimation(GameObject& fade, Image& image) {
    Ref<Image> target(&image);
    AnimationClip clip("Fade");
    auto setAlpha = [target](float a) {
        if (Image* i = target.Get()) i->color.a = a;
    };
    clip.Float(setAlpha, nullptr, {{0, 0.f}, {0.5f, 1.f, Ease::InOutSine}, {1.f, 0.f, Ease::InOutSine}})
        .OnEnd("Disable");
    auto* animator = fade.AddComponent<Animator>();
    animator->AddState("Fade", std::move(clip));
}

}  // namespace

// The game manager's object: it survives every load with its children, the
// fade overlay on a canvas above everything and the audio manager. Placed in
// the scene first, so the audio manager finds the stored sound switch; when
// "MainMenu" is loaded again this copy destroys itself at once. The text
// table's container rides on the same object: every scene with a game
// manager has the labels' texts.
void AddGameManager() {
    AddServices();
    GameObject* root = CreateUiObject("GameManager", nullptr);
    auto* gm = root->AddComponent<GameManager>();
    root->AddComponent<GameTextsContainer>();
    gm->backgroundMusic = SoundSynth::Clip(GameSound::MenuMusic);
    gm->buttonClip = SoundSynth::Clip(GameSound::ButtonClick);
    gm->gliterSoundLoop = SoundSynth::Clip(GameSound::GlitterLoop);

    MakeCanvas(*root, 1000);  // above every scene's own canvas

    GameObject* fade = CreateUiObject("Fade", root);
    RectOf(*fade)->Stretch();
    auto* image = fade->AddComponent<Image>();
    image->color = Color(kFadeColor.r, kFadeColor.g, kFadeColor.b, 0);
    image->raycastTarget = true;  // no taps reach the screen while it changes
    fade->AddComponent<FadeAnimController>();
    AddFadeAnimation(*fade, *image);
    fade->SetActive(false);
    gm->fade = fade;

    GameObject::Create("AudioManager", root)->AddComponent<AudioManager>();
}

namespace {

// The selection menu: a row of princess cards in a scroll view that glides
// in each time the menu opens, and the back arrow to the title.
GameObject* AddSelectionMenu(GameObject* canvas) {
    GameObject* menu = CreateUiObject("SelectionMenu", canvas);
    RectOf(*menu)->Stretch();
    auto* controller = menu->AddComponent<MainMenuController>();
    AddFullArt("Background", menu, Art("background.svg"))->raycastTarget = false;

    // The whole screen scrolls; drags that start between the cards too.
    GameObject* view = CreateUiObject("Princesses", menu);
    RectOf(*view)->Stretch();
    view->AddComponent<Image>()->color = Color::Clear();
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    scroll->movementType = ScrollMovement::Elastic;

    // The content's pivot is the first card's centre, anchored at the
    // screen's centre: at rest the first princess stands in the middle. The
    // margins let the ends of the row reach the middle on screens up to 21:9
    // wide, and make the row long enough that the glide-in starts inside
    // the view's bounds, where the view leaves the row to the glide.
    const auto& looks = cards::Looks();
    const float margin = kDesignHeight * 21 / 9 / 2;
    const float length = 2 * margin + (looks.size() - 1) * cards::kCardSpacing;
    GameObject* content = CreateUiObject("Content", view);
    RectTransform* row = RectOf(*content);
    row->SetAnchorsAndPivot({0.5f, 0.5f});
    row->pivot = {margin / length, 0.5f};
    row->SetSizeDelta({length, cards::kCardHeight});
    row->SetAnchoredPosition({0, 0});
    for (size_t i = 0; i < looks.size(); ++i) {
        UIBodyInfo* card = cards::AddPrincessCard(content, static_cast<int>(i), looks[i], scroll);
        RectOf(card->gameObject())->SetAnchoredPosition({margin + i * cards::kCardSpacing, 0});
    }
    scroll->content = row;
    controller->content = row;

    AddIconButton("Back", AddControlsPanel(menu, false), Art("back.svg"), {0.f, 1.f}, {kEdgeMargin, -kEdgeMargin},
                  {150, 150}, Calls(controller, &MainMenuController::BackToMain));
    menu->SetActive(false);
    return menu;
}

GameObject* AddTitle(GameObject* canvas) {
    GameObject* title = CreateUiObject("Title", canvas);
    RectOf(*title)->Stretch();
    auto* splash = title->AddComponent<SplashManager>();

    AddFullArt("Background", title, Art("background.svg"))->raycastTarget = false;
    AddArt("Logo", title, Art("title.svg"), {0.5f, 1.f}, {0, -90}, {1000, 460})->raycastTarget = false;
    // The logo's subtitle, drawn in each language: a picture that follows the
    // language the grown-ups choose.
    const Vec2 subtitleSize{760, 96};
    Image* subtitle = AddArt("Subtitle", title, Art("subtitle_en.svg"), {0.5f, 1.f}, {0, -530}, subtitleSize);
    subtitle->raycastTarget = false;
    auto* byLanguage = subtitle->gameObject().AddComponent<SetImageByLang>();
    for (auto [language, file] : {std::pair{LanguageCode::EN, "en"}, {LanguageCode::ES, "es"}, {LanguageCode::FR, "fr"},
                                  {LanguageCode::PT, "pt"}, {LanguageCode::IT, "it"}, {LanguageCode::DE, "de"},
                                  {LanguageCode::RU, "ru"}})
        byLanguage->langImages.push_back({ArtSprite(std::string(kArt) + "subtitle_" + file + ".svg", subtitleSize), language});
    GameObject* controls = AddControlsPanel(title, false);
    AddIconButton("Play", controls, Art("play.svg"), {0.5f, 0.f}, {0, 170}, {300, 300},
                  Calls(splash, &SplashManager::OpenGame), true, Idle::Breathing);

    // One button, two faces: the switch shows the one that matches the
    // stored setting.
    GameObject* sound = &AddPlainButton("Sound", controls, {1.f, 1.f}, {-kEdgeMargin, -kEdgeMargin}, {160, 160},
                                        Calls(splash, &SplashManager::ToggleSound))
                             ->gameObject();
    Image* on = AddArt("SoundOn", sound, Art("sound_on.svg"), {0.5f, 0.5f}, {0, 0}, {160, 160});
    Image* off = AddArt("SoundOff", sound, Art("sound_off.svg"), {0.5f, 0.5f}, {0, 0}, {160, 160});
    on->raycastTarget = off->raycastTarget = false;
    // The stored face from the start, as the title's component will show
    // it: the component starts only once a launch cover is done.
    const bool soundOn = Settings::GetInt(AudioManager::SoundKey(), 1) == 1;
    on->gameObject().SetActive(soundOn);
    off->gameObject().SetActive(!soundOn);
    splash->soundOn = &on->gameObject();
    splash->soundOff = &off->gameObject();

    AddIconButton("Parental", controls, Art("parental.svg"), {0.f, 1.f}, {kEdgeMargin, -kEdgeMargin}, {150, 150},
                  Calls(splash, &SplashManager::OpenParental));

    // The grown-ups' privacy choice, there only while the consent service
    // lets them change it.
    auto* consent = title->AddComponent<Vesperlin::ModifyConsentButton>();
    consent->_buttonObject = &AddIconButton("Consent", controls, Art("privacy.svg"), {0.f, 0.f},
                                            {kEdgeMargin, kEdgeMargin}, {130, 130},
                                            Calls(consent, &Vesperlin::ModifyConsentButton::ButtonClick))
                                  ->gameObject();
    return title;
}

// The cover's look: the crown breathing in the middle of a soft screen, and
// sparkles twinkling around it one after another, round and round.
struct CoverSparkle {
    const char* name;
    Vec2 offset;  // from the crown's centre, design pixels
    float size;
    Color tint;
    float at;  // when it twinkles in the clip's loop
};
constexpr float kCoverLoop = 1.6f;
constexpr CoverSparkle kCoverSparkles[] = {
    {"Sparkle1", {-300, 190}, 110, Color::Rgb(0xffe066), 0.0f},
    {"Sparkle2", {290, 150}, 90, Color::Rgb(0xff9cc8), 0.4f},
    {"Sparkle3", {-260, -170}, 80, Color::Rgb(0x9fd4ff), 0.8f},
    {"Sparkle4", {310, -130}, 100, Color::Rgb(0xc7a8ff), 1.2f},
};

AnimationClip CoverClip() {
    constexpr auto scale = [](float s) { return Vec3{s, s, 1}; };
    AnimationClip clip("Waiting");
    clip.LocalScale({{0, scale(1)}, {kCoverLoop / 2, scale(1.07f), Ease::InOutSine}, {kCoverLoop, scale(1), Ease::InOutSine}},
                    "Crown");
    for (const CoverSparkle& s : kCoverSparkles)
        clip.LocalScale({{0, scale(0)},
                         {s.at, scale(0)},
                         {s.at + 0.15f, scale(1.1f), Ease::OutQuad},
                         {s.at + 0.4f, scale(0), Ease::InQuad},
                         {kCoverLoop, scale(0)}},
                        s.name);
    return clip.SetLength(kCoverLoop).Loop();
}

// The launch cover: a canvas of its own, drawn by the menu's camera over the
// title and the selection menu and under the grown-ups' gate (the stand-ins'
// pages draw over everything). Its screen is hidden until the component
// shows it; while it shows it takes every tap, so nothing under it reacts.
// Built before the title, so that its start comes before the title's own in
// the first frame and can hold the title's timed steps from the beginning.
Vesperlin::AppOpenAdLoading* AddLaunchCover(Camera* camera) {
    GameObject* root = CreateUiObject("LaunchCover", nullptr);
    Canvas* canvas = MakeCanvas(*root, kCoverOrder);
    canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    auto* loading = root->AddComponent<Vesperlin::AppOpenAdLoading>();

    GameObject* cover = CreateUiObject("Cover", root);
    RectOf(*cover)->Stretch();
    auto* veil = cover->AddComponent<Image>();
    veil->color = kCoverColor;
    veil->raycastTarget = true;
    AddArt("Crown", cover, "art/dressing/ui/crown.svg", {0.5f, 0.5f}, {0, 20}, {440, 440})->raycastTarget = false;
    for (const CoverSparkle& s : kCoverSparkles) {
        Image* sparkle = AddArt(s.name, cover, "art/logo/sparkle.svg", {0.5f, 0.5f}, {s.offset.x, 20 + s.offset.y},
                                {s.size, s.size});
        sparkle->color = s.tint;
        sparkle->raycastTarget = false;
        sparkle->transform().SetLocalScale({0, 0, 1});
    }
    cover->AddComponent<Animator>()->AddState("Waiting", CoverClip());
    cover->SetActive(false);  // until the component shows it
    loading->m_loadingObject = cover;
    return loading;
}

// While the cover is up the title waits: its buttons take no taps and its
// timed lead to the selection menu has not begun (its component is off until
// the cover is done). Without a cover both happen within the first frame.
void HoldTitleUnderCover(Vesperlin::AppOpenAdLoading& loading, GameObject& title) {
    Ref<GameObject> screen(&title);
    auto held = std::make_shared<std::vector<Ref<Button>>>();
    loading.m_StopApp.push_back([screen, held] {
        GameObject* t = screen.Get();
        if (!t) return;
        if (auto* splash = t->GetComponent<SplashManager>()) splash->SetEnabled(false);
        for (Button* b : t->GetComponentsInChildren<Button>(true)) {
            if (!b->interactable) continue;
            b->interactable = false;
            held->emplace_back(b);
        }
    });
    loading.m_InitApp.push_back([screen, held] {
        for (auto& b : *held)
            if (Button* button = b.Get()) button->interactable = true;
        held->clear();
        if (GameObject* t = screen.Get())
            if (auto* splash = t->GetComponent<SplashManager>()) splash->SetEnabled(true);
    });
}

}  // namespace

void PrepareMainMenuScene() {
    for (GameSound s : {GameSound::MenuMusic, GameSound::ButtonClick, GameSound::GlitterLoop})
        SoundSynth::Clip(s);
    cards::PrepareCardArt();
}

void BuildMainMenuScene(Scene&) {
    AddGameManager();
    Camera* camera = AddCamera(Color::Rgb(0xf3d9f4));
    // Drawn by the camera, so the cards' drawings lie in the same world as
    // the screen (their size follows their distance from its centre).
    Canvas* screen = AddCanvas("Canvas", 0);
    screen->renderMode = CanvasRenderMode::ScreenSpaceCamera;
    screen->worldCamera = camera;
    GameObject* canvas = &screen->gameObject();
    Vesperlin::AppOpenAdLoading* cover = AddLaunchCover(camera);
    GameObject* title = AddTitle(canvas);
    HoldTitleUnderCover(*cover, *title);
    GameObject* menu = AddSelectionMenu(canvas);
    GameObject* gate = AddParentalArea(camera);
    // The cards are hidden until the title gives way: the looks they show
    // go to GL on the first frame, so the row glides in without a stall.
    rosalume::dressing::AddArtUploadOfScreens(canvas, {menu, gate, cover->m_loadingObject.Get()});
    auto* splash = title->GetComponent<SplashManager>();
    splash->selectionMenu = menu;
    splash->parental = gate;
    menu->GetComponent<MainMenuController>()->splashScreen = title;
    AddRatePopup();
}
