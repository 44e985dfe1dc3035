// The dressing room's menus: which groups, back buttons and ad calls each
// menu operation brings, the way back from every state, tray items chosen by
// click, by drag and through a rewarded ad, and the photo mode.
//
// The room is built in code: fifteen plain groups, three back buttons, the
// camera-focus animator, a painting controller whose item slots hold three
// looks each (the first shown), and a tray of three items in every menu
// from the eyes on, each item with its lock, its drag component and a
// button. Ad calls go to a journal; sounds are read from the real audio
// manager's pool (silent server, clips long enough to stay there).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "makeover/IsLocked.h"
#include "makeover/MakeoverLinks.h"
#include "makeover/PrincessPaintController.h"
#include "makeover/ToolComponentController.h"
#include "makeover/VestidorController.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteMask.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "shell/AudioManager.h"
#include "shell/FadeAnimController.h"
#include "shell/GameManager.h"
#include "shell/SoundListGame.h"

namespace rl::test {
namespace {

using VS = VestidorController::VestidorStatus;
using BS = PrincessPaintController::BrushStatus;
using Strings = std::vector<std::string>;

// Indices 0 to 2 are the valid ones throughout, so an item added by a test gets index 3, the first
// one past the looks a slot holds.
constexpr int kLooks = 3;  // children of every item slot, items of every tray
// One engine step. Delays are checked in whole steps: half a second is 30 of them, 0.45 s is 27
// and 0.55 s is 33.
constexpr float kDt = 1.f / 60;

// Sounds() reads the pool by position from a mark, so a clip that ended inside a test could drop
// out of the reading. Thirty seconds outlasts the few seconds of engine time a test steps through.
AudioClipPtr Clip(const std::string& name) {
    return AudioClip::FromSamples(name, std::vector<float>(8000 * 30, 0.f), 8000);  // 30 s: stays in the pool
}

// Every call makes a sprite of its own. The pixels do not matter: tests ask whether a sprite is
// set, or compare handles to tell one lipstick's sprite from another's.
SpritePtr OnePixel() { return Sprite::Create(Texture::Create(1, 1), {0.5f, 0.5f}, 1); }

// Each test starts in the main menu with look 0 on in every slot. A test acts on the room, steps
// engine time with RunFor, then compares what the journals (ads, stopped, Sounds(), log) gathered
// since the last Mark() and reads the scene through the small helpers.
class VestidorRoom : public ::testing::Test {
protected:
    // The order matters: links are cleared first, the engine exists before audio is installed on
    // it, the recording links are in place before the scene is built, and the mark comes last, so
    // that no test sees the sounds and ad calls of the start.
    void SetUp() override {
        // The links and cameraOpen are static, so they would carry over from whichever test ran
        // before in the same process.
        MakeoverLinks::Reset();
        VestidorController::cameraOpen = false;
        engine = std::make_unique<Engine>();
        Audio::Install(*engine, true);
        // The lambda reads finger at each call, so a test moves the pointer just by changing
        // finger.screen before the next PointDown() or Drag().
        MakeoverLinks::pointer = [this] { return finger; };
        MakeoverLinks::showBanner = [this] { ads.push_back("banner"); };
        MakeoverLinks::destroyBanner = [this] { ads.push_back("destroyBanner"); };
        MakeoverLinks::showInterstitial = [this] { ads.push_back("interstitial"); };
        MakeoverLinks::showRewarded = [this] { ads.push_back("rewarded"); };
        // This only records the source and does not stop it. A test can therefore compare the
        // pointer, and the source keeps its place in the pool.
        MakeoverLinks::stopSound = [this](AudioSource* s) { stopped.push_back(s); };
        // The menu scene is an empty one under the real name: its recipe only counts, so menuLoads
        // tells both that the load came and that it came once.
        engine->RegisterScene(VestidorController::kMenuScene, SceneRecipe{[this](Scene&) { ++menuLoads; }, {}});
        Build();
        engine->Step(kDt);  // everything starts
        Mark();
    }
    // The engine goes first, while the links still lead to this fixture, so whatever its objects
    // call as they are destroyed lands in live vectors. Reset() then drops the lambdas, which hold
    // this and must not outlive the fixture.
    void TearDown() override {
        engine.reset();
        MakeoverLinks::Reset();
        VestidorController::cameraOpen = false;
    }

    // Build() asks this from SetUp(), not from a constructor, so an override in a derived fixture
    // takes effect.
    virtual bool WithGameManager() const { return true; }

    // Makes one child per look with only child 0 shown. That is why item 0 counts as already on in
    // every tray at the start of a test.
    GameObject* Slot(GameObject* parent, const std::string& name, int looks = kLooks) {
        auto* slot = GameObject::Create(name, parent);
        for (int k = 0; k < looks; ++k) GameObject::Create(name + " " + std::to_string(k), slot)->SetActive(k == 0);
        return slot;
    }
    // It starts with a sprite so that a wipe can be seen: the tests read a null sprite as wiped
    // paint.
    SpriteRenderer* Renderer(const char* name) {
        auto* sr = GameObject::Create(name)->AddComponent<SpriteRenderer>();
        sr->sprite = OnePixel();
        return sr;
    }
    SpriteMask* Mask(const char* name) {
        auto* m = GameObject::Create(name)->AddComponent<SpriteMask>();
        m->sprite = OnePixel();
        return m;
    }
    // The build function renames the root so that Bursts() can find and count the copies. It
    // captures the name by value because the prefab is kept in the room long after this call has
    // returned.
    Prefab Burst(const std::string& name) {
        return {name, [name](GameObject& root) { root.SetName("burst " + name); }};
    }
    // The size is read before the item is added, so the name carries the item's own index: the
    // first is "Item 0", and one added to a full tray is "Item 3". With badge false the lock gets
    // a null badge, which leaves the item's click unconnected.
    GameObject* AddItem(GameObject* tray, bool locked = false, bool badge = true) {
        auto* item = GameObject::Create("Item " + std::to_string(tray->children().size()), tray);
        auto* lock = item->AddComponent<IsLocked>();
        lock->SetUp(locked, badge ? GameObject::Create("Lock", item) : nullptr);
        // The room must exist before an item is made, or this stores a null pointer. Build()
        // therefore creates the room ahead of the trays.
        item->AddComponent<ToolComponentController>()->vCont = room;
        item->AddComponent<Button>();
        return item;
    }

