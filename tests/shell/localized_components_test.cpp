// The localized components: labels and images that follow the game
// manager's language, the table's container, and the grown-ups' language
// picker.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/scenes/MainMenuScene.h"
#include "game/scenes/PrincessGameScene.h"
#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/GameManager.h"
#include "shell/GameTextsContainer.h"
#include "shell/LangSelector.h"
#include "shell/ParentalController.h"
#include "shell/SetImageByLang.h"
#include "shell/SetText.h"
#include "tests/shell/ShellFixture.h"

using namespace rl;
using rl::testing::ShellWorld;
using rl::testing::TempDir;

namespace {

// Follows a language from where it is chosen to where it is seen: the device or the settings file
// decides it at the start, the game manager holds it in language_, and labels and images pick up a
// change in the next frame. World prepares the file and the device before the engine opens, and
// its AddManagers runs one frame so that language_ is settled before a test overrides it. The
// picker's arrows change language_ and also save it, which the tests confirm by reading the file
// again. Components are built in batches, so fields assigned after AddComponent are in place
// before first use.
void SetDeviceLanguage(const std::string& name) {
    DeviceConfig config;
    config.headless = true;
    config.language = name;
    std::string error;
    ASSERT_TRUE(Device::Configure(config, error)) << error;
}

// Reads through a store of its own, so it reports what is in the file and not what the running
// engine holds in memory. -1 means the key was never written.
int StoredLanguage(const std::string& file) {
    SettingsStore store;
    store.Open(file);
    return store.GetInt("PPLANG", -1);
}

// An engine with a settings file (and, before it, the stored language and
// the device's), then the game manager with the container on its object as
// the scenes add them.
struct World {
    // Declared first, so it is destroyed last: the engine that uses the settings file is gone
    // before the folder is removed. The file name below also needs the folder to exist already.
    TempDir dir;
    std::string file = dir.File("settings.json");
    // Held by pointer because the engine may only be made after the constructor has set the
    // device's language and written the stored one.
    std::unique_ptr<ShellWorld> w;
    // Null until AddManagers runs. Several tests depend on building objects before that, or
    // without a game manager at all.
    GameManager* gm = nullptr;
    GameTextsContainer* container = nullptr;

    explicit World(std::optional<int> stored = {}, const char* device = "English") {
        SetDeviceLanguage(device);
        if (stored) {
            // This store lives only inside the block and saves before the engine opens the file.
            SettingsStore before;
            before.Open(file);
            before.SetInt("PPLANG", *stored);
            EXPECT_TRUE(before.Save());
        }
        w = std::make_unique<ShellWorld>(file);
        w->engine.SetRealtimeFromSteps(true);
    }

    // The managers, then one frame: the game manager's start chooses the
    // language.
    void AddManagers() {
        {
            // The outer batch keeps everything waiting until the container is on the game
            // manager's object too, as when a scene builds them together.
            BuildBatch batch;
            gm = w->AddManagers();
            container = gm->gameObject().AddComponent<GameTextsContainer>();
        }
        Step();
    }

