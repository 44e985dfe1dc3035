#include "game/scenes/LogoScene.h"

#include <string>

#include "game/scenes/MenuParts.h"
#include "game/scenes/ServicesObject.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/RectTransform.h"
#include "shell/SoundSynth.h"
#include "shell/Splash_Lumaro.h"

using namespace rl;
using namespace rosalume::menu;

namespace {

constexpr const char* kArt = "art/logo/";
constexpr const char* kNextScene = "MainMenu";
constexpr Color kBackground = Color::Rgb(0xfff6fb);

std::string Art(const char* file) { return std::string(kArt) + file; }

struct Sparkle {
    const char* name;
    Vec2 offset;  // from the middle of the screen, design pixels
    float size;
    Color tint;
    float at;  // when it twinkles, seconds into the logo
};

// Around the star, lit one after another with the chime's rising notes.
constexpr Sparkle kSparkles[] = {
    {"Sparkle1", {-330, 300}, 130, Color::Rgb(0xffe066), 0.30f},
    {"Sparkle2", {320, 250}, 110, Color::Rgb(0xff9cc8), 0.45f},
    {"Sparkle3", {-300, -30}, 90, Color::Rgb(0x9fd4ff), 0.60f},
    {"Sparkle4", {340, -60}, 120, Color::Rgb(0xc7a8ff), 0.75f},
};

constexpr Vec3 Scale(float s) { return Vec3{s, s, 1}; }

// The whole logo as one clip on the logo's object: the star pops in with a
// bounce and asks for the chime as it appears, the name follows, each
// sparkle twinkles once, and the star then breathes until the switch.
AnimationClip LogoClip() {
    AnimationClip clip("Logo");
    clip.Event(0, "PlaySoundFromAnimation");
    clip.LocalScale({{0, Scale(0)}, {0.55f, Scale(1), Ease::OutBack}, {1.4f, Scale(1.04f), Ease::InOutSine},
                     {2.2f, Scale(1), Ease::InOutSine}},
                    "Mark");
    clip.LocalRotation({{0, -14.f}, {0.55f, 0.f, Ease::OutBack}}, "Mark");
    clip.LocalScale({{0, Scale(0)}, {0.3f, Scale(0)}, {0.75f, Scale(1), Ease::OutBack}}, "Name");
    for (const Sparkle& s : kSparkles) {
        clip.LocalScale({{0, Scale(0)},
                         {s.at, Scale(0)},
                         {s.at + 0.15f, Scale(1.2f), Ease::OutQuad},
                         {s.at + 0.35f, Scale(0.85f), Ease::InOutSine},
                         {s.at + 0.8f, Scale(0), Ease::InQuad}},
                        s.name);
        clip.LocalRotation({{0, 0.f}, {s.at, 0.f}, {s.at + 0.8f, 90.f, Ease::OutQuad}}, s.name);
    }
    return clip;
}

constexpr Vec2 kMarkSize{560, 560};
constexpr Vec2 kNameSize{780, 150};

}  // namespace

// The chime and the drawings, made before the scene is built: at start-up
// this runs while the screen is being made.
void PrepareLogoScene() {
    SoundSynth::Clip(GameSound::Logo);
    rosalume::PrepareServices();
    ArtSprite(Art("mark.svg"), kMarkSize);
    ArtSprite(Art("name.svg"), kNameSize);
    for (const Sparkle& s : kSparkles) ArtSprite(Art("sparkle.svg"), {s.size, s.size});
}

void BuildLogoScene(Scene&) {
    // Analytics and remote configuration start with the run, while the logo plays.
    rosalume::AddServices();
    AddCamera(kBackground);
    GameObject* canvas = &AddCanvas("Canvas", 0)->gameObject();

    GameObject* logo = CreateUiObject("Logo", canvas);
    RectOf(*logo)->Stretch();
    AddArt("Mark", logo, Art("mark.svg"), {0.5f, 0.5f}, {0, 110}, kMarkSize)->raycastTarget = false;
    AddArt("Name", logo, Art("name.svg"), {0.5f, 0.5f}, {0, -300}, kNameSize)->raycastTarget = false;
    for (const Sparkle& s : kSparkles) {
        Image* image = AddArt(s.name, logo, Art("sparkle.svg"), {0.5f, 0.5f}, s.offset, {s.size, s.size});
        image->color = s.tint;
        image->raycastTarget = false;
    }

    auto* sound = logo->AddComponent<AudioSource>();
    sound->SetClip(SoundSynth::Clip(GameSound::Logo));
    auto* splash = logo->AddComponent<Splash_Lumaro>();
    splash->sceneToGo = kNextScene;
    splash->audioSource = sound;
    logo->AddComponent<Animator>()->AddState("Logo", LogoClip());
}