    // The batch lives to the end of this function, so all the references below are filled in
    // before it closes.
    void Build() {
        BuildBatch batch;
        if (WithGameManager()) {
            auto* gmObject = GameObject::Create("GameManager");
            // Without a game manager both gm and fade stay null, so tests that look at the fade
            // belong to the plain fixture only.
            gm = gmObject->AddComponent<GameManager>();
            gm->gliterSoundLoop = Clip("glitter");
            fade = GameObject::Create("Fade", gmObject);
            fade->AddComponent<FadeAnimController>();
            fade->AddComponent<Animator>()->AddState("Fade", AnimationClip("Fade").SetLength(1).OnEnd("Disable"));
            // The fade starts hidden, so finding it active later proves that the operation under
            // test turned it on. Tests that press a second button hide it by hand first for the
            // same reason.
            fade->SetActive(false);
            gm->fade = fade;
        }
        GameObject::Create("Audio")->AddComponent<AudioManager>();
        auto* list = GameObject::Create("Sounds")->AddComponent<SoundListGame>();
        // Each clip is named after its field, so the lists that Sounds() returns read as the names
        // of the fields that were played.
        list->botonesNormales = Clip("botonesNormales");
        list->musicaFondo = Clip("musicaFondo");
        list->clickhud = Clip("clickhud");
        list->particulasCambioClip = Clip("particulasCambioClip");
        list->pintarloop = Clip("pintarloop");
        list->zoomInClip = Clip("zoomInClip");
        list->zoomOutClip = Clip("zoomOutClip");

        auto* princess = GameObject::Create("Princess");
        paint = princess->AddComponent<PrincessPaintController>();
        paint->brushStatus = BS::None;
        paint->makeUpId = 0;  // the first face makeup is on, as child 0 of each slot is
        paint->eye1Zone = Slot(princess, "eye1Zone");
        paint->eye2Zone = Slot(princess, "eye2Zone");
        paint->lipsZone = Slot(princess, "lipsZone");
        paint->makeUpEyesZone = Slot(princess, "makeUpEyesZone");
        paint->eyelashesZone = Slot(princess, "eyelashesZone");
        paint->earringZone = Slot(princess, "earringZone");
        paint->hairZone = Slot(princess, "hairZone");
        paint->crownsZone = Slot(princess, "crownsZone");
        paint->bagZone = Slot(princess, "bagZone");
        paint->necklaceZone = Slot(princess, "necklaceZone");
        paint->shoesZone = Slot(princess, "shoesZone");
        paint->dressZone = Slot(princess, "dressZone");
        // One sprite per lipstick, in the order of the tray's items: item 2 must give the brush
        // the sprite of child 2.
        auto* lipsticks = GameObject::Create("lipstickList", princess);
        for (int k = 0; k < kLooks; ++k)
            GameObject::Create("Lipstick " + std::to_string(k), lipsticks)->AddComponent<SpriteRenderer>()->sprite =
                OnePixel();
        paint->lipstickList = lipsticks;
        // The loop goes over the addresses of the five brush fields, so each gets its own hidden
        // object. The sprite renderer is needed on the lips brush at least, since choosing a
        // lipstick puts a sprite there.
        for (auto* brush : {&paint->brushEyes, &paint->brushRimel, &paint->brushFace, &paint->brushLips,
                            &paint->brushNails}) {
            auto* b = GameObject::Create("Brush", princess);
            b->AddComponent<SpriteRenderer>();
            b->SetActive(false);
            *brush = b;
        }
        paint->renderEyes = Renderer("Eyes paint");
        paint->renderRimel = Renderer("Rimel paint");
        paint->renderLips = Renderer("Lips paint");
        paint->renderFace = Renderer("Face paint");
        // Eyes, mascara and lips have a mask beside their renderer, while the face has only its
        // renderer. The sprite lists in the wipe tests have seven entries for that reason.
        paint->renderMaskEyes = Mask("Eyes mask");
        paint->renderMaskRimel = Mask("Rimel mask");
        paint->renderMaskLips = Mask("Lips mask");
        paint->body = GameObject::Create("Body", princess);
        paint->hand = GameObject::Create("Hand", princess);
        // Body shown and hand hidden is the main state. The hands menu swaps the two and the way
        // back swaps them again.
        paint->hand->SetActive(false);

        auto* roomObject = GameObject::Create("BotonesEdit");
        room = roomObject->AddComponent<VestidorController>();
        auto* menus = GameObject::Create("Menus");
        // The loop index is the value of the menu status, which ties together the group's name,
        // its field in the room and the numbers that ShownGroups() returns.
        for (int s = 0; s < VestidorController::kMenus; ++s) {
            auto* group = GameObject::Create(ToString(VS(s)), menus);
            // Only group 0, the main menu, is shown. Items in the other groups do not start until
            // a test opens their menu, which leaves time to change their locks first.
            group->SetActive(s == 0);
            *GroupField(VS(s)) = group;
            // The main menu and the face menu (0 and 1) get no tray, so Tray() and Item() must not
            // be asked for those two. The hands menu, the last one, has a tray like the rest.
            if (s >= static_cast<int>(VS::EyesMenu)) {
                auto* tray = GameObject::Create("Tray", group);
                for (int k = 0; k < kLooks; ++k) AddItem(tray);
            }
        }
        room->backButtonSeleccion = GameObject::Create("BackSeleccion");
        room->backButtonMain = GameObject::Create("BackMain");
        room->backButtonFace = GameObject::Create("BackFace");
        // Only the selection button is left on, the same row that returning to the main menu
        // brings: true, false, false.
        room->backButtonMain->SetActive(false);
        room->backButtonFace->SetActive(false);
        auto* focus = GameObject::Create("Camera focus")->AddComponent<Animator>();
        // Both flags are declared here because the tests read them back by name through
        // CameraBool().
        focus->AddParameter("cameraFace");
        focus->AddParameter("cameraCrown");
        room->cameraFocus = focus;
        room->princessPaintController = paint;
        room->changeParticleDress = Burst("dress");
        room->changeParticleCrowns = Burst("crowns");
        room->changeParticleEarrings = Burst("earrings");
        room->changeParticleEyes = Burst("eyes");
        room->changeParticleHair = Burst("hair");
        room->changeParticleHadnbag = Burst("bag");
        room->changeParticleNecklace = Burst("necklace");
        room->changeParticleShoes = Burst("shoes");
        room->photoCanvas = GameObject::Create("PhotoCanvas");
        // The photo canvas off and the main canvas on is the closed photo mode, in step with
        // cameraOpen being false.
        room->photoCanvas->SetActive(false);
        room->mainCanvas = GameObject::Create("MainCanvas");
    }

    // Gives the address of the room's field, so Build() can assign through it. The table is
    // indexed by the status value and must keep the order of the enum: swapping two entries would
    // put a tray under the wrong menu. The pointers lead into the room, so they stay good after
    // the local array is gone.
    Ref<GameObject>* GroupField(VS s) {
        std::array<Ref<GameObject>*, VestidorController::kMenus> fields = {
            &room->mainButtons,    &room->editFaceButtons,  &room->eyesButtons,     &room->lipsButtons,
            &room->eyeMakeUpButtons, &room->eyeLashesButtons, &room->makeUpButtons, &room->earringButtons,
            &room->hairButtons,    &room->crownsButtons,    &room->bagsButtons,     &room->necklaceButtons,
            &room->shoesButtons,   &room->dressButtons,     &room->editHandButtons};
        return fields[static_cast<size_t>(s)];
    }