    void Step(int frames = 1) { w->engine.RunFrames(frames, ShellWorld::kDt); }
    // Counts saves so far; tests compare it before and after a step to see how often the settings
    // were flushed.
    int saves() { return w->engine.settings().saves(); }
};

// Builds a label whose text starts as "Authored", so a test can tell a label that was never
// written from one that was. The code and the capitals flag are set inside the batch, because the
// label first shows its text when the batch closes, before this returns.
SetText* AddLabel(const std::string& code, GameObject* parent = nullptr, bool upper = false) {
    BuildBatch batch;
    GameObject* object = CreateUiObject("Label " + code, parent);
    object->AddComponent<Text>()->text = "Authored";
    auto* label = object->AddComponent<SetText>();
    label->textCode = code;
    label->toUpperCase = upper;
    return label;
}

// Needs a Text on the same object, so it does not suit a world-space label, which draws into a
// sprite.
std::string Shown(const SetText* label) { return label->GetComponent<Text>()->text; }

// ---------------------------------------------------------------- labels

TEST(SetText, ShowsTheTextOfItsCodeFormattedAndInCapitalsWhenAsked) {
    World world;
    world.AddManagers();
    // A table of its own, for the line breaks and the sharp s.
    world.container->texts_ = Texts(
        "Code,EN,ES,FR,PT,IT,DE,RU\n"
        "PLAY,Play,Jugar,Jouer,Jogar,Gioca,Spielen,Играть\n"
        "BACK,Back,Atrás,Retour,Voltar,Indietro,Zurück,Назад\n"
        "TWO_LINES,One<br>two,Uno<br>dos,Un<br>deux,Um<br>dois,Uno<br>due,Eins<br>zwei,Один<br>ёлка\n"
        "STREET,street,calle,rue,rua,strada,Straße,улица\n");
    // Without a built table the cases below would fail for a reason that has nothing to do with
    // their own.
    ASSERT_TRUE(world.container->texts_.IsBuilt());
    struct Case {
        const char* code;
        LanguageCode language;
        bool upper;
        const char* shown;
    };
    // Capitals are made on the finished text, so they also reach the "Key Not Found" message and
    // the unknown code in it. They have to cover accents and Cyrillic, and may lengthen the text:
    // "Straße" has six letters, "STRASSE" seven. A "<br>" becomes a carriage return and a line
    // feed.
    const Case cases[] = {
        {"PLAY", LanguageCode::EN, false, "Play"},
        {"PLAY", LanguageCode::RU, false, "Играть"},
        {"PLAY", LanguageCode::RU, true, "ИГРАТЬ"},
        {"BACK", LanguageCode::ES, true, "ATRÁS"},
        {"BACK", LanguageCode::DE, true, "ZURÜCK"},
        {"STREET", LanguageCode::DE, true, "STRASSE"},
        {"NOPE", LanguageCode::EN, false, "NOPE Key Not Found"},
        {"nope", LanguageCode::FR, true, "NOPE KEY NOT FOUND"},
        {"нет", LanguageCode::RU, true, "НЕТ KEY NOT FOUND"},
        // "<br>" is formatted before the capitals, which would hide it.
        {"TWO_LINES", LanguageCode::FR, false, "Un\r\ndeux"},
        {"TWO_LINES", LanguageCode::RU, true, "ОДИН\r\nЁЛКА"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " in " + std::string(ToString(c.language)) + (c.upper ? " upper" : ""));
        // Set before the label is made, so the first check sees the text a new label starts with
        // and not one redrawn after a change.
        world.gm->language_ = c.language;
        SetText* label = AddLabel(c.code, nullptr, c.upper);
        EXPECT_EQ(Shown(label), c.shown) << "shown when made";
        EXPECT_EQ(label->GetRawText(), c.shown) << "the text as shown";
        // Another frame in the same language must leave the text as it is, without formatting it a
        // second time.
        world.Step();
        EXPECT_EQ(Shown(label), c.shown);
    }
}

TEST(SetText, AnEmptyCodeShowsMissingUntilTheLanguageChanges) {
    World world;
    world.AddManagers();
    SetText* label = AddLabel("");
    EXPECT_EQ(Shown(label), "Missing");
    // "Missing" is only put on screen; the label's own record of its text stays empty until a
    // lookup has been done.
    EXPECT_EQ(label->GetRawText(), "");
    world.Step(3);
    EXPECT_EQ(Shown(label), "Missing") << "English is what the label last showed";
    // The change makes the label look its code up for the first time. The message puts the code in
    // front of " Key Not Found", and with nothing in front the leading space remains.
    world.gm->language_ = LanguageCode::ES;
    world.Step();
    EXPECT_EQ(Shown(label), " Key Not Found");
    EXPECT_EQ(label->GetRawText(), " Key Not Found");
}

TEST(SetText, WithoutAGameManagerALabelStaysAsAuthoredForItsWholeLife) {
    World world;
    SetText* label = AddLabel("BTN_PLAY");
    // The label had its chance when it was made. These frames, and those after the managers
    // arrive, show that it does not look for a game manager again.
    world.Step(3);
    EXPECT_EQ(Shown(label), "Authored");
    world.AddManagers();  // too late for this label
    world.gm->language_ = LanguageCode::ES;
    world.Step(3);
    EXPECT_EQ(Shown(label), "Authored");
    EXPECT_EQ(label->GetRawText(), "");
    // A label made now follows.
    EXPECT_EQ(Shown(AddLabel("BTN_PLAY")), "Jugar");
}

TEST(SetText, WithoutATableALabelWaitsForOne) {
    World world;
    world.AddManagers();
    // Removed at once and not at the end of the frame, so the label below is made with no table
    // registered.
    DestroyImmediate(world.container);
    SetText* label = AddLabel("BTN_PLAY");
    world.Step(2);
    EXPECT_EQ(Shown(label), "") << "emptied when made, nothing to look up";
    {
        BuildBatch batch;
        // This container can register because the first one is gone; while that existed, a second
        // would have stayed without a table.
        GameObject::Create("Texts")->AddComponent<GameTextsContainer>();
    }
    // One frame is enough: a label that found no table keeps trying, unlike one that found no game
    // manager.
    world.Step();
    EXPECT_EQ(Shown(label), "Play");
}

TEST(SetText, ALanguageChangeRedrawsActiveLabelsInTheNextFrameAndInactiveOnesWhenTheyReturn) {
    World world;
    world.AddManagers();
    GameObject* panel = CreateUiObject("Panel", nullptr);
    SetText* play = AddLabel("BTN_PLAY");
    SetText* back = AddLabel("BTN_BACK");
    SetText* hidden = AddLabel("BTN_PLAY", panel);
    world.Step();
    EXPECT_EQ(Shown(play), "Play");
    EXPECT_EQ(Shown(hidden), "Play");

    // Nothing is looked up or shown again while the language stays.
    play->GetComponent<Text>()->text = "poked";
    // The poked text survives three frames, which shows that the label compares languages and does
    // not rewrite its text in every frame.
    world.Step(3);
    EXPECT_EQ(Shown(play), "poked");

    // Hidden before the language changes, so this label misses the change while the other two
    // follow it.
    panel->SetActive(false);
    world.gm->language_ = LanguageCode::RU;
    world.Step();
    EXPECT_EQ(Shown(play), "Играть");
    EXPECT_EQ(Shown(back), "Назад");
    world.Step(5);
    EXPECT_EQ(Shown(hidden), "Play") << "an inactive label does not run";
    // On its return the label still remembers English as the language it last showed, finds
    // Russian and redraws.
    panel->SetActive(true);
    world.Step();
    EXPECT_EQ(Shown(hidden), "Играть");
}

TEST(SetText, AWorldSpaceLabelGetsItsTextAsASprite) {
    World world;
    world.AddManagers();
    SetText* label;
    SpriteRenderer* renderer;
    {
        BuildBatch batch;
        GameObject* object = GameObject::Create("Sign");
        renderer = object->AddComponent<SpriteRenderer>();
        label = object->AddComponent<SetText>();
        label->textCode = "BTN_PLAY";
        // Style and code are set inside the batch, so the first sprite is already drawn from them.
        label->worldTextStyle.size = 40;
    }
    ASSERT_TRUE(renderer->sprite);
    // The sprite's width stands in for its content: "Play" and "Jogar" come out at different
    // widths, so a changed width shows that the picture was made again.
    const float wide = renderer->sprite->size().x;
    EXPECT_GT(wide, 0);
    world.gm->language_ = LanguageCode::PT;  // "Jogar"
    world.Step();
    EXPECT_EQ(label->GetRawText(), "Jogar");
    EXPECT_NE(renderer->sprite->size().x, wide);
}

TEST(SetText, TheSizeFitterFitsTheParentToTheLabelOnceTheFrameEnds) {
    World world;
    world.AddManagers();
    GameObject* plate = CreateUiObject("Plate", nullptr);
    // A size no caption would give, so any fitting is visible.
    RectOf(*plate)->SetSizeDelta({10, 10});
    LogCapture log;
    SetText* label;
    Text* text;
    {
        BuildBatch batch;
        GameObject* object = CreateUiObject("Caption", plate);
        text = object->AddComponent<Text>();
        text->fontSize = 40;
        // Without wrapping, the preferred width follows the length of the text, which the Spanish
        // check below relies on.
        text->wrap = false;
        label = object->AddComponent<SetText>();
        label->textCode = "BTN_SOUND_OFF";
        label->autoSizeFitter = true;
        // Added to the text's preferred size, so the plate should end up 20 wider and 10 higher
        // than the caption.
        label->offsetSizeFitter = {20, 10};
    }
    EXPECT_GE(log.Count("ResizeCo"), 1);
    // The fitting has been started but not carried out: the plate keeps its old size until a frame
    // has ended.
    EXPECT_EQ(RectOf(*plate)->size(), Vec2(10, 10)) << "not before the frame ends";
    world.Step();
    const Vec2 english = text->PreferredSize();
    ASSERT_GT(english.x, 0);
    EXPECT_NEAR(RectOf(*plate)->size().x, english.x + 20, 0.01f);
    EXPECT_NEAR(RectOf(*plate)->size().y, english.y + 10, 0.01f);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "SetText: Caption label width "));

    // Making the label may log this more than once, so the change of language is measured as a
    // difference: it must start exactly one more fitting.
    const int before = log.Count("ResizeCo");
    world.gm->language_ = LanguageCode::ES;  // "Sonido desactivado", longer
    world.Step();
    EXPECT_EQ(log.Count("ResizeCo"), before + 1);
    const Vec2 spanish = text->PreferredSize();
    EXPECT_GT(spanish.x, english.x);
    EXPECT_NEAR(RectOf(*plate)->size().x, spanish.x + 20, 0.01f);
}

