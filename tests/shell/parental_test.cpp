// The grown-ups' area as the title screen builds it: the gate's judgement of
// a birth year, the delete key, the back key on the gate and the panel,
// every opening starting at an empty gate, the panel's links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenes/MenuParts.h"
#include "game/scenes/ParentalArea.h"
#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/render/Display.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"
#include "shell/ParentalController.h"
#include "tests/shell/ShellFixture.h"

using namespace rl;
using rl::testing::ShellWorld;

namespace {

// Loads a scene holding the grown-ups' area and drives it by object paths below "ParentalGate/".
// The engine, clock, device and input settings are set up in the constructor and undone in the
// destructor, so each test or case can start from its own Area.
struct Area : ShellWorld {
    GameObject* root = nullptr;

    // The clock is set before the scene is built, so ages come out against 2025 whatever the day
    // of the run. root is null until the registered builder has run, which is why the load and a
    // first frame belong in here.
    explicit Area(const char* now = "2025-06-01T12:00:00+00:00") {
        std::string error;
        EXPECT_TRUE(Clock::Set(*ParseClockSetting(now, error), error)) << error;
        // Records are shared by the whole process; without this, links tapped in an earlier test
        // would turn up in Opened().
        Records::Clear();
        DeviceConfig device;
        device.headless = true;  // addresses are recorded, not opened
        EXPECT_TRUE(Device::Configure(device, error)) << error;
        Input::Install(engine);
        EventSystem::Current().Reset();
        // The builder captures this Area's address, so the scene may be loaded only while the Area
        // lives.
        SceneManager::Register("GrownUps", [this](Scene&) {
            root = rosalume::AddParentalArea(rosalume::menu::AddCamera(Color::White()));
        });
        SceneManager::LoadScene("GrownUps");
        engine.Step(kDt);
    }
    // These settings are static and outlive the engine member, so they are put back here for the
    // next test.
    ~Area() {
        EventSystem::Current().Reset();
        Input::Uninstall();
        Clock::Reset();
        Device::Reset();
    }

