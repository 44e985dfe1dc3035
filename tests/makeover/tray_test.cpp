// Trays: drags that start on an item scroll the tray through PropagateDrag,
// and the tray follows the pointer (and tells the brush) only while the
// pointer is over its area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "makeover/PropagateDrag.h"
#include "makeover/ScrollRectMoveController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace rl::test {
namespace {

// A 1280 x 720 view (no renderer: the default size) and a main camera of 10
// pixels a unit; a 400 x 200 pixel tray at the bottom left whose content is
// 1000 wide, with one item that takes the pointer itself.
class Trays : public ::testing::Test {
protected:
    using K = DisplayEvent::Kind;

    void SetUp() override {
        ScrollRectMoveController::OnScroll = false;
        EventSystem::Current().Reset();
        Input::Install(engine);
        Build();
        engine.Step(1.f / 60);  // lays the canvas out
        PlaceBox();
    }
    void Build() {
        BuildBatch batch;
        auto* camObject = GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->AddComponent<Camera>()->orthographicSize = 36;

        canvas = CreateUiObject("Canvas", nullptr)->AddComponent<Canvas>();
        view = Box("Tray", &canvas->gameObject(), {0, 0, 400, 200});
        view->AddComponent<Image>();
        view->AddComponent<RectMask>();
        scroll = view->AddComponent<ScrollRect>();
        scroll->vertical = false;
        scroll->inertia = false;
        content = RectOf(*Box("Content", view, {0, 0, 1000, 200}));
        scroll->content = content;
        GameObject* itemObject = Box("Item", &content->gameObject(), {50, 50, 100, 100});
        itemObject->AddComponent<Image>();
        item = itemObject->AddComponent<EventTrigger>();
        item->Add(PointerEventKind::PointerDown, [this](PointerEventData&) { own.push_back("down"); });
        item->Add(PointerEventKind::Drag, [this](PointerEventData&) { own.push_back("drag"); });
        forwarder = itemObject->AddComponent<PropagateDrag>();
        forwarder->scrollView = scroll;

        // The tray's area in world units: x in [-64, -24], y in [-36, -16].
        box = view->AddComponent<BoxCollider2D>();
        box->size = {40, 20};
        view->AddComponent<ScrollRectMoveController>();
    }
    void TearDown() override {
        Input::Uninstall();
        EventSystem::Current().Reset();
        ScrollRectMoveController::OnScroll = false;
    }

    GameObject* Box(const std::string& name, GameObject* parent, Rect r) {
        GameObject* g = CreateUiObject(name, parent);
        auto* rt = RectOf(*g);
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->sizeDelta = {r.w, r.h};
        rt->SetAnchoredPosition({r.x, r.y});
        return g;
    }
    // Puts the collider over the tray's world area wherever the canvas
    // placed the tray's object.
    void PlaceBox() {
        Vec2 at = view->transform().position().xy();
        Vec2 scale = view->transform().lossyScale().xy();
        box->offset = {(-44 - at.x) / scale.x, (-26 - at.y) / scale.y};
    }
    void Step(K kind, Vec2 p) {
        Input::Feed(DisplayEvent{kind, p.x, p.y});
        engine.Step(1.f / 60);
    }
    void DragTo(Vec2 from, Vec2 to, int frames) {
        for (int i = 1; i <= frames; ++i) Step(K::PointerMove, from + (to - from) * (static_cast<float>(i) / frames));
    }
    float X() const { return content->anchoredPosition.x; }

    Engine engine;
    Canvas* canvas = nullptr;
    GameObject* view = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    EventTrigger* item = nullptr;
    PropagateDrag* forwarder = nullptr;
    BoxCollider2D* box = nullptr;
    std::vector<std::string> own;
};

TEST_F(Trays, SidewaysDragStartingOnAnItemScrollsTheTray) {
    Step(K::PointerMove, {100, 100});
    ASSERT_TRUE(ScrollRectMoveController::OnScroll);
    ASSERT_TRUE(scroll->enabled());
    Step(K::PointerDown, {100, 100});
    DragTo({100, 100}, {10, 100}, 9);
    Step(K::PointerUp, {10, 100});
    EXPECT_LT(X(), -60) << "the tray followed the drag that began on its item";
    EXPECT_GE(X(), -90);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.front(), "down") << "the item's own handlers keep working";
    EXPECT_GE(std::count(own.begin(), own.end(), "drag"), 5);
    // Five forwarding entries, in order, beside the item's own two.
    ASSERT_EQ(item->triggers.size(), 7u);
    EXPECT_EQ(item->triggers[2].eventID, PointerEventKind::BeginDrag);
    EXPECT_EQ(item->triggers[6].eventID, PointerEventKind::Scroll);
}

TEST_F(Trays, DragLeavingTheTrayStopsScrollingAtOnceAndShowsTheBrushAgain) {
    Step(K::PointerMove, {300, 100});
    Step(K::PointerDown, {300, 100});
    DragTo({300, 100}, {200, 100}, 5);
    const float inside = X();
    EXPECT_LT(inside, -50);
    EXPECT_TRUE(ScrollRectMoveController::OnScroll);
    DragTo({200, 100}, {200, 300}, 2);  // up out of the tray
    EXPECT_FALSE(ScrollRectMoveController::OnScroll) << "the brush shows again";
    EXPECT_FALSE(scroll->enabled());
    const float left = X();
    DragTo({200, 300}, {0, 300}, 5);
    EXPECT_FLOAT_EQ(X(), left) << "outside its area the tray does not scroll";
    Step(K::PointerUp, {0, 300});
}

TEST_F(Trays, FlagKeepsItsValueWhenNoTrayRuns) {
    Step(K::PointerMove, {100, 100});
    ASSERT_TRUE(ScrollRectMoveController::OnScroll);
    view->SetActive(false);
    Step(K::PointerMove, {900, 600});
    EXPECT_TRUE(ScrollRectMoveController::OnScroll);
}

TEST_F(Trays, ForwarderWithoutAnEventTriggerSaysSoAndDoesNothing) {
    LogCapture log;
    auto* lone = CreateUiObject("Lone", &canvas->gameObject());
    lone->AddComponent<PropagateDrag>()->scrollView = scroll;
    engine.Step(1.f / 60);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no event trigger"));
}

}  // namespace
}  // namespace rl::test
