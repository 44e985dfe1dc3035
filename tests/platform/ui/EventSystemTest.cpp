#include <functional>

#include "platform/render/Camera.h"
#include "tests/platform/ui/UiFixture.h"

using namespace rl;
using rl::testing::UiTest;

namespace {

// Records every event an object receives, as "name.Kind".
struct Recorder : Component, PointerHandler {
    std::vector<std::string>* log = nullptr;
    std::vector<PointerEventKind> kinds;
    bool Handles(PointerEventKind kind) const override {
        for (auto k : kinds)
            if (k == kind) return true;
        return false;
    }
    void OnPointerEvent(PointerEventKind kind, PointerEventData&) override {
        log->push_back(gameObject().name() + "." + ToString(kind));
    }
};

// A handler whose handler part comes first in the object, where Recorder's
// comes after its component part: each type has its own layout.
struct HandlerFirst : PointerHandler, Component {
    std::vector<std::string>* log = nullptr;
    std::function<void()> also;
    bool Handles(PointerEventKind kind) const override { return kind == PointerEventKind::PointerDown; }
    void OnPointerEvent(PointerEventKind kind, PointerEventData&) override {
        log->push_back(gameObject().name() + ".first." + ToString(kind));
        if (also) also();
    }
};

class EventRouting : public UiTest {
protected:
    Recorder* Record(GameObject* g, std::vector<PointerEventKind> kinds) {
        auto* r = g->AddComponent<Recorder>();
        r->log = &events;
        r->kinds = std::move(kinds);
        return r;
    }
    // A list 400 wide showing content 1000 wide, scrolling sideways only and
    // without inertia.
    ScrollRect* SideScrollingList() {
        GameObject* view = Box("view", nullptr, {0, 0, 400, 200});
        auto* scroll = view->AddComponent<ScrollRect>();
        view->AddComponent<Image>();
        scroll->content = RectOf(*Box("content", view, {0, 0, 1000, 200}));
        scroll->vertical = false;
        scroll->inertia = false;
        return scroll;
    }
    std::vector<std::string> clicks, events;
};

TEST_F(EventRouting, TopMostHitTestableElementTakesTheTap) {
    ButtonBox("below", nullptr, {100, 100, 200, 200}, &clicks);
    Button* above = ButtonBox("above", nullptr, {150, 150, 200, 200}, &clicks);

    Tap({200, 200});  // both cover it; the later sibling is drawn on top
    Tap({120, 120});  // only the one below
    Tap({330, 330});  // only the one above
    Tap({600, 600});  // nothing
    EXPECT_EQ(clicks, (std::vector<std::string>{"above", "below", "above"}));

    // Hit-test off: the tap goes through to what is below.
    clicks.clear();
    above->GetComponent<Image>()->raycastTarget = false;
    Tap({200, 200});
    EXPECT_EQ(clicks, (std::vector<std::string>{"below"}));

    // Sibling order decides what is on top.
    clicks.clear();
    above->GetComponent<Image>()->raycastTarget = true;
    above->transform().SetAsFirstSibling();
    Tap({200, 200});
    EXPECT_EQ(clicks, (std::vector<std::string>{"below"}));
}

TEST_F(EventRouting, CanvasesAreSearchedFromTheTopMostDrawn) {
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->transform().SetPosition({0, 0, -10});
    auto* cam = camObject->AddComponent<Camera>();
    GameObject* worldRoot = CreateUiObject("WorldCanvas", nullptr);
    auto* world = worldRoot->AddComponent<Canvas>();
    world->renderMode = CanvasRenderMode::ScreenSpaceCamera;
    world->worldCamera = cam;
    ButtonBox("inWorld", worldRoot, {0, 0, 400, 400}, &clicks);

    GameObject* popupRoot = CreateUiObject("Popup", nullptr);
    auto* popup = popupRoot->AddComponent<Canvas>();
    popup->sortingOrder = 5;
    ButtonBox("onPopup", popupRoot, {0, 0, 100, 100}, &clicks);
    ButtonBox("onBase", nullptr, {0, 0, 200, 200}, &clicks);  // overlay, order 0

    Tap({50, 50});
    Tap({150, 150});
    Tap({300, 300});
    EXPECT_EQ(clicks, (std::vector<std::string>{"onPopup", "onBase", "inWorld"}));

    popup->sortingOrder = -1;
    clicks.clear();
    Tap({50, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"onBase"}));
}