    // ---- reading the room ----
    GameObject* Tray(VS s) { return &room->Group(s)->transform().Find("Tray")->gameObject(); }
    GameObject* Item(VS s, int k) { return Tray(s)->children()[static_cast<size_t>(k)].get(); }
    IsLocked* Lock(VS s, int k) { return Item(s, k)->GetComponent<IsLocked>(); }
    ToolComponentController* Tool(VS s, int k) { return Item(s, k)->GetComponent<ToolComponentController>(); }
    Button* ItemButton(VS s, int k) { return Item(s, k)->GetComponent<Button>(); }
    // Gives an index only when exactly one child is active, and a negative number otherwise.
    // Comparing with 2 therefore also checks that the earlier look was switched off. It reads each
    // child's own flag, whatever its parents are.
    static int Shown(const Ref<GameObject>& slot) {
        int shown = -1, count = 0;
        for (size_t k = 0; k < slot->children().size(); ++k)
            if (slot->children()[k]->activeSelf()) shown = static_cast<int>(k), ++count;
        return count == 1 ? shown : -2 - count;  // -1: none; below: more than one
    }
    // The result is in rising order of status, so it can be compared directly with a list built by
    // the same loop. It reads each group's own flag.
    std::vector<int> ShownGroups() {
        std::vector<int> out;
        for (int s = 0; s < VestidorController::kMenus; ++s)
            if (room->Group(VS(s))->activeSelf()) out.push_back(s);
        return out;
    }
    // The order is selection, main, face. All the expected rows in the tests are written in this
    // order.
    std::array<bool, 3> Backs() {
        return {room->backButtonSeleccion->activeSelf(), room->backButtonMain->activeSelf(),
                room->backButtonFace->activeSelf()};
    }
    bool CameraBool(const char* name) { return room->cameraFocus->GetBool(name); }
    // Counts by name among the roots of the active scene, so a burst placed under a parent would
    // not be found. Mark() does not reset this: bursts still in the scene from earlier choices are
    // counted too.
    int Bursts(const std::string& name) {
        int n = 0;
        for (auto& root : SceneManager::ActiveScene()->roots()) n += root->name() == "burst " + name;
        return n;
    }
    // Clips played since the last Mark, in order.
    Strings Sounds() {
        // Takes the pool entries from the marked position on and skips empty ones. This relies on
        // new sounds being added at the end and on the earlier ones staying in place, hence the
        // long clips.
        Strings out;
        const auto& pool = AudioManager::Instance->fxSources();
        for (size_t k = soundMark; k < pool.size(); ++k)
            if (pool[k]) out.push_back(pool[k]->clip()->name());
        return out;
    }
    int Count(const Strings& list, const std::string& s) { return static_cast<int>(std::count(list.begin(), list.end(), s)); }
    // Draws a line under what has happened so far: later checks see only newer sounds, ad calls
    // and stops. The log is not touched, so a test that needs a clean log calls log.Clear()
    // itself.
    void Mark() {
        soundMark = AudioManager::Instance->fxSources().size();
        ads.clear();
        stopped.clear();
    }
    // Steps whole frames, and adding one half rounds to the nearest: 0.45 s is 27 frames even if
    // the division gives 26.9999. Checks are made at 0.45 s and 0.55 s, three frames on either
    // side of a half-second delay, so a rounding error of one frame cannot turn a result.
    void RunFor(float seconds) {
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int f = 0; f < frames; ++f) engine->Step(kDt);
    }
    // Opens a menu the way its button does, then forgets what that did.
    void Enter(VS s) {
        // The hands are opened by the second half of their operation, which skips the fade and the
        // half-second wait. The main menu has no operation here: asking for it passes only if the
        // room is already there.
        switch (s) {
            case VS::EditFaceMenu: room->OpenEditFaceButtons(); break;
            case VS::EditHandMenu: room->InvokeOpenHands(); break;
            case VS::EyesMenu: room->OpenEditEyesButtons(); break;
            case VS::LipsMenu: room->OpenLipsButton(); break;
            case VS::EyeMakeUpMenu: room->OpenEyeMakeUPButton(); break;
            case VS::EyeLasehesMenu: room->OpenEyeLashesButton(); break;
            case VS::MakeUpMenu: room->OpenMakeUpButton(); break;
            case VS::EarringMenu: room->OpenEarringsButton(); break;
            case VS::HairMenu: room->OpenHairButton(); break;
            case VS::CrownsMenu: room->OpenCrownButton(); break;
            case VS::BagsMenu: room->OpenBagButton(); break;
            case VS::NecklaceMenu: room->OpenNecklaceButton(); break;
            case VS::ShoesMenu: room->OpenShoesButton(); break;
            case VS::DressMenu: room->OpenDressButton(); break;
            case VS::MainMenu: break;
        }
        // A failed ASSERT leaves only this helper, not the test that called it, so the step and
        // the mark are then skipped and later checks in the test may fail as a consequence.
        ASSERT_EQ(room->vestidorStatus, s);
        engine->Step(kDt);  // the tray's items start once shown
        Mark();
    }
    // A drag on an item from `from`, through the given offsets (world units;
    // there is no camera, so screen pixels are world units).
    void DragItem(ToolComponentController* tool, Vec2 from, const std::vector<Vec2>& moves) {
        // The offsets count from the point where the finger went down, not from the previous move:
        // {0, 1.6} then {0, 2.5} is 2.5 up in all. No engine time passes in between, so the whole
        // gesture falls in one frame.
        finger.screen = from;
        tool->PointDown();
        for (Vec2 m : moves) {
            finger.screen = {from.x + m.x, from.y + m.y};
            tool->Drag();
        }
    }

