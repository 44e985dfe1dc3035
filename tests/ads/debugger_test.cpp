// The ad log overlay: how a line is stamped and coloured, what the log holds
// from its first run on, that it hears the manager only while active and
// lets go when destroyed, and that the manager's debugger setting creates it
// with buttons that reach the manager.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "ads/AdsDebugger.h"
#include "ads/AdsManager.h"
#include "platform/android/HangWatcher.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tests/ads/StartupKit.h"

using namespace Vesperlin;

namespace {

std::string ProductLine() {
    return std::string(rl::Device::ProductName()) + " " + std::string(rl::Device::Version()) + "\n";
}

// ---- formatting ----

TEST(AdsDebuggerFormat, TheTimeStringIsHoursMinutesSecondsOfTheDay) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        const char* shown;
    } cases[] = {
        {0, "00:00:00"},         {7, "00:00:07"},       {187, "00:03:07"},      {3725, "01:02:05"},
        {86399, "23:59:59"},     {86400, "00:00:00"},   {90061, "01:01:01"},    {3 * 86400 + 59, "00:00:59"},
        {187.999, "00:03:07"},   {0.5, "00:00:00"},     {59.9999, "00:00:59"},  {1e12, "01:46:40"},
        // Never a real time since start; shown as the start, not garbled.
        {-1, "00:00:00"},        {-3725, "00:00:00"},   {nan, "00:00:00"},      {inf, "00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(AdsDebugger::GetTimeString(c.seconds), c.shown) << c.seconds;
}

TEST(AdsDebuggerFormat, AFieldHasAtLeastTwoDigits) {
    struct Case {
        int value;
        const char* shown;
    } cases[] = {
        {0, "00"},   {7, "07"},   {9, "09"},     {10, "10"},     {59, "59"}, {123, "123"},
        // The sign before the padding.
        {-7, "-07"}, {-10, "-10"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"},
    };
    for (const Case& c : cases) EXPECT_EQ(AdsDebugger::TimeInt2String(c.value), c.shown) << c.value;
}

TEST(AdsDebuggerFormat, EachFormatHasItsColourAndAnythingElseIsWhite) {
    struct Case {
        int context;
        const char* tag;
    } cases[] = {
        {0, "<color=white>"},   {1, "<color=#00FFFF>"}, {2, "<color=#00FF00>"}, {3, "<color=yellow>"},
        {4, "<color=#FF7F00>"}, {5, "<color=#FF80FF>"}, {6, "<color=white>"},   {-1, "<color=white>"},
        {1000, "<color=white>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdsDebugger::GetTextColorString(static_cast<AdLogContext>(c.context)), c.tag) << c.context;
}

// ---- the log ----

// An overlay on its own object and its log area on another, so that the log
// can still be read once the overlay is gone.
class AdsDebuggerLog : public ::testing::Test {
protected:
    AdsDebuggerLog() {
        engine.SetRealtimeFromSteps(true);
        logObject = rl::GameObject::Create("Log");
        log = logObject->AddComponent<rl::Text>();
        object = rl::GameObject::Create("Overlay");
        debugger = object->AddComponent<AdsDebugger>();
        debugger->m_debugTexts = log;
    }
    void Step(float seconds = 1.f / 60) { engine.Step(seconds); }
    const std::string& Log() const { return log->text; }

    rl::Engine engine;
    rl::GameObject* logObject = nullptr;
    rl::Text* log = nullptr;
    rl::GameObject* object = nullptr;
    AdsDebugger* debugger = nullptr;
};

// The exact line: the stamp white between "[" and "] ", the message in its
// format's colour, each closed, the line ended by the separator.
TEST_F(AdsDebuggerLog, ALineIsStampedInWhiteAndColouredByItsFormat) {
    Step();
    Step(3725.5f);  // a little over 01:02:05 since start
    AdsManager::Log("Banner is loaded", AdLogContext::BANNER, false);
    EXPECT_EQ(Log(), ProductLine() + "<color=white>[01:02:05] </color><color=#00FFFF>Banner is loaded</color>\n");
}

// The first run clears whatever the area held, prints the product line and
// keeps the overlay through scene loads; lines then follow it in order.
TEST_F(AdsDebuggerLog, TheFirstRunStartsTheLogWithTheProductLine) {
    log->text = "placeholder";
    rl::SceneManager::Register("Next", [](rl::Scene&) {});
    Step();
    EXPECT_EQ(Log(), ProductLine());
    AdsManager::Log("one", AdLogContext::GENERAL, false);
    AdsManager::Log("two", AdLogContext::REWARDED, false);
    EXPECT_EQ(Log(), ProductLine() + "<color=white>[00:00:00] </color><color=white>one</color>\n" +
                         "<color=white>[00:00:00] </color><color=yellow>two</color>\n");

    rl::Ref<AdsDebugger> kept(debugger);
    rl::SceneManager::LoadScene("Next");
    Step();
    EXPECT_TRUE(kept) << "the overlay survives scene loads";
}

TEST_F(AdsDebuggerLog, PrintingAfterErasingLeavesOnlyTheNewText) {
    Step();
    AdsManager::Log("older", AdLogContext::BANNER, false);
    debugger->DebugPrint("kept", false);
    EXPECT_EQ(Log().substr(Log().size() - 5), "kept\n");
    debugger->DebugPrint("fresh", true);
    EXPECT_EQ(Log(), "fresh\n");
    debugger->ClearDebug();
    EXPECT_EQ(Log(), "");
    debugger->DebugPrint("", false);
    EXPECT_EQ(Log(), "\n") << "an empty text is still a line";
}

// Deactivated or disabled, the overlay does not listen; lines of that time
// never appear, not even once it listens again.
TEST_F(AdsDebuggerLog, LinesWhileInactiveNeverAppear) {
    Step();
    const size_t listening = AdsManager::OnLogSent.Count();
    struct Case {
        const char* how;
        void (*off)(AdsDebugger&);
        void (*on)(AdsDebugger&);
    } cases[] = {
        {"object", [](AdsDebugger& d) { d.gameObject().SetActive(false); },
         [](AdsDebugger& d) { d.gameObject().SetActive(true); }},
        {"component", [](AdsDebugger& d) { d.SetEnabled(false); }, [](AdsDebugger& d) { d.SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        debugger->ClearDebug();
        c.off(*debugger);
        EXPECT_EQ(AdsManager::OnLogSent.Count(), listening - 1);
        AdsManager::Log("while away", AdLogContext::INTERSTITIAL, false);
        Step();
        c.on(*debugger);
        EXPECT_EQ(AdsManager::OnLogSent.Count(), listening);
        AdsManager::Log("back", AdLogContext::INTERSTITIAL, false);
        EXPECT_EQ(Log(), "<color=white>[00:00:00] </color><color=#00FF00>back</color>\n");
    }
}

// Destroyed by another listener in the middle of a raise: the overlay's turn
// is skipped, nothing is written through it, and it no longer listens.
TEST_F(AdsDebuggerLog, AnOverlayDestroyedWhileTheManagerLogsLetsGo) {
    Step();
    const size_t before = AdsManager::OnLogSent.Count();
    int heard = 0;
    AdsManager::OnLogSent.Add(&heard, [&](const std::string&, AdLogContext) { ++heard; });
    // Listeners are called in the order they came: this one must come
    // before the overlay's, so the overlay listens again after it.
    debugger->SetEnabled(false);
    AdsManager::OnLogSent.Add(&before, [&](const std::string& text, AdLogContext) {
        if (text == "last words") rl::DestroyImmediate(object);
    });
    debugger->SetEnabled(true);
    const std::string logged = Log();

    AdsManager::Log("last words", AdLogContext::APP_OPEN_AD, false);
    EXPECT_EQ(Log(), logged) << "the overlay's turn came after it was gone";
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(AdsManager::OnLogSent.Count(), before + 1) << "the overlay's listener went with it";
    AdsManager::Log("after", AdLogContext::APP_OPEN_AD, false);
    Step();
    EXPECT_EQ(Log(), logged);
    EXPECT_EQ(heard, 2);
    AdsManager::OnLogSent.Remove(&heard);
    AdsManager::OnLogSent.Remove(&before);
    EXPECT_EQ(AdsManager::OnLogSent.Count(), before - 1);
}

// A destroy at the end of the frame: lines of that frame still arrive, none
// after it.
TEST_F(AdsDebuggerLog, AnOverlayDestroyedAtTheEndOfTheFrameHearsThatFrameOnly) {
    Step();
    const size_t listening = AdsManager::OnLogSent.Count();
    rl::Destroy(object);
    AdsManager::Log("same frame", AdLogContext::GENERAL, false);
    EXPECT_NE(Log().find("same frame"), std::string::npos);
    Step();
    EXPECT_EQ(AdsManager::OnLogSent.Count(), listening - 1);
    const std::string logged = Log();
    AdsManager::Log("next frame", AdLogContext::GENERAL, false);
    EXPECT_EQ(Log(), logged);
}

// ---- created by the manager, with its buttons ----

std::vector<nlohmann::json> Sent(const std::string& event) {
    std::vector<nlohmann::json> out;
    for (auto& e : rl::Records::Read("analytics"))
        if (e["event"] == event) out.push_back(e["params"]);
    return out;
}

rl::Button* ButtonOf(const AdsDebugger& overlay, std::string_view path) {
    rl::Transform* t = overlay.gameObject().transform().Find(path);
    return t ? t->gameObject().GetComponent<rl::Button>() : nullptr;
}

// The debugger setting: the template built at start-up hears the manager
// and the adapters, and its buttons reach the manager's low-memory handler
// and the hang tracker. Off, there is no overlay.
TEST(AdsDebuggerFromTheManager, TheSettingCreatesTheOverlayAndItsButtonsReachTheManager) {
    RegisterAdsDebuggerTemplate();
    {
        adstest::StartupRun run;
        ASSERT_TRUE(run.RunUntilStarted());
        EXPECT_EQ(rl::FindFirstObjectOfType<AdsDebugger>(), nullptr);
    }

    rl::android::HangWatcher::Configure({.thresholdSeconds = 5, .stallSeconds = 0.01, .target = "AdsManager"});
    adstest::StartupRun run;
    run.manager->m_enableDebugger = true;
    ASSERT_TRUE(run.RunUntilStarted());
    AdsDebugger* overlay = rl::FindFirstObjectOfType<AdsDebugger>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->m_debugTexts);
    const std::string& log = overlay->m_debugTexts->text;
    EXPECT_EQ(log.rfind(ProductLine(), 0), 0u) << log;
    EXPECT_NE(log.find("] </color><color=white>Checking Firebase availability</color>\n"), std::string::npos) << log;
    ASSERT_TRUE(run.adapter);
    run.adapter->RaiseEveryEvent();
    EXPECT_NE(log.find("] </color><color=yellow>[Rewarded.OnLoadedEvent]</color>\n"), std::string::npos)
        << "the adapters' lines come through the manager";

    rl::Button* lowMemory = ButtonOf(*overlay, "SafeArea/Panel/LowMemory");
    rl::Button* hang = ButtonOf(*overlay, "SafeArea/Panel/ANR");
    ASSERT_TRUE(lowMemory && hang);
    EXPECT_EQ(overlay->ANRButton.Get(), hang);

    EXPECT_TRUE(Sent("low_memory").empty());
    lowMemory->Press();
    run.Step(2);
    EXPECT_EQ(Sent("low_memory"),
              (std::vector<nlohmann::json>{{{"memory", "3"}, {"model", "Pixel Test"}, {"action", "none"}}}));

    hang->Press();
    EXPECT_FALSE(hang->interactable) << "the tracker switches the button off";
    EXPECT_TRUE(run.log.Contains(rl::LogLevel::Warning, "HangWatcher: blocking the main thread for 0.01 s on request"));
    rl::android::HangWatcher::Stop();
    rl::android::HangWatcher::Configure({});
}

}  // namespace