TEST_F(EventRouting, EventsGoToTheNearestParentThatHandlesThem) {
    GameObject* card = Box("card", nullptr, {100, 100, 300, 300});
    Record(card, {PointerEventKind::PointerDown, PointerEventKind::PointerUp, PointerEventKind::PointerClick});
    Image* face = ImageBox("face", card, {10, 10, 100, 100});  // only draws
    (void)face;
    Tap({150, 150});
    EXPECT_EQ(events, (std::vector<std::string>{"card.PointerDown", "card.PointerUp", "card.PointerClick"}));
}

TEST_F(EventRouting, NoClickAfterADragAndNoneWhenLiftedElsewhere) {
    ButtonBox("button", nullptr, {100, 100, 200, 200}, &clicks);
    Button* b = GameObject::Find("button")->GetComponent<Button>();
    // A drag handler on the button's own object: the drag stays there.
    Record(&b->gameObject(), {PointerEventKind::BeginDrag, PointerEventKind::Drag, PointerEventKind::EndDrag});

    Down({150, 150});
    DragTo({155, 150}, 1);  // under the threshold: still a tap
    Up();
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_TRUE(events.empty());

    Down({150, 150});
    DragTo({250, 150}, 4);
    Up();  // released over the button, after a drag
    EXPECT_EQ(clicks.size(), 1u) << "a click was sent after a drag";
    EXPECT_EQ(events.front(), "button.BeginDrag");
    EXPECT_EQ(events.back(), "button.EndDrag");

    // Without a drag handler there is no drag, but a lift away from the
    // button is no click either.
    b->gameObject().GetComponent<Recorder>()->SetEnabled(false);
    Down({150, 150});
    MoveTo({600, 600});
    Up();
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_FALSE(b->pressed());
}

// The game leaving mid-touch (a pause) ends the gesture: the pressed button
// is let go without a click and a list being dragged stops being dragged.
TEST_F(EventRouting, ACancelledGestureLetsGoWithoutAClick) {
    auto* scroll = SideScrollingList();
    GameObject* view = &scroll->gameObject();
    GameObject* content = &scroll->content->gameObject();
    Record(view, {PointerEventKind::EndDrag});
    Button* item = ButtonBox("item", content, {50, 50, 100, 100}, &clicks);

    Down({100, 100});
    EXPECT_TRUE(item->pressed());
    EventSystem::Current().Cancel();
    EXPECT_FALSE(item->pressed());
    Up();
    EXPECT_TRUE(clicks.empty());

    Down({300, 100});
    DragTo({150, 100}, 4);  // to the left, within the content's room
    EventSystem::Current().Cancel();
    EXPECT_EQ(events, (std::vector<std::string>{"view.EndDrag"}));
    const Vec2 at = scroll->content->anchoredPosition;
    MoveTo({100, 100});
    EXPECT_EQ(scroll->content->anchoredPosition, at) << "the list no longer follows the finger";
    EXPECT_TRUE(clicks.empty());
}

TEST_F(EventRouting, DragGoesToTheParentScrollViewAndTakesThePressAway) {
    auto* scroll = SideScrollingList();
    GameObject* content = &scroll->content->gameObject();
    Button* item = ButtonBox("item", content, {50, 50, 100, 100}, &clicks);
    Record(&item->gameObject(), {PointerEventKind::PointerUp});

    Down({100, 100});
    EXPECT_TRUE(item->pressed());
    DragTo({40, 100}, 6);
    EXPECT_FALSE(item->pressed()) << "the drag took the gesture from the button";
    EXPECT_EQ(events, (std::vector<std::string>{"item.PointerUp"}));
    Up();
    EXPECT_TRUE(clicks.empty());
    // The content follows the pointer from where the drag began (the
    // threshold, 10 pixels, is not made up).
    EXPECT_NEAR(RectOf(*content)->anchoredPosition.x, -50, 0.01f);
}

