// Trigger enter: once per entry, to both objects, again after leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Physics2D.h"

using namespace rl;

namespace {

// Moves a small circle in and out of a trigger box and checks which enter events arrive, in what
// order and how often. Scene2 installs the trigger pass on its engine and gives both objects a
// Toucher, which logs "receiver<other" into a shared Hits. Changing a position or a flag raises
// nothing by itself: contacts are found during an engine step, so each change a test wants noticed
// is followed by one.
struct Hits {
    std::vector<std::string> lines;
    int Count(const std::string& s) const {
        int n = 0;
        for (auto& l : lines) n += l == s;
        return n;
    }
};

class Toucher : public Component {
public:
    // Must be set before the first contact, as the handler uses it unchecked.
    Hits* hits = nullptr;
    bool destroyOther = false;
    bool disableSelfObject = false;
    void OnTriggerEnter2D(Collider2D& other) override {
        // Logged before either flag acts, because the other object's name cannot be read once that
        // object is destroyed.
        hits->lines.push_back(gameObject().name() + "<" + other.gameObject().name());
        if (destroyOther) DestroyImmediate(&other.gameObject());
        if (disableSelfObject) gameObject().SetActive(false);
    }
};

struct Scene2 {
    Engine engine;
    Hits hits;
    // Plain pointers that own nothing. Once a test destroys the brush, its pointers dangle and
    // MoveBrush may no longer be called.
    GameObject* nail;
    GameObject* brush;
    BoxCollider2D* nailBox;
    CircleCollider2D* brushTip;
    Toucher* nailToucher;
    Toucher* brushToucher;