    ParentalController& Controller() { return *root->GetComponent<ParentalController>(); }
    // A wrong path is recorded as a failure but does not stop the test: the caller gets null,
    // which Shown and Tap check for.
    GameObject* Object(const std::string& path) {
        GameObject* g = SceneManager::ActiveScene()->Find("ParentalGate/" + path);
        if (!g) ADD_FAILURE() << "no object at ParentalGate/" << path;
        return g;
    }
    // An empty path asks about the whole area. The hierarchy's state is read, not the object's own
    // flag, so "Info" counts as hidden once the root is off.
    bool Shown(const std::string& path) {
        GameObject* g = path.empty() ? root : Object(path);
        return g && g->activeInHierarchy();
    }
    // The button is pressed directly and no frame is stepped, so several taps in a row fall into
    // the same frame. The ASSERT leaves only Tap, not the calling test.
    void Tap(const std::string& path) {
        GameObject* g = Object(path);
        Button* b = g ? g->GetComponent<Button>() : nullptr;
        ASSERT_NE(b, nullptr) << path << " is no button";
        b->Press();
    }
    void Open() {
        root->SetActive(true);
        engine.Step(kDt);
    }
    // '<' stands for the delete key and any other character names its digit key: "2<1985" presses
    // 2, Delete, 1, 9, 8, 5, all without a frame in between.
    void Type(const std::string& digits) {
        for (char d : digits) {
            if (d == '<') Tap("Numeros/Delete");
            else Tap(std::string("Numeros/Key ") + d);
        }
    }
    std::string Field() { return Object("Numeros/Solution")->GetComponent<Text>()->text; }
    // Unlike a tap, the back key goes through the input queue, so it takes effect only with the
    // step that follows.
    void Back() {
        Input::Feed(DisplayEvent{DisplayEvent::Kind::Back});
        engine.Step(kDt);
    }
    // A record without an address comes back as an empty string, so it still shows up as a
    // difference when the lists are compared.
    static std::vector<std::string> Opened() {
        std::vector<std::string> urls;
        for (auto& r : Records::Read("opened_urls")) urls.push_back(r.value("url", ""));
        return urls;
    }
};

// What a birth year typed on the keypad comes to, with the current year 2025.
TEST(ParentalGate, ABirthYearFrom100To18YearsAgoOpensThePanelAndAnyOtherFourDigitsCloseTheArea) {
    // Waits leaves the gate up without the panel, Passes shows the panel, Closes hides the whole
    // area.
    enum Outcome { Waits, Passes, Closes };
    struct Case {
        const char* typed;
        Outcome outcome;
    } cases[] = {
        {"1985", Passes}, {"2007", Passes}, {"1925", Passes},   // 18 and 100 years ago are in
        {"2010", Closes}, {"2008", Closes}, {"1924", Closes},   // 17 and 101 years ago are out
        {"2030", Closes},                                       // the future: a negative age
        {"0000", Closes}, {"9999", Closes},
        {"1", Waits},     {"19", Waits},    {"198", Waits},     // never judged before four digits
        {"1988<5", Passes},                                     // the delete key takes the second 8 away
        {"2<1985", Passes}, {"19<<<", Waits},                   // deleting past the start is harmless
    };
    // Each case gets a new Area, so digits or a pass from the case before cannot count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Area a;
        a.Open();
        a.Type(c.typed);
        a.engine.Step(Area::kDt);
        // Only the year matters: 2025 - 2007 = 18 passes though the clock stands at 1 June, and
        // 2025 - 2030 = -5 is refused.
        EXPECT_EQ(a.Controller().isAdult, c.outcome == Passes);
        EXPECT_EQ(a.Shown("Info"), c.outcome == Passes);
        // 0.3 s outlasts the 0.2 s closing delay, so this also proves that a waiting or passed
        // area stays open.
        a.Run(0.3f);
        EXPECT_EQ(a.Shown(""), c.outcome != Closes) << "the area closes 0.2 s after a wrong answer";
    }
}

TEST(ParentalGate, TheFieldShowsTheDigitsAndTheDeleteKeyTakesTheLastOneAway) {
    Area a;
    a.Open();
    a.Type("19");
    EXPECT_EQ(a.Field(), "19");
    a.Type("<");
    EXPECT_EQ(a.Field(), "1");
    // One digit is left for two deletes: the first empties the field, the second meets an empty
    // one.
    a.Type("<<");
    EXPECT_EQ(a.Field(), "");
    // Three digits stay below the four that bring a judgement, so the keypad must still be there.
    a.Type("985");
    EXPECT_EQ(a.Field(), "985");
    EXPECT_TRUE(a.Shown("Numeros"));
}

// A grown-up who passed and taps a key again while the keypad leaves must
// not turn the answer into five digits and be thrown out.
TEST(ParentalGate, KeysTappedAfterPassingChangeNothing) {
    Area a;
    a.Open();
    // The extra 5 and the delete arrive in the same frame as the passing fourth digit, before the
    // keypad has had any time to leave.
    a.Type("19855<");
    // Long enough for the 0.2 s closing of a wrong answer to have shown itself.
    a.Run(0.5f);
    EXPECT_TRUE(a.Shown("Info"));
    EXPECT_TRUE(a.Shown(""));
    EXPECT_TRUE(a.Controller().isAdult);
}

TEST(ParentalGate, TheBackKeyClosesTheGateAndThePanelAndEveryOpeningStartsAtAnEmptyGate) {
    Area a;
    a.Open();
    // Two digits are left behind on purpose, so that the empty field after reopening proves a
    // reset.
    a.Type("19");
    a.Back();
    a.Run(0.3f);
    EXPECT_FALSE(a.Shown(""));

    a.Open();
    EXPECT_EQ(a.Field(), "") << "reopened empty";
    EXPECT_TRUE(a.Shown("Numeros"));
    a.Type("1985");
    a.Run(0.3f);
    EXPECT_TRUE(a.Shown("Info"));
    a.Back();
    a.Run(0.3f);
    EXPECT_FALSE(a.Shown("")) << "the back key on the panel closes the area";
    // Checked while the area is hidden: the pass has to end with the closing, not with the next
    // opening.
    EXPECT_FALSE(a.Controller().isAdult);

    a.Open();
    EXPECT_TRUE(a.Shown("Numeros")) << "the gate again, not the panel";
    EXPECT_FALSE(a.Shown("Info"));
    EXPECT_EQ(a.Field(), "");
}

