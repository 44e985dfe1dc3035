#include <cmath>

#include "platform/ui/RectMask.h"
#include "tests/platform/ui/UiFixture.h"

using namespace rl;
using rl::testing::UiTest;

namespace {

// A 400x200 horizontal tray whose content is 1000 wide, with one item that
// takes the pointer itself (its own press and drag handlers).
class Tray : public UiTest {
protected:
    Tray() {
        view = Box("view", nullptr, {0, 0, 400, 200});
        view->AddComponent<Image>();
        view->AddComponent<RectMask>();
        scroll = view->AddComponent<ScrollRect>();
        content = RectOf(*Box("content", view, {0, 0, 1000, 200}));
        scroll->content = content;
        scroll->vertical = false;
        item = ImageBox("item", &content->gameObject(), {50, 50, 100, 100})->gameObject().AddComponent<EventTrigger>();
        item->Add(PointerEventKind::PointerDown, [this](PointerEventData&) { own.push_back("down"); });
        item->Add(PointerEventKind::Drag, [this](PointerEventData&) { own.push_back("drag"); });
    }
    float X() const { return content->anchoredPosition.x; }
    // What a drag forwarder does: five entries calling the view's handlers.
    void ForwardDragsToTheView() {
        using K = PointerEventKind;
        item->Add(K::BeginDrag, [this](PointerEventData& d) { scroll->OnBeginDrag(d); });
        item->Add(K::Drag, [this](PointerEventData& d) { scroll->OnDrag(d); });
        item->Add(K::EndDrag, [this](PointerEventData& d) { scroll->OnEndDrag(d); });
        item->Add(K::InitializePotentialDrag, [this](PointerEventData& d) { scroll->OnInitializePotentialDrag(d); });
        item->Add(K::Scroll, [this](PointerEventData& d) { scroll->OnScroll(d); });
    }

    GameObject* view = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    EventTrigger* item = nullptr;
    std::vector<std::string> own;
};

TEST_F(Tray, DragStartingOnAnItemScrollsOnlyWhenTheItemForwardsIt) {
    scroll->inertia = false;
    Down({100, 100});
    DragTo({0, 100}, 10);
    Up();
    EXPECT_FLOAT_EQ(X(), 0) << "the item's own drag handler took the drag";
    EXPECT_EQ(own.front(), "down");
    EXPECT_EQ(own.back(), "drag");

    ForwardDragsToTheView();
    own.clear();
    Down({100, 100});
    DragTo({0, 100}, 10);
    Up();
    EXPECT_NEAR(X(), -90, 0.01f) << "the view follows from where the drag began";
    EXPECT_EQ(own.front(), "down") << "the item's own handlers keep working";
    EXPECT_GE(std::count(own.begin(), own.end(), "drag"), 9);

    // Dragging on the view itself (off the item) needs no forwarding.
    Down({300, 20});
    DragTo({350, 20}, 5);
    Up();
    EXPECT_NEAR(X(), -90 + 40, 0.01f);
}

TEST_F(Tray, DisabledMidDragStopsAtOnceAndStaysStoppedForThatDrag) {
    ForwardDragsToTheView();
    Down({300, 20});
    DragTo({200, 20}, 5);
    float atDisable = X();
    EXPECT_LT(atDisable, -50);
    scroll->SetEnabled(false);
    DragTo({100, 20}, 5);
    EXPECT_FLOAT_EQ(X(), atDisable);
    scroll->SetEnabled(true);  // back on while the same finger is still down
    DragTo({50, 20}, 5);
    EXPECT_FLOAT_EQ(X(), atDisable) << "a drag that began before the view was enabled does not move it";
    Up();
    Idle(30);
    EXPECT_FLOAT_EQ(X(), atDisable) << "no inertia was left over";
    EXPECT_EQ(scroll->velocity, (Vec2{0, 0}));

    // Disabled before the drag begins: the view ignores it altogether.
    scroll->SetEnabled(false);
    Down({300, 20});
    DragTo({200, 20}, 5);
    Up();
    EXPECT_FLOAT_EQ(X(), atDisable);
}

TEST_F(Tray, ElasticContentStretchesPastItsEndAndSettlesBack) {
    Down({100, 20});
    DragTo({300, 20}, 10);  // pulls the start of the content right, past the view's left edge
    float stretched = X();
    EXPECT_GT(stretched, 0);
    EXPECT_LT(stretched, 190) << "an elastic view resists being pulled past its bounds";
    Up();
    // The finger's speed carries on for a moment, then the spring brings the
    // content back without overshooting the edge.
    for (int i = 0; i < 120; ++i) {
        Idle(1);
        EXPECT_LT(X(), stretched + 20) << "frame " << i;
        EXPECT_GE(X(), -1e-4f) << "the spring overshot at frame " << i;
    }
    EXPECT_NEAR(X(), 0, 0.01f);
    EXPECT_EQ(scroll->velocity, (Vec2{0, 0}));
}

TEST_F(Tray, ShortContentSettlesWhereItsPivotSays) {
    struct Case {
        float pivotX;
        float restX;  // left edge of the 100 wide content in the 400 wide view
    };
    for (Case c : {Case{0, 0}, Case{0.5f, 150}, Case{1, 300}}) {
        SCOPED_TRACE(c.pivotX);
        content->pivot = {c.pivotX, 0};
        content->sizeDelta = {100, 200};
        content->anchoredPosition = {c.pivotX * 100 + 40, 0};  // somewhere off its rest
        Idle(120);
        EXPECT_NEAR(content->ScreenRect()->x, c.restX, 0.05f);
    }
}

TEST_F(Tray, ClampedContentNeverLeavesItsBounds) {
    scroll->movementType = ScrollMovement::Clamped;
    Down({100, 20});
    DragTo({300, 20}, 10);
    EXPECT_FLOAT_EQ(X(), 0);
    DragTo({0, 20}, 10);
    DragTo({0, 20}, 1);
    Up();
    Idle(60);
    EXPECT_GE(X(), -600 - 1e-3f);
    EXPECT_LE(X(), 0);
}

TEST_F(Tray, InertiaKeepsAFlingGoingThenStops) {
    for (bool inertia : {false, true}) {
        SCOPED_TRACE(inertia ? "with inertia" : "without inertia");
        scroll->inertia = inertia;
        scroll->SetNormalizedPosition({0, 0});
        Down({350, 20});
        DragTo({250, 20}, 4);  // 25 pixels a frame: a quick fling to the left
        Up();
        float atRelease = X();
        Idle(10);
        if (!inertia) {
            EXPECT_FLOAT_EQ(X(), atRelease);
            continue;
        }
        EXPECT_LT(X(), atRelease - 50) << "the content kept moving";
        Idle(600);
        float settled = X();
        Idle(10);
        EXPECT_FLOAT_EQ(X(), settled) << "the content came to rest";
        EXPECT_EQ(scroll->velocity, (Vec2{0, 0}));
        EXPECT_GE(settled, -600 - 0.5f) << "and inside its bounds";
    }
}

TEST_F(Tray, ScrollWheelAndNormalizedPosition) {
    PointerEventData wheel;
    wheel.scrollDelta = {0, 3};  // a vertical wheel on a horizontal view
    scroll->scrollSensitivity = 10;
    scroll->movementType = ScrollMovement::Clamped;
    scroll->SetNormalizedPosition({0.5f, 0});
    EXPECT_NEAR(X(), -300, 0.01f);
    scroll->OnScroll(wheel);
    EXPECT_NEAR(X(), -330, 0.01f);
    EXPECT_NEAR(scroll->normalizedPosition().x, 0.55f, 1e-4f);
    scroll->SetNormalizedPosition({1, 0});
    EXPECT_NEAR(X(), -600, 0.01f);
}

TEST_F(Tray, ChildrenOutsideTheViewportCannotBeHit) {
    std::vector<std::string> clicks;
    ButtonBox("far", &content->gameObject(), {500, 50, 100, 100}, &clicks);
    Tap({550, 100});  // the item lies at 500..600, beyond the 400 wide view
    EXPECT_TRUE(clicks.empty());
    content->SetAnchoredPosition({-400, 0});  // brings it to 100..200
    Tap({150, 100});
    EXPECT_EQ(clicks, (std::vector<std::string>{"far"}));
}

// Two lists side by side, 400x200 each, with 1000 high content that starts
// in its middle; the left one holds a button.
class TwoLists : public UiTest {
protected:
    TwoLists() {
        left = List("left", 100);
        right = List("right", 700);
        ButtonBox("item", &left->content->gameObject(), {50, 450, 100, 100}, &clicks);
    }
    ScrollRect* List(const std::string& name, float x) {
        GameObject* view = Box(name, nullptr, {x, 100, 400, 200});
        view->AddComponent<Image>();
        view->AddComponent<RectMask>();
        auto* s = view->AddComponent<ScrollRect>();
        s->content = RectOf(*Box(name + " content", view, {0, 0, 400, 1000}));
        s->horizontal = false;
        s->inertia = false;
        s->movementType = ScrollMovement::Clamped;
        s->SetNormalizedPosition({0, 0.5f});  // content y -400: 400 hidden below, 400 above
        return s;
    }
    static float Y(ScrollRect* s) { return s->content->anchoredPosition.y; }

