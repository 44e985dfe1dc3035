/*
 * Runs the dressing room as a state machine around vestidorStatus. Button handlers move between
 * menus through ShowMenu, which records the state and switches the button groups; changes hidden
 * by a fade are finished by a second method started with Invoke. Item clicks pass through
 * ClickItem, which sends a locked item to a rewarded ad and an unlocked one to SetItem, and
 * SetItem reads vestidorStatus to decide what the item's sibling index means. Dress-up trays are
 * driven by one table, makeup and nails by a switch that also arms the brush.
 */
#include "makeover/VestidorController.h"

#include "ads/AdsManager.h"
#include "makeover/IsLocked.h"
#include "makeover/MakeoverLinks.h"
#include "makeover/PrincessPaintController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "shell/AudioManager.h"
#include "shell/GameManager.h"
#include "shell/SoundListGame.h"

namespace rl {

namespace {

using VS = VestidorController::VestidorStatus;
using BS = PrincessPaintController::BrushStatus;

// Missing scene data, each reported once.
enum Warned : unsigned { kNoPaint = 1u << 0, kNoCamera = 1u << 1 };

// Takes a pointer to member, so the clip is read from the sound list only once both singletons are
// known to exist; without either one, no sound plays.
void PlayClip(AudioClipPtr SoundListGame::*clip) {
    AudioManager* audio = AudioManager::Instance.Get();
    SoundListGame* sounds = SoundListGame::Instance.Get();
    if (audio && sounds) audio->PlaySound(sounds->*clip, 1);
}

void SetShown(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.Get()) o->SetActive(on);
}

// Child i of an item slot, or null (logged) when the slot is not set or has
// no such child; the caller then changes nothing.
GameObject* SlotChild(const Ref<GameObject>& slot, const char* name, int i) {
    GameObject* s = slot.Get();
    if (!s) {
        Log::Error("VestidorController: the item slot {} is not set; the item changes nothing", name);
        return nullptr;
    }
    const int count = static_cast<int>(s->children().size());
    if (i < 0 || i >= count) {
        Log::Warning("VestidorController: {} has no child {} (it has {}); the item changes nothing", name, i, count);
        return nullptr;
    }
    return s->children()[static_cast<size_t>(i)].get();
}

// Hide every child of the slot, then show child i (checked by SlotChild).
void SwitchSlot(GameObject& slot, int i) {
    for (auto& child : slot.children()) child->SetActive(false);
    slot.children()[static_cast<size_t>(i)]->SetActive(true);
}

// The dress-up menus: the slot an item switches (eyes switch a twin with
// it), and the burst that goes with it.
struct DressUpRow {
    // Pointers to members keep the table constant and independent of an instance; PutOn applies
    // them to the current controllers. The names serve the log messages. A null twin means that
    // the item switches a single slot.
    VS status;
    Ref<GameObject> PrincessPaintController::*slot;
    const char* slotName;
    Ref<GameObject> PrincessPaintController::*twin;
    const char* twinName;
    Prefab VestidorController::*particle;
    const char* particleName;
};

using PPC = PrincessPaintController;
using VC = VestidorController;
// A status listed here is applied by PutOn. One left out goes to the switch in SetItem, whose
// default does nothing, so a new dress-up menu needs a row here.
constexpr DressUpRow kDressUp[] = {
    {VS::EyesMenu, &PPC::eye1Zone, "eye1Zone", &PPC::eye2Zone, "eye2Zone", &VC::changeParticleEyes,
     "changeParticleEyes"},
    {VS::EarringMenu, &PPC::earringZone, "earringZone", nullptr, nullptr, &VC::changeParticleEarrings,
     "changeParticleEarrings"},
    {VS::HairMenu, &PPC::hairZone, "hairZone", nullptr, nullptr, &VC::changeParticleHair, "changeParticleHair"},
    {VS::CrownsMenu, &PPC::crownsZone, "crownsZone", nullptr, nullptr, &VC::changeParticleCrowns,
     "changeParticleCrowns"},
    {VS::BagsMenu, &PPC::bagZone, "bagZone", nullptr, nullptr, &VC::changeParticleHadnbag, "changeParticleHadnbag"},
    {VS::NecklaceMenu, &PPC::necklaceZone, "necklaceZone", nullptr, nullptr, &VC::changeParticleNecklace,
     "changeParticleNecklace"},
    {VS::ShoesMenu, &PPC::shoesZone, "shoesZone", nullptr, nullptr, &VC::changeParticleShoes, "changeParticleShoes"},
    {VS::DressMenu, &PPC::dressZone, "dressZone", nullptr, nullptr, &VC::changeParticleDress, "changeParticleDress"},
};

// Null also serves as the answer "not a dress-up menu", which SetItem relies on to choose its
// path.
const DressUpRow* DressUpRowOf(VS status) {
    for (const DressUpRow& row : kDressUp)
        if (row.status == status) return &row;
    return nullptr;
}

// Depends on the order of the enum: EyesMenu (2) to HairMenu (8) are reached from the face menu,
// while CrownsMenu (9) is already outside. A status inserted between them becomes a face sub-menu.
bool IsFaceSubMenu(VS s) { return s >= VS::EyesMenu && s <= VS::HairMenu; }

}  // namespace

