// The consent stand-in: the update and the form answer as the services file
// says, always on the main thread in a later frame; a new run or a gone
// engine drops what is on its way; a required form waits for the player (or,
// headless, answers itself) and holds the pointer while it shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/sdk/consent/ConsentFixture.h"

using namespace rl;
using namespace rl::testing;
using json = nlohmann::json;
using Status = PrivacyOptionsRequirementStatus;

namespace {

TEST_F(ConsentTest, UpdateThenTheRequiredFormAsConfigured) {
    Headless();  // the form answers itself
    // Each row pairs a section with what the update and then the form must give. An error code of
    // 0 means that no error is expected.
    struct Case {
        const char* name;
        json section;
        int updateError;
        Status status;
        bool canRequestAds;
        bool formShown;
        int formError;
    } cases[] = {
        {"nothing to ask", json::object(), 0, Status::NotRequired, true, false, 0},
        {"required", {{"requirement", "required"}}, 0, Status::Required, true, true, 0},
        {"not known", {{"requirement", "unknown"}}, 0, Status::Unknown, true, false, 0},
        {"required, no ads", {{"requirement", "required"}, {"can_request_ads", false}}, 0, Status::Required, false, true, 0},
        {"the update fails",
         {{"requirement", "required"}, {"info_error", {{"code", 2}, {"message", "no network"}}}},
         2, Status::Unknown, false, false, 0},
        {"the form fails",
         {{"requirement", "required"}, {"form_error", {{"code", 5}, {"message", "the form is broken"}}}},
         0, Status::Required, true, false, 5},
        {"a form error when none is required", {{"form_error", {{"code", 5}}}}, 0, Status::NotRequired, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets are needed for each row. The status of the row before would break the
        // Unknown check below, and its records would add to the counts of this one.
        ConsentStandIn::Reset();
        Records::Clear();
        Configure(c.section);
        // Configuring only says what the next update will answer. Even a row with "required" still
        // reads Unknown here.
        EXPECT_EQ(ConsentInformation::GetPrivacyOptionsRequirementStatus(), Status::Unknown);
        EXPECT_FALSE(ConsentInformation::CanRequestAds()) << "nothing may be requested before an update";

        ConsentAnswer updated;
        // The true passed here is the under-age flag, which comes back as "under_age" in the
        // update record checked below.
        ConsentInformation::Update({true}, OnError(updated));
        StepUntil(updated);
        // Fatal, because the status and the form checks that follow make sense only once the
        // update has answered.
        ASSERT_EQ(updated.calls, 1);
        EXPECT_EQ(updated.code(), c.updateError);
        EXPECT_EQ(updated.error ? updated.error->Message : "", c.updateError ? "no network" : "");
        // A failed update leaves the status Unknown and ads off, although that row's section says
        // "required". The configured requirement takes hold only through a successful update.
        EXPECT_EQ(ConsentInformation::GetPrivacyOptionsRequirementStatus(), c.status);
        EXPECT_EQ(ConsentInformation::CanRequestAds(), c.canRequestAds);
        ASSERT_EQ(Records("update").size(), 1u);
        EXPECT_EQ(Records("update")[0]["under_age"], true);

        ConsentAnswer dismissed;
        // Asked in every row, also where no form is due. After the failed update the status is
        // Unknown, so the call answers without an error and shows nothing.
        ConsentForm::LoadAndShowConsentFormIfRequired(OnError(dismissed));
        StepUntil(dismissed);
        ASSERT_EQ(dismissed.calls, 1);
        // In the last row a form error is configured but the status is NotRequired, so no form is
        // loaded, the error is not used and the code stays 0.
        EXPECT_EQ(dismissed.code(), c.formError);
        EXPECT_EQ(dismissed.error ? dismissed.error->Message : "", c.formError ? "the form is broken" : "");
        EXPECT_EQ(Records("form_shown").size(), c.formShown ? 1u : 0u);
        // The same count as for the shown forms, since a headless form that shows also answers
        // itself. A form that fails to load leaves neither record.
        EXPECT_EQ(Records("form_answer").size(), c.formShown ? 1u : 0u);
        EXPECT_FALSE(ConsentStandIn::FormShowing());
        // Runs well past the delays in use, so that a callback delivered twice would raise the sum
        // above 1 + 1.
        Step(20);
        EXPECT_EQ(updated.calls + dismissed.calls, 2) << "each answer comes once";
    }
}

// Every answer comes in a later frame, never inside the call, on the main
// thread: the service's answers after answer_delay_s, the others (a form
// that cannot be shown, one that is not required) in the next frame.
TEST_F(ConsentTest, AnswersComeOnTheMainThreadInALaterFrame) {
    // The two errors hit different calls. "form_error" fails only the combined load and show, and
    // "show_error" only Show, so the update and the plain load in the setup below still succeed.
    Configure({{"requirement", "required"},
               {"answer_delay_s", 0.5},
               {"show_error", {{"code", 7}}},
               {"form_error", {{"code", 5}}}});
    UpdateAndWait();
    // Loaded once up front, so that the "show failing" row measures Show alone and not the load
    // before it.
    ConsentFormPtr form = LoadAndWait();
    ASSERT_TRUE(form);
    // The frames are the delay divided by the step: 0.5 s at 0.125 s a frame is 4. A refused Show
    // has no service to wait for and takes 1.
    struct Case {
        const char* name;
        std::function<void(ConsentAnswer&)> call;
        int frames;
    } cases[] = {
        {"update", [&](ConsentAnswer& a) { ConsentInformation::Update({}, OnError(a)); }, 4},
        {"load", [&](ConsentAnswer& a) { ConsentForm::Load(OnLoaded(a)); }, 4},
        {"load and show failing", [&](ConsentAnswer& a) { ConsentForm::LoadAndShowConsentFormIfRequired(OnError(a)); }, 4},
        {"show failing", [&](ConsentAnswer& a) { form->Show(OnError(a)); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsentAnswer a;
        // Read between frames, so the difference below counts whole frames from the call to the
        // callback.
        uint64_t asked = engine->frameCount();
        c.call(a);
        EXPECT_FALSE(a.came()) << "answered inside the call";
        StepUntil(a);
        EXPECT_EQ(a.calls, 1);
        EXPECT_EQ(a.frame - asked, static_cast<uint64_t>(c.frames));
        EXPECT_EQ(a.thread, std::this_thread::get_id());
    }

    // Asked from inside a frame, as the game asks, a form that is not
    // required answers in the next one.
    Configure({{"answer_delay_s", 0.5}});
    // The new section names no requirement, but the status is still Required from the first
    // update. This second update brings it to NotRequired.
    UpdateAndWait();
    ConsentAnswer notRequired;
    uint64_t askedIn = 0;
    // The posted function runs inside the next Step, so askedIn is the number of the frame that is
    // under way when the form is asked for.
    MainThread::Post([&] {
        askedIn = engine->frameCount();
        ConsentForm::LoadAndShowConsentFormIfRequired(OnError(notRequired));
    });
    Step();
    // The frame that asked has ended without an answer, which shows that the answer was not added
    // to the work of that same frame.
    EXPECT_FALSE(notRequired.came());
    StepUntil(notRequired);
    EXPECT_EQ(notRequired.frame - askedIn, 1u);
    EXPECT_FALSE(notRequired.error);
}

TEST_F(ConsentTest, ANewRunDropsWhatIsOnItsWay) {
    // Both ways of beginning a new run go through the same script. They differ only in whether the
    // configured section survives, which the last check of the loop tells apart.
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "Reset" : "Start");
        ConsentStandIn::Reset();
        Configure({{"requirement", "required"}, {"can_request_ads", false}});
        UpdateAndWait();
        // Three answers are left open at once: dismissed waits for the player, since this test is
        // not headless, while updated and loaded wait for the service's delay.
        ConsentAnswer dismissed, updated, loaded;
        ConsentForm::LoadAndShowConsentFormIfRequired(OnError(dismissed));
        Step();
        ASSERT_TRUE(ConsentStandIn::FormShowing());
        ASSERT_TRUE(Input::captured());
        ConsentInformation::Update({}, OnError(updated));
        ConsentForm::Load(OnLoaded(loaded));

        if (reset) ConsentStandIn::Reset();
        else ConsentStandIn::Start();
        // Checked before any frame is stepped, so closing the form and releasing the pointer must
        // happen inside the call itself.
        EXPECT_FALSE(ConsentStandIn::FormShowing());
        EXPECT_FALSE(Input::captured()) << "the form gave the pointer back";
        EXPECT_EQ(ConsentInformation::GetPrivacyOptionsRequirementStatus(), Status::Unknown);
        // At 0.125 s a frame this is 5 s, far beyond the default delay of 0.3 s, so an answer
        // still queued would have come by now.
        Step(40);
        EXPECT_FALSE(dismissed.came());
        EXPECT_FALSE(updated.came());
        EXPECT_FALSE(loaded.came());
        EXPECT_FALSE(ConsentInformation::CanRequestAds());

        // Start keeps the configured behaviour; Reset goes back to the defaults.
        UpdateAndWait();
        EXPECT_EQ(ConsentInformation::GetPrivacyOptionsRequirementStatus(), reset ? Status::NotRequired : Status::Required);
    }
}

TEST_F(ConsentTest, AGoneEngineTakesItsAnswersAndItsFormAlong) {
    Configure({{"requirement", "required"}});
    UpdateAndWait();
    ConsentAnswer dismissed, updated, loaded;
    // The form is left open with the update and the load still pending, so the engine goes while
    // each kind of work is under way.
    ConsentForm::LoadAndShowConsentFormIfRequired(OnError(dismissed));
    Step();
    ASSERT_TRUE(ConsentStandIn::FormShowing());
    ConsentInformation::Update({}, OnError(updated));
    ConsentForm::Load(OnLoaded(loaded));

    // Destroying the engine must close the form and give the pointer back at once. AnswerForm then
    // returns false, as it does when no form is up.
    engine.reset();
    EXPECT_FALSE(ConsentStandIn::FormShowing());
    EXPECT_FALSE(Input::captured());
    EXPECT_FALSE(ConsentStandIn::AnswerForm(true));

    // The replacement gets its step-driven clock and its input anew, since both are set up on one
    // particular engine.
    engine = std::make_unique<Engine>();
    engine->SetRealtimeFromSteps(true);
    Input::Install(*engine);
    // Steps the new engine, to show that callbacks queued under the old one did not move over to
    // it.
    Step(40);
    EXPECT_FALSE(dismissed.came());
    EXPECT_FALSE(updated.came());
    EXPECT_FALSE(loaded.came());

    // Without an engine nothing is asked, and the log says so.
    engine.reset();
    // Begins capturing after the engine has gone, so the error found below comes from the two
    // calls made without one.
    LogCapture log;
    ConsentInformation::Update({}, OnError(updated));
    ConsentForm::Load(OnLoaded(loaded));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "without a running engine"));
}

