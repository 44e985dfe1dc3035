// Runtime permissions: granted by default, denied and answered as the
// services file says, answers always on a later frame.
#include <gtest/gtest.h>

#include "platform/android/Permissions.h"
#include "platform/device/Records.h"
#include "platform/engine/Engine.h"

using namespace rl;
using namespace rl::android;

namespace {

// Drives the permission rules through Configure, Request and IsGranted. A request is not answered
// inside its own call: the answer reaches the callback during a later engine step, so a test
// configures, requests, steps and only then reads what was collected. The rules are static state,
// which the fixture resets before and after each test.
const std::string kStorage = "android.permission.WRITE_EXTERNAL_STORAGE";

class PermissionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Permissions::Reset();
        Records::Clear();
    }
    void TearDown() override { Permissions::Reset(); }
    Engine engine;
    std::vector<std::pair<std::string, PermissionAnswer>> answers;
    // The callback keeps a pointer to the fixture, so it must not run after the test; the Reset in
    // TearDown drops answers still on their way.
    Permissions::Callback Collect() {
        return [this](const std::string& p, PermissionAnswer a) { answers.emplace_back(p, a); };
    }
};

TEST_F(PermissionsTest, GrantedByDefault) {
    EXPECT_TRUE(Permissions::IsGranted(kStorage));
    EXPECT_TRUE(Permissions::IsGranted("android.permission.CAMERA"));
}

TEST_F(PermissionsTest, AnswersComeOnALaterFrame) {
    struct Case {
        const char* answer;
        PermissionAnswer expected;
        bool grantedAfter;
    } cases[] = {
        {"grant", PermissionAnswer::Granted, true},
        {"deny", PermissionAnswer::Denied, false},
        {"deny_always", PermissionAnswer::DeniedAndDontAskAgain, false},
    };
    for (auto& c : cases) {
        // Starts each case from the defaults, so the state left by one answer cannot decide the
        // next.
        Permissions::Reset();
        answers.clear();
        Permissions::Configure({{"denied", {kStorage}}, {"answer", c.answer}});
        EXPECT_FALSE(Permissions::IsGranted(kStorage)) << c.answer;
        EXPECT_TRUE(Permissions::IsGranted("android.permission.CAMERA")) << "only the listed ones";
        Permissions::Request(kStorage, Collect());
        EXPECT_TRUE(answers.empty()) << "never inside the call";
        engine.Step(1 / 60.f);
        ASSERT_EQ(answers.size(), 1u) << c.answer;
        EXPECT_EQ(answers[0].first, kStorage);
        EXPECT_EQ(answers[0].second, c.expected) << c.answer;
        EXPECT_EQ(Permissions::IsGranted(kStorage), c.grantedAfter) << c.answer;
    }
    // The last entry comes from the third case. The record says "denied_always" where the setting
    // is spelled "deny_always".
    EXPECT_EQ(Records::Read("permission_requests").back()["answer"], "denied_always");
}

TEST_F(PermissionsTest, RefusedForGoodStaysRefused) {
    Permissions::Configure({{"denied", {kStorage}}, {"answer", "deny_always"}});
    Permissions::Request(kStorage, Collect());
    engine.Step(1 / 60.f);
    // Changes only the answer, without a Reset: the earlier refusal for good has to win over
    // "grant".
    Permissions::Configure({{"answer", "grant"}});
    Permissions::Request(kStorage, Collect());
    engine.Step(1 / 60.f);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].second, PermissionAnswer::DeniedAndDontAskAgain);
}

TEST_F(PermissionsTest, AnswerWaitsForItsDelay) {
    Permissions::Configure({{"denied", {kStorage}}, {"answer_delay_seconds", 0.5}});
    Permissions::Request(kStorage, Collect());
    Permissions::Request(kStorage);  // nobody listening: still answered
    // 20 frames of 0.02 s make 0.4 s, short of the 0.5 s delay; 10 more make 0.6 s and pass it.
    engine.RunFrames(20, 0.02f);
    EXPECT_TRUE(answers.empty());
    engine.RunFrames(10, 0.02f);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(Permissions::IsGranted(kStorage));
    EXPECT_EQ(Records::Count("permission_requests"), 2u);
}

TEST_F(PermissionsTest, ResetDropsAnswersOnTheirWay) {
    // Nothing is denied here, yet the answer still waits for a frame, so Reset has something to
    // drop.
    Permissions::Request(kStorage, Collect());
    Permissions::Reset();
    engine.Step(1 / 60.f);
    EXPECT_TRUE(answers.empty());
}

TEST_F(PermissionsTest, BadSettingsKeepTheDefaults) {
    // A text where a list belongs, an unknown word and a negative delay: each falls back, giving a
    // granted permission answered within one step.
    Permissions::Configure({{"denied", "not a list"}, {"answer", "maybe"}, {"answer_delay_seconds", -1}});
    EXPECT_TRUE(Permissions::IsGranted(kStorage));
    Permissions::Request(kStorage, Collect());
    engine.Step(1 / 60.f);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].second, PermissionAnswer::Granted);
}

}  // namespace