const char* ToString(VestidorController::VestidorStatus status) {
    switch (status) {
        case VS::MainMenu: return "MainMenu";
        case VS::EditFaceMenu: return "EditFaceMenu";
        case VS::EyesMenu: return "EyesMenu";
        case VS::LipsMenu: return "LipsMenu";
        case VS::EyeMakeUpMenu: return "EyeMakeUpMenu";
        case VS::EyeLasehesMenu: return "EyeLasehesMenu";
        case VS::MakeUpMenu: return "MakeUpMenu";
        case VS::EarringMenu: return "EarringMenu";
        case VS::HairMenu: return "HairMenu";
        case VS::CrownsMenu: return "CrownsMenu";
        case VS::BagsMenu: return "BagsMenu";
        case VS::NecklaceMenu: return "NecklaceMenu";
        case VS::ShoesMenu: return "ShoesMenu";
        case VS::DressMenu: return "DressMenu";
        case VS::EditHandMenu: return "EditHandMenu";
    }
    return "?";
}

const MethodTable& VestidorController::Methods() const {
    // Every name this class passes to Invoke is among these entries, so renaming a timed step
    // means changing its string in both places.
    static const auto table = MethodTable::Of<VestidorController>({
        {"OpenMainButtons", &VC::OpenMainButtons},
        {"OpenEditFaceButtons", &VC::OpenEditFaceButtons},
        {"OpenEditEyesButtons", &VC::OpenEditEyesButtons},
        {"OpenLipsButton", &VC::OpenLipsButton},
        {"OpenEyeMakeUPButton", &VC::OpenEyeMakeUPButton},
        {"OpenEyeLashesButton", &VC::OpenEyeLashesButton},
        {"OpenMakeUpButton", &VC::OpenMakeUpButton},
        {"OpenEarringsButton", &VC::OpenEarringsButton},
        {"OpenHairButton", &VC::OpenHairButton},
        {"OpenCrownButton", &VC::OpenCrownButton},
        {"OpenBagButton", &VC::OpenBagButton},
        {"OpenNecklaceButton", &VC::OpenNecklaceButton},
        {"OpenShoesButton", &VC::OpenShoesButton},
        {"OpenDressButton", &VC::OpenDressButton},
        {"OpenEditHandsButton", &VC::OpenEditHandsButton},
        {"OpenCLosePhoto", &VC::OpenCLosePhoto},
        {"InvokeOpenHands", &VC::InvokeOpenHands},
        {"DelayedOpenMain", &VC::DelayedOpenMain},
        {"LoadMainMenu", &VC::LoadMainMenu},
        {"OpenPhoto", &VC::OpenPhoto},
        {"ClosePhoto", &VC::ClosePhoto},
    });
    return table;
}

// ---------------------------------------------------------------- lifecycle

void VestidorController::Start() {
    AudioManager* audio = AudioManager::Instance.Get();
    SoundListGame* sounds = SoundListGame::Instance.Get();
    if (audio && sounds) audio->PlayMusic(sounds->musicaFondo, 1);
}

// A reward is this room's only while it is on screen.
void VestidorController::OnEnable() {
    Vesperlin::AdsManager::OnRewardEarned.Add(this, &VestidorController::SetItemFromRewarded);
}

void VestidorController::OnDisable() {
    // Must name the same object and method as the Add in OnEnable. cachedItem is kept while the
    // room is disabled.
    Vesperlin::AdsManager::OnRewardEarned.Remove(this, &VestidorController::SetItemFromRewarded);
}