TEST_F(ConsentTest, AHeadlessFormIsAnsweredAfterTheDelayAsConfigured) {
    Headless();
    for (const char* answer : {"consent", "reject"}) {
        SCOPED_TRACE(answer);
        ConsentStandIn::Reset();
        Records::Clear();
        Configure({{"requirement", "required"}, {"answer_delay_s", 0.5}, {"headless_answer", answer}});
        UpdateAndWait();
        ConsentAnswer dismissed;
        ConsentForm::LoadAndShowConsentFormIfRequired(OnError(dismissed));
        // Loading does not use up the player's delay. The first frame shows the form, and only
        // then do the 4 frames of 0.5 s begin: three pass with the form up, and the fourth closes
        // it.
        Step();
        EXPECT_TRUE(ConsentStandIn::FormShowing()) << "shown once loaded, in the next frame";
        Step(3);
        EXPECT_TRUE(ConsentStandIn::FormShowing()) << "the player takes the delay to answer";
        Step();
        EXPECT_FALSE(ConsentStandIn::FormShowing());
        auto answers = Records("form_answer");
        ASSERT_EQ(answers.size(), 1u);
        // The conversion to std::string makes this compare the text. Two char pointers would be
        // compared by address.
        EXPECT_EQ(answers[0]["consent"], std::string(answer) == "consent");
        // The form closes and its answer is recorded before the callback arrives, so the callback
        // needs its own wait.
        StepUntil(dismissed);
        EXPECT_EQ(dismissed.calls, 1);
        EXPECT_FALSE(dismissed.error);

        // Answered once in a run, it is not required again.
        ConsentAnswer again;
        ConsentForm::LoadAndShowConsentFormIfRequired(OnError(again));
        StepUntil(again);
        EXPECT_FALSE(again.error);
        // Still one form from the first call: the second request ended without an error and
        // without showing another.
        EXPECT_EQ(Records("form_shown").size(), 1u);
    }
}

