// The selection menu's two components on small hand-built rows: the glide-in
// of the row and its hand-over to the player, the way back to the title, and
// the cards' size, drawing order, tap target and the princess they pass on.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Log.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "shell/GameManager.h"
#include "shell/MainMenuController.h"
#include "shell/UIBodyInfo.h"
#include "tests/shell/ShellFixture.h"

using namespace rl;
using rl::testing::ShellWorld;

namespace {

// ---------------------------------------------------------------- smoothing

struct DampCase {
    // Doubles as the test's name once the lambda below has replaced what GoogleTest does not
    // accept, so two labels must not differ in punctuation alone.
    const char* label;
    Vec2 current, target, velocity;
    float smoothTime, dt;
    Vec2 position, newVelocity;  // worked out by hand from the formula
};
// GoogleTest finds this overload by the argument's type; without it a failing case would be
// printed as raw bytes.
void PrintTo(const DampCase& c, std::ostream* os) { *os << c.label; }

class SmoothDampStep : public ::testing::TestWithParam<DampCase> {};

TEST_P(SmoothDampStep, MatchesTheHandComputedStep) {
    const DampCase c = GetParam();
    // SmoothDamp takes the velocity by reference and writes the new one back. The case is const,
    // so the step works on a copy, and both results are checked: the returned position and the
    // changed velocity.
    Vec2 v = c.velocity;
    const Vec2 p = SmoothDamp(c.current, c.target, v, c.smoothTime, c.dt);
    // The expected figures are rounded to three decimals, so 0.01 leaves room for that and for
    // float error at magnitudes near 3700.
    EXPECT_NEAR(p.x, c.position.x, 0.01f);
    EXPECT_NEAR(p.y, c.position.y, 0.01f);
    EXPECT_NEAR(v.x, c.newVelocity.x, 0.01f);
    EXPECT_NEAR(v.y, c.newVelocity.y, 0.01f);
}

// omega = 2 / T; u = omega dt; k = 1 / (1 + u + 0.48 u^2 + 0.235 u^3).
// First frame of the glide-in: omega 4, u 1/15, k 0.935568; temp = -3700 * 4 / 60
// = -246.667; v = 986.667 k = 923.094; x = -3946.667 k = -3692.374.
// With 2000 carried over 0.1 s: u 0.4, k 0.670313; temp = (2000 - 4000) * 0.1 = -200;
// v = 2800 k = 1876.877; x = -1200 k = -804.376.
// T 0.25 from +50 on both axes: omega 8, the same k; temp = 40; v = -320 k; x = 70 k.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothDampStep,
    ::testing::Values(
        DampCase{"first frame of the glide-in", {-3700, 0}, {0, 0}, {0, 0}, 0.5f, 1.f / 60, {-3692.374f, 0}, {923.094f, 0}},
        DampCase{"velocity carried in", {-1000, 0}, {0, 0}, {2000, 0}, 0.5f, 0.1f, {-804.376f, 0}, {1876.877f, 0}},
        DampCase{"both axes, from the other side", {50, 50}, {0, 0}, {0, 0}, 0.25f, 0.05f, {46.922f, 46.922f},
                 {-107.250f, -107.250f}},
        // temp = (5000 - 400) * 0.1 = 460: x would be 360 k = 241, past the target.
        DampCase{"a step past the target stops on it", {-100, 0}, {0, 0}, {5000, 0}, 0.5f, 0.1f, {0, 0}, {0, 0}},
        DampCase{"no time, no move", {-3700, 0}, {0, 0}, {300, 0}, 0.5f, 0, {-3700, 0}, {300, 0}}),
    [](const auto& info) {
        // GoogleTest accepts letters, digits and underscores in a parameter name, so each other
        // character becomes an underscore: "no time, no move" turns into "no_time__no_move".
        std::string name = info.param.label;
        // The cast to unsigned char matters because isalnum is undefined for negative char values.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// ---------------------------------------------------------------- the glide-in

struct Menu : ShellWorld {
    GameManager* gm = nullptr;
    GameObject* title = nullptr;
    GameObject* menu = nullptr;
    MainMenuController* controller = nullptr;
    RectTransform* content = nullptr;

    Menu() {
        gm = AddManagers();
        BuildBatch batch;
        title = GameObject::Create("Title");
        // The title starts hidden, as it is while the menu is in use; the way-back test relies on
        // this to see it come on.
        title->SetActive(false);
        menu = CreateUiObject("SelectionMenu", nullptr);
        controller = menu->AddComponent<MainMenuController>();
        content = RectOf(*CreateUiObject("Content", menu));
        controller->content = content;
        controller->splashScreen = title;
        // Hidden again before the constructor ends, so a test decides with Open() when the opening
        // happens and can start its log capture first.
        menu->SetActive(false);
    }
    // Activation is all it takes: the controller jumps the row and starts the glide inside this
    // call, before a frame runs.
    void Open() { menu->SetActive(true); }
    float X() const { return content->anchoredPosition.x; }
    void Frame() { engine.Step(kDt); }
    // The next frame's glide step, worked out beside the controller.
    float NextStep(float from, Vec2 velocity) const {
        // The velocity came in by value, so SmoothDamp updates this copy and the controller's own
        // speed stays as it was. The 0.5 has to match the smooth time the controller uses, or the
        // expectations built on it drift apart.
        return SmoothDamp({from, 0}, {0, 0}, velocity, 0.5f, kDt).x;
    }
};

// The checks before the second Frame() prove that the jump belongs to the activation itself. The
// frame after it must then land on the same -3692.374 as the first smoothing case, a step from
// rest.
TEST(SelectionMenuGlide, EachOpeningJumpsTheRowFarLeftAndGlidesInFromThere) {
    Menu m;
    LogCapture log;
    // Moves the clock on before the opening, so the recorded start time is compared with a time
    // other than the very beginning.
    m.Frame();
    m.Open();
    EXPECT_EQ(m.X(), -3700.f);
    EXPECT_TRUE(m.controller->activateAutoScroll);
    EXPECT_EQ(m.controller->lastPos, -3700.f);
    EXPECT_NEAR(m.controller->startTimeAutoScroll, m.engine.time(), 1e-4);
    EXPECT_EQ(log.Count("MAIN MENU !!!!!!!!!"), 1);
    m.Frame();
    EXPECT_NEAR(m.X(), -3692.374f, 0.01f);
    EXPECT_EQ(MainMenuController::Instance.Get(), m.controller);
}

// A drag is recognised by the row standing left of lastPos, the place where the previous step
// began. The glide moves right, so being left of the current position is not enough; the test goes
// 40 beyond lastPos itself.
TEST(SelectionMenuGlide, ADragToTheLeftStopsTheGlideAfterOneLastStep) {
    Menu m;
    m.Open();
    for (int i = 0; i < 20; ++i) m.Frame();
    ASSERT_TRUE(m.controller->activateAutoScroll);
    // The finger pulls the row left of where the last frame's step began.
    const float dragged = m.controller->lastPos - 40;
    m.content->SetAnchoredPosition({dragged, 0});
    // Has to be worked out before Frame(), which changes both the row's position and the
    // controller's speed.
    const float expected = m.NextStep(dragged, m.controller->speed);
    m.Frame();
    EXPECT_FALSE(m.controller->activateAutoScroll);
    EXPECT_NEAR(m.X(), expected, 0.01f) << "the frame that notices the drag still takes its step";
    const float left = m.X();
    for (int i = 0; i < 10; ++i) m.Frame();
    // Exact equality is meant: once the glide has given way, nothing writes the position, so not
    // even a rounding difference may appear.
    EXPECT_EQ(m.X(), left) << "the row is the player's now";
}

// Counterpart of the left drag. After five frames the row is still around -3530, so adding 40
// cannot trip the other way of ending the glide, passing -10.
TEST(SelectionMenuGlide, TheRowMovingRightKeepsTheGlideGoing) {
    Menu m;
    m.Open();
    for (int i = 0; i < 5; ++i) m.Frame();
    m.content->SetAnchoredPosition({m.X() + 40, 0});
    m.Frame();
    EXPECT_TRUE(m.controller->activateAutoScroll);
}

// The loop keeps the position from before the latest frame. Finding it at or below -10 and the new
// one above shows that the glide ends in the very frame whose step crosses the line, not one frame
// later.
TEST(SelectionMenuGlide, TheGlideGivesWayOnceTheRowIsPastMinusTen) {
    Menu m;
    m.Open();
    float before = m.X();
    int frames = 0;
    // The crossing takes about two seconds, some 120 frames; the cap of 1000 keeps a glide that
    // never ends from hanging the test, and the assertion after the loop then reports it.
    while (m.controller->activateAutoScroll && frames < 1000) {
        before = m.X();
        m.Frame();
        ++frames;
    }
    ASSERT_FALSE(m.controller->activateAutoScroll);
    EXPECT_LE(before, -10.f);
    EXPECT_GT(m.X(), -10.f);
    EXPECT_LT(m.X(), 0.f) << "a little short of rest";
    const float stopped = m.X();
    for (int i = 0; i < 30; ++i) m.Frame();
    EXPECT_EQ(m.X(), stopped);
}

// Reopening resets the position but not the velocity, so the second glide begins faster than the
// first. The two runs after BackToMain bracket the swap of menu and title: not yet at 0.45 s, done
// by 0.55 s, with the fade showing from the call on.
TEST(SelectionMenuGlide, BackToTheTitleAndInAgainRestartsFarLeftWithTheLeftoverVelocity) {
    Menu m;
    m.Open();
    for (int i = 0; i < 30; ++i) m.Frame();
    m.controller->BackToMain();
    EXPECT_TRUE(m.gm->fade->activeSelf());
    EXPECT_TRUE(m.gm->fromFade);
    m.Run(0.45f);
    EXPECT_TRUE(m.menu->activeSelf());
    EXPECT_FALSE(m.title->activeSelf());
    m.Run(0.1f);
    EXPECT_FALSE(m.menu->activeSelf());
    EXPECT_TRUE(m.title->activeSelf());

    const Vec2 leftover = m.controller->speed;
    // The velocity follows 3700 * 16 t e^(-4t), which is about 4000 after the first half second
    // and still about 930 at 1.05 s, so the bound holds wherever in the fade the glide was cut
    // off.
    ASSERT_GT(leftover.x, 100.f) << "stopped mid-glide, still moving fast";
    m.Open();  // the title's transition opens the menu again
    EXPECT_EQ(m.X(), -3700.f);
    EXPECT_TRUE(m.controller->activateAutoScroll);
    EXPECT_EQ(m.controller->speed.x, leftover.x);
    const float expected = m.NextStep(-3700, leftover);
    m.Frame();
    EXPECT_NEAR(m.X(), expected, 0.01f);
    // Carried velocity adds v * dt * k to a step. The smallest leftover allowed above, 100, gives
    // 100 / 60 * 0.9356 = 1.56, which is why a margin of 1 can tell this glide from one starting
    // at rest.
    EXPECT_GT(m.X(), -3692.374f + 1) << "further than a glide from rest would go";
}

// Separates what happens once per load from what happens at each opening: the timer's message
// stays at one, while the menu's own message reaches two.
TEST(SelectionMenuGlide, TheRateTimerIsArmedOncePerLoadAndOnlyLogs) {
    Menu m;
    LogCapture log;
    m.Open();
    m.Frame();
    EXPECT_TRUE(m.controller->IsInvoking("Open_Rate_Popup"));
    m.Run(1.05f);
    EXPECT_EQ(log.Count("Open_Rate_Popup"), 1);
    m.menu->SetActive(false);
    m.Open();
    // Longer than the 1.05 s that was enough for the first call, so a timer armed again would have
    // shown up by now.
    m.Run(1.5f);
    EXPECT_EQ(log.Count("Open_Rate_Popup"), 1) << "opening the menu again does not re-arm it";
    EXPECT_EQ(log.Count("MAIN MENU !!!!!!!!!"), 2);
}

TEST(SelectionMenuGlide, WithoutContentItSaysSoAndDoesNothing) {
    Menu m;
    LogCapture log;
    // Clears the controller's reference, not the object. The fixture's own pointer stays valid, so
    // X() can still show that the row was neither jumped nor moved.
    m.controller->content.Reset();
    m.Open();
    m.Run(0.2f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no content set"));
    EXPECT_FALSE(m.controller->activateAutoScroll);
    EXPECT_EQ(m.X(), 0.f);
}

// ---------------------------------------------------------------- the cards

// A card as the menu lays them out: groups of variants (the first variant
// shown), each body variant with two drawings of its own, a tap target, a
// highlight and a sparkle effect.
struct Card {
    UIBodyInfo* info;
    GameObject* object;
    // The order is relied on: MakeCard wires the component's fields by these indices, and the
    // tests address the groups by the same numbers.
    std::vector<GameObject*> groups;  // body, eye1, eye2, brows, hair, dress
};

SpriteRenderer* Sprite(GameObject* parent, const std::string& name) {
    return GameObject::Create(name, parent)->AddComponent<SpriteRenderer>();
}

// Builds one card as a child of the row at the given x. The order of the calls sets the order of
// the children, and with it which cards are neighbours.
Card MakeCard(GameObject* row, float x, int variants = 3) {
    BuildBatch batch;
    Card c;
    c.object = GameObject::Create("Card", row);
    c.object->transform().SetLocalPosition({x, 0, 0});
    c.info = c.object->AddComponent<UIBodyInfo>();
    for (const char* name : {"Body", "Eye1", "Eye2", "Brows", "Hair", "Dress"}) {
        GameObject* group = GameObject::Create(name, c.object);
        for (int i = 0; i < variants; ++i) {
            GameObject* v = &Sprite(group, name + std::to_string(i))->gameObject();
            v->SetActive(i == 0);
        }
        c.groups.push_back(group);
    }
    // Shadow must come before head, because the first child of a body variant gets a drawing order
    // of its own and the second is left alone.
    for (auto& body : c.groups[0]->children()) {
        Sprite(body.get(), "shadow");
        Sprite(body.get(), "head");
    }
    c.info->bodyPoint = c.groups[0];
    c.info->eyePoint1 = c.groups[1];
    c.info->eyePoint2 = c.groups[2];
    c.info->eyeBrowspoint = c.groups[3];
    c.info->hairPoint = c.groups[4];
    c.info->dressPoint = c.groups[5];
    GameObject* button = CreateUiObject("Button", c.object);
    c.info->button = button->AddComponent<Image>();
    GameObject* outline = GameObject::Create("Outline", c.object);
    // Hidden at first, so finding it active later proves that the card itself switched it on. The
    // same goes for the sparkles.
    outline->SetActive(false);
    c.info->bodyoutline = outline;
    GameObject* sparkles = GameObject::Create("Sparkles", c.object);
    sparkles->SetActive(false);
    c.info->parti = sparkles;
    return c;
}

struct Cards : ShellWorld {
    GameObject* row = nullptr;
    std::vector<Card> cards;
    // One card per x, in row order. The constructor already runs the two settling frames, so a
    // test that wants their log messages must start its capture first.
    explicit Cards(std::vector<float> xs, int variants = 3) {
        row = GameObject::Create("Row");
        for (float x : xs) cards.push_back(MakeCard(row, x, variants));
        Settle();
    }
    // Two frames: every card has seen its neighbours' new sizes.
    void Settle() {
        engine.Step(kDt);
        engine.Step(kDt);
    }
    bool TakesTaps(size_t i) const { return cards[i].info->button->raycastTarget; }
    bool Highlighted(size_t i) const { return cards[i].info->bodyoutline->activeSelf(); }
    int Order(GameObject* o) const { return o->GetComponent<SpriteRenderer>()->sortingOrder; }
};

// The expected values follow 0.9 - 0.1 * |x| with a floor of 0.6: x = -1.5 gives 0.75, x = 3 just
// reaches the floor, and x = 7.5 would give 0.15 but stays at 0.6.
TEST(PrincessCard, ScaleFollowsTheDistanceFromTheCentreLinearlyDownToItsSmallest) {
    struct Case {
        float x, scale;
    };
    for (Case c : {Case{0, 0.9f}, Case{1.5f, 0.75f}, Case{-1.5f, 0.75f}, Case{0.6f, 0.84f}, Case{3, 0.6f},
                   Case{-3, 0.6f}, Case{7.5f, 0.6f}}) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x);
        // The two extra cards stand far outside the sloping range, so the first card has
        // neighbours that stay at the smallest size.
        Cards w({c.x, 40, 80});
        EXPECT_NEAR(w.cards[0].info->scaleByPos(), c.scale, 1e-5f);
        const Vec3 s = w.cards[0].object->transform().localScale();
        EXPECT_NEAR(s.x, c.scale, 1e-5f);
        EXPECT_NEAR(s.y, c.scale, 1e-5f);
        EXPECT_NEAR(s.z, c.scale, 1e-5f);
    }
}

TEST(PrincessCard, DrawingOrdersFollowTheCardsSizeForEveryVariantShownOrNot) {
    struct Case {
        float x;
        int body, bodyFirstChild, eyes, brows, hair, dress;
    };
    // Body orders are a hundred times the scale: 0.9 gives 90, and x = 5 sits on the floor of 0.6
    // and gives 60. Eyes, brows, hair and dress lie 3, 4, 5 and 6 above the body. The first
    // child's 19 and 13 both stay under 60, the lowest body order.
    for (Case c : {Case{0, 90, 19, 93, 94, 95, 96}, Case{5, 60, 13, 63, 64, 65, 66}}) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x);
        Cards w({c.x, 40, 80});
        const Card& card = w.cards[0];
        // Walks the hidden variants as well: a variant that is switched on later must already have
        // the right order.
        for (auto& body : card.groups[0]->children()) {
            EXPECT_EQ(w.Order(body.get()), c.body) << body->name();
            EXPECT_EQ(w.Order(body->children()[0].get()), c.bodyFirstChild) << "behind every card's body";
            EXPECT_EQ(w.Order(body->children()[1].get()), 0) << "only the first child is ordered";
        }
        const std::pair<size_t, int> groups[] = {{1, c.eyes}, {2, c.eyes}, {3, c.brows}, {4, c.hair}, {5, c.dress}};
        for (auto [g, order] : groups)
            for (auto& v : card.groups[g]->children()) EXPECT_EQ(w.Order(v.get()), order) << v->name();
    }
}