// ---------------------------------------------------------------- menus

void VestidorController::OpenEditFaceButtons() {
    MakeoverLinks::DestroyBanner();
    // Tested before ShowMenu overwrites the status: entering from the main menu shows no
    // interstitial, returning from a sub-menu does.
    if (vestidorStatus != VS::MainMenu) MakeoverLinks::ShowInterstitial();
    if (PrincessPaintController* paint = Paint(); paint && paint->aS) MakeoverLinks::StopSound(paint->aS.Get());
    PlayClip(&SoundListGame::clickhud);
    PlayClip(&SoundListGame::zoomInClip);
    SetCamera("cameraFace", true);
    // Choosing a makeup item arms the brush and leaving its tray by this button is where it is put
    // down; otherwise it would still be armed in the face menu.
    DisarmBrush();
    ShowMenu(VS::EditFaceMenu, Others::AllOff);
    ShowBackButtons(false, true, false);
}

void VestidorController::OpenEditEyesButtons() { OpenTray(VS::EyesMenu); }
void VestidorController::OpenLipsButton() { OpenTray(VS::LipsMenu); }
void VestidorController::OpenEyeMakeUPButton() { OpenTray(VS::EyeMakeUpMenu); }
void VestidorController::OpenEyeLashesButton() { OpenTray(VS::EyeLasehesMenu); }
void VestidorController::OpenMakeUpButton() { OpenTray(VS::MakeUpMenu); }
void VestidorController::OpenEarringsButton() { OpenTray(VS::EarringMenu); }
void VestidorController::OpenHairButton() { OpenTray(VS::HairMenu); }

void VestidorController::OpenCrownButton() {
    // The camera parameter stays on while the tray is open; OpenMainButtons clears it on the way
    // back.
    SetCamera("cameraCrown", true);
    OpenTray(VS::CrownsMenu);
}
void VestidorController::OpenBagButton() { OpenTray(VS::BagsMenu); }
void VestidorController::OpenNecklaceButton() { OpenTray(VS::NecklaceMenu); }
void VestidorController::OpenShoesButton() { OpenTray(VS::ShoesMenu); }
void VestidorController::OpenDressButton() {
    OpenTray(VS::DressMenu);
    MakeoverLinks::ShowBanner();
}

// The body turns into the hand behind the fade.
void VestidorController::OpenEditHandsButton() {
    PlayClip(&SoundListGame::clickhud);
    ShowFade();
    // Until the delayed call runs, vestidorStatus still holds the old menu; only InvokeOpenHands
    // moves it to EditHandMenu.
    Invoke("InvokeOpenHands", kHandsDelay);
}

void VestidorController::InvokeOpenHands() {
    ShowMenu(VS::EditHandMenu, Others::MainAndFaceOff);
    if (PrincessPaintController* paint = Paint()) paint->ChangeToNails();
    MakeoverLinks::ShowBanner();
}

void VestidorController::OpenMainButtons() {
    // Goes back in one of three ways, by the menu being left: the hands menu returns after a fade,
    // the main menu leaves the scene, and any other menu returns to the main menu at once. The ads
    // and the button sound come first and are common to all three.
    MakeoverLinks::ShowInterstitial();
    MakeoverLinks::ShowBanner();
    Log::Info("SHOW BANNER!!!!!!!!!!!!");
    PlayClip(&SoundListGame::botonesNormales);

    if (vestidorStatus == VS::EditHandMenu) {
        // The brush is put down now rather than in DelayedOpenMain, so it is not armed during the
        // half second before the body returns.
        DisarmBrush();
        Log::Info("DELAY");
        ShowFade();
        Invoke("DelayedOpenMain", kHandsDelay);
        return;
    }
    if (vestidorStatus == VS::MainMenu) {
        Log::Info("DELAY");
        // The fade stays closed over the old scene until the menu scene is in.
        if (GameManager* gm = GameManager::Instance.Get()) gm->ShowFadeUntilLoad();
        Invoke("LoadMainMenu", kLeaveDelay);
        return;
    }
    // The zoom sound belongs to the face menu alone; the crown tray also moves the camera but
    // returns without it.
    if (vestidorStatus == VS::EditFaceMenu) PlayClip(&SoundListGame::zoomOutClip);
    // Both parameters are cleared whichever menu was open, so this path need not know which one
    // was set.
    SetCamera("cameraFace", false);
    SetCamera("cameraCrown", false);
    EnterMainState();
}