    // Made with the fixture, before SetUp() runs, so it also holds what the scene says while it is
    // built and started.
    LogCapture log;
    std::unique_ptr<Engine> engine;
    // These plain pointers lead to objects that live in the engine's scene. The fixture does not
    // own them, and they must not be used once the engine is reset or their object is destroyed.
    GameManager* gm = nullptr;
    GameObject* fade = nullptr;
    PrincessPaintController* paint = nullptr;
    VestidorController* room = nullptr;
    PointerState finger;
    Strings ads;
    std::vector<AudioSource*> stopped;
    size_t soundMark = 0;
    int menuLoads = 0;
};

TEST_F(VestidorRoom, StartsTheMusicAndHoldsNoRewardSubscriptionWhenGone) {
    EXPECT_EQ(AudioManager::Instance->musicSource()->clip()->name(), "musicaFondo");
    EXPECT_EQ(room->vestidorStatus, VS::MainMenu);
    // The reward event is static and outlives the room. A subscription left behind would make a
    // later reward call into a destroyed object, so the count must go from 1 back to 0.
    EXPECT_EQ(Vesperlin::AdsManager::OnRewardEarned.Count(), 1u);
    DestroyImmediate(&room->gameObject());
    EXPECT_EQ(Vesperlin::AdsManager::OnRewardEarned.Count(), 0u);
}

// Every open-operation from a state where all fifteen groups are shown and
// the back buttons read on/off/on, so "rest off", "main and face off" and
// "unchanged" can be told apart.
TEST_F(VestidorRoom, EachOpenOperationSetsItsStatusGroupsBackButtonsAndAdCalls) {
    // AllOff leaves just the opened group shown. MainAndFaceOff turns off only groups 0 and 1 and
    // leaves the other groups as they were.
    enum class Rest { AllOff, MainAndFaceOff };
    struct Case {
        const char* name;
        // A pointer to a member function lets one loop run all the operations. It fits only those
        // that take no arguments and return nothing.
        void (VestidorController::*open)();
        VS status;
        Rest rest;
        std::optional<std::array<bool, 3>> backs;  // none: unchanged
        Strings ads;
        Strings sounds;
    };
    const std::array<bool, 3> faceBacks{false, true, false}, subBacks{false, false, true}, mainBacks{true, false, false};
    const Case cases[] = {
        {"face", &VestidorController::OpenEditFaceButtons, VS::EditFaceMenu, Rest::AllOff, faceBacks,
         {"destroyBanner", "interstitial"}, {"clickhud", "zoomInClip"}},
        {"eyes", &VestidorController::OpenEditEyesButtons, VS::EyesMenu, Rest::MainAndFaceOff, subBacks, {}, {"clickhud"}},
        {"lips", &VestidorController::OpenLipsButton, VS::LipsMenu, Rest::MainAndFaceOff, subBacks, {}, {"clickhud"}},
        {"eye shadow", &VestidorController::OpenEyeMakeUPButton, VS::EyeMakeUpMenu, Rest::MainAndFaceOff, subBacks, {},
         {"clickhud"}},
        {"mascara", &VestidorController::OpenEyeLashesButton, VS::EyeLasehesMenu, Rest::MainAndFaceOff, subBacks, {},
         {"clickhud"}},
        {"face makeup", &VestidorController::OpenMakeUpButton, VS::MakeUpMenu, Rest::MainAndFaceOff, subBacks, {},
         {"clickhud"}},
        {"earrings", &VestidorController::OpenEarringsButton, VS::EarringMenu, Rest::MainAndFaceOff, subBacks, {},
         {"clickhud"}},
        {"hair", &VestidorController::OpenHairButton, VS::HairMenu, Rest::MainAndFaceOff, subBacks, {}, {"clickhud"}},
        {"crowns", &VestidorController::OpenCrownButton, VS::CrownsMenu, Rest::MainAndFaceOff, std::nullopt, {},
         {"clickhud"}},
        {"bags", &VestidorController::OpenBagButton, VS::BagsMenu, Rest::MainAndFaceOff, std::nullopt, {}, {"clickhud"}},
        {"necklaces", &VestidorController::OpenNecklaceButton, VS::NecklaceMenu, Rest::MainAndFaceOff, std::nullopt, {},
         {"clickhud"}},
        {"shoes", &VestidorController::OpenShoesButton, VS::ShoesMenu, Rest::MainAndFaceOff, std::nullopt, {},
         {"clickhud"}},
        {"dress", &VestidorController::OpenDressButton, VS::DressMenu, Rest::MainAndFaceOff, std::nullopt, {"banner"},
         {"clickhud"}},
        {"hands (second half)", &VestidorController::InvokeOpenHands, VS::EditHandMenu, Rest::MainAndFaceOff,
         std::nullopt, {"banner"}, {}},
        {"back from a tray", &VestidorController::OpenMainButtons, VS::MainMenu, Rest::AllOff, mainBacks,
         {"interstitial", "banner"}, {"botonesNormales"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is set again for every row, since the previous operation has changed it. With
        // everything on, a group that an operation leaves alone can be told from one it turns off.
        for (int s = 0; s < VestidorController::kMenus; ++s) room->Group(VS(s))->SetActive(true);
        room->backButtonSeleccion->SetActive(true);
        room->backButtonMain->SetActive(false);
        room->backButtonFace->SetActive(true);
        room->vestidorStatus = VS::EyesMenu;  // a face sub-menu: the face menu then asks for an interstitial
        Mark();

        std::invoke(c.open, *room);

        EXPECT_EQ(room->vestidorStatus, c.status);
        std::vector<int> expected;
        for (int s = 0; s < VestidorController::kMenus; ++s) {
            // The opened group is kept even if it is one of the two turned off. For the lips,
            // groups 0 and 1 go and 2 to 14 remain. For the face menu everything goes except group
            // 1, because its own status is tested first.
            const bool off = c.rest == Rest::AllOff || s == 0 || s == 1;
            if (s == static_cast<int>(c.status) || !off) expected.push_back(s);
        }
        EXPECT_EQ(ShownGroups(), expected);
        // A row without buttons expects exactly the on, off, on that was set above, which is
        // neither the face row, the sub-menu row nor the main row.
        EXPECT_EQ(Backs(), c.backs.value_or(std::array<bool, 3>{true, false, true}));
        // The lists are compared in order, so going back must ask for the interstitial before the
        // banner.
        EXPECT_EQ(ads, c.ads);
        EXPECT_EQ(Sounds(), c.sounds);
    }
}

TEST_F(VestidorRoom, TheFaceMenuFromTheMainMenuAsksForNoInterstitialAndDisarmsTheBrush) {
    paint->SetUpBrush(BS::LipsMakeUp, 0);
    AudioSource* painting = AudioManager::Instance->PlaySound(SoundListGame::Instance->pintarloop, 1);
    // Hands the controller a sound as if a stroke were under way. The mark that follows keeps
    // starting it out of the checks.
    paint->aS = painting;
    Mark();

    room->OpenEditFaceButtons();

    EXPECT_EQ(ads, (Strings{"destroyBanner"}));
    EXPECT_EQ(stopped, std::vector<AudioSource*>{painting}) << "the painting sound stops";
    EXPECT_TRUE(CameraBool("cameraFace"));
    EXPECT_EQ(paint->brushStatus, BS::None);

    // Entering the lips menu also clears the ad list, so the last check sees only the second
    // opening. This time the status is a sub-menu and not the main menu, and that is what adds the
    // interstitial.
    Enter(VS::LipsMenu);
    room->OpenEditFaceButtons();  // the face sub-menu's back button
    EXPECT_EQ(ads, (Strings{"destroyBanner", "interstitial"}));
}

TEST_F(VestidorRoom, TheCrownMenuLooksAtTheHeadAndBackLooksAtTheWholePrincessAgain) {
    room->OpenCrownButton();
    EXPECT_TRUE(CameraBool("cameraCrown"));
    room->OpenMainButtons();
    EXPECT_FALSE(CameraBool("cameraCrown"));
    EXPECT_FALSE(CameraBool("cameraFace"));
}

// Back from every state but the main menu and the hands menu lands in the
// main state at once; the painting brush stays as it was.
TEST_F(VestidorRoom, BackFromTheFaceMenuOrAnyTrayGoesStraightToTheMainState) {
    // Statuses 1 to 13 run from the face menu to the dresses. The main menu (0) and the hands (14)
    // are left out because going back from them is delayed. Each pass ends in the main menu, so
    // the next Enter() starts from there.
    for (int s = 1; s <= 13; ++s) {
        const VS from = VS(s);
        SCOPED_TRACE(ToString(from));
        Enter(from);
        // Opening the face menu disarms the brush, so that row keeps it as it is. In the trays a
        // brush is armed on purpose, to show that this way back does not disarm it.
        if (from != VS::EditFaceMenu) paint->SetUpBrush(BS::LipsMakeUp, 0);
        const BS brush = paint->brushStatus;
        log.Clear();

        room->OpenMainButtons();

        EXPECT_EQ(ads, (Strings{"interstitial", "banner"}));
        EXPECT_TRUE(log.Contains("SHOW BANNER!!!!!!!!!!!!"));
        EXPECT_FALSE(log.Contains("DELAY"));
        // Only the face menu had zoomed in, so only the way back from it plays the zoom out.
        const Strings sounds = from == VS::EditFaceMenu ? Strings{"botonesNormales", "zoomOutClip"}
                                                        : Strings{"botonesNormales"};
        EXPECT_EQ(Sounds(), sounds);
        EXPECT_EQ(room->vestidorStatus, VS::MainMenu);
        EXPECT_EQ(ShownGroups(), std::vector<int>{0});
        EXPECT_EQ(Backs(), (std::array<bool, 3>{true, false, false}));
        EXPECT_FALSE(CameraBool("cameraFace"));
        EXPECT_FALSE(CameraBool("cameraCrown"));
        EXPECT_EQ(paint->brushStatus, brush);
        // No fade and nothing scheduled: the checks above saw the final state, reached without any
        // engine step.
        EXPECT_FALSE(fade->activeSelf());
        EXPECT_FALSE(room->IsInvoking());
    }
}

TEST_F(VestidorRoom, TheHandsOpenBehindTheFadeAndBackDisarmsAtOnceAndShowsTheBodyHalfASecondLater) {
    room->OpenEditHandsButton();
    EXPECT_EQ(Sounds(), Strings{"clickhud"});
    EXPECT_TRUE(fade->activeSelf());
    // 27 frames, three short of the half second; the 0.1 s below makes it 33. The two checks
    // together pin the delay between 0.45 s and 0.55 s.
    RunFor(0.45f);
    EXPECT_EQ(room->vestidorStatus, VS::MainMenu) << "the hands menu opens only after 0.5 s";
    EXPECT_TRUE(paint->body->activeSelf());
    RunFor(0.1f);
    ASSERT_EQ(room->vestidorStatus, VS::EditHandMenu);
    EXPECT_FALSE(paint->body->activeSelf());
    EXPECT_TRUE(paint->hand->activeSelf());
    EXPECT_EQ(ads, Strings{"banner"});

    // Goes through the real button, so the click has to find its way from the item to the room.
    // Item 1 must arrive as polish kind 1.
    ItemButton(VS::EditHandMenu, 1)->Press();
    ASSERT_EQ(paint->brushStatus, BS::NailsMakeUp);
    EXPECT_EQ(paint->activeNailType, 1) << "the item's index is the polish kind";
    // Hidden by hand so that the check further down proves the back button brought the fade up
    // again.
    fade->SetActive(false);
    Mark();
    log.Clear();

    room->OpenMainButtons();
    EXPECT_EQ(ads, (Strings{"interstitial", "banner"}));
    EXPECT_EQ(paint->brushStatus, BS::None) << "disarmed at once";
    EXPECT_TRUE(log.Contains("DELAY"));
    EXPECT_TRUE(fade->activeSelf());
    // This fade must open again by itself, as the room stays. The one before a scene load is held
    // closed instead.
    EXPECT_FALSE(fade->GetComponent<FadeAnimController>()->holding()) << "no load is coming";
    EXPECT_TRUE(room->IsInvoking("DelayedOpenMain"));
    RunFor(0.45f);
    EXPECT_EQ(room->vestidorStatus, VS::EditHandMenu);
    EXPECT_TRUE(paint->hand->activeSelf());
    RunFor(0.1f);
    EXPECT_EQ(room->vestidorStatus, VS::MainMenu);
    EXPECT_TRUE(paint->body->activeSelf());
    EXPECT_FALSE(paint->hand->activeSelf());
    EXPECT_EQ(ShownGroups(), std::vector<int>{0});
    EXPECT_EQ(Backs(), (std::array<bool, 3>{true, false, false}));
    // The first two calls came with the press and the third from the delayed half, when the main
    // menu was really opened.
    EXPECT_EQ(ads, (Strings{"interstitial", "banner", "banner"}));
    // The same back button loads the menu scene when pressed in the main menu. From the hands it
    // must only return to the room.
    EXPECT_EQ(menuLoads, 0);
}

TEST_F(VestidorRoom, BackFromTheMainMenuLoadsTheMenuSceneSevenTenthsOfASecondLaterBehindTheFade) {
    room->OpenMainButtons();
    EXPECT_EQ(ads, (Strings{"interstitial", "banner"}));
    EXPECT_EQ(Sounds(), Strings{"botonesNormales"});
    EXPECT_TRUE(log.Contains("DELAY"));
    EXPECT_TRUE(fade->activeSelf());
    EXPECT_TRUE(fade->GetComponent<FadeAnimController>()->holding()) << "the fade stays closed until the load";
    EXPECT_TRUE(room->IsInvoking("LoadMainMenu"));
    EXPECT_EQ(ShownGroups(), std::vector<int>{0}) << "the menu stays as it is under the fade";
    // 39 frames, three short of the 42 that make 0.7 s; the next 0.1 s brings it to 45. After the
    // load the test reads only the counter and the scene manager, no longer the room's objects.
    RunFor(0.65f);
    EXPECT_EQ(menuLoads, 0);
    RunFor(0.1f);
    EXPECT_EQ(menuLoads, 1);
    EXPECT_EQ(SceneManager::ActiveScene()->name(), VestidorController::kMenuScene);
}

// Choosing the look that is already on only clicks; another one switches
// the slot (with its burst) or arms the brush on a clean feature.
TEST_F(VestidorRoom, ChoosingAnItemAppliesItByTheCurrentMenuAndTheOneAlreadyOnOnlyClicks) {
    // A row fills either burst or brush, never both, and the checks below branch on which one is
    // set. Face makeup has no slot either, since its choice is kept as a number in makeUpId.
    struct Case {
        VS status;
        Ref<GameObject> PrincessPaintController::*slot;
        const char* burst;     // dress-up menus
        std::optional<BS> brush;  // makeup menus
    };
    const Case cases[] = {
        {VS::EyesMenu, &PrincessPaintController::eye1Zone, "eyes", std::nullopt},
        {VS::EarringMenu, &PrincessPaintController::earringZone, "earrings", std::nullopt},
        {VS::HairMenu, &PrincessPaintController::hairZone, "hair", std::nullopt},
        {VS::CrownsMenu, &PrincessPaintController::crownsZone, "crowns", std::nullopt},
        {VS::BagsMenu, &PrincessPaintController::bagZone, "bag", std::nullopt},
        {VS::NecklaceMenu, &PrincessPaintController::necklaceZone, "necklace", std::nullopt},
        {VS::ShoesMenu, &PrincessPaintController::shoesZone, "shoes", std::nullopt},
        {VS::DressMenu, &PrincessPaintController::dressZone, "dress", std::nullopt},
        {VS::LipsMenu, &PrincessPaintController::lipsZone, nullptr, BS::LipsMakeUp},
        {VS::EyeMakeUpMenu, &PrincessPaintController::makeUpEyesZone, nullptr, BS::EyeMakeUp},
        {VS::EyeLasehesMenu, &PrincessPaintController::eyelashesZone, nullptr, BS::RimelMakeUp},
        {VS::MakeUpMenu, nullptr, nullptr, BS::FaceMakeUp},
    };
    // Notes for each paint layer whether it still has a sprite. Comparing two such lists shows
    // whether a choice wiped something.
    auto paintSprites = [this] {
        return std::vector<bool>{bool(paint->renderLips->sprite), bool(paint->renderMaskLips->sprite),
                                 bool(paint->renderEyes->sprite), bool(paint->renderMaskEyes->sprite),
                                 bool(paint->renderRimel->sprite), bool(paint->renderMaskRimel->sprite),
                                 bool(paint->renderFace->sprite)};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.status));
        Enter(c.status);
        // Entering a tray does not disarm the brush, so the one armed in the previous row is put
        // away here. Otherwise finding no brush after the first click would prove nothing.
        paint->SetUpBrush(BS::None, 0);
        const auto before = paintSprites();

        room->ClickItem(Item(c.status, 0));  // already on
        EXPECT_EQ(Sounds(), Strings{"clickhud"});
        EXPECT_EQ(paint->brushStatus, BS::None);
        EXPECT_EQ(paintSprites(), before) << "no paint is wiped";
        if (c.burst) {
            EXPECT_EQ(Bursts(c.burst), 0);
        }
        Mark();

        // Item 2 is not the look that is on, so this one must take effect: a dress-up item
        // switches its slot and plays a second sound after the click, while a makeup item switches
        // the slot and arms the brush in silence.
        room->ClickItem(Item(c.status, 2));
        if (c.slot) {
            EXPECT_EQ(Shown(paint->*c.slot), 2);
        }
        if (c.burst) {
            EXPECT_EQ(Sounds(), (Strings{"clickhud", "particulasCambioClip"}));
            EXPECT_EQ(Bursts(c.burst), 1);
            EXPECT_EQ(paint->brushStatus, BS::None);
        } else {
            EXPECT_EQ(Sounds(), Strings{"clickhud"});
            EXPECT_EQ(paint->brushStatus, *c.brush);
        }
        // Restore the paint for the next row.
        for (auto* r : {paint->renderLips.Get(), paint->renderEyes.Get(), paint->renderRimel.Get(), paint->renderFace.Get()})
            r->sprite = OnePixel();
        // The makeup rows wipe their own layers. Without fresh sprites the next row that checks
        // that nothing is wiped would compare layers that were already empty.
        for (auto* m : {paint->renderMaskLips.Get(), paint->renderMaskEyes.Get(), paint->renderMaskRimel.Get()})
            m->sprite = OnePixel();
        room->OpenMainButtons();
    }
    // The face makeup row ran last with item 2. This number is the only place where that choice
    // can be read.
    EXPECT_EQ(paint->makeUpId, 2);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "VestidorController"));
}

