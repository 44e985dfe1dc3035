#include "game/scenes/PhotoScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/scenes/ArtWhileShown.h"
#include "game/scenes/MenuParts.h"
#include "makeover/PhotoCanvasController.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SvgArt.h"
#include "platform/ui/RectTransform.h"
#include "shell/HideInSeconds.h"

namespace rosalume::photo {

using namespace rl;
using menu::kEdgeMargin;

namespace {

constexpr float kFlashSeconds = 0.35f;
constexpr float kFlashDownscale = 4;
// The polaroid drawing is 400 x 460 with its picture window at 30..370 on
// both axes (from the top left); it is shown at this share of its size.
constexpr float kPolaroidScale = 0.7f;
constexpr float kPolaroidTilt = 6;  // degrees, counter-clockwise
// The backgrounds reach a little past the photo view, so a small move of the
// view camera shows no edge.
constexpr float kCoverMargin = 1.05f;

// Keeps a world object shown exactly while the screen it belongs to is.
class ShownWithScreen : public Component {
public:
    Ref<GameObject> target;
    void OnEnable() override {
        if (GameObject* t = target.Get()) t->SetActive(true);
    }
    void OnDisable() override {
        if (GameObject* t = target.Get()) t->SetActive(false);
    }
};

// Pale, in the picture's shape: the polaroid before the first picture.
SpritePtr UndevelopedPicture() {
    auto texture = Texture::Create(16, 9, TextureFormat::RGB24);
    texture->Fill(Color::Rgb(0xe9e1f2));
    texture->name = "Undeveloped photo";
    return Sprite::Create(texture, {0.5f, 0.5f}, 100);
}

GameObject* AddBackgrounds(const Setup& setup) {
    auto* list = GameObject::Create("PhotoBackgrounds", setup.worldParent);
    list->SetLayer(setup.backgroundLayer);

    float viewHeight = 2 * 5.f, viewAspect = static_cast<float>(kPictureWidth) / kPictureHeight;
    Vec3 centre{0, 0, 0};
    if (Camera* view = setup.camFinal) {
        viewHeight = 2 * view->orthographicSize;
        viewAspect = std::max(viewAspect, view->aspect());
        Vec3 at = view->transform().position();
        centre = {at.x, at.y, 0};
    }
    list->transform().SetPosition(centre);
    const Vec2 cover{viewHeight * viewAspect * kCoverMargin, viewHeight * kCoverMargin};
    // Rasterised at the screen's height or the picture's, whichever is finer.
    const float pixelsHigh = std::max(Renderer::ViewSize().y, static_cast<float>(kPictureHeight));
    const float ppu = pixelsHigh / viewHeight;

    // Sized as MakeSprite sizes the raster, without drawing it yet.
    auto spriteSize = [&](const std::string& path) {
        const Vec2 art = SvgArt::IntrinsicSize(path).value_or(Vec2{1, 1});
        const float aspect = art.y > 0 ? art.x / art.y : 1;
        const float h = static_cast<float>(std::max(1L, std::lround(cover.y * ppu)));
        const float w = static_cast<float>(std::max(1L, std::lround(cover.y * ppu * aspect)));
        return Vec2{w / ppu, h / ppu};
    };
    for (int i = 0; i < kBackgroundCount; ++i) {
        auto* bg = GameObject::Create("Background " + std::to_string(i), list);
        bg->SetLayer(setup.backgroundLayer);
        auto* sr = bg->AddComponent<SpriteRenderer>();
        const std::string path = "art/dressing/bg/photo-" + std::to_string(i) + ".svg";
        auto* art = bg->AddComponent<ArtWhileShown>();
        art->path = path;
        art->worldHeight = cover.y;
        art->pixelsPerUnit = ppu;
        // The first is the one the screen opens on: drawn at once, kept.
        art->keep = i == 0;
        if (art->keep) art->Take(*sr);
        sr->sortingOrder = setup.backgroundSortingOrder;
        const Vec2 size = spriteSize(path);
        const float scale = std::max(cover.x / size.x, cover.y / size.y);
        bg->transform().SetLocalScale({scale, scale, 1});
        bg->SetActive(i == 0);
    }
    return list;
}

Camera* AddPhotoCamera(const Setup& setup) {
    auto* object = GameObject::Create("PhotoCamera", setup.worldParent);
    auto* cam = object->AddComponent<Camera>();
    cam->targetTexture = RenderTexture::Create(kPictureWidth, kPictureHeight);
    cam->cullingMask = setup.photoCullingMask;
    cam->depth = 10;  // after the paint cameras, so the picture has this frame's paint
    if (Camera* view = setup.camFinal) {
        cam->orthographicSize = view->orthographicSize;
        cam->backgroundColor = view->backgroundColor;
        object->transform().SetPosition(view->transform().position());
    }
    // It draws only for the frame of a picture; the controller wakes it.
    cam->SetEnabled(false);
    return cam;
}

// The last picture, small and tilted, in a polaroid frame.
Image* AddPolaroid(GameObject* canvas) {
    const Vec2 frame{400 * kPolaroidScale, 460 * kPolaroidScale};
    Image* polaroid = menu::AddArt("Polaroid", canvas, "art/dressing/ui/polaroid.svg", {0, 0},
                                   {kEdgeMargin + 24, kEdgeMargin + 24}, frame);
    polaroid->raycastTarget = false;
    polaroid->transform().SetLocalRotation(kPolaroidTilt);

    // The window's centre is 30 drawing units above the frame's.
    GameObject* window = CreateUiObject("Picture", &polaroid->gameObject());
    RectTransform* rect = RectOf(*window);
    rect->SetAnchorsAndPivot({0.5f, 0.5f});
    rect->SetSizeDelta({340 * kPolaroidScale, 340 * kPolaroidScale});
    rect->SetAnchoredPosition({0, 30 * kPolaroidScale});
    auto* picture = window->AddComponent<Image>();
    picture->sprite = UndevelopedPicture();
    picture->preserveAspect = true;
    picture->raycastTarget = false;
    return picture;
}

// White over the whole screen, fading out; it hides itself and lets taps
// through while it shows.
GameObject* AddFlash(GameObject* canvas) {
    // Over the whole screen, as full art is, but rasterised at a quarter of
    // the screen's resolution each way and stretched: a soft glow with faint
    // rays, shown for a moment, for a sixteenth of the memory (the rays'
    // edges soften by up to 11 levels of 255 in its first frames).
    GameObject& object = *CreateUiObject("Flash", canvas);
    RectOf(object)->Stretch();
    auto* flash = object.AddComponent<Image>();
    flash->sprite = SvgArt::MakeSprite("art/dressing/ui/flash.svg", menu::kDesignHeight / 100,
                                       100 * menu::ArtScale() / kFlashDownscale);
    flash->raycastTarget = false;
    Ref<Image> image(flash);
    AnimationClip fade("Flash");
    fade.Float([image](float a) { if (Image* i = image.Get()) i->color.a = a; }, nullptr,
               {{0, 1.f}, {kFlashSeconds, 0.f, Ease::OutQuad}});
    auto* animator = object.AddComponent<Animator>();
    animator->AddState("Flash", std::move(fade));
    object.AddComponent<HideInSeconds>()->seconds = kFlashSeconds;
    object.SetActive(false);
    return &object;
}

}  // namespace

Parts BuildPhotoScreen(const Setup& setup) {
    if (!setup.camFinal)
        Log::Error("PhotoScreen: no view camera given; pictures keep the photo camera's own framing");
    if (!setup.onClose) Log::Error("PhotoScreen: no close action given; the close button does nothing");

    Parts parts;
    parts.bgList = AddBackgrounds(setup);
    parts.camFoto = AddPhotoCamera(setup);

    GameObject* canvas = &menu::AddCanvas("PhotoCanvas", setup.canvasSortingOrder)->gameObject();
    // Hidden before anything else goes on it: the permission check runs when
    // the dressing room shows it, not while the scene is built.
    canvas->SetActive(false);
    parts.canvas = canvas;

    auto* controller = canvas->AddComponent<PhotoCanvasController>();
    parts.controller = controller;
    canvas->AddComponent<ShownWithScreen>()->target = parts.bgList;
    parts.bgList->SetActive(false);

    // The controls and the polaroid keep inside the safe area and out of a
    // banner's band; the flash covers the whole screen.
    GameObject* controls = menu::AddControlsPanel(canvas, true);
    Image* picture = AddPolaroid(controls);
    // The shutter plays its own sound; the close action plays the dressing
    // room's click.
    menu::AddIconButton("Shutter", controls, "art/dressing/ui/shutter.svg", {0.5f, 0}, {0, kEdgeMargin}, {240, 240},
                        menu::Calls(controller, &PhotoCanvasController::Save), false);
    menu::AddIconButton("NextBackground", controls, "art/dressing/ui/next.svg", {1, 0.5f}, {-kEdgeMargin, 0},
                        {170, 170}, menu::Calls(controller, &PhotoCanvasController::NextBG));
    menu::AddIconButton("Close", controls, "art/dressing/ui/close.svg", {0, 1}, {kEdgeMargin, -kEdgeMargin},
                        {150, 150}, setup.onClose, false);
    GameObject* flash = AddFlash(canvas);  // last: over everything

    controller->camFoto = parts.camFoto;
    controller->camFinal = setup.camFinal;
    controller->screenshotRt = parts.camFoto->targetTexture;
    controller->flashCanvas = flash;
    controller->finalImage = picture;
    controller->bgList = parts.bgList;
    return parts;
}

}  // namespace rosalume::photo
