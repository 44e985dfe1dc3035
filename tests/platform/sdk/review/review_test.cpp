// The store review stand-in: requests and launches end as the services file
// says, on the main thread in a later frame; a launch that shows the dialog
// takes the application's focus until the player (or, headless, the
// services file) answers; a new run or a gone engine ends what is on its
// way without leaving anyone waiting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/review/Review.h"
#include "platform/sdk/review/ReviewBehaviour.h"

using namespace rl;
using namespace rl::sdk::review;
using json = nlohmann::json;

namespace {

// Runs review requests and launches on an engine stepped by hand, so that every wait is counted in
// frames and not in real time. A request's result is passed to a launch; each returns an operation
// that a later frame ends with a code. Meanwhile a probe component notes focus changes and the
// records keep the order of what happened. The fixture's Configure and Headless choose how the
// operations end and who answers the dialog. The last two tests check how the settings are read,
// without an engine.
constexpr float kStep = 0.125f;  // exact in binary: due times below are reached exactly

// Hears what every component hears of the application's focus.
class FocusProbe : public Component {
public:
    // Holds changes only, in order: {false, true} is one dialog that came and went, an empty list
    // means focus never moved.
    std::vector<bool> seen;
    void OnApplicationFocus(bool focused) override { seen.push_back(focused); }
};

class ReviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Services::Reset();
        ReviewStandIn::Reset();
        Device::Reset();
        Records::Clear();
        engine = std::make_unique<Engine>();
        // The engine's real time moves by the length of the steps, so 0.25 s is two steps however
        // fast the test runs.
        engine->SetRealtimeFromSteps(true);
        Input::Install(*engine);
        probe = GameObject::Create("Probe")->AddComponent<FocusProbe>();
    }
    void TearDown() override {
        // Also runs after a test that has already uninstalled Input and dropped the engine, so
        // these steps must bear being repeated.
        Input::Uninstall();
        ReviewStandIn::Reset();
        engine.reset();
        Services::Reset();
        Device::Reset();
        Records::Clear();
    }

    // The services file holds this "review" section, with quick answers
    // unless the section says otherwise.
    void Configure(const json& section) {
        // In frames of 0.125 s: two for a request, two for a launch, four for a dialog that
        // answers itself.
        json review = {{"request_after_s", 0.25}, {"launch_after_s", 0.25}, {"dialog_seconds", 0.5}};
        // Replaces key by key: a section of {"dialog": false} still keeps the three quick times.
        review.update(section);
        std::string error;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(Services::LoadText(json{{"review", review}}.dump(), "test.json", error)) << error;
    }
    static void Headless() {
        DeviceConfig config;
        config.headless = true;
        std::string error;
        ASSERT_TRUE(Device::Configure(config, error)) << error;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->Step(kStep);
    }
    // Steps until the operation ends or the limit is reached, and returns the frames used. The
    // limit keeps a lost answer from hanging the test, so callers still have to check IsDone or
    // the error.
    template <class T>
    int StepUntilDone(const ReviewOperation<T>& op, int limit = 200) {
        int frames = 0;
        while (!op.IsDone() && frames < limit) {
            Step();
            ++frames;
            // A dialog that answers itself can open and close within this loop, so having seen it
            // is remembered. Nothing here clears the flag; a test with several cases does that
            // itself.
            sawDialog = sawDialog || ReviewStandIn::DialogShowing();
        }
        return frames;
    }
    static std::vector<std::string> Calls() {
        std::vector<std::string> out;
        for (auto& r : Records::Read("review")) out.push_back(r.value("call", ""));
        return out;
    }
    // Shares its name with the class rl::Records. Before `::` the language looks only for types
    // and namespaces, so Records::Clear() still means the class, while Records("launch") calls
    // this function.
    static std::vector<json> Records(const std::string& call) {
        std::vector<json> out;
        for (auto& r : rl::Records::Read("review"))
            if (r.value("call", "") == call) out.push_back(r);
        return out;
    }

    std::unique_ptr<Engine> engine;
    // Valid only while the engine lives: tests that drop the engine look at it before that.
    FocusProbe* probe = nullptr;
    bool sawDialog = false;
};

