#include "game/scenes/PrincessGamePlaceholder.h"

#include "game/scenes/MenuParts.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "shell/AudioManager.h"
#include "shell/GameManager.h"
#include "shell/SoundListGame.h"
#include "shell/SoundSynth.h"
#include "shell/TestButtonGoToScene.h"

using namespace rl;
using namespace rosalume::menu;

namespace {

// Back from the dressing room: the fade covers the screen, then the menu
// scene loads behind it.
constexpr float kBackLoadDelay = 0.5f;

// Starts the dressing room's music when the scene starts.
class PlaceholderMusic : public Component {
public:
    // If either the sound list or the audio manager is absent, the scene simply stays silent.
    void Start() override {
        SoundListGame* sounds = SoundListGame::Instance.Get();
        AudioManager* audio = AudioManager::Instance.Get();
        if (sounds && audio) audio->PlayMusic(sounds->musicaFondo, 1);
    }
};

void AddSoundList(GameObject* root) {
    auto* list = root->AddComponent<SoundListGame>();
    list->botonesNormales = SoundSynth::Clip(GameSound::ButtonClick);
    list->musicaFondo = SoundSynth::Clip(GameSound::DressingMusic);
    list->clickhud = SoundSynth::Clip(GameSound::MenuClick);
    list->particulasCambioClip = SoundSynth::Clip(GameSound::ChangeBurst);
    list->pintarloop = SoundSynth::Clip(GameSound::PaintLoop);
    list->zoomInClip = SoundSynth::Clip(GameSound::ZoomIn);
    list->zoomOutClip = SoundSynth::Clip(GameSound::ZoomOut);
    list->photoSound = SoundSynth::Clip(GameSound::Shutter);
}

}  // namespace

void PreparePrincessGamePlaceholder() {
    // These are the same eight sounds that AddSoundList assigns, so a sound added there belongs
    // here too.
    for (GameSound s : {GameSound::DressingMusic, GameSound::ButtonClick, GameSound::MenuClick, GameSound::ChangeBurst,
                        GameSound::PaintLoop, GameSound::ZoomIn, GameSound::ZoomOut, GameSound::Shutter})
        SoundSynth::Clip(s);
}

void BuildPrincessGamePlaceholder(Scene&) {
    AddCamera(Color::Rgb(0xf7e4f3));
    GameObject* sounds = GameObject::Create("SoundListGame");
    AddSoundList(sounds);
    // Added after the list is filled, so musicaFondo is already set whenever Start runs.
    sounds->AddComponent<PlaceholderMusic>();

    GameObject* canvas = &AddCanvas("Canvas", 0)->gameObject();
    AddFullArt("Background", canvas, "art/title/dressing_room.svg")->raycastTarget = false;
    AddArt("Princess", canvas, "art/title/princess_card.svg", {0.5f, 0.5f}, {0, -40}, {480, 600})->raycastTarget =
        false;

    GameObject* back = nullptr;
    Button* button = AddIconButton("Back", canvas, "art/title/back.svg", {0.f, 1.f}, {kEdgeMargin, -kEdgeMargin},
                                   {160, 160}, nullptr);
    back = &button->gameObject();
    auto* jump = back->AddComponent<TestButtonGoToScene>();
    jump->m_sceneToGo = "MainMenu";
    Ref<TestButtonGoToScene> handle(jump);
    button->onClick.Add(button, [handle] {
        TestButtonGoToScene* j = handle.Get();
        // With a tap at 0 s the jump is due at 0.5 s; a second tap at 0.3 s finds it pending and
        // neither restarts the fade nor postpones the jump.
        if (!j || j->IsInvoking("GoToScene")) return;  // one trip back per tap, however many taps
        // Without a game manager the fade is skipped, but the scene change is still scheduled.
        if (GameManager* gm = GameManager::Instance.Get()) gm->InvokeFade();
        j->Invoke("GoToScene", kBackLoadDelay);
    });
}