    ScrollRect* left = nullptr;
    ScrollRect* right = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(TwoLists, TheWheelScrollsOnlyTheListUnderThePointer) {
    Wheel({200, 200}, {0, 2});  // over the left list's button: the list behind it takes the wheel
    EXPECT_FLOAT_EQ(Y(left), -400 - 2 * 40) << "turned away from the user: what lies above comes into view";
    EXPECT_FLOAT_EQ(Y(right), -400);
    EXPECT_TRUE(clicks.empty()) << "a wheel is not a tap";

    Wheel({900, 200}, {0, -1});
    EXPECT_FLOAT_EQ(Y(right), -400 + 40);
    EXPECT_FLOAT_EQ(Y(left), -480);

    Wheel({600, 200}, {0, 5});  // between the lists
    Wheel({900, 50}, {0, 5});   // below the right one
    EXPECT_FLOAT_EQ(Y(left), -480);
    EXPECT_FLOAT_EQ(Y(right), -360);

    right->SetEnabled(false);
    Wheel({900, 200}, {0, 5});
    EXPECT_FLOAT_EQ(Y(right), -360) << "a disabled list takes no wheel";
}

TEST_F(TwoLists, TheWheelIsHeldToTheBoundsAsADragIs) {
    struct Case {
        ScrollMovement movement;
        const char* name;
        float lowest, highest;  // where the content may be right after a long turn
        float settled;          // and a second later
    };
    const Case cases[] = {
        {ScrollMovement::Clamped, "clamped: stops at the top end", -800, -800, -800},
        {ScrollMovement::Elastic, "elastic: stretches less than a view past it, springs back", -1000, -800.5f, -800},
        {ScrollMovement::Unrestricted, "unrestricted: goes all the way", -4400, -4400, -4400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        left->movementType = c.movement;
        left->SetNormalizedPosition({0, 0.5f});
        Wheel({300, 200}, {0, 100});
        EXPECT_GE(Y(left), c.lowest);
        EXPECT_LE(Y(left), c.highest);
        Idle(60);
        EXPECT_NEAR(Y(left), c.settled, 0.5f);
    }
}

}  // namespace