// Runs request and launch through each configured ending and compares error codes, focus changes
// and the exact order of records. The launch is made even when the request failed, with the
// invalid result that request left.
TEST_F(ReviewTest, RequestThenLaunchEndAsConfigured) {
    Headless();  // the dialog answers itself
    using C = ReviewErrorCode;
    struct Case {
        const char* name;
        json section;
        C request, launch;
        bool dialog;
        std::vector<bool> focus;
        std::vector<std::string> calls;
    } cases[] = {
        {"a dialog, submitted", json::object(), C::NoError, C::NoError, true, {false, true},
         {"request", "request_done", "launch", "dialog_shown", "dialog_answer", "launch_done"}},
        {"a dialog, not now", {{"dialog_answer", "not_now"}}, C::NoError, C::NoError, true, {false, true},
         {"request", "request_done", "launch", "dialog_shown", "dialog_answer", "launch_done"}},
        {"the store shows no dialog", {{"dialog", false}}, C::NoError, C::NoError, false, {},
         {"request", "request_done", "launch", "launch_done"}},
        // The failed request's result is no review info: launching it is refused.
        {"the request fails", {{"request_error", "PlayStoreNotFound"}}, C::PlayStoreNotFound, C::InvalidRequest, false,
         {}, {"request", "request_done", "launch", "launch_done"}},
        {"the launch fails", {{"launch_error", "ErrorLaunchingFlow"}}, C::NoError, C::ErrorLaunchingFlow, false, {},
         {"request", "request_done", "launch", "launch_done"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset comes before Clear, so that nothing it might record counts towards this case.
        ReviewStandIn::Reset();
        Records::Clear();
        Configure(c.section);
        // The probe and the flag belong to the fixture and would carry the last case's dialog
        // over.
        probe->seen.clear();
        sawDialog = false;
        ReviewManager manager;

        auto request = manager.RequestReviewFlow();
        EXPECT_FALSE(request.IsDone()) << "never inside the call";
        StepUntilDone(request);
        ASSERT_TRUE(request.IsDone());
        EXPECT_EQ(request.Error(), c.request);
        EXPECT_EQ(request.IsSuccessful(), c.request == C::NoError);
        EXPECT_EQ(request.GetResult().valid(), c.request == C::NoError);

        // After a failed request GetResult() is not valid(), which is why that case expects
        // InvalidRequest here although no launch_error is set.
        auto launch = manager.LaunchReviewFlow(request.GetResult());
        EXPECT_FALSE(launch.IsDone());
        StepUntilDone(launch);
        ASSERT_TRUE(launch.IsDone());
        EXPECT_EQ(launch.Error(), c.launch) << ToString(launch.Error());
        EXPECT_EQ(sawDialog, c.dialog);
        // Once the launch is done the dialog must be gone and the focus back, whichever way it
        // ended.
        EXPECT_FALSE(ReviewStandIn::DialogShowing());
        EXPECT_EQ(probe->seen, c.focus);
        EXPECT_TRUE(Device::IsFocused());
        // The full list in order: "dialog_answer" must precede "launch_done", and cases without a
        // dialog must have neither dialog record.
        EXPECT_EQ(Calls(), c.calls);
        ASSERT_FALSE(Records("launch_done").empty());
        EXPECT_EQ(Records("launch_done").back()["error"], ToString(c.launch));
        EXPECT_EQ(Records("request_done").back()["error"], ToString(c.request));
    }
    // The answers as recorded, the stars with a submitted review.
    ReviewStandIn::Reset();
    Records::Clear();
    // An empty section leaves the default answer in force: a submitted review with five stars.
    Configure(json::object());
    ReviewManager manager;
    auto request = manager.RequestReviewFlow();
    StepUntilDone(request);
    auto launch = manager.LaunchReviewFlow(request.GetResult());
    StepUntilDone(launch);
    ASSERT_EQ(Records("dialog_answer").size(), 1u);
    // The info id ties the answer to the request whose result was launched.
    EXPECT_EQ(Records("dialog_answer")[0],
              json({{"call", "dialog_answer"}, {"info", request.GetResult().id()}, {"answer", "submit"}, {"stars", 5}}));
    EXPECT_EQ(Records("launch_done")[0]["dialog"], true);
}

TEST_F(ReviewTest, AnswersComeOnTheMainThreadOnceTheirTimeHasCome) {
    Headless();
    // 0.5 s is four frames; without a dialog only the waiting is tested.
    Configure({{"request_after_s", 0.5}, {"dialog", false}});
    ReviewManager manager;
    auto request = manager.RequestReviewFlow();
    int calls = 0;
    std::thread::id thread;
    uint64_t frame = 0;
    request.Completed([&](const ReviewOperation<PlayReviewInfo>& done) {
        ++calls;
        thread = std::this_thread::get_id();
        frame = engine->frameCount();
        EXPECT_TRUE(done.IsSuccessful());
    });
    // Each pass steps first, so after the last one the time has reached 0.5 s and the request must
    // still be open: the answer comes in a later frame than the one that makes it due. The 1e-9
    // allows for rounding in the sum.
    while (engine->unscaledTime() + 1e-9 < 0.5) {
        Step();
        EXPECT_FALSE(request.IsDone()) << "done before its time, at " << engine->unscaledTime();
    }
    // The frames in which the answer is handed over.
    Step(2);
    ASSERT_TRUE(request.IsDone());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(thread, std::this_thread::get_id());

    // A listener added once it is over runs in the next frame, not inside the call.
    int late = 0;
    request.Completed([&](const ReviewOperation<PlayReviewInfo>&) { ++late; });
    EXPECT_EQ(late, 0);
    Step();
    EXPECT_EQ(late, 1);
    Step(5);
    EXPECT_EQ(calls + late, 2) << "each listener runs once";
    // The frame count was read inside the listener, so above 0 means it ran once the engine was
    // stepping.
    EXPECT_GT(frame, 0u);

    // Review info made by default was never given by a request.
    auto launch = manager.LaunchReviewFlow(PlayReviewInfo{});
    // Even a launch refused for its argument is not over inside the call; it ends after some
    // frames like the others.
    EXPECT_FALSE(launch.IsDone());
    StepUntilDone(launch);
    EXPECT_EQ(launch.Error(), ReviewErrorCode::InvalidRequest);
    EXPECT_FALSE(launch.ErrorMessage().empty());
}

// Keeps the dialog open past every configured time, tries a second launch under it, then closes it
// with the back key.
TEST_F(ReviewTest, InAWindowTheDialogWaitsForThePlayer) {
    Configure(json::object());  // not headless: nobody answers for the player
    ReviewManager manager;
    auto request = manager.RequestReviewFlow();
    StepUntilDone(request);
    auto launch = manager.LaunchReviewFlow(request.GetResult());
    while (!ReviewStandIn::DialogShowing() && engine->unscaledTime() < 5) Step();
    // The loop before this gives up after 5 s of engine time, so a dialog that never opens fails
    // here and does not hang.
    ASSERT_TRUE(ReviewStandIn::DialogShowing());
    EXPECT_EQ(probe->seen, std::vector<bool>{false});
    EXPECT_FALSE(Device::IsFocused());
    EXPECT_TRUE(Input::captured()) << "the game gets no touches under the dialog";
    // 100 frames are 12.5 s, far beyond the configured dialog_seconds of 0.5: that time counts
    // only when headless.
    Step(100);
    EXPECT_FALSE(launch.IsDone());

    // A second flow launched meanwhile cannot show a second dialog.
    auto second = manager.LaunchReviewFlow(request.GetResult());
    // The second launch ends by itself while the first is still waiting, and must leave the first
    // one's dialog alone.
    StepUntilDone(second, 10);
    EXPECT_EQ(second.Error(), ReviewErrorCode::ErrorLaunchingFlow);
    EXPECT_TRUE(ReviewStandIn::DialogShowing());

    // The back key is "Not now".
    Input::Feed(DisplayEvent{DisplayEvent::Kind::Back});
    StepUntilDone(launch);
    // "Not now" is no error, so the caller cannot tell it from a submitted review; only the record
    // shows the answer.
    EXPECT_EQ(launch.Error(), ReviewErrorCode::NoError);
    EXPECT_FALSE(ReviewStandIn::DialogShowing());
    // Input is given back along with the focus.
    EXPECT_FALSE(Input::captured());
    EXPECT_EQ(probe->seen, (std::vector<bool>{false, true}));
    ASSERT_EQ(Records("dialog_answer").size(), 1u);
    EXPECT_EQ(Records("dialog_answer")[0]["answer"], "not_now");
}

TEST_F(ReviewTest, ANewRunOrAGoneEngineLeavesNobodyWaiting) {
    Configure(json::object());
    ReviewManager manager;
    auto first = manager.RequestReviewFlow();
    StepUntilDone(first);
    auto launch = manager.LaunchReviewFlow(first.GetResult());
    while (!ReviewStandIn::DialogShowing() && engine->unscaledTime() < 5) Step();
    ASSERT_TRUE(ReviewStandIn::DialogShowing());
    // A request still on its way when Start is called, next to a launch waiting on its dialog:
    // both kinds must be ended.
    auto pending = manager.RequestReviewFlow();

    ReviewStandIn::Start();
    // No step lies between Start and these checks: the dialog goes and the focus returns inside
    // the call.
    EXPECT_FALSE(ReviewStandIn::DialogShowing());
    EXPECT_TRUE(Device::IsFocused());
    EXPECT_EQ(probe->seen, (std::vector<bool>{false, true}));
    // The operations themselves end in the frames that follow, with an error, so code waiting on
    // them is released.
    StepUntilDone(launch, 10);
    StepUntilDone(pending, 10);
    EXPECT_EQ(launch.Error(), ReviewErrorCode::ErrorInternal) << "ended without an answer";
    EXPECT_EQ(pending.Error(), ReviewErrorCode::ErrorInternal);
    // A dialog taken away by Start must not be recorded as the player's answer.
    EXPECT_TRUE(Records("dialog_answer").empty());

    // The engine goes with a dialog on screen: it goes too.
    auto again = manager.RequestReviewFlow();
    StepUntilDone(again);
    // The returned operation is not kept; the launch goes ahead without it.
    manager.LaunchReviewFlow(again.GetResult());
    while (!ReviewStandIn::DialogShowing() && engine->unscaledTime() < 10) Step();
    ASSERT_TRUE(ReviewStandIn::DialogShowing());
    // Input is installed on the engine and has to go first. The checks after the reset use only
    // static state, since the probe can no longer be read.
    Input::Uninstall();
    engine.reset();
    EXPECT_FALSE(ReviewStandIn::DialogShowing());
    EXPECT_TRUE(Device::IsFocused());
    // Without an engine a request ends at once, failed.
    auto orphan = manager.RequestReviewFlow();
    // With no later frame to wait for, the request has to be over when the call returns, the one
    // exception to ending later.
    EXPECT_TRUE(orphan.IsDone());
    EXPECT_EQ(orphan.Error(), ReviewErrorCode::ErrorInternal);
}

// Reads sections with one bad value each and expects a warning with the key's full name while
// every setting stays at its default. Error names must match exactly: lower case is refused, and
// so is "NoError", since the way to ask for no error is "none".
TEST(ReviewBehaviour, BadValuesAreWarningsAndKeepTheDefault) {
    LogCapture log;
    struct Case {
        json section;
        const char* key;
    } cases[] = {
        {{{"request_error", "Oops"}}, "review.request_error"},
        {{{"request_error", "NoError"}}, "review.request_error"},
        {{{"launch_error", "playstorenotfound"}}, "review.launch_error"},
        {{{"request_after_s", -1}}, "review.request_after_s"},
        {{{"launch_after_s", 4000}}, "review.launch_after_s"},
        {{{"dialog_seconds", -0.5}}, "review.dialog_seconds"},
        {{{"dialog_answer", "maybe"}}, "review.dialog_answer"},
    };
    const ReviewBehaviour defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section.dump());
        // The log is shared by all cases; without this, the first request_error warning would also
        // satisfy the second case.
        log.Clear();
        ReviewBehaviour b = ReviewBehaviour::Read(c.section);
        // Empty means that no failure is to be played.
        EXPECT_FALSE(b.requestError);
        EXPECT_FALSE(b.launchError);
        EXPECT_EQ(b.requestAfterSeconds, defaults.requestAfterSeconds);
        EXPECT_EQ(b.launchAfterSeconds, defaults.launchAfterSeconds);
        EXPECT_EQ(b.dialogSeconds, defaults.dialogSeconds);
        // The default headless answer is to submit, so "maybe" must not turn into "not now".
        EXPECT_TRUE(b.headlessSubmits);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.key));
    }
    // Values that must be taken as given: a delay of 0 is allowed, though negative ones are
    // refused above.
    ReviewBehaviour b = ReviewBehaviour::Read({{"request_error", "ErrorInternal"},
                                               {"launch_error", "none"},
                                               {"request_after_s", 0},
                                               {"dialog", false},
                                               {"dialog_answer", "not_now"}});
    // The error is optional; this holds only if one was set and is this one.
    EXPECT_EQ(b.requestError, ReviewErrorCode::ErrorInternal);
    EXPECT_FALSE(b.launchError);
    EXPECT_EQ(b.requestAfterSeconds, 0);
    EXPECT_FALSE(b.dialog);
    EXPECT_FALSE(b.headlessSubmits);
}

TEST(ReviewServices, TheSectionIsDeclaredWithItsKeys) {
    Services::Reset();
    std::string error;
    // Text where true or false is wanted refuses the file, whereas the unknown "colour" below only
    // leaves a warning.
    EXPECT_FALSE(Services::LoadText(R"({"review": {"dialog": "yes"}})", "test.json", error));
    EXPECT_NE(error.find("'review.dialog' must be true or false"), std::string::npos) << error;
    ASSERT_TRUE(Services::LoadText(R"({"review": {"dialog_seconds": 2, "colour": "red"}})", "test.json", error)) << error;
    bool warned = false;
    // Searches all the warnings, so the check does not depend on their number or order.
    for (auto& w : Services::Warnings()) warned |= w.find("unknown key 'review.colour'") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_EQ(Services::Section("review")["dialog_seconds"], 2);
    // The file does not name this key: the section is filled up with its defaults.
    EXPECT_EQ(Services::Section("review")["request_error"], "none");
    Services::Reset();
}

}  // namespace
