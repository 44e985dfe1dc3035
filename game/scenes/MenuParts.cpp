/*
 * Turns design-pixel positions and sizes into UI objects, so a scene can be laid out as if every
 * screen were 1920x1080. The add functions create an object, place its rectangle and give it an
 * image whose sprite is rasterised for the current screen. The button functions build on those:
 * the image takes the tap, a bounce animator answers it, and the caller's handler is attached
 * last. Handlers hold weak handles, so a tap after its target is gone does nothing.
 */
#include "game/scenes/MenuParts.h"

#include <algorithm>
#include <cmath>

#include "ads/BannerClearance.h"
#include "ads/SafeAreaResizer.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/SvgArt.h"
#include "platform/ui/RectTransform.h"
#include "shell/AudioManager.h"
#include "shell/SoundSynth.h"

namespace rosalume::menu {

using namespace rl;

// The smaller of the two screen ratios wins: 1280x720 gives 0.67, and 2400x1080 gives 1 although
// its width ratio is 1.25. A view without a size yet gives 1, which keeps a zero out of the sprite
// resolution.
float ArtScale() {
    Vec2 view = Renderer::ViewSize();
    if (view.x <= 0 || view.y <= 0) return 1;
    return std::max(0.25f, std::min(view.x / kDesignWidth, view.y / kDesignHeight));
}

// Only the height sets the sprite's size; `size.x` is not used here. A picture 130 high on a
// 1280x720 screen is 1.3 units at about 66.7 pixels per unit, so about 87 pixels are rasterised.
SpritePtr ArtSprite(const std::string& svgPath, Vec2 size) {
    // `size.y` design pixels high at the canvas's 100 pixels per unit,
    // rasterised at the screen's scale.
    const float ppu = 100 * ArtScale();
    return SvgArt::MakeSprite(svgPath, size.y / 100, ppu);
}

Camera* AddCamera(Color background) {
    auto* object = GameObject::Create("Main Camera");
    object->SetTag("MainCamera");
    auto* camera = object->AddComponent<Camera>();
    // Half the visible height in units: 1080 / 200 = 5.4, so 1080 design pixels fill the view at
    // 100 pixels per unit.
    camera->orthographicSize = kDesignHeight / 200;
    camera->backgroundColor = background;
    return camera;
}

Canvas* AddCanvas(const std::string& name, int sortingOrder) {
    return MakeCanvas(*CreateUiObject(name, nullptr), sortingOrder);
}

Canvas* MakeCanvas(GameObject& object, int sortingOrder) {
    auto* canvas = object.AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {kDesignWidth, kDesignHeight};
    canvas->matchWidthOrHeight = 1;  // landscape: the height decides
    canvas->sortingOrder = sortingOrder;
    return canvas;
}

Image* AddArt(const std::string& name, GameObject* parent, const std::string& svgPath, Vec2 anchor, Vec2 offset,
              Vec2 size) {
    GameObject* object = CreateUiObject(name, parent);
    RectTransform* rect = RectOf(*object);
    // Anchor and pivot are the same point, so the offset runs between matching points: with {1, 1}
    // it moves the image's top right corner from the parent's top right corner, and negative
    // values go inwards.
    rect->SetAnchorsAndPivot(anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(offset);
    auto* image = object->AddComponent<Image>();
    image->sprite = ArtSprite(svgPath, size);
    image->preserveAspect = true;
    return image;
}

GameObject* AddControlsPanel(GameObject* parent, bool clearOfBanner) {
    GameObject* panel = CreateUiObject(kControlsPanel, parent);
    RectOf(*panel)->Stretch();
    panel->AddComponent<Vesperlin::SafeAreaResizer>();
    if (clearOfBanner) panel->AddComponent<Vesperlin::BannerClearance>();
    return panel;
}

// The sprite is rasterised for the full 1920x1080 design, whatever the parent's own size is.
Image* AddFullArt(const std::string& name, GameObject* parent, const std::string& svgPath) {
    GameObject* object = CreateUiObject(name, parent);
    RectOf(*object)->Stretch();
    auto* image = object->AddComponent<Image>();
    image->sprite = ArtSprite(svgPath, {kDesignWidth, kDesignHeight});
    return image;
}

namespace {

// For Still the clip has no keys, but the state must exist all the same because Bounce returns to
// it. Breathing swells by 6 percent and back every 1.8 seconds.
AnimationClip IdleClip(Idle idle) {
    AnimationClip clip("Idle");
    if (idle == Idle::Breathing)
        clip.LocalScale({{0, Vec3{1, 1, 1}},
                         {0.9f, Vec3{1.06f, 1.06f, 1}, Ease::InOutSine},
                         {1.8f, Vec3{1, 1, 1}, Ease::InOutSine}})
            .Loop();
    return clip;
}

}  // namespace

// Each tap restarts a short bounce, then the button goes back to its idle look.
void AddTapBounce(Button& button, bool click, Idle idle) {
    auto* animator = button.gameObject().AddComponent<Animator>();
    animator->AddState("Idle", IdleClip(idle));
    AnimationClip bounce("Bounce");
    bounce.LocalScale({{0, Vec3{1, 1, 1}},
                       {0.08f, Vec3{1.12f, 1.12f, 1}, Ease::OutQuad},
                       {0.22f, Vec3{1, 1, 1}, Ease::InOutQuad}});
    animator->AddState("Bounce", std::move(bounce));
    // From any state, Bounce included, so quick taps start the bounce over instead of waiting for
    // its end.
    animator->AddTransition(Animator::kAnyState, "Bounce").OnTrigger("Tap");
    animator->AddTransition("Bounce", "Idle").AtEnd();
    Ref<Animator> handle(animator);
    button.onClick.Add(animator, [handle, click] {
        if (Animator* a = handle.Get()) a->SetTrigger("Tap");
        // The bounce has been triggered by now; `click` only decides about the sound. Without an
        // audio manager the tap is silent.
        if (!click) return;
        if (AudioManager* audio = AudioManager::Instance.Get())
            audio->PlaySound(SoundSynth::Clip(GameSound::ButtonClick), 1);
    });
}

namespace {

// The bounce's handler is added before `onTap`, so the answer to the tap starts before the action.
// An empty `onTap` is not added, and such a button still bounces.
Button* MakeButton(Image& image, std::function<void()> onTap, bool click, Idle idle) {
    auto* button = image.gameObject().AddComponent<Button>();
    AddTapBounce(*button, click, idle);
    if (onTap) button->onClick.Add(button, std::move(onTap));
    return button;
}

}  // namespace

Button* AddIconButton(const std::string& name, GameObject* parent, const std::string& svgPath, Vec2 anchor,
                      Vec2 offset, Vec2 size, std::function<void()> onTap, bool click, Idle idle) {
    Image* image = AddArt(name, parent, svgPath, anchor, offset, size);
    return MakeButton(*image, std::move(onTap), click, idle);
}

Button* AddPlainButton(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 offset, Vec2 size,
                       std::function<void()> onTap, bool click) {
    GameObject* object = CreateUiObject(name, parent);
    RectTransform* rect = RectOf(*object);
    rect->SetAnchorsAndPivot(anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(offset);
    auto* image = object->AddComponent<Image>();
    image->color = Color::Clear();
    return MakeButton(*image, std::move(onTap), click, Idle::Still);
}

}  // namespace rosalume::menu