// ---------------------------------------------------------------- images

SpritePtr Picture(const char* name, int w, int h) {
    auto sprite = Sprite::Create(Texture::Create(w, h));
    sprite->name = name;
    return sprite;
}

TEST(SetImageByLang, TheLastPictureOfTheLanguageStaysAndNoneKeepsTheSprite) {
    World world;
    world.AddManagers();
    SpritePtr authored = Picture("authored", 10, 10), english = Picture("en", 40, 20),
              spanishA = Picture("es-a", 60, 30), spanishB = Picture("es-b", 80, 40);
    // Builds an image that starts with the authored sprite. The two images made from it differ
    // only in whether they take the picture's own size.
    auto make = [&](bool nativeSize) {
        BuildBatch batch;
        GameObject* object = CreateUiObject("Title", nullptr);
        object->AddComponent<Image>()->sprite = authored;
        auto* byLang = object->AddComponent<SetImageByLang>();
        byLang->setnativeSize = nativeSize;
        // Spanish is listed twice on purpose: the later entry wins, so spanishB with 80 by 40 is
        // expected and not spanishA with 60 by 30.
        byLang->langImages = {{english, LanguageCode::EN}, {spanishA, LanguageCode::ES}, {spanishB, LanguageCode::ES}};
        return object->GetComponent<Image>();
    };
    Image* native = make(true);
    Image* stretched = make(false);
    EXPECT_EQ(native->sprite, english);
    EXPECT_EQ(RectOf(native->gameObject())->size(), Vec2(40, 20));
    // 100 by 100 is the size the object was created with. Without the native size flag the picture
    // changes and the rectangle does not.
    EXPECT_EQ(RectOf(stretched->gameObject())->size(), Vec2(100, 100));

    world.gm->language_ = LanguageCode::ES;
    world.Step();
    EXPECT_EQ(native->sprite, spanishB);
    EXPECT_EQ(stretched->sprite, spanishB);
    EXPECT_EQ(RectOf(native->gameObject())->size(), Vec2(80, 40));
    EXPECT_EQ(RectOf(stretched->gameObject())->size(), Vec2(100, 100));

    world.gm->language_ = LanguageCode::FR;
    world.Step();
    EXPECT_EQ(native->sprite, spanishB) << "no French picture: the image keeps what it shows";
    EXPECT_EQ(RectOf(native->gameObject())->size(), Vec2(80, 40));
}