void VestidorController::DelayedOpenMain() {
    // Finishes the return from the hands menu. ChangeToBody pairs with the ChangeToNails call in
    // InvokeOpenHands, and EnterMainState sets the status that lets the next back press leave the
    // room.
    SetCamera("cameraFace", false);
    if (PrincessPaintController* paint = Paint()) paint->ChangeToBody();
    EnterMainState();
    MakeoverLinks::ShowBanner();
}

void VestidorController::LoadMainMenu() { SceneManager::LoadScene(kMenuScene); }

void VestidorController::OpenTray(VestidorStatus status) {
    // Common path of the tray buttons. Only the face sub-menus change the back buttons, because
    // their way back is the face menu; the other trays leave the buttons as they were.
    PlayClip(&SoundListGame::clickhud);
    ShowMenu(status, Others::MainAndFaceOff);
    if (IsFaceSubMenu(status)) ShowBackButtons(false, false, true);
}

void VestidorController::EnterMainState() {
    // AllOff is needed here because opening a tray hides just the main and face groups, so any
    // tray opened since is still active.
    ShowMenu(VS::MainMenu, Others::AllOff);
    ShowBackButtons(true, false, false);
}

std::array<const Ref<GameObject>*, VestidorController::kMenus> VestidorController::Groups() const {
    // The order must match the numbers of VestidorStatus, since ShowMenu and Group index this
    // array by status: CrownsMenu is 9 and crownsButtons is the tenth entry. The entries point at
    // this object's own fields, so they see later changes to them and must not outlive it.
    return {&mainButtons,   &editFaceButtons, &eyesButtons, &lipsButtons,    &eyeMakeUpButtons,
            &eyeLashesButtons, &makeUpButtons, &earringButtons, &hairButtons, &crownsButtons,
            &bagsButtons,   &necklaceButtons, &shoesButtons, &dressButtons,  &editHandButtons};
}

GameObject* VestidorController::Group(VestidorStatus status) const {
    const int i = static_cast<int>(status);
    // A status outside 0 to 14 gives null, just as an unset group does, so callers have one case
    // to check.
    return i >= 0 && i < kMenus ? Groups()[static_cast<size_t>(i)]->Get() : nullptr;
}

void VestidorController::ShowMenu(VestidorStatus status, Others others) {
    // The status is recorded even if the group turns out to be unset; the other groups are still
    // hidden and the error is logged at the end.
    vestidorStatus = status;
    const auto groups = Groups();
    for (int g = 0; g < kMenus; ++g) {
        // The target group is skipped rather than hidden and shown again, so a group that is
        // already active is not toggled.
        if (g == static_cast<int>(status)) continue;
        // With MainAndFaceOff only groups 0 and 1 are hidden: opening LipsMenu (3) leaves 2 and 4
        // to 14 as they are. With AllOff every group but the target goes.
        const bool hide = others == Others::AllOff || g == static_cast<int>(VS::MainMenu) ||
                          g == static_cast<int>(VS::EditFaceMenu);
        if (hide) SetShown(*groups[static_cast<size_t>(g)], false);
    }
    if (GameObject* shown = Group(status)) shown->SetActive(true);
    else Log::Error("VestidorController: the button group of {} is not set", ToString(status));
}

void VestidorController::ShowBackButtons(bool seleccion, bool main, bool face) {
    SetShown(backButtonSeleccion, seleccion);
    SetShown(backButtonMain, main);
    SetShown(backButtonFace, face);
}

void VestidorController::ShowFade() {
    GameManager* gm = GameManager::Instance.Get();
    // Only switches the fade on; with no GameManager or no fade object the timed steps still run,
    // just without cover.
    if (GameObject* fade = gm ? gm->fade.Get() : nullptr) fade->SetActive(true);
}

void VestidorController::SetCamera(const char* parameter, bool on) {
    // A missing animator is logged once and otherwise ignored, so the menus keep working with a
    // still camera.
    if (Animator* a = cameraFocus.Get()) {
        a->SetBool(parameter, on);
    } else if (WarnOnce(kNoCamera)) {
        Log::Error("VestidorController: cameraFocus is not set; the camera does not move");
    }
}

