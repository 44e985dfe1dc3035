#include "game/scenes/MainMenuScene.h"

#include "game/scenes/MenuParts.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/RectTransform.h"
#include "shell/AudioManager.h"
#include "shell/FadeAnimController.h"
#include "shell/GameManager.h"
#include "shell/SoundSynth.h"
#include "shell/SplashManager.h"

using namespace rl;
using namespace rosalume::menu;

namespace {

constexpr const char* kArt = "art/title/";
constexpr Color kFadeColor = Color::Rgb(0xfff0f6);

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
// "MainMenu" is loaded again this copy destroys itself at once.
void AddGameManager() {
    GameObject* root = CreateUiObject("GameManager", nullptr);
    auto* gm = root->AddComponent<GameManager>();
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

// The grown-ups' area stand-in: a card over a veil, closed with its cross.
GameObject* AddParentalGate(GameObject* canvas) {
    GameObject* gate = CreateUiObject("ParentalGate", canvas);
    RectOf(*gate)->Stretch();
    auto* veil = gate->AddComponent<Image>();
    veil->color = Color(0.29f, 0.18f, 0.42f, 0.55f);  // takes the taps meant for the title
    Image* card = AddArt("Card", gate, Art("parental.svg"), {0.5f, 0.5f}, {0, 0}, {520, 520});
    card->raycastTarget = false;
    Ref<GameObject> handle(gate);
    AddIconButton("Close", gate, Art("close.svg"), {0.5f, 0.5f}, {300, 240}, {140, 140}, [handle] {
        if (GameObject* g = handle.Get()) g->SetActive(false);
    });
    gate->SetActive(false);
    return gate;
}

// The selection menu stand-in: one princess card.
GameObject* AddSelectionMenu(GameObject* canvas) {
    GameObject* menu = CreateUiObject("SelectionMenu", canvas);
    RectOf(*menu)->Stretch();
    AddFullArt("Background", menu, Art("background.svg"))->raycastTarget = false;
    // The card plays the game manager's own click, so it has none of its
    // own. Children tap again and again: once the trip has started, further
    // taps are ignored, so the dressing room is loaded once.
    AddIconButton(
        "Princess", menu, Art("princess_card.svg"), {0.5f, 0.5f}, {0, -20}, {400, 500},
        [] {
            GameManager* gm = GameManager::Instance.Get();
            if (!gm || gm->IsInvoking("DelayedLoad")) return;
            gm->LoadPrincesScene(0, 0, 0, 0, 0);
        },
        false);
    menu->SetActive(false);
    return menu;
}

GameObject* AddTitle(GameObject* canvas) {
    GameObject* title = CreateUiObject("Title", canvas);
    RectOf(*title)->Stretch();
    auto* splash = title->AddComponent<SplashManager>();

    AddFullArt("Background", title, Art("background.svg"))->raycastTarget = false;
    AddArt("Logo", title, Art("title.svg"), {0.5f, 1.f}, {0, -90}, {1000, 460})->raycastTarget = false;
    AddIconButton("Play", title, Art("play.svg"), {0.5f, 0.f}, {0, 170}, {300, 300},
                  Calls(splash, &SplashManager::OpenGame), true, Idle::Breathing);

    // One button, two faces: the switch shows the one that matches the
    // stored setting.
    GameObject* sound = &AddPlainButton("Sound", title, {1.f, 1.f}, {-kEdgeMargin, -kEdgeMargin}, {160, 160},
                                        Calls(splash, &SplashManager::ToggleSound))
                             ->gameObject();
    Image* on = AddArt("SoundOn", sound, Art("sound_on.svg"), {0.5f, 0.5f}, {0, 0}, {160, 160});
    Image* off = AddArt("SoundOff", sound, Art("sound_off.svg"), {0.5f, 0.5f}, {0, 0}, {160, 160});
    on->raycastTarget = off->raycastTarget = false;
    splash->soundOn = &on->gameObject();
    splash->soundOff = &off->gameObject();

    AddIconButton("Parental", title, Art("parental.svg"), {0.f, 1.f}, {kEdgeMargin, -kEdgeMargin}, {150, 150},
                  Calls(splash, &SplashManager::OpenParental));
    return title;
}

}  // namespace

void PrepareMainMenuScene() {
    for (GameSound s : {GameSound::MenuMusic, GameSound::ButtonClick, GameSound::GlitterLoop})
        SoundSynth::Clip(s);
}

void BuildMainMenuScene(Scene&) {
    AddGameManager();
    AddCamera(Color::Rgb(0xf3d9f4));
    GameObject* canvas = &AddCanvas("Canvas", 0)->gameObject();
    GameObject* title = AddTitle(canvas);
    GameObject* menu = AddSelectionMenu(canvas);
    GameObject* gate = AddParentalGate(canvas);
    auto* splash = title->GetComponent<SplashManager>();
    splash->selectionMenu = menu;
    splash->parental = gate;
}