TEST(SetImageByLang, AnImageMadeBeforeTheGameManagerCatchesUp) {
    World world;
    SpritePtr russian = Picture("ru", 10, 10);
    Image* image;
    {
        BuildBatch batch;
        GameObject* object = CreateUiObject("Title", nullptr);
        image = object->AddComponent<Image>();
        object->AddComponent<SetImageByLang>()->langImages = {{russian, LanguageCode::RU}};
    }
    // These frames pass without a game manager. The image leaves its sprite alone but keeps
    // looking, where a SetText label would have given up for good.
    world.Step(2);
    EXPECT_EQ(image->sprite, nullptr);
    world.AddManagers();
    world.gm->language_ = LanguageCode::RU;
    world.Step();
    EXPECT_EQ(image->sprite, russian);
}

// ---------------------------------------------------------------- container

TEST(GameTextsContainer, TheFirstRegistersLoadsTheTableAndSurvivesLoads) {
    // An Italian device and no stored value, so that a language other than the default has to come
    // through.
    World world({}, "Italian");
    world.AddManagers();
    GameTextsContainer* first = world.container;
    EXPECT_EQ(GameTextsContainer::Instance.Get(), first);
    EXPECT_TRUE(first->texts_.IsBuilt());
    EXPECT_EQ(first->language_, LanguageCode::IT);
    EXPECT_EQ(StoredLanguage(world.file), static_cast<int>(LanguageCode::IT));

    // A Ref, because the scene load below destroys this container and the test must be able to ask
    // whether it still exists.
    Ref<GameTextsContainer> second;
    {
        BuildBatch batch;
        second = GameObject::Create("Another")->AddComponent<GameTextsContainer>();
    }
    EXPECT_EQ(GameTextsContainer::Instance.Get(), first);
    EXPECT_FALSE(second->texts_.IsBuilt()) << "a second container does nothing more";

    SceneManager::Register("Elsewhere", [](Scene&) { GameObject::Create("elsewhere"); });
    SceneManager::LoadScene("Elsewhere");
    world.Step();
    EXPECT_EQ(GameTextsContainer::Instance.Get(), first);
    EXPECT_FALSE(second) << "the unregistered one goes with its scene";

    // Once the registered one is gone, the next registers.
    DestroyImmediate(first);
    // The registration is empty again right after the destruction, with no frame between, which is
    // what lets the third container take it.
    EXPECT_FALSE(GameTextsContainer::Instance);
    GameTextsContainer* third;
    {
        BuildBatch batch;
        third = GameObject::Create("Third")->AddComponent<GameTextsContainer>();
    }
    EXPECT_EQ(GameTextsContainer::Instance.Get(), third);
}

