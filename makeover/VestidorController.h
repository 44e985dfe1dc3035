#pragma once
// VestidorController: the dressing room's menus ("vestidor": dressing room).
//
// It owns which tray is on screen (the main menu, the face menu and its
// sub-menus, the dress-up trays, the hands menu), which back button shows,
// where the camera looks, the photo mode, and the way back to the selection
// menu. A chosen tray item is applied by the current menu: a dress-up item
// switches one of the princess's item slots (on the painting controller)
// with a burst and a sound; a makeup item picks the colour and arms the
// painting brush. It also decides the dressing room's ad moments: banners,
// interstitials between menus, and a rewarded ad for a locked item.
//
// An item slot is an object whose children are the alternatives of one part
// of the princess; a tray item selects the child at its own sibling index.
// Nothing here is stored: each visit starts from the scene's own state.
#include <array>

#include "platform/anim/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"

namespace rl {

class PrincessPaintController;

class VestidorController : public Component {
public:
    // The menu state; each number is also the index of its button group.
    enum class VestidorStatus {
        MainMenu = 0,
        EditFaceMenu = 1,
        EyesMenu = 2,
        LipsMenu = 3,
        EyeMakeUpMenu = 4,
        EyeLasehesMenu = 5,
        MakeUpMenu = 6,
        EarringMenu = 7,
        HairMenu = 8,
        CrownsMenu = 9,
        BagsMenu = 10,
        NecklaceMenu = 11,
        ShoesMenu = 12,
        DressMenu = 13,
        EditHandMenu = 14,
    };
    static constexpr int kMenus = 15;
    static constexpr const char* kMenuScene = "MainMenu";
    static constexpr float kHandsDelay = 0.5f;   // the body turns into the hand behind the fade
    static constexpr float kLeaveDelay = 0.7f;   // back to the selection menu behind the fade
    static constexpr float kPhotoDelay = 0.5f;

    // ---- fields (scene) ----
    Ref<GameObject> mainButtons, editFaceButtons, eyesButtons, lipsButtons, eyeMakeUpButtons, eyeLashesButtons,
        makeUpButtons, earringButtons, hairButtons, crownsButtons, bagsButtons, necklaceButtons, shoesButtons,
        dressButtons, editHandButtons;
    VestidorStatus vestidorStatus = VestidorStatus::MainMenu;
    Ref<GameObject> backButtonSeleccion;  // main menu: back to the selection menu
    Ref<GameObject> backButtonMain;       // face menu: back to the main menu
    Ref<GameObject> backButtonFace;       // face sub-menus: back to the face menu
    Ref<Animator> cameraFocus;            // bools "cameraFace" and "cameraCrown"
    Ref<PrincessPaintController> princessPaintController;
    // Bursts spawned when an item of that slot is put on (no parent: the
    // template places itself and removes itself when it has played).
    Prefab changeParticleDress, changeParticleCrowns, changeParticleEarrings, changeParticleEyes, changeParticleHair,
        changeParticleHadnbag, changeParticleNecklace, changeParticleShoes;
    Ref<GameObject> photoCanvas, mainCanvas;

    // True while the photo mode is open: nothing is painted.
    static inline bool cameraOpen = false;

    // ---- lifecycle ----
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    const MethodTable& Methods() const override;

    // ---- menus (buttons) ----
    void OpenMainButtons();  // back, one level
    void OpenEditFaceButtons();
    void OpenEditEyesButtons();
    void OpenLipsButton();
    void OpenEyeMakeUPButton();
    void OpenEyeLashesButton();
    void OpenMakeUpButton();
    void OpenEarringsButton();
    void OpenHairButton();
    void OpenCrownButton();
    void OpenBagButton();
    void OpenNecklaceButton();
    void OpenShoesButton();
    void OpenDressButton();
    void OpenEditHandsButton();
    void OpenCLosePhoto();

    // ---- timed steps ----
    void InvokeOpenHands();
    void DelayedOpenMain();
    void LoadMainMenu();
    void OpenPhoto();
    void ClosePhoto();

    // ---- items ----
    // Applies a tray item, or asks for a rewarded ad when it is locked.
    void ClickItem(GameObject* item);
    // The locked item waiting for a reward (tests, dumps).
    GameObject* pendingRewardItem() const { return cachedItem.Get(); }

    // The button group of a menu state.
    GameObject* Group(VestidorStatus status) const;

private:
    void SetItem(GameObject* item);
    void SetItemFromRewarded();

    // How an open-operation treats the groups it does not show.
    enum class Others { AllOff, MainAndFaceOff };
    void ShowMenu(VestidorStatus status, Others others);
    void ShowBackButtons(bool seleccion, bool main, bool face);
    void EnterMainState();
    void OpenTray(VestidorStatus status);
    void ShowFade();
    void SetCamera(const char* parameter, bool on);
    void DisarmBrush();
    void PutOn(VestidorStatus status, int i);
    void SetLipstickBrushSprite(int i);

    std::array<const Ref<GameObject>*, kMenus> Groups() const;
    PrincessPaintController* Paint();
    bool WarnOnce(unsigned bit);

    Ref<GameObject> cachedItem;
    unsigned warned_ = 0;
};

const char* ToString(VestidorController::VestidorStatus status);

}  // namespace rl