TEST(ParentalGate, TheCrossesCloseTheGateAndThePanel) {
    Area a;
    a.Open();
    a.Tap("Numeros/Close");
    // The two runs sit on either side of the 0.2 s closing: still shown at 0.1 s, gone at 0.3 s.
    a.Run(0.1f);
    EXPECT_TRUE(a.Shown("")) << "the card shrinks away first";
    a.Run(0.2f);
    EXPECT_FALSE(a.Shown(""));
    a.Open();
    a.Type("1985");
    // No frame passes between the fourth digit and this tap, so the panel's cross has to work from
    // the moment of passing.
    a.Tap("Info/Close");
    a.Run(0.3f);
    EXPECT_FALSE(a.Shown(""));
}

// The frames are counted one by one from the fourth digit. A step added between typing and the
// checks would shift the off and on by a frame and fail the test.
TEST(ParentalGate, AReturnToThePanelLaysItOutAgainOverTwoFrameEnds) {
    Area a;
    a.Open();
    a.Type("1985");
    auto* layout = a.Object("Info/Links")->GetComponent<VerticalLayoutGroup>();
    ASSERT_NE(layout, nullptr);
    a.engine.Step(Area::kDt);
    EXPECT_FALSE(layout->enabled()) << "switched off at the first frame end";
    a.engine.Step(Area::kDt);
    EXPECT_TRUE(layout->enabled()) << "and on again at the next";
    // Restart on a passed area empties the field and starts the layout's off-and-on cycle anew,
    // but keeps the pass.
    a.Controller().Restart();  // the language picker's call
    EXPECT_TRUE(a.Shown("Info")) << "a grown-up stays on the panel";
    EXPECT_EQ(a.Field(), "");
    a.engine.Step(Area::kDt);
    EXPECT_FALSE(layout->enabled());
    a.engine.Step(Area::kDt);
    EXPECT_TRUE(layout->enabled());
}

TEST(ParentalPanel, EveryLinkOpensTheMakersPage) {
    Area a;
    a.Open();
    a.Type("1985");
    a.Run(0.3f);
    // The store address ends in the device's application id, so it is put together here instead of
    // written out.
    const std::string store = std::string(ParentalController::kStoreDetailsPrefix) + std::string(Device::ApplicationId());
    struct Link {
        const char* button;
        std::string url;
    } links[] = {
        {"Info/Links/Rate", store},
        {"Info/Links/MoreGames", "https://play.google.com/store/apps/developer?id=Vesperlin+Games"},
        {"Info/Links/Social/Twitter", "https://twitter.com/vesperlingames"},
        {"Info/Links/Social/Facebook", "https://www.facebook.com/vesperlingames"},
        {"Info/Links/Social/Instagram", "https://www.instagram.com/vesperlingames"},
        {"Info/Links/Social/Tiktok", "https://www.tiktok.com/@vesperlingames"},
        {"Info/Links/Website", "https://www.vesperlin.com"},
        {"Info/Links/Privacy", ParentalController::kPrivacyPolicy},
    };
    // Addresses are collected in tapping order and compared as a whole, so a missing, doubled or
    // swapped link fails.
    std::vector<std::string> expected;
    for (const Link& l : links) {
        a.Tap(l.button);
        expected.push_back(l.url);
        // rfind from position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(l.url.rfind("https://", 0), 0u) << l.url;
    }
    EXPECT_EQ(Area::Opened(), expected);
}

}  // namespace