PrincessPaintController* VestidorController::Paint() {
    // Every use of the painting controller in this class goes through here, so a missing one is
    // logged once however many buttons are pressed. Callers must still test the result for null.
    PrincessPaintController* paint = princessPaintController.Get();
    if (!paint && WarnOnce(kNoPaint))
        Log::Error("VestidorController: princessPaintController is not set; no brush and no item slots");
    return paint;
}

void VestidorController::DisarmBrush() {
    if (PrincessPaintController* paint = Paint()) paint->SetUpBrush(BS::None, 0);
}

bool VestidorController::WarnOnce(unsigned bit) {
    // Each warning owns one bit. With warned_ at 0, kNoCamera (2) returns true and leaves warned_
    // at 2; the next call finds the bit set and returns false, while kNoPaint (1) can still
    // report.
    if (warned_ & bit) return false;
    warned_ |= bit;
    return true;
}

// ---------------------------------------------------------------- photo mode

void VestidorController::OpenCLosePhoto() {
    PlayClip(&SoundListGame::botonesNormales);
    GameObject* photo = photoCanvas.Get();
    if (!photo) {
        Log::Error("VestidorController: photoCanvas is not set; the photo mode stays closed");
        return;
    }
    if (GameManager* gm = GameManager::Instance.Get()) gm->InvokeFade();
    // The direction is chosen from the canvas as it is now, but the canvases swap only after
    // kPhotoDelay, once the fade has been started.
    if (!photo->activeSelf()) {
        Invoke("OpenPhoto", kPhotoDelay);
        Log::Info("OpenPhoto");
    } else {
        Invoke("ClosePhoto", kPhotoDelay);
        Log::Info("ClosePhoto");
        if (vestidorStatus != VS::EditFaceMenu) MakeoverLinks::ShowBanner();  // the face menu has none
    }
}

void VestidorController::OpenPhoto() {
    // The flag changes together with the canvases and not at the button press, so it stays false
    // during the delay before the photo mode opens.
    cameraOpen = true;
    SetShown(photoCanvas, true);
    SetShown(mainCanvas, false);
}

void VestidorController::ClosePhoto() {
    cameraOpen = false;
    SetShown(photoCanvas, false);
    SetShown(mainCanvas, true);
}

// ---------------------------------------------------------------- items

void VestidorController::ClickItem(GameObject* item) {
    if (!item) {
        Log::Warning("VestidorController: ClickItem without an item");
        return;
    }
    IsLocked* lock = item->GetComponent<IsLocked>();
    if (lock && lock->IsItemLocked()) {
        // Holds one item: choosing a second locked item before a reward arrives replaces the
        // first, and the reward goes to the later one. Nothing is applied yet.
        cachedItem.Reset(item);
        MakeoverLinks::ShowRewarded();  // the reward, if any, comes through OnRewardEarned
        return;
    }
    if (!lock) Log::Warning("VestidorController: '{}' has no IsLocked; it is applied as unlocked", item->name());
    SetItem(item);
}

void VestidorController::SetItemFromRewarded() {
    GameObject* item = cachedItem.Get();
    // A reward can arrive with no locked item chosen in this room; it then changes nothing here.
    if (!item) return;
    SetItem(item);
    // Until the scene is left: nothing about it is stored.
    if (IsLocked* lock = item->GetComponent<IsLocked>()) lock->Unlock();
}

