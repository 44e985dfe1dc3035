// The rating prompt as the game builds it: which occasions open the popup
// and what they store, the popup's one choice and how each is reported, the
// click rule, and the selection menu's timer asking for it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/GameManager.h"
#include "shell/MainMenuController.h"
#include "tests/shell/RateFixture.h"

using namespace rl;
using rl::testing::RateWorld;
using json = nlohmann::json;

namespace {

using Taps = std::vector<std::pair<std::string, std::string>>;

// The popup opens only when tried is exactly 1 and no-show is absent or 0. With tried absent or 0
// the occasion just stores 1, whatever no-show says; other values of tried are left as they are.
TEST(RatePrompt, OccasionsOpenThePopupAsTheStoredMarksSay) {
    struct Case {
        const char* name;
        // An empty optional leaves the key unwritten, which keeps "absent" apart from a stored 0.
        std::optional<int> tried, noShow;
        bool popup;
        json triedAfter, noShowAfter;  // in the file; null: absent
    } cases[] = {
        {"the first occasion ever", std::nullopt, std::nullopt, false, 1, nullptr},
        {"tried never stored as 1", 0, std::nullopt, false, 1, nullptr},
        {"the first occasion, though asked not to", 0, 1, false, 1, 1},
        {"a later occasion", 1, std::nullopt, true, 1, nullptr},
        {"a later occasion, not refused", 1, 0, true, 1, 0},
        {"the player agreed or refused", 1, 1, false, 1, 1},
        // Values this game never writes: nobody is asked, nothing is rewritten.
        {"tried is odd", 2, 0, false, 2, 0},
        {"tried is negative", -1, std::nullopt, false, -1, nullptr},
        {"no-show is odd", 1, 7, false, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RateWorld w;
        if (c.tried) Settings::SetInt("PP_TRIEDSHOW", *c.tried);
        if (c.noShow) Settings::SetInt("PP_NoShow", *c.noShow);
        // The marks are put in the file before the visit, because the checks below read the file
        // and a mark left alone must still be found there.
        Settings::Save();
        w.Visit(false);
        w.Occasion();
        // Stored and flushed within the call.
        EXPECT_EQ(w.Stored("PP_TRIEDSHOW"), c.triedAfter);
        EXPECT_EQ(w.Stored("PP_NoShow"), c.noShowAfter);
        // The marks are checked before these frames and the popup after them, as storing may not
        // wait for a frame.
        w.Step(2);
        EXPECT_EQ(w.Popup()->activeSelf(), c.popup);
        if (c.popup) {
            auto* animator = w.Popup()->GetComponent<Animator>();
            EXPECT_EQ(animator->currentState(), "Open") << "it pops in";
        }
    }
}

// Visits of the menu, each a new scene, from a fresh install.
TEST(RatePrompt, AskedOnEveryVisitAfterTheFirstUntilRefused) {
    // One world spans five visits, so the marks carry over: the first stores tried, the second is
    // answered "not now", the third "don't ask again", and the last two stay silent.
    RateWorld w;
    // Each call builds a new scene, so buttons and popup must be looked up again after it. It
    // returns after two frames, with the popup still growing.
    auto visit = [&] {
        w.Visit();
        w.Occasion();
        w.Step(2);
        return w.Popup()->activeSelf();
    };
    EXPECT_FALSE(visit()) << "never on the first occasion";
    ASSERT_TRUE(visit());
    // A copy taken while the card is growing; the closing changes the scale, so reading it later
    // would give the shrunken one.
    const Vec3 shown = w.Find("RatePopup/Popup/Card")->transform().localScale();
    w.ButtonAt("No")->Press();
    w.Run(0.6f);
    EXPECT_FALSE(w.Popup()->activeSelf()) << "the close animation hides it";
    EXPECT_LT(w.Find("RatePopup/Popup/Card")->transform().localScale().x, 0.01f);
    EXPECT_GT(shown.x, 0.f) << "it was growing in";

    ASSERT_TRUE(visit()) << "\"not now\" asks again next time";
    w.ButtonAt("Never")->Press();
    w.Run(0.6f);
    EXPECT_FALSE(w.Popup()->activeSelf());
    EXPECT_FALSE(visit());
    EXPECT_FALSE(visit());
    // The list covers all five visits in order, so it also shows that visits without a popup
    // report no tap.
    EXPECT_EQ(w.Taps(), (Taps{{"btn_no", "popup_rate_screen"}, {"btn_dontAskAgain", "popup_rate_screen"}}));
}

// "Rate" stores no-show just as "don't ask again" does, so a player who agreed is not asked a
// second time. The back key stores nothing, like "not now", but is reported under its own name.
TEST(RatePrompt, EachChoiceIsReportedStoredAndClosesThePopup) {
    struct Case {
        const char* name;
        const char* button;  // null: the back key
        const char* tap;
        json noShow;  // in the file afterwards
        size_t reviewRequests;
    } cases[] = {
        {"rate", "Yes", "btn_yes", 1, 1},
        {"not now", "No", "btn_no", nullptr, 0},
        {"don't ask again", "Never", "btn_dontAskAgain", 1, 0},
        {"the back key", nullptr, "btn_android_return", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RateWorld w;
        w.Visit();
        w.Open();
        if (c.button) w.ButtonAt(c.button)->Press();
        else w.PressBack();
        // One frame lets the back key through and is short enough to catch the popup in its
        // closing state before it hides.
        w.Step();
        EXPECT_EQ(w.Stored("PP_NoShow"), c.noShow);
        EXPECT_EQ(w.Taps(), (Taps{{c.tap, "popup_rate_screen"}}));
        EXPECT_EQ(w.Popup()->GetComponent<Animator>()->currentState(), "Close");
        w.Run(0.6f);
        EXPECT_FALSE(w.Popup()->activeSelf());
        // Counted after the run, so a request made only once the popup has closed would be seen
        // too.
        EXPECT_EQ(w.ReviewCalls("request"), c.reviewRequests);
    }
}

// The first button pressed wins within a frame, and a button wins over the back key in whichever
// order the case lists them: "back" with "Yes" is reported as btn_yes.
TEST(RatePrompt, OnlyTheFirstChoiceOfAPopupCounts) {
    struct Case {
        const char* name;
        std::vector<const char*> presses;  // in one frame's input stage; "back" is the back key
        const char* tap;
        json noShow;
        size_t reviewRequests;
    } cases[] = {
        {"rate, then not now", {"Yes", "No"}, "btn_yes", 1, 1},
        {"not now, then rate", {"No", "Yes"}, "btn_no", nullptr, 0},
        {"don't ask, then rate", {"Never", "Yes"}, "btn_dontAskAgain", 1, 0},
        {"rate twice", {"Yes", "Yes"}, "btn_yes", 1, 1},
        {"not now and the back key", {"No", "back"}, "btn_no", nullptr, 0},
        {"rate and the back key", {"back", "Yes"}, "btn_yes", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RateWorld w;
        w.Visit();
        w.Open();
        // Buttons are looked up beforehand and pressed together inside the input stage, while the
        // back key is fed ahead and waits for that same frame.
        std::vector<Button*> buttons;
        for (const char* p : c.presses) {
            if (std::string(p) == "back") w.PressBack();
            else buttons.push_back(w.ButtonAt(p));
        }
        w.InNextInputStage([&] {
            for (Button* b : buttons) b->Press();
        });
        // Whatever comes later is ignored too.
        w.ButtonAt("Never")->Press();
        w.PressBack();
        w.Step(2);
        EXPECT_EQ(w.Taps(), (Taps{{c.tap, "popup_rate_screen"}}));
        // "Not now, then rate" shows it best: had the later Yes or Never counted, the file would
        // hold 1, but the key stays absent.
        EXPECT_EQ(w.Stored("PP_NoShow"), c.noShow);
        w.Run(0.6f);
        EXPECT_EQ(w.ReviewCalls("request"), c.reviewRequests);
        EXPECT_FALSE(w.Popup()->activeSelf());
    }
}

// Only a stored 1 gives a click; absent, 0 and 2 are all silent. A game manager's key replaces the
// default one, so with MY_SOUND absent a PP_SOUND of 1 does not help.
TEST(RatePrompt, TheClickPlaysOnlyWhenTheStoredSoundIsOn) {
    struct Case {
        const char* name;
        const char* managerKey;  // null: no game manager, the default key applies
        std::vector<std::pair<const char*, int>> stored;
        bool click;
    } cases[] = {
        {"the switch never touched", nullptr, {}, false},
        {"sound off", nullptr, {{"PP_SOUND", 0}}, false},
        {"sound on", nullptr, {{"PP_SOUND", 1}}, true},
        {"an odd value", nullptr, {{"PP_SOUND", 2}}, false},
        {"the manager's own key, on", "MY_SOUND", {{"MY_SOUND", 1}}, true},
        {"the manager's own key, never touched", "MY_SOUND", {{"PP_SOUND", 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RateWorld w;
        for (auto& [key, value] : c.stored) Settings::SetInt(key, value);
        if (c.managerKey) {
            // The key is set while the batch is open, and the manager exists before the visit, so
            // its own key is in place when the popup is used.
            BuildBatch batch;
            GameObject::Create("GameManager")->AddComponent<GameManager>()->PP_Sound = c.managerKey;
        }
        w.Visit(false);
        w.Open();
        // Silence after opening ties any later sound to the button press.
        EXPECT_FALSE(w.ClickSource()->isPlaying());
        w.ButtonAt("No")->Press();
        EXPECT_EQ(w.ClickSource()->isPlaying(), c.click);
        // The clip is there in every case, so a silent press comes from the setting and not from a
        // missing sound.
        EXPECT_EQ(w.ClickSource()->clip() != nullptr, true);
    }
}

TEST(RatePrompt, TapsAreLostWhileAnalyticsIsNotReady) {
    // Analytics becomes ready after 60 s, while this test runs for less than a second after the
    // tap, so the tap falls well before it.
    RateWorld w(json::object(), {{"ready_after_s", 60}});
    w.Visit(false);
    w.Open();
    w.ButtonAt("Never")->Press();
    w.Run(0.6f);
    EXPECT_TRUE(w.Taps().empty());
    EXPECT_EQ(w.Stored("PP_NoShow"), 1) << "the choice counts all the same";
    EXPECT_FALSE(w.Popup()->activeSelf());
}

TEST(RatePrompt, TheSelectionMenusTimerAsksTheController) {
    RateWorld w;
    // With tried already 1, the timer's occasion counts as a later one; without it the occasion
    // would only store the mark and no popup would come.
    Settings::SetInt("PP_TRIEDSHOW", 1);
    // Occasion() is not called in this test, so the menu's timer is what has to bring the popup
    // up.
    SceneManager::Register("Menu", [](Scene&) {
        rosalume::AddRatePopup();
        GameObject::Create("SelectionMenu")->AddComponent<MainMenuController>();
    });
    SceneManager::LoadScene("Menu");
    w.Step();
    // The two runs bracket the delay: hidden about 0.1 s before it ends, shown about 0.1 s after.
    w.Run(MainMenuController::kRateDelay - 0.1f);
    EXPECT_FALSE(w.Popup()->activeSelf());
    w.Run(0.2f);
    EXPECT_TRUE(w.Popup()->activeSelf());
}

}  // namespace