// Neighbours wrap around the row. For x = 1, 2, 8, 0 the scales are 0.8, 0.7, 0.6 and 0.9: card 0
// beats card 1 but loses to card 3, which beats both 0.6 and 0.8 and so takes the taps.
TEST(PrincessCard, OnlyTheCardLargerThanBothNeighboursTakesTapsCountingTheEndsAsNeighbours) {
    struct Case {
        const char* label;
        std::vector<float> xs;
        int centre;
    };
    const Case cases[] = {
        // Card 0 is larger than card 1, but the last card is its other neighbour.
        {"the first card loses to the last", {1, 2, 8, 0}, 3},
        // The last card is larger than card 2, but the first is its other neighbour.
        {"the last card loses to the first", {0, 8, 2, 1}, 0},
        {"a card in the middle", {5, 0, 5.5f, 9}, 1},
        {"two cards, the nearer", {0.5f, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Cards w(c.xs);
        for (size_t i = 0; i < c.xs.size(); ++i) {
            const bool centre = static_cast<int>(i) == c.centre;
            EXPECT_EQ(w.TakesTaps(i), centre) << "card " << i;
            EXPECT_EQ(w.Highlighted(i), centre) << "card " << i;
        }
    }
}

// The comparison is strict, so equals block each other: x = -1 and x = 1 both give 0.8. Moving the
// row by 0.5 makes that 0.85 against 0.75, which also shows that the row's own offset counts in a
// card's distance.
TEST(PrincessCard, TwoCardsEquallyNearTheCentreTakeNoTapsUntilTheRowMoves) {
    Cards w({-1, 1, 8, 9});
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(w.TakesTaps(i)) << "card " << i;
        EXPECT_FALSE(w.Highlighted(i)) << "card " << i;
    }
    w.row->transform().SetLocalPosition({0.5f, 0, 0});
    w.Settle();
    EXPECT_TRUE(w.TakesTaps(0));
    EXPECT_TRUE(w.Highlighted(0));
    EXPECT_FALSE(w.TakesTaps(1));
}

TEST(PrincessCard, ALoneCardSaysSoAndTakesTaps) {
    // Must exist before the cards, since the message comes in the frames their constructor runs.
    // Two frames pass there, so a message per frame would be counted twice.
    LogCapture log;
    Cards w({0});
    EXPECT_TRUE(w.TakesTaps(0));
    EXPECT_EQ(log.Count("the only card of its row"), 1) << "said once, not every frame";
}

// Zero has two meanings, the first child or no shown child, and callers cannot tell them apart. A
// child that is active itself but sits in a hidden group does not count as shown, hence 0 instead
// of 1 in that case.
TEST(PrincessCard, ActiveChildIndexTakesTheLastShownChildAndZeroWhenNoneIs) {
    struct Case {
        const char* label;
        std::vector<bool> active;
        bool groupShown;
        int index;
    };
    const Case cases[] = {
        {"one shown", {false, false, true, false}, true, 2},
        {"the last of two shown", {false, true, false, true}, true, 3},
        {"none shown", {false, false, false}, true, 0},
        {"shown, in a hidden group", {false, true, false}, false, 0},
        {"no children", {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ShellWorld w;
        GameObject* group;
        {
            BuildBatch batch;
            group = GameObject::Create("Group");
            for (bool on : c.active) GameObject::Create("Variant", group)->SetActive(on);
            group->SetActive(c.groupShown);
        }
        w.engine.Step(ShellWorld::kDt);
        EXPECT_EQ(UIBodyInfo::ActiveChildIndex(group), c.index);
    }
    EXPECT_EQ(UIBodyInfo::ActiveChildIndex(nullptr), 0);
}

// Shows child `index` of a group and hides the others.
void Show(GameObject* group, int index) {
    const auto& children = group->children();
    for (size_t i = 0; i < children.size(); ++i) children[i]->SetActive(static_cast<int>(i) == index);
}

TEST(PrincessCard, ChoosingSparklesAndPassesTheShownVariantsButNotTheSecondEyes) {
    // Six variants leave room for a different index in each group, so a value that ended up in the
    // wrong field would be noticed.
    Cards w({0, 8, 9}, 6);
    GameManager* gm = w.AddManagers();
    w.engine.Step(ShellWorld::kDt);
    Card& card = w.cards[0];
    Show(card.groups[0], 4);  // skin
    Show(card.groups[1], 2);  // eye
    Show(card.groups[2], 5);  // the second eye is not read
    Show(card.groups[3], 1);  // brows
    Show(card.groups[4], 3);  // hair
    Show(card.groups[5], -1);  // no dress shown
    card.info->LoadPrincess();
    EXPECT_TRUE(card.info->parti->activeSelf());
    EXPECT_EQ(gm->skinToLoad, 4);
    EXPECT_EQ(gm->eyeToLoad, 2);
    EXPECT_EQ(gm->browsToLoad, 1);
    EXPECT_EQ(gm->hairToLoad, 3);
    EXPECT_EQ(gm->dressToLoad, 0);
    // The choice is stored at once, but the load itself is a pending timed call; while it is
    // pending, a further choice is turned away.
    EXPECT_TRUE(gm->IsInvoking("DelayedLoad"));

    // A second card tapped before the room loads does not change the trip.
    Card other = w.cards[1];
    Show(other.groups[0], 1);
    other.info->LoadPrincess();
    EXPECT_EQ(gm->skinToLoad, 4);
    // The refused card must not sparkle either, or the player would see a choice that has no
    // effect.
    EXPECT_FALSE(other.info->parti->activeSelf());
}

TEST(PrincessCard, ACardWithoutItsPartsSaysWhatIsMissingAndStillPassesAPrincess) {
    ShellWorld w;
    GameManager* gm = w.AddManagers();
    // Starts from a value other than 0, so the 0 expected below proves that the card wrote it.
    gm->skinToLoad = 3;
    LogCapture log;
    UIBodyInfo* info;
    {
        BuildBatch batch;
        GameObject* row = GameObject::Create("Row");
        info = GameObject::Create("Card", row)->AddComponent<UIBodyInfo>();
        // A sibling without the card component: the card is not alone in its row, yet has no other
        // card to compare itself with.
        GameObject::Create("Other", row)->transform().SetLocalPosition({9, 0, 0});
    }
    w.Run(0.1f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no bodyPoint set"));
    info->LoadPrincess();
    EXPECT_EQ(gm->skinToLoad, 0);
    EXPECT_TRUE(gm->IsInvoking("DelayedLoad"));
}

}  // namespace