TEST_F(VestidorRoom, ANewMakeupColourWipesOnlyItsOwnFeature) {
    struct Case {
        VS status;
        // The order must match the list built at the end of the loop. Each row has false only for
        // its own feature, and for the face that is a single entry, since it has no mask here.
        std::vector<bool> sprites;  // lips, lips mask, eyes, eyes mask, rimel, rimel mask, face
    };
    const Case cases[] = {
        {VS::LipsMenu, {false, false, true, true, true, true, true}},
        {VS::EyeMakeUpMenu, {true, true, false, false, true, true, true}},
        {VS::EyeLasehesMenu, {true, true, true, true, false, false, true}},
        {VS::MakeUpMenu, {true, true, true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.status));
        for (auto* r : {paint->renderLips.Get(), paint->renderEyes.Get(), paint->renderRimel.Get(), paint->renderFace.Get()})
            r->sprite = OnePixel();
        for (auto* m : {paint->renderMaskLips.Get(), paint->renderMaskEyes.Get(), paint->renderMaskRimel.Get()})
            m->sprite = OnePixel();
        Enter(c.status);
        // Item 1 is used because look 0 is on from the start: choosing item 0 would only click and
        // wipe nothing.
        room->ClickItem(Item(c.status, 1));
        EXPECT_EQ((std::vector<bool>{bool(paint->renderLips->sprite), bool(paint->renderMaskLips->sprite),
                                     bool(paint->renderEyes->sprite), bool(paint->renderMaskEyes->sprite),
                                     bool(paint->renderRimel->sprite), bool(paint->renderMaskRimel->sprite),
                                     bool(paint->renderFace->sprite)}),
                  c.sprites);
        room->OpenMainButtons();
    }
}

