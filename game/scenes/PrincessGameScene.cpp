// "PrincessGame": the dressing room.
//
// The chosen princess stands in the middle of her room, the camera framing
// her whole above the trays along the bottom of the screen. The main menu's
// row opens the face menu (which zooms on her face) and the dress-up trays;
// the face menu's row opens the makeup trays and the eyes, earrings and hair
// trays; the hand button swaps her for a close view of her hand to paint
// her nails. A tray item is put on by a tap or by dragging it up out of its
// tray; makeup items arm a brush that paints with the finger. The camera
// button at the top right opens the photo mode; the back button at the top
// left goes back one menu, and from the main menu back to the princesses.
#include "game/scenes/PrincessGameScene.h"

#include <string>

#include "game/scenes/DressingRoomParts.h"
#include "game/scenes/MainMenuScene.h"
#include "game/scenes/MenuParts.h"
#include "game/scenes/PhotoScreen.h"
#include "game/scenes/PrincessPieces.h"
#include "makeover/PrincessPaintController.h"
#include "makeover/VestidorController.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "shell/GameManager.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SvgArt.h"
#include "platform/ui/RectTransform.h"
#include "shell/SoundListGame.h"
#include "shell/SoundSynth.h"

using namespace rl;
using namespace rosalume;
using namespace rosalume::dressing;
using namespace rosalume::menu;

namespace {

using Status = VestidorController::VestidorStatus;

constexpr const char* kUi = "art/dressing/ui/";
constexpr const char* kDoll = "art/dressing/doll/";

std::string Ui(const char* file) { return std::string(kUi) + file; }
std::string DollPart(const std::string& stem, int i, const char* suffix = "") {
    return std::string(kDoll) + stem + "-" + std::to_string(i) + suffix + ".svg";
}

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

// The room behind the princess, covering the widest view; the screen sees
// it, the photo camera does not (photos get their own backgrounds).
void AddRoom() {
    auto* room = GameObject::Create("Room");
    room->SetLayer(kRoomLayer);
    // Every framing lies inside it: the body view's bottom, the crown
    // view's top.
    const float bottom = kBodyView.centre.y - kBodyView.halfHeight, top = kCrownView.centre.y + kCrownView.halfHeight;
    const float height = (top - bottom) * 1.02f;
    room->transform().SetPosition({kBodyView.centre.x, (top + bottom) / 2, 0});
    auto* sr = room->AddComponent<SpriteRenderer>();
    sr->sprite = SvgArt::MakeSprite("art/dressing/bg/room.svg", height, PixelsPerUnit(kBodyView));
    sr->sortingOrder = -100;
}

// The device's back key does what the back arrow on the screen does: it
// closes the photo mode when that is open, else presses the back button
// that shows. Nothing while the fade covers a change, as taps do nothing
// then either.
class BackKey : public Component {
public:
    Ref<GameObject> photoClose;
    std::vector<Ref<GameObject>> backButtons;  // the one that shows is pressed

    BackKey() { UseUpdate(); }
    void Update() override {
        if (!Input::GetBackDown()) return;
        if (GameManager* gm = GameManager::Instance.Get(); gm && gm->fade && gm->fade->activeInHierarchy()) return;
        if (Press(photoClose)) return;
        for (auto& b : backButtons)
            if (Press(b)) return;
    }

private:
    static bool Press(const Ref<GameObject>& object) {
        if (!object || !object->activeInHierarchy()) return false;
        auto* button = object->GetComponent<Button>();
        if (!button || !button->interactable) return false;
        button->Press();
        return true;
    }
};

// Locked items: the last two of a tray of five or more, the last of a
// shorter one. They open after a rewarded ad.
bool Locked(int index, int count) { return count >= 5 ? index >= count - 2 : index == count - 1; }

struct Trays {
    VestidorController* room;
    GameObject* canvas;

