// The ads manager's consent step: what each answer of the consent service
// leads to, the form reopened until it shows, and the button that offers it.
#include <gtest/gtest.h>

#include "ads/ModifyConsentButton.h"
#include "tests/ads/StartupKit.h"

using namespace Vesperlin;
using namespace Vesperlin::adstest;
using nlohmann::json;

namespace {

// Each row scripts the consent service with JSON, runs a start-up of its own and compares the
// logged lines, the manager's flags and the event counts. The flags are listed separately because
// they do not move together: when ads may not be requested after a required form, modification is
// still allowed, while a failed form leaves the player under GDPR but without modification.
TEST(AdsConsent, EachAnswerOfTheConsentServiceLeadsWhereItShould) {
    struct Case {
        const char* what;
        json consent;
        // The first entry also serves as the anchor from which the run's log is compared, so no
        // row may leave this empty.
        std::vector<std::string> lines;  // from "Retrieving AdsInfo"'s successor on
        bool adsStart;
        bool underGdpr;
        bool modification;
        // Zero only for the update error with code 2; code 3 also fails the update, yet completes
        // the process and starts ads.
        int completed;  // OnConsentProcessCompleted
    } cases[] = {
        {"nothing required", json::object(),
         {"Consent info updated", "PrivacyOptionsRequirementStatus: NotRequired", "Can request Ads"}, true, false, false, 1},
        {"required", {{"requirement", "required"}},
         {"Consent info updated", "PrivacyOptionsRequirementStatus: Required", "Can request Ads"}, true, true, true, 1},
        {"required, then ads may not be requested", {{"requirement", "required"}, {"can_request_ads", false}},
         {"Consent info updated", "PrivacyOptionsRequirementStatus: Required", "Cannot request Ads"}, false, true, true, 1},
        {"not known yet", {{"requirement", "unknown"}},
         {"Consent info updated", "PrivacyOptionsRequirementStatus: Unknown", "Can request Ads"}, true, false, false, 1},
        {"publisher misconfiguration (3)", {{"info_error", {{"code", 3}, {"message", "misconfigured"}}}},
         {"Error 3: Publishers misconfig. Initialize Ad System"}, true, false, false, 1},
        {"another update error", {{"info_error", {{"code", 2}, {"message", "no network"}}}},
         {"Consent info update failed: 2. Error msg:no network"}, false, false, false, 0},
        {"the form fails", {{"requirement", "required"}, {"form_error", {{"code", 5}, {"message", "form broke"}}}},
         {"Consent info updated", "PrivacyOptionsRequirementStatus: Required", "Consent gathering failed: 5. Error msg:form broke"},
         false, true, false, 1},
        {"cannot request ads", {{"can_request_ads", false}},
         {"Consent info updated", "PrivacyOptionsRequirementStatus: NotRequired", "Cannot request Ads"}, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupOptions o;
        o.consent = c.consent;
        StartupRun run(o);
        int modificationEvents = 0;
        // Added before the run so that an event raised during start-up is counted. The counter's
        // address is the listener's key.
        AdsManager::OnConsentFormModificationEnabled.Add(&modificationEvents, [&] { ++modificationEvents; });
        // A fixed run instead of RunUntilStarted, because half of the rows never start an ad
        // network.
        run.Run(4);
        // The event is static and the lambda refers to a local of this iteration, so the listener
        // has to go before the counter does.
        AdsManager::OnConsentFormModificationEnabled.Remove(&modificationEvents);
        EXPECT_EQ(run.LinesFrom(c.lines.front(), c.lines.size()), c.lines);
        EXPECT_EQ(run.manager->IsAdNetworkSelected(), c.adsStart);
        EXPECT_EQ(run.adapter != nullptr, c.adsStart);
        EXPECT_EQ(run.manager->IsUserUnderGDPR(), c.underGdpr);
        EXPECT_EQ(run.manager->IsConsentFormModificationEnabled(), c.modification);
        // Counts the raises, so an event sent twice fails even though the flag would look right.
        EXPECT_EQ(modificationEvents, c.modification ? 1 : 0);
        EXPECT_EQ(run.consentCompleted, c.completed) << "completed exactly once, by both paths together";
        EXPECT_EQ(run.manager->IsConsentProcessCompleted(), c.completed == 1);
    }
}

TEST(AdsConsent, TheUpdateCarriesTheChildDirectedTag) {
    // Both values are tried, so a tag fixed at either one would fail.
    for (bool childDirected : {true, false}) {
        StartupOptions o;
        o.childDirected = childDirected;
        StartupRun run(o);
        ASSERT_TRUE(run.RunUntilStarted());
        auto records = rl::Records::Read("consent");
        // Stops the test here if nothing was recorded, since front() on an empty list is
        // undefined.
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.front()["call"], "update");
        EXPECT_EQ(records.front()["under_age"], childDirected);
    }
}

// A reopened form that fails to load is loaded again until it shows; the
// network is not started again.
TEST(AdsConsent, AReopenedFormLoadsAgainUntilItShows) {
    StartupOptions o;
    // Two failures give three attempts: load, error, load, error, load, shown, which are the six
    // lines checked below.
    o.consent = {{"requirement", "required"}, {"reopen_load_failures", 2}};
    StartupRun run(o);
    ASSERT_TRUE(run.RunUntilStarted());
    ASSERT_TRUE(run.manager->IsConsentFormModificationEnabled());
    // Drops the start-up lines so that index 0 is the first line of the reopening.
    run.lines.clear();
    run.manager->ShowConsentForm();
    run.Run(2);
    ASSERT_GE(run.lines.size(), 6u);
    EXPECT_EQ(run.lines[0], "Loading Consent Form");
    // rfind with position 0 matches only at the start, so this is a prefix test that leaves the
    // error code open.
    EXPECT_EQ(run.lines[1].rfind("Error loading consent form. Error code: ", 0), 0u) << run.lines[1];
    EXPECT_EQ(run.lines[2], "Loading Consent Form");
    EXPECT_EQ(run.lines[3].rfind("Error loading consent form. Error code: ", 0), 0u);
    EXPECT_EQ(run.lines[4], "Loading Consent Form");
    EXPECT_EQ(run.lines[5], "Consent form loaded. Showing form...");
    // The journal is not cleared before reopening, so the one entry is start-up's own.
    EXPECT_EQ(Count(run.journal, "Initialize"), 1) << "reopening does not start the network again";
    EXPECT_EQ(run.consentCompleted, 1);
}

// The button shows only once modification is allowed, whether it was made
// before or after that.
TEST(AdsConsent, TheModifyButtonShowsOnceModificationIsAllowed) {
    StartupOptions o;
    o.consent = {{"requirement", "required"}};
    StartupRun run(o);
    // The component sits on the holder and is handed the child, so the child's active state can be
    // checked while the holder stays active.
    auto addButton = [](const char* name) {
        rl::BuildBatch batch;
        rl::GameObject* holder = rl::GameObject::Create(name);
        rl::GameObject* button = rl::GameObject::Create("Button", holder);
        auto* modify = holder->AddComponent<ModifyConsentButton>();
        modify->_buttonObject = button;
        return button;
    };
    rl::GameObject* before = addButton("Before");
    run.Step();
    EXPECT_FALSE(before->activeSelf());
    ASSERT_TRUE(run.RunUntilStarted());
    EXPECT_TRUE(before->activeSelf());
    // Start-up has already allowed modification, so this button cannot wait for the event and has
    // to go by the manager's present state.
    rl::GameObject* after = addButton("After");
    run.Step();
    EXPECT_TRUE(after->activeSelf());

    // Its click reopens the form.
    run.lines.clear();
    after->parent()->GetComponent<ModifyConsentButton>()->ButtonClick();
    run.Run(1);
    EXPECT_TRUE(run.Logged("Loading Consent Form"));
    EXPECT_TRUE(run.Logged("Consent form loaded. Showing form..."));
}

TEST(AdsConsent, NoButtonForAPlayerWhomNothingIsRequired) {
    StartupRun run;
    rl::GameObject* holder;
    rl::GameObject* button;
    {
        rl::BuildBatch batch;
        holder = rl::GameObject::Create("Holder");
        button = rl::GameObject::Create("Button", holder);
        holder->AddComponent<ModifyConsentButton>()->_buttonObject = button;
    }
    ASSERT_TRUE(run.RunUntilStarted());
    // Runs on past the start so that a button shown late would also be caught.
    run.Run(1);
    EXPECT_FALSE(button->activeSelf());
}

}  // namespace