TEST_F(EventRouting, InactiveAndDisabledElementsTakeNothing) {
    Button* top = ButtonBox("top", nullptr, {0, 0, 100, 100}, &clicks);
    ButtonBox("under", nullptr, {0, 0, 100, 100}, &clicks);
    GameObject::Find("under")->transform().SetAsFirstSibling();
    top->gameObject().SetActive(false);
    Tap({50, 50});
    top->gameObject().SetActive(true);
    top->GetComponent<Image>()->SetEnabled(false);
    Tap({50, 50});
    top->GetComponent<Image>()->SetEnabled(true);
    top->interactable = false;
    Tap({50, 50});  // a greyed-out button still covers what is below it
    EXPECT_EQ(clicks, (std::vector<std::string>{"under", "under"}));
}

TEST_F(EventRouting, ObjectDestroyedMidGestureIsForgotten) {
    Button* b = ButtonBox("b", nullptr, {0, 0, 100, 100}, &clicks);
    Down({50, 50});
    DestroyImmediate(&b->gameObject());
    Up();  // must not touch the destroyed button
    EXPECT_TRUE(clicks.empty());
    ButtonBox("b2", nullptr, {0, 0, 100, 100}, &clicks);
    Tap({50, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"b2"}));
}

TEST_F(EventRouting, HandlersThatDestroyWhatWasHitAtOnceAreSafe) {
    // A pointer-down handler that removes its own object at once, over a
    // scroll view that would take the drag.
    GameObject* view = Box("view", nullptr, {0, 0, 400, 400});
    view->AddComponent<Image>();
    view->AddComponent<ScrollRect>()->content = RectOf(*Box("content", view, {0, 0, 400, 400}));
    GameObject* popper = &ImageBox("popper", GameObject::Find("content"), {0, 0, 100, 100})->gameObject();
    popper->AddComponent<EventTrigger>();
    popper->GetComponent<EventTrigger>()->Add(PointerEventKind::PointerDown,
                                             [popper](PointerEventData&) { DestroyImmediate(popper); });
    Down({50, 50});
    DragTo({200, 50}, 5);
    Up();
    EXPECT_FALSE(GameObject::Find("popper"));

    // A pointer-up handler that removes the object under the pointer.
    Button* b = ButtonBox("b", nullptr, {500, 0, 100, 100}, &clicks);
    Record(&b->gameObject(), {PointerEventKind::PointerUp});
    GameObject* target = &b->gameObject();
    b->gameObject().AddComponent<EventTrigger>()->Add(PointerEventKind::PointerUp,
                                                       [target](PointerEventData&) { DestroyImmediate(target); });
    Tap({550, 50});
    EXPECT_TRUE(clicks.empty()) << "no click for an object that is gone";

    // A click that removes its own button.
    Button* once = ButtonBox("once", nullptr, {700, 0, 100, 100}, &clicks);
    once->onClick.Add(once, [once] { DestroyImmediate(&once->gameObject()); });
    Tap({750, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"once"}));
    EXPECT_FALSE(GameObject::Find("once"));
}

// Several handler types on one object, one of them adding a handler and
// hit-testing from inside its event: each gets its events, the one added
// gets the next event and not the current one.
TEST_F(EventRouting, HandlersOfEveryLayoutGetTheirEventsAndOnesAddedMidEventWaitForTheNext) {
    GameObject* box = &ImageBox("box", nullptr, {0, 0, 100, 100})->gameObject();
    box->AddComponent<Image>();  // not a handler, between the handlers
    Record(box, {PointerEventKind::PointerDown, PointerEventKind::PointerUp});
    auto* first = box->AddComponent<HandlerFirst>();
    first->log = &events;
    bool overUi = false;
    first->also = [&] {
        overUi = EventSystem::IsPointerOverUi({50, 50});
        if (!box->GetComponent<EventTrigger>())
            box->AddComponent<EventTrigger>()->Add(PointerEventKind::PointerDown,
                                                   [this](PointerEventData&) { events.push_back("box.trigger.PointerDown"); });
    };
    for (int tap = 0; tap < 2; ++tap) Tap({50, 50});
    EXPECT_TRUE(overUi);
    EXPECT_EQ(events, (std::vector<std::string>{"box.PointerDown", "box.first.PointerDown", "box.PointerUp",
                                                "box.PointerDown", "box.first.PointerDown", "box.trigger.PointerDown",
                                                "box.PointerUp"}));
}

}  // namespace