    GameObject* Fill(const char* name, const std::vector<Picture>& pictures) {
        GameObject* group = AddGroup(name, canvas);
        Tray tray = AddTray(group);
        const int count = static_cast<int>(pictures.size());
        for (int i = 0; i < count; ++i) AddTrayItem(tray, pictures[i], Locked(i, count), room);
        group->SetActive(false);
        return group;
    }
    // One coloured picture per colour of a palette.
    GameObject* Colours(const char* name, const char* path, const char* slot, const std::vector<unsigned>& colours) {
        std::vector<Picture> pictures;
        for (unsigned c : colours) pictures.push_back(Plain(Ui(path), {{slot, Color::Rgb(c)}}));
        return Fill(name, pictures);
    }
    // One picture per doll drawing of a slot.
    GameObject* Looks(const char* name, const std::string& stem, int count) {
        std::vector<Picture> pictures;
        for (int i = 0; i < count; ++i) pictures.push_back(Doll({DollPart(stem, i)}));
        return Fill(name, pictures);
    }
};

// A row of open-buttons on a strip: icon and operation.
struct Opener {
    const char* icon;
    void (VestidorController::*open)();
};
GameObject* Menu(const char* name, GameObject* canvas, VestidorController* room, const std::vector<Opener>& openers) {
    GameObject* group = AddGroup(name, canvas);
    const int count = static_cast<int>(openers.size());
    for (int i = 0; i < count; ++i)
        AddMenuButton(group, i, count, Plain(Ui(openers[i].icon)), Calls(room, openers[i].open));
    return group;
}

void BuildMenus(VestidorController& v, GameObject* canvas) {
    using V = VestidorController;
    const auto& p = princess::Colours();
    v.mainButtons = Menu("mainButtons", canvas, &v,
                         {{"face.svg", &V::OpenEditFaceButtons}, {"dress.svg", &V::OpenDressButton},
                          {"crown.svg", &V::OpenCrownButton}, {"necklace.svg", &V::OpenNecklaceButton},
                          {"bag.svg", &V::OpenBagButton}, {"shoes.svg", &V::OpenShoesButton},
                          {"hand.svg", &V::OpenEditHandsButton}});
    v.editFaceButtons = Menu("editFaceButtons", canvas, &v,
                             {{"eyes.svg", &V::OpenEditEyesButtons}, {"lips.svg", &V::OpenLipsButton},
                              {"eyeshadow.svg", &V::OpenEyeMakeUPButton}, {"mascara.svg", &V::OpenEyeLashesButton},
                              {"blush.svg", &V::OpenMakeUpButton}, {"earrings.svg", &V::OpenEarringsButton},
                              {"hair.svg", &V::OpenHairButton}});
    v.editFaceButtons->SetActive(false);

    Trays trays{&v, canvas};
    std::vector<Picture> eyes;
    for (unsigned iris : p.irises) eyes.push_back(Plain("art/princess/eye.svg", {{"iris", Color::Rgb(iris)}}));
    v.eyesButtons = trays.Fill("eyesButtons", eyes);
    v.lipsButtons = trays.Colours("lipsButtons", "lipstick-tube.svg", "lips", p.lipsticks);
    v.eyeMakeUpButtons = trays.Colours("eyeMakeUpButtons", "shadow-pot.svg", "shadow", p.eyeShadows);
    v.eyeLashesButtons = trays.Colours("eyeLashesButtons", "lashes-wand.svg", "lashes", p.mascaras);
    v.makeUpButtons = trays.Colours("makeUpButtons", "blush-compact.svg", "blush", p.blushes);
    std::vector<Picture> earrings, hair;
    for (int i = 0; i < princess::kEarrings; ++i) earrings.push_back(Plain(DollPart("earring", i, "-icon")));
    // A hair style is shown on a head, so it reads as hair.
    for (int i = 0; i < princess::kHairStyles; ++i)
        hair.push_back(Doll({DollPart("hair", i, "-back"), std::string(kDoll) + "head.svg", DollPart("hair", i, "-front")},
                            {{"skin", Color::Rgb(p.skins[1])}}));
    v.earringButtons = trays.Fill("earringButtons", earrings);
    v.hairButtons = trays.Fill("hairButtons", hair);
    v.crownsButtons = trays.Looks("crownsButtons", "crown", princess::kCrowns);
    v.bagsButtons = trays.Looks("bagsButtons", "bag", princess::kBags);
    v.necklaceButtons = trays.Looks("necklaceButtons", "necklace", princess::kNecklaces);
    v.shoesButtons = trays.Looks("shoesButtons", "shoes", princess::kShoes);
    v.dressButtons = trays.Looks("dressButtons", "dress", princess::kDresses);
    v.editHandButtons = trays.Colours("editHandButtons", "polish-bottle.svg", "polish", p.polishes);

    // The back buttons share the top left corner; one shows at a time.
    auto back = [&](const char* name, void (V::*op)()) {
        Button* b = AddIconButton(name, canvas, Ui("back.svg"), {0.f, 1.f}, {kEdgeMargin, -kEdgeMargin}, {170, 170},
                                  Calls(&v, op), false);
        return &b->gameObject();
    };
    v.backButtonSeleccion = back("backButtonSeleccion", &V::OpenMainButtons);
    v.backButtonMain = back("backButtonMain", &V::OpenMainButtons);
    v.backButtonFace = back("backButtonFace", &V::OpenEditFaceButtons);
    v.backButtonMain->SetActive(false);
    v.backButtonFace->SetActive(false);
    AddIconButton("Camera", canvas, Ui("camera.svg"), {1.f, 1.f}, {-kEdgeMargin, -kEdgeMargin}, {170, 170},
                  Calls(&v, &V::OpenCLosePhoto), false);
}

// One burst template per dress-up slot, where that slot sits on her.
void AddChangeBursts(VestidorController& v) {
    const Vec2 c = kFaceCentre;
    auto at = [c](float x, float y) { return princess::FromDoll(c, {x, y}); };
    const Color gold = Color::Rgb(0xffe27a), pink = Color::Rgb(0xffb3d9), lilac = Color::Rgb(0xd9c2ff);
    v.changeParticleEyes = ChangeBurst("changeParticleEyes", at(350, 270), lilac, 6);
    v.changeParticleEarrings = ChangeBurst("changeParticleEarrings", at(350, 320), gold, 8);
    v.changeParticleHair = ChangeBurst("changeParticleHair", at(350, 200), pink, 12);
    v.changeParticleCrowns = ChangeBurst("changeParticleCrowns", at(350, 80), gold, 9);
    v.changeParticleHadnbag = ChangeBurst("changeParticleHadnbag", at(530, 800), pink, 8);
    v.changeParticleNecklace = ChangeBurst("changeParticleNecklace", at(350, 540), gold, 7);
    v.changeParticleShoes = ChangeBurst("changeParticleShoes", at(350, 1060), lilac, 8);
    v.changeParticleDress = ChangeBurst("changeParticleDress", at(350, 780), pink, 16);
}

}  // namespace

