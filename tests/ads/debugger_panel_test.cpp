// The ad log overlay's panel: it shows the newest lines of a log that keeps
// everything, at a drawing cost that does not grow with the log, follows the
// newest line unless the tester has scrolled back, and folded takes no taps
// but its toggle's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ads/AdsDebugger.h"
#include "ads/AdsDebuggerPanel.h"
#include "ads/AdsManager.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

using namespace Vesperlin;

namespace {

size_t LinesIn(std::string_view s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

TEST(AdsLogTail, TheTailIsTheNewestWholeLinesWithinTheLimits) {
    const std::string e = "\xC3\xA9";  // one two-byte character
    struct Case {
        const char* what;
        std::string log;
        size_t lines, bytes;
        std::string tail;
    } cases[] = {
        {"empty", "", 3, 100, ""},
        {"one empty line", "\n", 3, 100, "\n"},
        {"all fit", "a\nb\n", 3, 100, "a\nb\n"},
        {"by lines", "a\nb\nc\nd\n", 2, 100, "c\nd\n"},
        {"empty lines count", "a\n\n\nb\n", 3, 100, "\n\nb\n"},
        {"by bytes, whole lines only", "aaaa\nbb\ncc\n", 10, 7, "bb\ncc\n"},
        {"a last line without its separator", "a\nb\nc", 2, 100, "b\nc"},
        {"a newest line longer than the bytes", "short\n0123456789\n", 5, 5, "6789\n"},
        {"cut on a character's first byte", "x\n" + e + e + e + "\n", 5, 4, e + "\n"},
        {"no room", "a\n", 0, 100, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(AdsLogTail::Tail(c.log, c.lines, c.bytes), c.tail) << c.what;
}

// The real template, drawn into a headless screen of 1280x720.
class AdsDebuggerPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        display = rl::CreateHeadlessDisplay(1280, 720, error);
        ASSERT_TRUE(display) << "cannot create a headless GL context (EGL on Mesa): " << error;
        engine = std::make_unique<rl::Engine>();
        engine->SetRealtimeFromSteps(true);
        rl::DeviceConfig device;
        device.headless = true;
        device.screenWidth = 1280;
        device.screenHeight = 720;
        ASSERT_TRUE(rl::Device::Configure(device, error)) << error;
        rl::Renderer::Install(*engine, *display);
        RegisterAdsDebuggerTemplate();
        root = rl::Instantiate(rl::Prefabs::Find(AdsDebugger::kTemplateName));
        ASSERT_TRUE(root);
        debugger = root->GetComponent<AdsDebugger>();
        ASSERT_TRUE(debugger && debugger->m_debugTexts);
        shown = Find("SafeArea/Panel/View/Lines")->GetComponent<rl::Text>();
        scroll = Find("SafeArea/Panel/View")->GetComponent<rl::ScrollRect>();
        ASSERT_TRUE(shown && scroll);
        Step();
    }
    void TearDown() override {
        rl::Renderer::Uninstall();
        engine.reset();
        rl::Device::Reset();
        display.reset();
    }
    rl::GameObject* Find(std::string_view path) const {
        rl::Transform* t = root->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->Step(1.f / 60);
    }
    void Say(int from, int count) {
        for (int i = from; i < from + count; ++i)
            AdsManager::Log("line " + std::to_string(i), AdLogContext::BANNER, false);
    }
    const std::string& Log() const { return debugger->m_debugTexts->text; }
    // What hit-testable graphics of the overlay lie under a screen point.
    int OverlayHits(rl::Vec2 point) const {
        rl::Canvas::UpdateAll();
        int n = 0;
        for (const rl::RaycastHit& hit : rl::EventSystem::RaycastAll(point))
            n += hit.canvas == root->GetComponent<rl::Canvas>();
        return n;
    }

    std::unique_ptr<rl::Display> display;
    std::unique_ptr<rl::Engine> engine;
    rl::GameObject* root = nullptr;
    AdsDebugger* debugger = nullptr;
    rl::Text* shown = nullptr;
    rl::ScrollRect* scroll = nullptr;
};

// However long the log, the panel lays out and rasterises one bounded tail,
// once in a frame however many lines came in it; the log keeps every line.
TEST_F(AdsDebuggerPanelTest, DrawingStaysBoundedAsTheLogGrows) {
    Say(0, 3000);
    const int before = shown->rasterizations();
    Step();
    EXPECT_EQ(shown->rasterizations(), before + 1) << "one label made for a frame of 3000 lines";
    EXPECT_EQ(LinesIn(Log()), 3001u) << "the product line and every line";
    EXPECT_LE(LinesIn(shown->text) + 1, AdsLogTail::kTailLines);
    EXPECT_LE(shown->text.size(), AdsLogTail::kTailBytes);
    const std::string newest = "<color=#00FFFF>line 2999</color>";
    EXPECT_EQ(shown->text.substr(shown->text.size() - newest.size()), newest)
        << "the newest line, without an empty one after it";
    const float height = shown->renderedSize().y;

    Say(3000, 3000);
    Step();
    EXPECT_EQ(shown->rasterizations(), before + 2);
    EXPECT_NEAR(shown->renderedSize().y, height, 1) << "a label as tall as before";
    Step(3);
    EXPECT_EQ(shown->rasterizations(), before + 2) << "nothing new, nothing made again";
}

// The newest line is in view as lines come, unless the tester has scrolled
// back to read: then the view stays where it was put.
TEST_F(AdsDebuggerPanelTest, TheViewFollowsTheNewestLineUnlessScrolledBack) {
    Say(0, 60);
    Step(2);
    auto newestInView = [&] {
        rl::Canvas::UpdateAll();
        auto view = rl::RectOf(scroll->gameObject())->ScreenRect();
        auto lines = rl::RectOf(*Find("SafeArea/Panel/View/Lines"))->ScreenRect();
        return view && lines && std::abs(view->y - lines->y) < 2;
    };
    EXPECT_TRUE(newestInView());
    EXPECT_LE(scroll->normalizedPosition().y, 0.01f);
    Say(60, 5);
    Step();
    EXPECT_TRUE(newestInView()) << "in view the frame the lines came";

    scroll->SetNormalizedPosition({0, 1});  // back to the oldest shown
    Step();
    Say(65, 1);
    Step(2);
    EXPECT_GT(scroll->normalizedPosition().y, 0.5f) << "left where the tester put it";
    EXPECT_NE(shown->text.find("line 65"), std::string::npos);
}

// Folded, the panel takes no taps (the game under it gets them); only the
// toggle does, and it brings the panel back.
TEST_F(AdsDebuggerPanelTest, FoldedOnlyTheToggleTakesTaps) {
    rl::Canvas::UpdateAll();
    rl::GameObject* panel = Find("SafeArea/Panel");
    auto panelRect = rl::RectOf(*panel)->ScreenRect(), toggleRect = rl::RectOf(*Find("SafeArea/Fold"))->ScreenRect();
    ASSERT_TRUE(panelRect && toggleRect);
    const rl::Vec2 inPanel = panelRect->Center(), onToggle = toggleRect->Center();
    EXPECT_GT(OverlayHits(inPanel), 0);

    rl::Button* toggle = Find("SafeArea/Fold")->GetComponent<rl::Button>();
    rl::Text* caption = Find("SafeArea/Fold/Caption")->GetComponent<rl::Text>();
    EXPECT_EQ(caption->text, "Hide");
    toggle->Press();
    Step();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(caption->text, "Ads log");
    EXPECT_EQ(OverlayHits(inPanel), 0);
    EXPECT_EQ(OverlayHits({panelRect->x + 4, panelRect->y + 4}), 0);
    EXPECT_GT(OverlayHits(onToggle), 0);

    // Folded, it still collects.
    Say(0, 1);
    toggle->Press();
    Step();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_NE(shown->text.find("line 0"), std::string::npos);
}

}  // namespace