TEST_F(ConsentTest, AWindowedFormWaitsForItsAnswer) {
    Configure({{"requirement", "required"}});
    UpdateAndWait();
    EXPECT_FALSE(ConsentStandIn::AnswerForm(true)) << "no form on screen yet";
    ConsentAnswer dismissed;
    ConsentForm::LoadAndShowConsentFormIfRequired(OnError(dismissed));
    // With 200 frames at 0.125 s, 25 s go by, so no delay can be what closes a windowed form. Only
    // AnswerForm or a click does.
    Step(200);
    EXPECT_TRUE(ConsentStandIn::FormShowing());
    EXPECT_FALSE(dismissed.came());
    ASSERT_EQ(Records("form_shown").size(), 1u);

    // Returns true because a form was there to answer. The form closes inside this call, but the
    // callback is left for the next frame.
    EXPECT_TRUE(ConsentStandIn::AnswerForm(false));
    EXPECT_FALSE(ConsentStandIn::FormShowing());
    EXPECT_FALSE(dismissed.came()) << "answered inside the call";
    // A single Step rather than StepUntil, because the callback must come in exactly the next
    // frame.
    Step();
    EXPECT_EQ(dismissed.calls, 1);
    EXPECT_FALSE(dismissed.error);
    ASSERT_EQ(Records("form_answer").size(), 1u);
    EXPECT_EQ(Records("form_answer")[0]["consent"], false);
    // The form is gone after its first answer, so a second one is refused and there is nothing
    // left to record.
    EXPECT_FALSE(ConsentStandIn::AnswerForm(true));
}