TEST_F(VestidorRoom, ALipstickGivesTheBrushItsOwnSprite) {
    Enter(VS::LipsMenu);
    room->ClickItem(Item(VS::LipsMenu, 2));
    // Choosing a lipstick must also make the lips brush the current one, not only change its
    // picture.
    ASSERT_EQ(paint->brushTransform.Get(), paint->brushLips.Get());
    const SpritePtr expected = paint->lipstickList->children()[2]->GetComponent<SpriteRenderer>()->sprite;
    EXPECT_EQ(paint->brushLips->GetComponent<SpriteRenderer>()->sprite, expected);
}

TEST_F(VestidorRoom, BothEyesAlwaysShowTheSameLook) {
    // A scene whose eyes start apart: choosing the look one of them shows
    // puts the other right too.
    paint->eye2Zone->children()[0]->SetActive(false);
    // Now the first eye shows look 0 and the second look 1. Choosing 0 must not count as already
    // on just because one eye agrees: both are set and one burst is played.
    paint->eye2Zone->children()[1]->SetActive(true);
    Enter(VS::EyesMenu);
    room->ClickItem(Item(VS::EyesMenu, 0));
    EXPECT_EQ(Shown(paint->eye1Zone), 0);
    EXPECT_EQ(Shown(paint->eye2Zone), 0);
    EXPECT_EQ(Bursts("eyes"), 1);

    room->ClickItem(Item(VS::EyesMenu, 2));
    EXPECT_EQ(Shown(paint->eye1Zone), 2);
    EXPECT_EQ(Shown(paint->eye2Zone), 2);

    // A second eye short of a look: neither eye changes.
    DestroyImmediate(paint->eye2Zone->children()[1].get());
    // With its child 1 gone, the second eye has two looks, and the one it was showing has moved
    // from index 2 to 1. Item 1 still exists for both eyes and is applied. Item 2 exists only for
    // the first eye, so it is refused for both, and both stay at 1.
    room->ClickItem(Item(VS::EyesMenu, 1));
    room->ClickItem(Item(VS::EyesMenu, 2));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "eye2Zone has no child 2"));
    EXPECT_EQ(Shown(paint->eye1Zone), 1);
    EXPECT_EQ(Shown(paint->eye2Zone), 1);
}

TEST_F(VestidorRoom, AnItemBeyondItsSlotsLooksWarnsNamingSlotAndIndexAndChangesNothing) {
    AddItem(Tray(VS::HairMenu));  // a fourth hair item for three hair styles
    Enter(VS::HairMenu);
    room->ClickItem(Item(VS::HairMenu, 3));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "hairZone has no child 3"));
    EXPECT_EQ(Shown(paint->hairZone), 0);
    EXPECT_EQ(Bursts("hair"), 0);
    // The click is heard before the index is found to be out of range, but the sound of a change
    // does not follow.
    EXPECT_EQ(Sounds(), Strings{"clickhud"});

    AddItem(Tray(VS::LipsMenu));
    Enter(VS::LipsMenu);
    log.Clear();
    room->ClickItem(Item(VS::LipsMenu, 3));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "lipsZone has no child 3"));
    // The index is checked against the slot before the brush is armed, so a bad item leaves no
    // half-made choice behind.
    EXPECT_EQ(paint->brushStatus, BS::None) << "the brush is not armed for a colour that is not there";
}

TEST_F(VestidorRoom, TheMainAndFaceMenusApplyNothing) {
    for (VS s : {VS::MainMenu, VS::EditFaceMenu}) {
        SCOPED_TRACE(ToString(s));
        // The status is set directly, without opening the menu. These two menus have no tray of
        // their own, so an item of the dress tray is borrowed: its index 1 would be a valid dress,
        // and still nothing may change.
        room->vestidorStatus = s;
        Mark();
        room->ClickItem(Item(VS::DressMenu, 1));
        EXPECT_EQ(Sounds(), Strings{"clickhud"});
        EXPECT_EQ(Shown(paint->dressZone), 0);
    }
}

// ---------------------------------------------------------------- drag

TEST_F(VestidorRoom, ADragDecidesOnceBetweenChoosingAndScrolling) {
    // The moves are offsets from the start of the drag. A decision needs more than 1.5 units along
    // one axis, and the larger axis wins: {1.6, 1.0} is a scroll and {1.6, 1.7} a choice. Once
    // decided, the rest of the gesture is ignored, so the later {0, 5} cannot turn a scroll into a
    // choice.
    struct Case {
        const char* name;
        std::vector<Vec2> moves;
        int applied;
    };
    const Case cases[] = {
        {"1.6 straight up applies once", {{0, 1.6f}, {0, 2.5f}, {0, 4}}, 1},
        {"1.6 sideways and 1.0 up is a scroll, whatever comes next", {{1.6f, 1.0f}, {1.6f, 3}, {0, 5}}, 0},
        {"within the threshold nothing is decided", {{0.3f, 0.3f}, {-0.4f, 0.2f}}, 0},
        {"between threshold and 1.5 waits, then up decides", {{1.2f, 1.2f}, {1.4f, 1.6f}}, 1},
        {"more up than sideways applies", {{1.6f, 1.7f}}, 1},
        {"1.6 down chooses as well", {{0, -1.6f}}, 1},
        {"exactly 1.5 up is not yet past", {{0, 1.5f}}, 0},
    };
    Enter(VS::DressMenu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Look 0 is put back before every row. If look 1 were still on, choosing it again would
        // only click, and the slot could not show which row had changed it.
        paint->dressZone->children()[1]->SetActive(false);
        paint->dressZone->children()[0]->SetActive(true);
        Mark();
        DragItem(Tool(VS::DressMenu, 1), {3, -2}, c.moves);
        // The slot alone cannot show that the choice came once, since applying look 1 three times
        // looks the same. Counting the click sounds does.
        EXPECT_EQ(Count(Sounds(), "clickhud"), c.applied);
        EXPECT_EQ(Shown(paint->dressZone), c.applied ? 1 : 0);
    }
    // A new gesture decides afresh.
    paint->dressZone->children()[1]->SetActive(false);
    paint->dressZone->children()[0]->SetActive(true);
    // Two sideways decide on scrolling. The next PointDown() must clear that decision, or the two
    // units up in the second gesture would be ignored.
    DragItem(Tool(VS::DressMenu, 1), {3, -2}, {{2, 0}});
    DragItem(Tool(VS::DressMenu, 1), {3, -2}, {{0, 2}});
    EXPECT_EQ(Shown(paint->dressZone), 1);
}