    Scene2() {
        Physics2D::Install(engine);
        nail = GameObject::Create("nail");
        nailBox = nail->AddComponent<BoxCollider2D>();
        nailBox->isTrigger = true;
        nailToucher = nail->AddComponent<Toucher>();
        nailToucher->hits = &hits;
        brush = GameObject::Create("brush");
        // Far enough from the nail that the step at the end of the constructor raises no event,
        // and tests start without a contact.
        brush->transform().SetLocalPosition({5, 0});
        brushTip = brush->AddComponent<CircleCollider2D>();
        brushTip->radius = 0.25f;
        brushToucher = brush->AddComponent<Toucher>();
        brushToucher->hits = &hits;
        engine.Step(1 / 60.f);
    }
    void MoveBrush(float x) {
        brush->transform().SetLocalPosition({x, 0});
        engine.Step(1 / 60.f);
    }
};

TEST(Triggers, EnterOncePerEntryOnBothObjectsAndAgainAfterLeaving) {
    Scene2 s;
    EXPECT_TRUE(s.hits.lines.empty());
    s.MoveBrush(0.6f);  // the tip's edge crosses the box's edge
    EXPECT_EQ(s.hits.lines, (std::vector<std::string>{"nail<brush", "brush<nail"}));
    for (float x : {0.3f, 0.f, -0.3f}) s.MoveBrush(x);
    EXPECT_EQ(s.hits.lines.size(), 2u) << "staying inside raises nothing more";
    // The step taken at -3 is what ends the contact. Jumping straight back to 0 would count as
    // staying inside.
    s.MoveBrush(-3);
    s.MoveBrush(0);
    EXPECT_EQ(s.hits.Count("nail<brush"), 2);
    EXPECT_EQ(s.hits.Count("brush<nail"), 2);
}

TEST(Triggers, EnterIsSeenBeforeUpdateOfTheSameFrame) {
    Scene2 s;
    struct Watcher : Component {
        Hits* hits;
        Watcher() { UseUpdate(); }
        void Update() override { hits->lines.push_back("update"); }
    };
    auto* w = GameObject::Create("watcher")->AddComponent<Watcher>();
    w->hits = &s.hits;
    // Lets the watcher start and run first, and its lines are then cleared, so the next step
    // leaves exactly two enters and one update.
    s.engine.Step(1 / 60.f);
    s.hits.lines.clear();
    s.MoveBrush(0);
    ASSERT_EQ(s.hits.lines.size(), 3u);
    EXPECT_EQ(s.hits.lines.back(), "update");
}

TEST(Triggers, DisablingASideEndsTheContactAndReenablingEntersAgain) {
    Scene2 s;
    s.MoveBrush(0);
    s.brushTip->SetEnabled(false);
    // The brush is already at 0, so this call serves only to step the engine and let the pass see
    // the disabled collider.
    s.MoveBrush(0);
    s.brushTip->SetEnabled(true);
    s.MoveBrush(0);
    EXPECT_EQ(s.hits.Count("nail<brush"), 2);
    s.nail->SetActive(false);
    s.MoveBrush(0);
    s.nail->SetActive(true);
    s.MoveBrush(0);
    EXPECT_EQ(s.hits.Count("nail<brush"), 3);
}

TEST(Triggers, NoEventsWithoutATriggerOnTheSameObjectOrToDisabledComponents) {
    Scene2 s;
    s.nailBox->isTrigger = false;
    s.MoveBrush(0);
    EXPECT_TRUE(s.hits.lines.empty()) << "two solid colliders do not raise trigger events";

    // The two already overlap, so turning the box into a trigger counts as an entry on the next
    // step without any movement.
    s.nailBox->isTrigger = true;
    s.brushToucher->SetEnabled(false);
    s.MoveBrush(0);
    EXPECT_EQ(s.hits.lines, (std::vector<std::string>{"nail<brush"}));

    // A second collider on the nail overlaps the first, but colliders of one object must not
    // report each other.
    auto* extra = s.nail->AddComponent<CircleCollider2D>();
    extra->isTrigger = true;
    s.MoveBrush(0);
    EXPECT_EQ(s.hits.Count("nail<nail"), 0);
}

TEST(Triggers, ReceiversMayDestroyOrHideEitherSide) {
    Scene2 s;
    s.nailToucher->destroyOther = true;  // the brush goes at once, before it hears of it
    s.MoveBrush(0);
    EXPECT_EQ(s.hits.lines, (std::vector<std::string>{"nail<brush"}));
    // Runs the pass once more with one side of the recorded contact gone. It steps the engine
    // directly because the brush no longer exists.
    s.engine.Step(1 / 60.f);

    Hits hits;
    auto* a = GameObject::Create("a");
    a->transform().SetLocalPosition({20, 0});  // away from the nail
    a->AddComponent<BoxCollider2D>()->isTrigger = true;
    auto* ta = a->AddComponent<Toucher>();
    ta->hits = &hits;
    // The first receiver hides its own object in the middle of the contact's delivery, and b must
    // be told all the same.
    ta->disableSelfObject = true;
    auto* b = GameObject::Create("b");
    b->transform().SetLocalPosition({20, 0});
    b->AddComponent<BoxCollider2D>();
    b->AddComponent<Toucher>()->hits = &hits;
    s.engine.Step(1 / 60.f);
    EXPECT_EQ(hits.Count("a<b"), 1);
    EXPECT_EQ(hits.Count("b<a"), 1) << "the other side still hears of the contact";
}

TEST(Triggers, OnePassPerEngineAndItEndsWithTheEngine) {
    {
        Scene2 s;
        Physics2D::Install(s.engine);
        s.MoveBrush(0);
        // One entry gives two lines, one per object; a doubled pass could show up as more.
        EXPECT_EQ(s.hits.lines.size(), 2u) << "a second install adds no second pass";
        EXPECT_TRUE(Physics2D::Installed());
    }
    EXPECT_FALSE(Physics2D::Installed());
    Engine engine;
    Physics2D::RunTriggerPass();  // nothing installed: no events, no crash
    Physics2D::Install(engine);
    Physics2D::Uninstall();
    EXPECT_FALSE(Physics2D::Installed());
    // The engine must still step normally after the pass has been removed from it.
    engine.Step(1 / 60.f);
}

}  // namespace