void PreparePrincessGameScene() {
    for (GameSound s : {GameSound::DressingMusic, GameSound::ButtonClick, GameSound::MenuClick, GameSound::ChangeBurst,
                        GameSound::PaintLoop, GameSound::ZoomIn, GameSound::ZoomOut, GameSound::Shutter})
        SoundSynth::Clip(s);
}

void BuildPrincessGameScene(Scene&) {
    // Started on its own (tests, demos) the dressing room brings the game
    // manager; coming from the menu, this copy removes itself at once.
    AddGameManager();
    AddSoundList(GameObject::Create("SoundListGame"));

    const unsigned screenLayers =
        princess::kMainCameraLayers | (1u << kRoomLayer) | (1u << kPhotoBackgroundLayer);
    Animator* focus = AddDressingCamera(screenLayers, Color::Rgb(0xf7e4f3));
    AddRoom();

    princess::RigLayout layout;
    layout.wholePrincess = true;
    layout.faceCentre = kFaceCentre;
    layout.faceTexels = 1024;
    layout.handCentre = kHandCentre;
    layout.handArea = 2 * princess::kPaintAreaSize;
    layout.handTexels = 1024;
    layout.faceArtPpu = PixelsPerUnit(kFaceView);
    layout.bodyArtPpu = PixelsPerUnit(kCrownView);
    layout.handArtPpu = PixelsPerUnit(kBodyView);
    princess::Rig rig = princess::BuildPaintRig(nullptr, layout);

    GameObject* mainCanvas = &AddCanvas("MainCanvas", 10)->gameObject();
    auto* buttons = GameObject::Create("BotonesEdit");
    auto* v = buttons->AddComponent<VestidorController>();
    v->cameraFocus = focus;
    v->princessPaintController = rig.controller;
    v->mainCanvas = mainCanvas;
    // Every control of the room is at an edge: all of them stand on the
    // panel that keeps inside the safe area and clear of the banner.
    BuildMenus(*v, AddControlsPanel(mainCanvas, true));
    AddChangeBursts(*v);

    photo::Setup photo;
    photo.camFinal = Camera::main();
    photo.photoCullingMask = princess::kPrincessLayers | (1u << kPhotoBackgroundLayer);
    photo.backgroundLayer = kPhotoBackgroundLayer;
    photo.backgroundSortingOrder = -90;  // over the room, behind the princess
    photo.canvasSortingOrder = 20;
    photo.onClose = Calls(v, &VestidorController::OpenCLosePhoto);
    v->photoCanvas = photo::BuildPhotoScreen(photo).canvas;
    AddArtUpload(buttons);

    auto* back = buttons->AddComponent<BackKey>();
    if (Transform* close = v->photoCanvas->transform().Find(std::string(kControlsPanel) + "/Close"))
        back->photoClose = &close->gameObject();
    back->backButtons = {v->backButtonFace, v->backButtonMain, v->backButtonSeleccion};
}