void VestidorController::SetItem(GameObject* item) {
    // The position in the tray is the item's whole identity: the third item (index 2) picks child
    // 2 of its slot. Tray and slot must therefore list their alternatives in the same order.
    const int i = item->transform().GetSiblingIndex();
    PlayClip(&SoundListGame::clickhud);
    // The main and face menus have no items to apply, so the click sound is all that happens. The
    // sound precedes every check and is heard even when the chosen look is already on.
    if (vestidorStatus == VS::MainMenu || vestidorStatus == VS::EditFaceMenu) return;
    if (DressUpRowOf(vestidorStatus)) {
        PutOn(vestidorStatus, i);
        return;
    }
    PrincessPaintController* paint = Paint();
    if (!paint) return;
    switch (vestidorStatus) {
        case VS::LipsMenu: {
            GameObject* colour = SlotChild(paint->lipsZone, "lipsZone", i);
            // Choosing the colour already shown returns before the masks are cleaned, so a
            // repeated click does not restart the makeup. The eye and lash cases follow the same
            // rule.
            if (!colour || colour->activeSelf()) return;
            SwitchSlot(*paint->lipsZone, i);
            paint->CleanLipsMasks();
            paint->SetUpBrush(BS::LipsMakeUp, 0);
            // Lips are the one makeup whose brush takes its look from the chosen item.
            SetLipstickBrushSprite(i);
            return;
        }
        case VS::EyeMakeUpMenu: {
            GameObject* colour = SlotChild(paint->makeUpEyesZone, "makeUpEyesZone", i);
            if (!colour || colour->activeSelf()) return;
            paint->SetUpBrush(BS::EyeMakeUp, 0);
            SwitchSlot(*paint->makeUpEyesZone, i);
            paint->CleanEyeMasks();
            return;
        }
        case VS::EyeLasehesMenu: {
            GameObject* colour = SlotChild(paint->eyelashesZone, "eyelashesZone", i);
            if (!colour || colour->activeSelf()) return;
            paint->SetUpBrush(BS::RimelMakeUp, 0);
            SwitchSlot(*paint->eyelashesZone, i);
            paint->CleanLashesMasks();
            return;
        }
        case VS::MakeUpMenu:
            // Face makeup has no slot with children to switch; the choice lives in makeUpId, which
            // also does the work of the "already shown" test. The index is not checked against a
            // range here.
            if (paint->makeUpId == i) return;
            paint->makeUpId = i;
            paint->SetUpBrush(BS::FaceMakeUp, 0);
            paint->CleanFaceMasks();
            return;
        case VS::EditHandMenu:
            // The other makeup brushes pass 0 here. There is no test for a repeated choice, so
            // clicking the same polish arms the brush again.
            paint->SetUpBrush(BS::NailsMakeUp, i);  // i is the polish kind
            return;
        default:
            return;
    }
}

// One dress-up row: the burst and the slot (both eyes together).
void VestidorController::PutOn(VestidorStatus status, int i) {
    const DressUpRow* row = DressUpRowOf(status);
    PrincessPaintController* paint = Paint();
    if (!row || !paint) return;
    // All lookups come before the first change, so a missing slot or child leaves the princess as
    // she was, with no sound or burst.
    GameObject* look = SlotChild(paint->*row->slot, row->slotName, i);
    if (!look) return;
    GameObject* twinLook = nullptr;
    if (row->twin) {
        twinLook = SlotChild(paint->*row->twin, row->twinName, i);
        if (!twinLook) return;  // both eyes change or neither does
    }
    // Already on: for the eyes only when both show it, so a pair that
    // differs is put right by choosing either look.
    if (look->activeSelf() && (!twinLook || twinLook->activeSelf())) return;

    PlayClip(&SoundListGame::particulasCambioClip);
    const Prefab& burst = this->*row->particle;
    // A missing burst is only logged; the item is still put on below.
    if (burst) Instantiate(burst);
    else Log::Warning("VestidorController: {} is not set; no burst", row->particleName);
    // The slot references can be used directly because SlotChild has already found the slot set
    // and index i inside it, and nothing above changes them.
    SwitchSlot(*(paint->*row->slot), i);
    if (row->twin) SwitchSlot(*(paint->*row->twin), i);
}

void VestidorController::SetLipstickBrushSprite(int i) {
    PrincessPaintController* paint = Paint();
    GameObject* list = paint ? paint->lipstickList.Get() : nullptr;
    // A missing painting controller or list counts as zero children, so the range test below
    // rejects every index. That is why paint can be used without another check after it.
    const int count = list ? static_cast<int>(list->children().size()) : 0;
    if (i < 0 || i >= count) {
        Log::Warning("VestidorController: lipstickList has no child {} (it has {}); the lipstick brush keeps its look",
                     i, count);
        return;
    }
    // The list is indexed like the lips tray, so its children must be in the same order as the lip
    // colours.
    auto* from = list->children()[static_cast<size_t>(i)]->GetComponent<SpriteRenderer>();
    GameObject* brush = paint->brushTransform.Get();
    auto* to = brush ? brush->GetComponent<SpriteRenderer>() : nullptr;
    if (!from || !to) {
        Log::Warning("VestidorController: {} has no sprite renderer; the lipstick brush keeps its look",
                     !from ? "lipstickList child" : "the lipstick brush");
        return;
    }
    // Only the sprite is assigned; the brush renderer's other settings are not touched.
    to->sprite = from->sprite;
}

}  // namespace rl