TEST_F(VestidorRoom, AClickWithinHalfASecondOfADragIsIgnoredALaterOneHonoured) {
    Enter(VS::DressMenu);
    DragItem(Tool(VS::DressMenu, 2), {0, 0}, {{2, 0}});  // a scroll over the item
    // Nothing has been stepped since the drag, so this click falls in the same frame, as when the
    // finger lifts over the item it dragged.
    ItemButton(VS::DressMenu, 2)->Press();  // the click that ends the drag
    EXPECT_EQ(Shown(paint->dressZone), 0);
    RunFor(0.4f);
    ItemButton(VS::DressMenu, 2)->Press();
    EXPECT_EQ(Shown(paint->dressZone), 0);
    EXPECT_TRUE(Sounds().empty());
    // Nine frames after the 24 above make 0.55 s since the drag. The click ignored at 0.4 s must
    // not start the wait again: counted from there only 0.15 s would have passed, and this one
    // would be refused.
    RunFor(0.15f);
    ItemButton(VS::DressMenu, 2)->Press();
    EXPECT_EQ(Shown(paint->dressZone), 2);
    EXPECT_TRUE(log.Contains("ExecuteThis"));
}

TEST_F(VestidorRoom, AnItemWithoutABadgeIsChosenOnlyByDragging) {
    // The item gets index 3, so the slot is given a fourth look below. Without it the drag would
    // end in a warning about a child that is not there.
    GameObject* plain = AddItem(Tray(VS::ShoesMenu), false, false);
    GameObject::Create("shoesZone 3", paint->shoesZone.Get())->SetActive(false);  // its look
    Enter(VS::ShoesMenu);
    plain->GetComponent<Button>()->Press();
    EXPECT_TRUE(Sounds().empty()) << "its click is not connected";
    EXPECT_EQ(Shown(paint->shoesZone), 0);
    DragItem(plain->GetComponent<ToolComponentController>(), {0, 0}, {{0, 2}});
    EXPECT_EQ(Shown(paint->shoesZone), 3);
}

TEST_F(VestidorRoom, TheMainCameraTurnsPointerPixelsIntoWorldUnits) {
    {
        // The inner braces close this batch before the test goes on to open a menu.
        BuildBatch batch;
        auto* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        // The size is half the height: 5 gives 10 units over 720 pixels, which is 72 pixels a
        // unit. The second move is 1.6 * 72 = 115.2 pixels up and 100 sideways, or 1.6 units
        // against 1.39, so it chooses. Taken as units, the first 100 pixels would already have
        // been a scroll.
        cam->AddComponent<Camera>()->orthographicSize = 5;  // 10 units high over the 720-pixel default view
        cam->transform().SetPosition({0, 0, -10});
    }
    Enter(VS::DressMenu);
    const float pxPerUnit = 72;
    // 100 pixels sideways are 1.39 units: not yet a scroll. Then 1.6 up.
    DragItem(Tool(VS::DressMenu, 1), {640, 360}, {{100, 0}, {100, 1.6f * pxPerUnit}});
    EXPECT_EQ(Shown(paint->dressZone), 1);
    EXPECT_FALSE(log.Contains("no main camera"));
}

TEST_F(VestidorRoom, WithoutAMainCameraScreenPixelsCountAsWorldUnitsAndThatIsSaidOnce) {
    Enter(VS::DressMenu);
    // Three moves in two gestures all need the conversion, yet the message may come once. One unit
    // up is below the limit and two units choose, which shows that pixels are taken as units one
    // to one.
    DragItem(Tool(VS::DressMenu, 1), {0, 0}, {{0, 1}, {0, 2}});
    DragItem(Tool(VS::DressMenu, 1), {0, 0}, {{0, 1}});
    EXPECT_EQ(log.Count("no main camera"), 1);
    EXPECT_EQ(Shown(paint->dressZone), 1);
}

TEST_F(VestidorRoom, AnItemWithoutALockSaysSoOnceAndItsDragsStillChoose) {
    GameObject* bare = GameObject::Create("Item 3", Tray(VS::NecklaceMenu));
    // The item gets neither a lock nor a button, so a drag is the only way to choose it. The
    // message comes when it starts, and the drags below must not repeat it.
    auto* tool = bare->AddComponent<ToolComponentController>();
    tool->vCont = room;
    GameObject::Create("necklaceZone 3", paint->necklaceZone.Get())->SetActive(false);  // its look
    Enter(VS::NecklaceMenu);
    EXPECT_EQ(log.Count("has no IsLocked; its drags"), 1);
    DragItem(tool, {0, 0}, {{0, 1}, {0, 2}});
    DragItem(tool, {0, 0}, {{0, 1}});
    EXPECT_EQ(Shown(paint->necklaceZone), 3);
    EXPECT_EQ(log.Count("has no IsLocked; its drags"), 1);
}

// ---------------------------------------------------------------- rewarded items

TEST_F(VestidorRoom, ALockedItemAsksForARewardedAdAndTheRewardAppliesItForTheMenuOfThatMoment) {
    // Locks the item but hands back the badge it already had. This is done before the menu is
    // opened, so the item starts as a locked one.
    Lock(VS::DressMenu, 2)->SetUp(true, Lock(VS::DressMenu, 2)->badge());
    Enter(VS::DressMenu);
    ItemButton(VS::DressMenu, 2)->Press();
    EXPECT_EQ(ads, Strings{"rewarded"});
    EXPECT_EQ(Shown(paint->dressZone), 0) << "nothing until the reward";
    EXPECT_TRUE(Sounds().empty());
    ItemButton(VS::DressMenu, 2)->Press();  // no ad came: it asks again
    EXPECT_EQ(ads, (Strings{"rewarded", "rewarded"}));

    room->OpenMainButtons();
    // The room remembers the item, not the menu it was clicked in. Index 2 from the dress tray is
    // therefore applied to the shoes, and the dress stays as it was.
    Enter(VS::ShoesMenu);
    Vesperlin::AdsManager::OnRewardEarned.Raise();
    EXPECT_EQ(Shown(paint->shoesZone), 2) << "applied for the menu current when the reward arrives";
    EXPECT_EQ(Shown(paint->dressZone), 0);
    EXPECT_FALSE(Lock(VS::DressMenu, 2)->IsItemLocked());

    room->OpenMainButtons();
    Enter(VS::DressMenu);
    // Entering the menu cleared the ad list, so an empty list here means that the unlocked item
    // was applied without asking for an ad.
    ItemButton(VS::DressMenu, 2)->Press();
    EXPECT_TRUE(ads.empty()) << "unlocked until the scene is left";
    EXPECT_EQ(Shown(paint->dressZone), 2);
}

TEST_F(VestidorRoom, TheBadgeShowsExactlyWhileTheItemIsLocked) {
    IsLocked* locked = Lock(VS::BagsMenu, 1);
    locked->SetUp(true, locked->badge());
    GameObject* openBadge = Lock(VS::BagsMenu, 0)->badge();
    openBadge->SetActive(true);  // the scene left it on
    // The items start in here and bring each badge in line with its lock: the locked one shows,
    // and the one left on by the scene goes off.
    Enter(VS::BagsMenu);
    EXPECT_TRUE(locked->badge()->activeSelf());
    EXPECT_FALSE(openBadge->activeSelf());

    room->ClickItem(Item(VS::BagsMenu, 1));
    Vesperlin::AdsManager::OnRewardEarned.Raise();
    EXPECT_FALSE(locked->badge()->activeSelf());
    EXPECT_FALSE(locked->IsItemLocked());
    EXPECT_EQ(Shown(paint->bagZone), 1);
}

