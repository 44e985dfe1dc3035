// The layout and the hit rectangles are cached per canvas. These cases are
// the changes that must drop the cache: every one is followed by a tap in
// the same frame (no engine step, so no layout pass in between), which is
// where a stale rectangle would send the tap to the wrong place.
#include <functional>

#include "platform/ui/LayoutGroup.h"
#include "tests/platform/ui/UiFixture.h"

using namespace rl;
using rl::testing::UiTest;

namespace {

class UiCache : public UiTest {
protected:
    // A press and a release at once, as one frame's input would bring them.
    void TapNow(Vec2 p) {
        EventSystem::Current().Process({p, true, true, false});
        EventSystem::Current().Process({p, false, false, true});
    }
    std::vector<std::string> TapsAt(Vec2 p) {
        clicks.clear();
        TapNow(p);
        return clicks;
    }
    std::vector<std::string> clicks;
};

using Names = std::vector<std::string>;

TEST_F(UiCache, NothingChangedNothingIsLaidOutOrRebuilt) {
    ButtonBox("button", nullptr, {100, 100, 200, 200}, &clicks);
    ASSERT_EQ(TapsAt({150, 150}), Names{"button"});
    const int layouts = canvas->layouts(), builds = canvas->hitBuilds();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(TapsAt({150, 150}), Names{"button"});
    engine.Step(rl::testing::kStep);
    EXPECT_EQ(canvas->layouts(), layouts) << "an idle frame laid the canvas out again";
    EXPECT_EQ(canvas->hitBuilds(), builds) << "taps rebuilt the hit rectangles of an unchanged tree";
}

// A button inside a panel; each case moves the panel one way, and the
// button's hit rectangle must follow at once.
TEST_F(UiCache, AMovedParentMovesItsChildrensHitRectangles) {
    struct Case {
        const char* how;
        std::function<void(GameObject& panel)> move;
        Vec2 tapNow;  // inside the button where it is after the move
    };
    const Case cases[] = {
        {"anchored position", [](GameObject& p) { RectOf(p)->SetAnchoredPosition({600, 100}); }, {750, 250}},
        {"field written", [](GameObject& p) { RectOf(p)->anchoredPosition = {600, 100}; }, {750, 250}},
        {"transform moved",
         [](GameObject& p) { p.transform().SetLocalPosition(p.transform().localPosition() + Vec3{600, 100, 0}); },
         {750, 250}},
        {"scaled", [](GameObject& p) { p.transform().SetLocalScale({3, 3, 1}); }, {650, 650}},
        {"rotated", [](GameObject& p) { p.transform().SetLocalRotation(180); }, {-150, -150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        GameObject* panel = Box("panel", nullptr, {0, 0, 400, 400});
        ButtonBox("button", panel, {100, 100, 200, 200}, &clicks);
        ASSERT_EQ(TapsAt({150, 150}), Names{"button"});
        c.move(*panel);
        EXPECT_EQ(TapsAt(c.tapNow), Names{"button"}) << "the tap missed where the button is now";
        EXPECT_EQ(TapsAt({150, 150}), Names{}) << "the button still takes taps where it was";
        DestroyImmediate(panel);
    }
}

TEST_F(UiCache, AnElementTurnedOffStopsTakingTapsInTheSameFrame) {
    struct Case {
        const char* how;
        std::function<void(Button& top)> turnOff;
    };
    const Case cases[] = {
        {"object deactivated", [](Button& b) { b.gameObject().SetActive(false); }},
        {"parent deactivated", [](Button& b) { b.gameObject().parent()->SetActive(false); }},
        {"graphic disabled", [](Button& b) { b.GetComponent<Image>()->SetEnabled(false); }},
        {"raycast target off", [](Button& b) { b.GetComponent<Image>()->raycastTarget = false; }},
        {"graphic destroyed", [](Button& b) { DestroyImmediate(b.GetComponent<Image>()); }},
        {"object destroyed", [](Button& b) { DestroyImmediate(&b.gameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Button* below = ButtonBox("below", nullptr, {100, 100, 200, 200}, &clicks);
        GameObject* holder = Box("holder", nullptr, {0, 0, 1280, 720});
        Button* top = ButtonBox("top", holder, {100, 100, 200, 200}, &clicks);
        ASSERT_EQ(TapsAt({150, 150}), Names{"top"});
        c.turnOff(*top);
        EXPECT_EQ(TapsAt({150, 150}), Names{"below"});
        DestroyImmediate(holder);
        DestroyImmediate(&below->gameObject());
    }
}

TEST_F(UiCache, ALayoutGroupPlacesItsChildrenAgainWhenOneChanges) {
    // A row of three 100-wide tiles from the left edge of a 1000-wide strip.
    GameObject* strip = Box("strip", nullptr, {0, 0, 1000, 100});
    auto* row = strip->AddComponent<HorizontalLayoutGroup>();
    row->childAlignment = TextAnchor::MiddleLeft;
    Button* tiles[3];
    for (int i = 0; i < 3; ++i) tiles[i] = ButtonBox("tile" + std::to_string(i), strip, {0, 0, 100, 100}, &clicks);
    canvas->UpdateLayout();
    ASSERT_EQ(TapsAt({50, 50}), Names{"tile0"});
    ASSERT_EQ(TapsAt({150, 50}), Names{"tile1"});

    tiles[0]->gameObject().SetActive(false);  // the others move up
    EXPECT_EQ(TapsAt({50, 50}), Names{"tile1"});
    EXPECT_EQ(TapsAt({150, 50}), Names{"tile2"});

    tiles[0]->gameObject().SetActive(true);
    tiles[2]->transform().SetAsFirstSibling();  // reordered
    EXPECT_EQ(TapsAt({50, 50}), Names{"tile2"});
    EXPECT_EQ(TapsAt({250, 50}), Names{"tile1"});

    RectOf(tiles[2]->gameObject())->sizeDelta = {300, 100};  // grown: the rest shift right
    EXPECT_EQ(TapsAt({250, 50}), Names{"tile2"});
    EXPECT_EQ(TapsAt({350, 50}), Names{"tile0"});

    ButtonBox("added", strip, {0, 0, 100, 100}, &clicks);  // appended at the end
    EXPECT_EQ(TapsAt({550, 50}), Names{"added"});

    DestroyImmediate(&tiles[2]->gameObject());  // removed
    EXPECT_EQ(TapsAt({50, 50}), Names{"tile0"});
    EXPECT_EQ(TapsAt({250, 50}), Names{"added"});
}

TEST_F(UiCache, ACanvasRescaledMovesEveryHitRectangle) {
    // A button at the top right corner, stretched children of a panel.
    GameObject* panel = Box("panel", nullptr, {0, 0, 1280, 720});
    GameObject* g = CreateUiObject("corner", panel);
    auto* rt = RectOf(*g);
    rt->SetAnchorsAndPivot({1, 1});
    rt->SetSizeDelta({100, 100});
    g->AddComponent<Image>();
    auto* b = g->AddComponent<Button>();
    b->onClick.Add(b, [this] { clicks.push_back("corner"); });
    ASSERT_EQ(TapsAt({1250, 690}), Names{"corner"});

    // Twice the scale: the canvas is 640x360 units, the panel is stretched
    // to it and the button is 200 pixels wide at the corner of the screen.
    RectOf(*panel)->Stretch();
    canvas->scaleFactor = 2;
    EXPECT_EQ(TapsAt({1100, 540}), Names{"corner"});
    EXPECT_EQ(TapsAt({1050, 500}), Names{});

    // Scaled with the screen from a smaller reference: the same picture.
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1280, 720};
    EXPECT_EQ(TapsAt({1050, 500}), Names{});
    EXPECT_EQ(TapsAt({1250, 690}), Names{"corner"});
    EXPECT_EQ(TapsAt({1100, 540}), Names{});
}

}  // namespace