TEST_F(ConsentTest, TheFirstReopenedLoadsFailAsConfigured) {
    // A null load error stands for one that is not configured, and then the default code 1 and the
    // default message must come.
    struct Case {
        const char* name;
        json loadError;
        int code;
        std::string message;
    } cases[] = {
        {"configured error", {{"code", 4}, {"message", "offline"}}, 4, "offline"},
        {"default error", nullptr, 1, "the consent form could not be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsentStandIn::Reset();
        Records::Clear();
        // No update is run and no requirement is set, because a plain Load, as used to reopen the
        // form, does not depend on the status.
        Configure({{"reopen_load_failures", 2}, {"load_error", c.loadError}});
        // With a count of 2, loads 1 and 2 fail and load 3 succeeds. The count is used up by loads
        // and not by time.
        for (int load = 1; load <= 2; ++load) {
            ConsentAnswer a;
            ConsentForm::Load(OnLoaded(a));
            StepUntil(a);
            EXPECT_FALSE(a.form) << "load " << load;
            EXPECT_EQ(a.code(), c.code);
            EXPECT_EQ(a.error ? a.error->Message : "", c.message);
        }
        ConsentFormPtr form = LoadAndWait();
        ASSERT_TRUE(form) << "the third load gives a form";

        ConsentAnswer dismissed;
        form->Show(OnError(dismissed));
        // Show puts a loaded form on screen inside the call, so no frame is needed first, unlike
        // the combined call, which has to load it.
        EXPECT_TRUE(ConsentStandIn::FormShowing());
        EXPECT_TRUE(ConsentStandIn::AnswerForm(true));
        StepUntil(dismissed);
        EXPECT_FALSE(dismissed.error);
        EXPECT_EQ(Records("form_answer").size(), 1u);
        // Failed loads are recorded too: 2 failures and 1 success make 3.
        EXPECT_EQ(Records("load").size(), 3u);
    }
}

TEST_F(ConsentTest, AFormThatCannotBeShownSaysWhy) {
    Configure({{"show_error", {{"code", 7}, {"message", "no window to show it in"}}}});
    ConsentFormPtr form = LoadAndWait();
    ASSERT_TRUE(form);
    ConsentAnswer shown;
    form->Show(OnError(shown));
    EXPECT_FALSE(ConsentStandIn::FormShowing());
    StepUntil(shown);
    EXPECT_EQ(shown.code(), 7);
    EXPECT_EQ(shown.error->Message, "no window to show it in");
    EXPECT_TRUE(Records("form_shown").empty());

    // One form on screen at a time: the second is refused, the first stays.
    Configure(json::object());
    ConsentAnswer first, second;
    // This is the form loaded while "show_error" was set. It can be shown now, so the error is
    // looked up at Show and not stored at Load.
    form->Show(OnError(first));
    form->Show(OnError(second));
    // Only the second answer can be waited for, as the first form stays open until a player
    // answers it.
    StepUntil(second);
    EXPECT_EQ(second.code(), 3);
    EXPECT_NE(second.error->Message.find("already on screen"), std::string::npos);
    EXPECT_TRUE(ConsentStandIn::FormShowing());
    EXPECT_FALSE(first.came());
}

TEST_F(ConsentTest, BadSettingsAreWarningsAndKeepTheirDefaults) {
    Headless();
    // Waits for the answer before returning, because the callback writes into the local variable
    // that is then handed back.
    auto update = [&] {
        ConsentAnswer a;
        ConsentInformation::Update({}, OnError(a));
        StepUntil(a);
        return a;
    };
    struct Case {
        json section;
        const char* key;  // named in the warning
        // Runs while the bad section is still configured, and shows by behaviour that the bad
        // value was replaced by its default. For "info_error", one bad member such as a code of
        // 1.5 drops the whole error, so the update succeeds.
        std::function<void()> keepsDefault;
    } cases[] = {
        {{{"requirement", "maybe"}}, "'consent.requirement'",
         [&] { EXPECT_FALSE(update().error); EXPECT_EQ(ConsentInformation::GetPrivacyOptionsRequirementStatus(), Status::NotRequired); }},
        {{{"info_error", 5}}, "'consent.info_error'", [&] { EXPECT_FALSE(update().error); }},
        {{{"info_error", "offline"}}, "'consent.info_error'", [&] { EXPECT_FALSE(update().error); }},
        {{{"info_error", {{"code", 1.5}}}}, "'consent.info_error.code'", [&] { EXPECT_FALSE(update().error); }},
        {{{"info_error", {{"code", 1}, {"message", 3}}}}, "'consent.info_error.message'", [&] { EXPECT_FALSE(update().error); }},
        {{{"requirement", "required"}, {"form_error", json::array()}}, "'consent.form_error'",
         [&] {
             // The form is shown only once the status is Required, so an update has to come first.
             // The array given as form error is dropped and the form shows normally.
             update();
             ConsentAnswer a;
             ConsentForm::LoadAndShowConsentFormIfRequired(OnError(a));
             StepUntil(a);
             EXPECT_FALSE(a.error);
             EXPECT_EQ(Records("form_shown").size(), 1u);
         }},
        {{{"show_error", true}}, "'consent.show_error'",
         [&] {
             ConsentAnswer a;
             // Only a headless form ends by itself here. In a window this Show would wait for a
             // player.
             LoadAndWait()->Show(OnError(a));
             StepUntil(a);
             EXPECT_FALSE(a.error);
         }},
        {{{"reopen_load_failures", -1}}, "'consent.reopen_load_failures'", [&] { EXPECT_TRUE(LoadAndWait()); }},
        {{{"reopen_load_failures", 1.5}}, "'consent.reopen_load_failures'", [&] { EXPECT_TRUE(LoadAndWait()); }},
        {{{"reopen_load_failures", 1}, {"load_error", "offline"}}, "'consent.load_error'",
         [&] {
             // The failure count of 1 is good and still applies, so the load fails, but with the
             // default error in place of the bad one.
             ConsentAnswer a;
             ConsentForm::Load(OnLoaded(a));
             StepUntil(a);
             EXPECT_EQ(a.code(), 1);
             EXPECT_EQ(a.error ? a.error->Message : "", "the consent form could not be loaded");
         }},
        {{{"answer_delay_s", -1}}, "'consent.answer_delay_s'",
         [&] {
             uint64_t asked = engine->frameCount();
             // The refused -1 falls back to 0.3 s. Two frames reach only 0.25 s, so the answer
             // comes in the third, at 0.375 s.
             EXPECT_EQ(update().frame - asked, 3u) << "0.3 s at 0.125 s a frame";
         }},
        {{{"requirement", "required"}, {"headless_answer", "maybe"}}, "'consent.headless_answer'",
         [&] {
             update();
             ConsentAnswer a;
             ConsentForm::LoadAndShowConsentFormIfRequired(OnError(a));
             StepUntil(a);
             ASSERT_EQ(Records("form_answer").size(), 1u);
             EXPECT_EQ(Records("form_answer")[0]["consent"], true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section.dump());
        ConsentStandIn::Reset();
        Records::Clear();
        // Must exist before Configure, since the warning is logged while the section is read.
        LogCapture log;
        Configure(c.section);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.key)) << "no warning naming " << c.key;
        c.keepsDefault();
    }

    // A misspelt key of an error is a warning; the error stands.
    ConsentStandIn::Reset();
    LogCapture log;
    // Keys that begin with an underscore count as notes and bring no warning. The misspelt key is
    // ignored, so code 9 goes out with the default message.
    Configure({{"info_error", {{"code", 9}, {"mesage", "x"}, {"_note", "a comment"}}}});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'consent.info_error.mesage'"));
    EXPECT_FALSE(log.Contains("_note"));
    ConsentAnswer a = update();
    EXPECT_EQ(a.code(), 9);
    EXPECT_EQ(a.error->Message, "the consent information could not be updated");

    // A value of the wrong kind refuses the whole file, as in every section.
    std::string error;
    // Unlike the warnings above, text where a boolean belongs makes the load return false, with
    // the key named in the error.
    EXPECT_FALSE(Services::LoadText(R"({"consent": {"can_request_ads": "yes"}})", "bad.json", error));
    EXPECT_NE(error.find("'consent.can_request_ads'"), std::string::npos) << error;
}

// While the form shows, the game's UI under it gets no tap; a click on one
// of the form's choices (a lift inside the button it went down on) answers.
TEST_F(ConsentTest, TheFormHoldsThePointerWhileItShows) {
    GameObject* canvasObject = CreateUiObject("Canvas", nullptr);
    canvasObject->AddComponent<Canvas>();
    GameObject* under = CreateUiObject("Under the form", canvasObject);
    RectTransform* rt = RectOf(*under);
    // Anchors from 0 to 1 with no extra size stretch the button over the whole canvas, so a tap
    // that slips past the form, wherever it lands, would be counted.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    under->AddComponent<Image>();
    int clicks = 0;
    auto* button = under->AddComponent<Button>();
    button->onClick.Add(button, [&clicks] { ++clicks; });
    Step();

    using K = DisplayEvent::Kind;
    // Steps a frame after each event, so a press and its lift are handled in separate frames.
    auto feed = [&](K kind, Vec2 p) {
        Input::Feed(DisplayEvent{kind, p.x, p.y});
        Step();
    };
    auto tap = [&](Vec2 p) {
        feed(K::PointerDown, p);
        feed(K::PointerUp, p);
    };
    tap({640, 360});
    ASSERT_EQ(clicks, 1) << "the game's button takes taps before the form shows";

    Configure({{"requirement", "required"}});
    UpdateAndWait();
    ConsentAnswer dismissed;
    ConsentForm::LoadAndShowConsentFormIfRequired(OnError(dismissed));
    Step();
    ASSERT_TRUE(ConsentStandIn::FormShowing());
    // The rectangles are copied while the form is up, since the reject one is used again after the
    // form has closed.
    Rect consent = *ConsentStandIn::FormButtonRect(true);
    Rect reject = *ConsentStandIn::FormButtonRect(false);
    // The button is at least 120 units high in a layout 1080 high, which makes 80 in a view 720
    // high.
    EXPECT_GE(consent.h, 120 * 720 / 1080.f) << "a big button at this view size";
    // Lies 30 beyond the button's corner on both axes, so it is clearly off the button.
    Vec2 outside{consent.x - 30, consent.y - 30};

    // A tap beside the choices neither answers the form nor falls through to the game's button,
    // which the click count at the end confirms.
    tap({20, 20});  // on the backdrop
    feed(K::PointerDown, consent.Center());
    EXPECT_FALSE(Input::GetPointer()) << "the game sees no finger";
    feed(K::PointerMove, outside);
    feed(K::PointerUp, outside);  // went down inside, lifted outside
    // The reverse of the drag before it. A choice counts only if both ends of the press are on it,
    // so neither gesture may answer.
    feed(K::PointerDown, outside);
    feed(K::PointerUp, consent.Center());  // went down outside, lifted inside
    EXPECT_TRUE(ConsentStandIn::FormShowing());
    EXPECT_TRUE(Records("form_answer").empty());

    tap(reject.Center());
    EXPECT_FALSE(ConsentStandIn::FormShowing());
    ASSERT_EQ(Records("form_answer").size(), 1u);
    EXPECT_EQ(Records("form_answer")[0]["consent"], false);
    StepUntil(dismissed);
    EXPECT_FALSE(dismissed.error);
    // The one click is the tap made before the form opened.
    EXPECT_EQ(clicks, 1) << "no tap on the form reached the game";

    // The same point that answered the form a moment ago now reaches the game's button, since
    // closing the form released the pointer.
    tap(reject.Center());
    EXPECT_EQ(clicks, 2) << "the pointer is the game's again";
}

}  // namespace
