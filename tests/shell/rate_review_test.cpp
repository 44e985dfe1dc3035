// The review flows behind the rating popup's "rate": the store's in-app
// review with the store review stand-in, the store page whenever it cannot
// come up, one flow at a time, and one flow component for the run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "shell/AndroidRate.h"
#include "tests/shell/RateFixture.h"

using namespace rl;
using rl::testing::kStorePage;
using rl::testing::RateWorld;
using json = nlohmann::json;
using Urls = std::vector<std::string>;

namespace {

// What happens to the application while the flow waits after its launch.
enum class Meanwhile { Nothing, LeftAndBack, PausedAndResumed };

TEST(RateNativo, TheStorePageOpensUnlessTheReviewDialogCameUp) {
    // When the store page opens: never, as the flow fails, or a quarter of
    // a second after the launch ended.
    enum class Page { None, AtOnce, AfterWait };
    struct Case {
        const char* name;
        json review;
        Meanwhile meanwhile;
        Page page;
        bool requestedAfter;  // androidRateRequested once the flow is over
    } cases[] = {
        {"the dialog came up", json::object(), Meanwhile::Nothing, Page::None, false},
        {"the player closed the dialog", {{"dialog_answer", "not_now"}}, Meanwhile::Nothing, Page::None, false},
        {"the store showed no dialog", {{"dialog", false}}, Meanwhile::Nothing, Page::AfterWait, false},
        {"no dialog, but the app was left meanwhile", {{"dialog", false}}, Meanwhile::LeftAndBack, Page::None, false},
        {"no dialog, paused meanwhile", {{"dialog", false}}, Meanwhile::PausedAndResumed, Page::AfterWait, false},
        {"no store on the device", {{"request_error", "PlayStoreNotFound"}}, Meanwhile::Nothing, Page::AtOnce, true},
        {"the request fails", {{"request_error", "ErrorRequestingFlow"}}, Meanwhile::Nothing, Page::AtOnce, true},
        {"the launch fails", {{"launch_error", "ErrorInternal"}}, Meanwhile::Nothing, Page::AtOnce, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RateWorld w(c.review);
        w.Visit();
        w.Open();
        w.ButtonAt("Yes")->Press();
        RateNativo* flow = RateNativo::Instance.Get();
        ASSERT_NE(flow, nullptr);
        EXPECT_TRUE(flow->androidRateRequested);
        double launchEnded = -1, failed = -1, opened = -1;
        for (int i = 0; i < 240; ++i) {
            w.Step();
            for (auto& r : Records::Read("review"))
                if (failed < 0 && r.contains("error") && r["error"] != "NoError") failed = w.engine.time();
            if (launchEnded < 0 && w.ReviewCalls("launch_done")) {
                launchEnded = w.engine.time();
                if (c.meanwhile == Meanwhile::LeftAndBack) {
                    Device::SetApplicationFocused(false);
                    Device::SetApplicationFocused(true);
                } else if (c.meanwhile == Meanwhile::PausedAndResumed) {
                    Device::SetApplicationPaused(true);
                    Device::SetApplicationPaused(false);
                }
            }
            if (opened < 0 && !w.OpenedUrls().empty()) opened = w.engine.time();
        }
        EXPECT_EQ(w.OpenedUrls(), c.page == Page::None ? Urls{} : Urls{kStorePage});
        EXPECT_EQ(flow->androidRateRequested, c.requestedAfter);
        if (c.page == Page::AfterWait) {
            // The launch ends a frame after the service decides; then the quarter second.
            ASSERT_GE(launchEnded, 0);
            EXPECT_GE(opened - launchEnded, RateNativo::kFocusWait - 1e-6);
            EXPECT_LE(opened - launchEnded, RateNativo::kFocusWait + 3 * RateWorld::kDt);
        } else if (c.page == Page::AtOnce) {
            // In the frame after the service answered with its error.
            ASSERT_GE(failed, 0);
            EXPECT_LE(opened - failed, 2 * RateWorld::kDt + 1e-6);
        }
    }
}

TEST(AndroidRate, FailuresAreLoggedByNameAndOpenTheStorePage) {
    struct Case {
        const char* name;
        json review;
        const char* line;  // null: nothing logged
        bool storePage;
        bool requestedAfter;
    } cases[] = {
        {"the dialog came up", json::object(), nullptr, false, false},
        // Unlike RateNativo's flow, a launch that succeeds is the end of it.
        {"the store showed no dialog", {{"dialog", false}}, nullptr, false, false},
        {"the request fails", {{"request_error", "PlayStoreNotFound"}},
         "Android Request flow operation error: PlayStoreNotFound", true, true},
        {"the launch fails", {{"launch_error", "ErrorLaunchingFlow"}},
         "Android Request launch operation error: ErrorLaunchingFlow", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        RateWorld w(c.review);
        auto* flow = GameObject::Create("AndroidRate")->AddComponent<AndroidRate>();
        w.Step();
        flow->RateAndroid();
        EXPECT_TRUE(flow->androidRateRequested);
        w.Run(4);
        EXPECT_EQ(w.OpenedUrls(), c.storePage ? Urls{kStorePage} : Urls{});
        EXPECT_EQ(flow->androidRateRequested, c.requestedAfter);
        EXPECT_EQ(log.Count("Android Request"), c.line ? 1 : 0);
        if (c.line) {
            EXPECT_TRUE(log.Contains(c.line));
        }
    }
}

// A later review component, while the registered one exists, removes itself
// at once; once the registered one is gone, the next one takes its place.
template <class Flow>
void OneFlowComponentAtATime(Ref<Flow>& instance) {
    RateWorld w;
    GameObject* firstObject = GameObject::Create("First");
    Flow* first = firstObject->AddComponent<Flow>();
    EXPECT_EQ(instance.Get(), first);
    GameObject* secondObject = GameObject::Create("Second");
    secondObject->AddComponent<Flow>();
    EXPECT_EQ(secondObject->GetComponent<Flow>(), nullptr) << "gone at once";
    EXPECT_EQ(instance.Get(), first);
    w.Step();
    EXPECT_EQ(secondObject->GetComponent<Flow>(), nullptr);

    DestroyImmediate(firstObject);
    EXPECT_FALSE(instance);
    Flow* third = GameObject::Create("Third")->AddComponent<Flow>();
    EXPECT_EQ(instance.Get(), third);
}

TEST(RateNativo, OneFlowComponentAtATime) { OneFlowComponentAtATime(RateNativo::Instance); }
TEST(AndroidRate, OneFlowComponentAtATime) { OneFlowComponentAtATime(AndroidRate::Instance); }

TEST(RateNativo, OneFlowForTheRunWhateverTheScene) {
    RateWorld w(json{{"dialog", false}});
    w.Visit();
    RateNativo* flow = RateNativo::Instance.Get();
    ASSERT_NE(flow, nullptr);
    flow->Rate();
    flow->Rate();  // while one is under way
    // The player leaves the menu and comes back while the flow goes on.
    w.Visit();
    w.Visit();
    w.Run(2);
    EXPECT_EQ(RateNativo::Instance.Get(), flow);
    EXPECT_EQ(FindObjectsOfType<RateNativo>(true).size(), 1u);
    EXPECT_EQ(w.ReviewCalls("request"), 1u);
    EXPECT_EQ(w.ReviewCalls("launch"), 1u);
    EXPECT_EQ(w.OpenedUrls(), Urls{kStorePage});

    // Once over, a new flow may start, even after one that failed (and left
    // androidRateRequested set).
    std::string error;
    ASSERT_TRUE(Services::LoadText(R"({"review": {"request_error": "ErrorInternal", "request_after_s": 0.1}})", "t.json",
                                   error));
    flow->Rate();
    w.Run(1);
    EXPECT_TRUE(flow->androidRateRequested);
    flow->Rate();
    w.Run(1);
    EXPECT_EQ(w.ReviewCalls("request"), 3u);
    EXPECT_EQ(w.OpenedUrls(), (Urls{kStorePage, kStorePage, kStorePage}));
}

TEST(RateNativo, DestroyedMidFlowItOpensNothingAndTheDialogStillEnds) {
    for (bool withDialog : {false, true}) {
        SCOPED_TRACE(withDialog ? "the dialog is up" : "the request is on its way");
        RateWorld w(json{{"dialog", withDialog}});
        w.Visit();
        RateNativo* flow = RateNativo::Instance.Get();
        ASSERT_NE(flow, nullptr);
        flow->Rate();
        if (withDialog) {
            ASSERT_TRUE(w.StepUntil([] { return sdk::review::ReviewStandIn::DialogShowing(); }, 120));
        }
        DestroyImmediate(&flow->gameObject());
        EXPECT_FALSE(RateNativo::Instance);
        w.Run(3);
        EXPECT_TRUE(w.OpenedUrls().empty());
        EXPECT_FALSE(sdk::review::ReviewStandIn::DialogShowing());
        EXPECT_TRUE(Device::IsFocused());
        // The next visit brings a new one.
        w.Visit();
        EXPECT_TRUE(RateNativo::Instance);
    }
}

}  // namespace