TEST(GameTextsContainer, AStoredValueThatIsNoLanguageGivesTheDeviceLanguage) {
    struct Case {
        std::optional<int> stored;
        const char* device;
        LanguageCode chosen;
        bool warns;
    };
    const Case cases[] = {
        {{}, "Russian", LanguageCode::RU, false},
        {5, "Spanish", LanguageCode::DE, false},
        {42, "Portuguese", LanguageCode::PT, true},
        {-3, "German", LanguageCode::EN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // AddManagers is left out, so no game manager can choose or store the language first: the
        // container has to read the settings and the device by itself.
        World world(c.stored, c.device);
        // Opened after the world and before the container, whose warning comes while the batch
        // closes.
        LogCapture log;
        {
            BuildBatch batch;
            world.container = GameObject::Create("Texts")->AddComponent<GameTextsContainer>();
        }
        // Needs no frame: the container has chosen by the end of the batch, while the game manager
        // chooses in its first frame.
        EXPECT_EQ(world.container->language_, c.chosen);
        EXPECT_EQ(StoredLanguage(world.file), static_cast<int>(c.chosen)) << "stored and flushed";
        EXPECT_EQ(log.Contains(LogLevel::Warning, "GameTextsContainer: stored PPLANG"), c.warns);
    }
}

TEST(GameTextsContainer, EveryScenesGameManagerBringsOneAndOnlyTheFirstStays) {
    World world;
    // The event system is shared by the whole process, so it is cleared here and again at the end
    // to keep this test's scenes away from others.
    EventSystem::Current().Reset();
    SceneManager::Register("MainMenu", BuildMainMenuScene);
    SceneManager::Register("PrincessGame", BuildPrincessGameScene);
    SceneManager::LoadScene("MainMenu");
    world.Step();
    GameTextsContainer* container = GameTextsContainer::Instance.Get();
    ASSERT_NE(container, nullptr);
    // The container lives on the game manager's object, so it is carried through scene loads
    // together with it.
    EXPECT_EQ(&container->gameObject(), &GameManager::Instance->gameObject());
    EXPECT_TRUE(container->texts_.IsBuilt());
    // Going back to "MainMenu" matters: its builder runs a second time and brings a manager and
    // container that must not replace the first.
    for (const char* scene : {"PrincessGame", "MainMenu"}) {
        SceneManager::LoadScene(scene);
        world.Step();
        EXPECT_EQ(GameTextsContainer::Instance.Get(), container) << scene;
        EXPECT_EQ(FindObjectsOfType<GameTextsContainer>(true).size(), 1u) << scene;
    }
    EventSystem::Current().Reset();
}

// ---------------------------------------------------------------- picker

const std::vector<std::string> kNames = {"English", "Español", "Français", "Português", "Italiano", "Русский"};

// What AddPicker built. name is null without a name label and typed is null without a panel, so
// Restarted may only be called when there is a panel.
struct Picker {
    LangSelector* selector;
    Text* name;
    GameObject* object;
    Text* typed = nullptr;  // the panel's typed answer, which a restart clears

    // True once the panel restarted since the last call.
    bool Restarted() {
        // The call also arms the next one: it notes whether the answer was cleared and then types
        // a new one. The first call after building therefore only arms it, and its result means
        // nothing.
        const bool cleared = typed->text.empty();
        typed->text = "19";
        return cleared;
    }
};

Picker AddPicker(bool active, std::vector<std::string> names = kNames, bool withPanel = true, bool withName = true) {
    BuildBatch batch;
    GameObject* object = CreateUiObject("LangSelector", nullptr);
    // Set before the selector is added, so that a picker can be made hidden and first shown later
    // by the test.
    object->SetActive(active);
    auto* selector = object->AddComponent<LangSelector>();
    selector->langName = std::move(names);
    Text* name = nullptr;
    // Fills the selector's pointer and the local one together; without a name label both stay
    // null.
    if (withName) selector->textPointer = name = CreateUiObject("Name", object)->AddComponent<Text>();
    Text* typed = nullptr;
    if (withPanel) {
        // The panel sits on an object of its own, so hiding the picker does not hide the panel
        // with it.
        auto* parental = GameObject::Create("Parental")->AddComponent<ParentalController>();
        parental->solution = typed = CreateUiObject("Typed", nullptr)->AddComponent<Text>();
        selector->parental = parental;
    }
    return {selector, name, object, typed};
}

TEST(LangSelector, TheArrowsWrapBothWaysStoreEachChoiceAndRestartThePanel) {
    World world;
    world.AddManagers();
    SetText* label = AddLabel("BTN_PLAY");
    Picker picker = AddPicker(true);
    EXPECT_EQ(picker.name->text, "English");
    // Only types the first answer; the result is dropped.
    picker.Restarted();
    world.Step();
    // One frame is too soon for the timed restart. This call arms the check again, so the next
    // true can only come from the delay running out.
    EXPECT_FALSE(picker.Restarted());
    world.w->RunUntil(world.w->engine.time() + LangSelector::kLateRestartSeconds);
    EXPECT_TRUE(picker.Restarted()) << "the timed restart after the picker shows";

    enum Arrow { Right, Left };
    struct Step {
        Arrow arrow;
        int position;
        LanguageCode language;
        const char* name;
        const char* play;
    };
    // Each row starts where the one before ended, so their order matters. A position is a place in
    // the picker's list and not the stored number: position 5 is Russian, while a stored 5 is
    // German, which the picker does not list.
    const Step steps[] = {
        {Right, 1, LanguageCode::ES, "Español", "Jugar"},
        {Left, 0, LanguageCode::EN, "English", "Play"},
        {Left, 5, LanguageCode::RU, "Русский", "Играть"},    // before the first, the last
        {Left, 4, LanguageCode::IT, "Italiano", "Gioca"},
        {Right, 5, LanguageCode::RU, "Русский", "Играть"},
        {Right, 0, LanguageCode::EN, "English", "Play"},       // after the last, English
        {Right, 1, LanguageCode::ES, "Español", "Jugar"},
        {Right, 2, LanguageCode::FR, "Français", "Jouer"},
        {Right, 3, LanguageCode::PT, "Português", "Jogar"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Taken anew for each arrow, because one press must save exactly once.
        const int saves = world.saves();
        // MoverDcha goes forward through the list and MoverIzda goes back.
        s.arrow == Right ? picker.selector->MoverDcha() : picker.selector->MoverIzda();
        EXPECT_EQ(picker.selector->position(), s.position);
        EXPECT_EQ(world.gm->language_, s.language);
        EXPECT_EQ(picker.name->text, s.name);
        EXPECT_EQ(world.saves(), saves + 1);
        EXPECT_EQ(StoredLanguage(world.file), static_cast<int>(s.language)) << "in the file, not only in memory";
        // Also types a new answer, so each row sees only the restart caused by its own arrow.
        EXPECT_TRUE(picker.Restarted());
        world.Step();
        EXPECT_EQ(Shown(label), s.play) << "the labels follow in the next frame";
    }
}

TEST(LangSelector, StoredGermanShowsTheNameAtThePointerAndStaysUntilAnArrow) {
    World world(5);
    world.AddManagers();
    ASSERT_EQ(world.gm->language_, LanguageCode::DE);
    SetText* label = AddLabel("BTN_PLAY");
    // Built hidden, so that showing it below is the moment it lines itself up with the language.
    Picker picker = AddPicker(false);
    world.Step();
    picker.object->SetActive(true);
    // German has no place in the list, so the pointer keeps its starting value of 0 and the label
    // shows that name, although the game is still in German.
    EXPECT_EQ(picker.selector->position(), 0);
    EXPECT_EQ(picker.name->text, "English");
    // Showing "English" must not select it. Only an arrow may change or store the language, so
    // German stays on the labels and in the file.
    world.Step(10);
    EXPECT_EQ(world.gm->language_, LanguageCode::DE);
    EXPECT_EQ(Shown(label), "Spielen");
    EXPECT_EQ(StoredLanguage(world.file), 5);

    // Counts from the pointer and not from the current language: 0 + 1 gives Spanish.
    picker.selector->MoverDcha();
    world.Step();
    EXPECT_EQ(picker.name->text, "Español");
    EXPECT_EQ(Shown(label), "Jugar");
    EXPECT_EQ(StoredLanguage(world.file), 1);

    // Shown again while German is current, the pointer stays where it was.
    picker.selector->MoverDcha();  // French
    picker.object->SetActive(false);
    world.gm->language_ = LanguageCode::DE;
    picker.object->SetActive(true);
    // The pointer was left at 2 by the second arrow. German again offers no place to move to, so
    // it is not reset to 0.
    EXPECT_EQ(picker.selector->position(), 2);
    EXPECT_EQ(picker.name->text, "Français");
}

TEST(LangSelector, OddListsAndMissingPartsDoNotBreakIt) {
    World world;
    world.AddManagers();
    world.gm->language_ = LanguageCode::RU;

    // No names, no label, no panel: the arrows still pick, storing English.
    Picker bare = AddPicker(true, {}, false, false);
    // The position comes from the language even when there are no names to show at it.
    EXPECT_EQ(bare.selector->position(), 5);
    // With an empty list every step forward is past the end, so the pointer goes from 5 to 0 and
    // English is chosen.
    bare.selector->MoverDcha();
    EXPECT_EQ(bare.selector->position(), 0);
    EXPECT_EQ(world.gm->language_, LanguageCode::EN);
    // Going back from 0 would land on the last name, which an empty list does not have; the
    // pointer has to stay at 0 and not become -1.
    bare.selector->MoverIzda();
    EXPECT_EQ(bare.selector->position(), 0);
    EXPECT_EQ(StoredLanguage(world.file), 0);
    world.Step(10);  // the timed restart without a panel

    // Fewer names than languages: a pointer past the names shows none.
    world.gm->language_ = LanguageCode::RU;
    Picker few = AddPicker(true, {"English", "Español", "Français"});
    EXPECT_EQ(few.name->text, "");
    // From 5 the next position is 6, past the three names, so it wraps to 0. Going back from there
    // reaches 3 - 1 = 2, French: wrapping follows the number of names, not of languages.
    few.selector->MoverDcha();
    EXPECT_EQ(few.selector->position(), 0);
    few.selector->MoverIzda();
    EXPECT_EQ(few.selector->position(), 2);
    EXPECT_EQ(world.gm->language_, LanguageCode::FR);

    // More names than languages: a position past them leaves the language.
    std::vector<std::string> seven = kNames;
    seven.push_back("Deutsch");
    world.gm->language_ = LanguageCode::RU;
    Picker many = AddPicker(true, seven);
    many.selector->MoverDcha();
    // Position 6 is valid for seven names but has no language behind it, so "Deutsch" is shown
    // while Russian stays current.
    EXPECT_EQ(many.selector->position(), 6);
    EXPECT_EQ(many.name->text, "Deutsch");
    EXPECT_EQ(world.gm->language_, LanguageCode::RU);
    // The next step, 7, is past the seven names and wraps to 0, where names and languages agree
    // again.
    many.selector->MoverDcha();
    EXPECT_EQ(many.selector->position(), 0);
    EXPECT_EQ(world.gm->language_, LanguageCode::EN);
}

}  // namespace