TEST_F(VestidorRoom, ARewardWithNothingRememberedAppliesNothing) {
    Enter(VS::DressMenu);
    Vesperlin::AdsManager::OnRewardEarned.Raise();
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(Shown(paint->dressZone), 0);
    // With no locked item clicked beforehand there is nothing to apply, so a stray reward must
    // neither click nor change the dress.
    EXPECT_EQ(room->pendingRewardItem(), nullptr);
}

TEST_F(VestidorRoom, TheRewardIsHeardOnlyWhileTheRoomIsActive) {
    Lock(VS::HairMenu, 1)->SetUp(true, Lock(VS::HairMenu, 1)->badge());
    Enter(VS::HairMenu);
    room->ClickItem(Item(VS::HairMenu, 1));
    // Switching the room off drops its subscription, so the first reward goes unheard. The
    // remembered item is kept, which is why the second reward, after switching it on again, still
    // unlocks and applies it.
    room->gameObject().SetActive(false);
    Vesperlin::AdsManager::OnRewardEarned.Raise();
    EXPECT_EQ(Shown(paint->hairZone), 0);
    EXPECT_TRUE(Lock(VS::HairMenu, 1)->IsItemLocked());

    room->gameObject().SetActive(true);
    Vesperlin::AdsManager::OnRewardEarned.Raise();
    EXPECT_EQ(Shown(paint->hairZone), 1);
    // Two subscriptions would apply every later reward twice, so switching on must not add to one
    // that is still there.
    EXPECT_EQ(Vesperlin::AdsManager::OnRewardEarned.Count(), 1u) << "one subscription after the round trip";
}

// ---------------------------------------------------------------- photo mode

TEST_F(VestidorRoom, ThePhotoModeOpensAndClosesHalfASecondAfterTheButton) {
    struct Case {
        VS status;
        Strings closingAds;
    };
    const Case cases[] = {{VS::DressMenu, {"banner"}}, {VS::EditFaceMenu, {}}, {VS::MainMenu, {"banner"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.status));
        // Only the status is set, as the photo mode has no other use for the menu here than to
        // decide about the banner on closing. The menu itself must be the same afterwards.
        room->vestidorStatus = c.status;
        Mark();
        log.Clear();
        room->OpenCLosePhoto();
        EXPECT_EQ(Sounds(), Strings{"botonesNormales"});
        EXPECT_TRUE(fade->activeSelf());
        EXPECT_TRUE(log.Contains("OpenPhoto"));
        EXPECT_TRUE(ads.empty());
        RunFor(0.45f);
        EXPECT_FALSE(VestidorController::cameraOpen);
        RunFor(0.1f);
        EXPECT_TRUE(VestidorController::cameraOpen);
        EXPECT_TRUE(room->photoCanvas->activeSelf());
        EXPECT_FALSE(room->mainCanvas->activeSelf());
        EXPECT_EQ(room->vestidorStatus, c.status);

        // Hidden by hand so that the next check shows that closing brings up the fade as opening
        // did.
        fade->SetActive(false);
        room->OpenCLosePhoto();
        EXPECT_TRUE(fade->activeSelf());
        EXPECT_TRUE(log.Contains("ClosePhoto"));
        // The banner is asked for at the press, half a second before the mode really closes. In
        // the face menu none is asked for, in line with that menu removing the banner when it
        // opens.
        EXPECT_EQ(ads, c.closingAds);
        RunFor(0.45f);
        EXPECT_TRUE(VestidorController::cameraOpen);
        RunFor(0.1f);
        EXPECT_FALSE(VestidorController::cameraOpen);
        EXPECT_FALSE(room->photoCanvas->activeSelf());
        EXPECT_TRUE(room->mainCanvas->activeSelf());
        EXPECT_EQ(room->vestidorStatus, c.status);
        fade->SetActive(false);
    }
}

// ---------------------------------------------------------------- missing pieces

class VestidorRoomWithoutGameManager : public VestidorRoom {
protected:
    // Leaves gm and fade null, so this fixture shows what the room does when it has nothing to
    // fade with.
    bool WithGameManager() const override { return false; }
};

TEST_F(VestidorRoomWithoutGameManager, FadesAreSkippedAndEverythingElseRuns) {
    room->OpenEditHandsButton();
    // The delays stay the same without a fade: the hands and the photo mode still take half a
    // second, and the scene load at the end 0.7 s.
    RunFor(0.55f);
    EXPECT_EQ(room->vestidorStatus, VS::EditHandMenu);
    room->OpenMainButtons();
    RunFor(0.55f);
    EXPECT_EQ(room->vestidorStatus, VS::MainMenu);
    room->OpenCLosePhoto();
    RunFor(0.55f);
    EXPECT_TRUE(VestidorController::cameraOpen);
    room->OpenCLosePhoto();
    RunFor(0.55f);
    EXPECT_FALSE(VestidorController::cameraOpen);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "VestidorController"));
    room->OpenMainButtons();
    RunFor(0.75f);
    EXPECT_EQ(menuLoads, 1);
}

TEST_F(VestidorRoom, MissingSceneReferencesAreNamedOnceAndNothingBreaks) {
    // With the controller and the camera gone, the four operations below need them several times
    // over. Each must be reported once and the menus must still work, ending in the main menu.
    room->princessPaintController = nullptr;
    room->cameraFocus = nullptr;
    room->changeParticleShoes = {};
    room->OpenEditFaceButtons();
    room->OpenEditEyesButtons();
    room->ClickItem(Item(VS::EyesMenu, 1));
    room->OpenMainButtons();
    EXPECT_EQ(log.Count("princessPaintController is not set"), 1);
    EXPECT_EQ(log.Count("cameraFocus is not set"), 1);
    EXPECT_EQ(room->vestidorStatus, VS::MainMenu);

    // From here on each part takes away one more thing: the shoes' burst is already empty, then
    // the bag slot goes, then the photo canvas. The shoes get only a warning, because the change
    // itself can still be made.
    room->princessPaintController = paint;
    Enter(VS::ShoesMenu);
    room->ClickItem(Item(VS::ShoesMenu, 1));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "changeParticleShoes is not set"));
    EXPECT_EQ(Shown(paint->shoesZone), 1) << "the shoes change without their burst";

    paint->bagZone = nullptr;
    Enter(VS::BagsMenu);
    room->ClickItem(Item(VS::BagsMenu, 1));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bagZone is not set"));

    room->photoCanvas = nullptr;
    room->OpenCLosePhoto();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "photoCanvas is not set"));
    // The canvas is checked before anything is scheduled, so no delayed half is left waiting to
    // run into the null reference.
    EXPECT_FALSE(room->IsInvoking());

    room->ClickItem(nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ClickItem without an item"));
}

TEST_F(VestidorRoom, AClickWithNoDressingRoomNamedBotonesEditIsReported) {
    // The item still holds its pointer to the room in vCont, but a click looks the room up by the
    // name of its object. The name is changed before the items start, so it is not there to be
    // found at any point.
    room->gameObject().SetName("Renamed");
    Enter(VS::DressMenu);
    ItemButton(VS::DressMenu, 1)->Press();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no VestidorController on an object named 'BotonesEdit'"));
    EXPECT_EQ(Shown(paint->dressZone), 0);
}

}  // namespace
}  // namespace rl::test
