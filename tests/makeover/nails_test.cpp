// Nails: choosing a nail by touching it, taking the armed polish, baking a
// nail's paint into its own texture when the brush moves to another nail,
// and the body and hand views.
#include "platform/audio/AudioSource.h"
#include "tests/makeover/PaintFixture.h"

namespace rl::test {
namespace {

class Nails : public PaintFixture {
protected:
    // What the brush's collider entering a nail's trigger does, followed by
    // the frame that runs the bake.
    void TouchAndFrame(int n) {
        nails[n]->Touch();
        Frame();
    }
    bool Shows(int nail, int kind) { return nails[nail]->gameObject().children()[kind]->activeSelf(); }
};

TEST_F(Nails, FirstTouchActivatesTheNailTakesTheArmedPolishAndStartsAStroke) {
    LogCapture log;
    Arm(BS::NailsMakeUp, 1);
    const Vec2 at = NailCentre(2);
    Press(at);
    // No nail yet: the press only shows the brush and plays the sound.
    EXPECT_EQ(soundsPlayed, 1);
    EXPECT_TRUE(c->brushNails->activeSelf());
    EXPECT_TRUE(Names(c->maskNailsPoint.Get()).empty());

    TouchAndFrame(2);
    EXPECT_TRUE(log.Contains("ENTRA"));
    EXPECT_TRUE(log.Contains("CAMBIO MASCARA"));
    EXPECT_TRUE(log.Contains("CAMBIO BRUSH"));
    EXPECT_EQ(c->activeNailId, 2);
    EXPECT_EQ(nails[2]->prevNail, 0);
    EXPECT_FALSE(Shows(2, 0));
    EXPECT_TRUE(Shows(2, 1));
    EXPECT_TRUE(c->renderNails[2]->enabled());
    // The nail change and the polish change each started a stroke here.
    EXPECT_EQ(CountNamed(c->maskNailsPoint.Get(), "start"), 2);
    EXPECT_NEAR(c->instMaskDot->transform().position().x, at.x, 1e-3);

    // The finger goes on painting the new polish without lifting.
    Move(at + Vec2{0, 0.5f});
    auto view = ReadView();
    EXPECT_COLOR(PixelAt(view, at + Vec2{0, 0.25f}), kPolish[1]);
    EXPECT_COLOR(PixelAt(view, NailCentre(1)), kBackground) << "polish shows only where painted";
}

TEST_F(Nails, TouchingTheActiveNailAgainBakesNothing) {
    Arm(BS::NailsMakeUp, 0);
    Press(NailCentre(1));
    TouchAndFrame(1);
    ASSERT_EQ(c->activeNailId, 1);
    Move(NailCentre(1) + Vec2{0, 0.5f});
    const auto pieces = Names(c->maskNailsPoint.Get());
    ASSERT_FALSE(pieces.empty());

    LogCapture log;
    TouchAndFrame(1);
    EXPECT_TRUE(log.Contains("ENTRA"));
    EXPECT_FALSE(log.Contains("CAMBIO"));
    EXPECT_EQ(Names(c->maskNailsPoint.Get()), pieces);
    EXPECT_FALSE(c->renderMaskNails[1]->sprite);
}

TEST_F(Nails, StrokeFromOneNailToAnotherBakesTheFirstIntoItsOwnTexture) {
    Arm(BS::NailsMakeUp, 0);
    const Vec2 one = NailCentre(1), two = NailCentre(2);
    Press(one);
    TouchAndFrame(1);
    ASSERT_EQ(c->activeNailId, 1);
    Move(one + Vec2{0.5f, 0});
    Move(one + Vec2{1.0f, 0});
    Move(two);  // the brush reaches nail 2: its trigger is entered
    TouchAndFrame(2);

    EXPECT_EQ(c->activeNailId, 2);
    EXPECT_COLOR(Texel(c->texNails[1], one + Vec2{0.25f, 0}), kPolish[0]);
    EXPECT_COLOR(Texel(c->texNails[2], one + Vec2{0.25f, 0}), Color::Clear());
    ASSERT_TRUE(c->renderMaskNails[1]->sprite);
    EXPECT_EQ(c->renderMaskNails[1]->sprite->texture(), c->texNails[1]);
    EXPECT_EQ(c->renderNails[1]->sprite, c->renderMaskNails[1]->sprite);
    EXPECT_FALSE(c->renderNails[1]->enabled());
    EXPECT_TRUE(c->renderNails[2]->enabled());
    // Nail 1's paint shows through its accumulated mask; nail 1's pieces,
    // now gone, never revealed nail 2's polish.
    Move(two + Vec2{0, 0.5f});
    auto view = ReadView();
    EXPECT_COLOR(PixelAt(view, one + Vec2{0.25f, 0}), kPolish[0]);
    EXPECT_COLOR(PixelAt(view, two + Vec2{0, 0.25f}), kPolish[0]);
    Lift();
    Frame();
    EXPECT_COLOR(Texel(c->texNails[2], two + Vec2{0, 0.25f}), kPolish[0]);
    EXPECT_COLOR(PixelAt(ReadView(), two + Vec2{0, 0.25f}), kPolish[0]);
}

TEST_F(Nails, AnotherPolishOnAPaintedNailWipesIt) {
    Arm(BS::NailsMakeUp, 0);
    const Vec2 one = NailCentre(1);
    Press(one + Vec2{0, -0.6f});
    TouchAndFrame(1);
    Move(one + Vec2{0, -0.2f});
    Lift();
    Frame();
    ASSERT_TRUE(c->renderMaskNails[1]->sprite);
    EXPECT_COLOR(PixelAt(ReadView(), one + Vec2{0, -0.4f}), kPolish[0]);

    LogCapture log;
    Arm(BS::NailsMakeUp, 1);
    Press(one + Vec2{0, 0.6f});
    TouchAndFrame(1);
    EXPECT_TRUE(log.Contains("CAMBIO MASCARA"));
    EXPECT_FALSE(log.Contains("CAMBIO BRUSH"));
    EXPECT_TRUE(Shows(1, 1));
    EXPECT_FALSE(Shows(1, 0));
    EXPECT_FALSE(c->renderMaskNails[1]->sprite);
    EXPECT_FALSE(c->renderNails[1]->sprite);
    Frame();
    auto view = ReadView();
    EXPECT_COLOR(PixelAt(view, one + Vec2{0, -0.4f}), kBackground) << "the old paint is gone";
    EXPECT_COLOR(PixelAt(view, one + Vec2{0, 0.6f}), kPolish[1]) << "a stroke of the new polish under the finger";
}

// However the touch of a painted nail with another polish and the lift fall,
// every bake of that frame sees one picture, drawn before the wipe: only the
// first may read it, or the old paint comes back in the new polish.
class NailWipeOrdering;
struct Ordering {
    const char* name;
    void (*steps)(NailWipeOrdering&);  // leaves the finger up at the nail's top
};
void PrintTo(const Ordering& o, std::ostream* os) { *os << o.name; }

class NailWipeOrdering : public Nails, public ::testing::WithParamInterface<Ordering> {
public:
    static Vec2 Top() { return NailCentre(1) + Vec2{0, 0.6f}; }
    static Vec2 Bottom() { return NailCentre(1) + Vec2{0, -0.4f}; }
    static Vec2 Centre(int n) { return NailCentre(n); }
    // The steps an ordering is made of.
    void PressAt(Vec2 w) { Press(w); }
    void MoveTo(Vec2 w) { Move(w); }
    void LiftFinger() { Lift(); }
    void NextFrame() { Frame(); }
    void Touch(int n) { nails[n]->Touch(); }  // the touch of the coming frame
    void TouchNailAndFrame(int n) { TouchAndFrame(n); }
    void BakeFromTheScene() { c->Clean(); }        // a bake started before the touch
    void TapInOneFrame(Vec2 w) {
        finger.screen = ToScreen(w);
        finger.down = finger.up = true;
        finger.held = false;
        Frame();
    }
};

TEST_P(NailWipeOrdering, AnotherPolishOnAPaintedNailStaysWiped) {
    // Nail 1 painted at its bottom in polish 0, then polish 1 armed.
    Arm(BS::NailsMakeUp, 0);
    Press(Bottom() + Vec2{0, -0.2f});
    TouchAndFrame(1);
    Move(Bottom());
    Lift();
    Frame();
    ASSERT_TRUE(Near(PixelAt(ReadView(), Bottom()), kPolish[0]));
    Arm(BS::NailsMakeUp, 1);

    GetParam().steps(*this);
    Frame();
    Frame();
    EXPECT_TRUE(Shows(1, 1));
    EXPECT_FALSE(Shows(1, 0));
    EXPECT_EQ(c->activeNailId, 1);
    auto view = ReadView();
    EXPECT_COLOR(PixelAt(view, Bottom()), kBackground) << "the old paint stays wiped";
    EXPECT_COLOR(PixelAt(view, Top()), kPolish[1]) << "the new polish where the finger was";

    // The next stroke keeps the wipe and bakes the dot the change left.
    Press(Top() + Vec2{0, -0.3f});
    Lift();
    Frame();
    EXPECT_TRUE(Names(c->maskNailsPoint.Get()).empty());
    view = ReadView();
    EXPECT_COLOR(PixelAt(view, Bottom()), kBackground);
    EXPECT_COLOR(PixelAt(view, Top() + Vec2{0, -0.3f}), kPolish[1]);
    EXPECT_COLOR(PixelAt(view, Top()), kPolish[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Nails, NailWipeOrdering,
    ::testing::Values(
        Ordering{"TouchAndLiftInOneFrame",
                 [](NailWipeOrdering& t) {
                     t.PressAt(t.Top());
                     t.Touch(1);
                     t.LiftFinger();
                 }},
        Ordering{"OneFrameTap",
                 [](NailWipeOrdering& t) {
                     t.Touch(1);
                     t.TapInOneFrame(t.Top());
                 }},
        Ordering{"LastMoveCarriesTheBrushOntoThePaintedNail",
                 [](NailWipeOrdering& t) {
                     t.PressAt(t.Centre(0));
                     t.TouchNailAndFrame(0);
                     t.MoveTo(t.Centre(0) + Vec2{0.6f, 0});
                     t.MoveTo(t.Top());
                     t.Touch(1);
                     t.LiftFinger();
                 }},
        Ordering{"TwoNailsTouchedInOneFrame",
                 [](NailWipeOrdering& t) {
                     t.PressAt(t.Top());
                     t.Touch(0);
                     t.Touch(1);
                     t.NextFrame();
                     t.LiftFinger();
                 }},
        Ordering{"TouchRightAfterALift",
                 [](NailWipeOrdering& t) {
                     t.PressAt(t.Top());
                     t.LiftFinger();
                     t.Touch(1);
                 }},
        Ordering{"BakeAlreadyUnderWayWhenTheTouchComes",
                 [](NailWipeOrdering& t) {
                     t.PressAt(t.Top());
                     t.BakeFromTheScene();
                     t.Touch(1);
                     t.LiftFinger();
                 }}),
    [](const ::testing::TestParamInfo<Ordering>& info) { return std::string(info.param.name); });

TEST_F(Nails, FirstStrokeInANewPolishSurvivesItsLift) {
    // The nail and polish change is handled by the bake that follows the
    // touch; the lift's bake only keeps the paint.
    Arm(BS::NailsMakeUp, 1);
    const Vec2 at = NailCentre(4);
    Press(at + Vec2{0, -0.5f});
    TouchAndFrame(4);
    Move(at + Vec2{0, 0.3f});
    Lift();
    Frame();
    ASSERT_TRUE(c->renderMaskNails[4]->sprite);
    EXPECT_EQ(c->renderNails[4]->sprite, c->renderMaskNails[4]->sprite);
    EXPECT_COLOR(PixelAt(ReadView(), at), kPolish[1]);
    EXPECT_TRUE(Names(c->maskNailsPoint.Get()).empty());
}

TEST_F(Nails, NailWithoutAShownLayerAlwaysTakesTheArmedPolish) {
    for (auto& layer : nails[3]->gameObject().children()) layer->SetActive(false);
    Arm(BS::NailsMakeUp, 0);
    Press(NailCentre(3));
    TouchAndFrame(3);
    EXPECT_EQ(nails[3]->prevNail, -1);
    EXPECT_TRUE(Shows(3, 0));
}

TEST_F(Nails, BodyAndHandViewsSwapAndTheSoundStops) {
    auto* bodyObject = GameObject::Create("Body");
    c->body = bodyObject;
    auto* loop = GameObject::Create("Paint loop")->AddComponent<AudioSource>();
    std::vector<AudioSource*> stopped;
    MakeoverLinks::playPaintLoop = [&] { return loop; };
    MakeoverLinks::stopSound = [&](AudioSource* s) { stopped.push_back(s); };
    c->ChangeToNails();
    Arm(BS::NailsMakeUp, 0);
    Press(NailCentre(0));
    EXPECT_FALSE(bodyObject->activeSelf());
    EXPECT_TRUE(c->hand->activeSelf());
    c->ChangeToBody();
    EXPECT_TRUE(bodyObject->activeSelf());
    EXPECT_FALSE(c->hand->activeSelf());
    EXPECT_EQ(stopped, std::vector<AudioSource*>{loop}) << "leaving the hand stops the painting sound";
}

}  // namespace
}  // namespace rl::test
