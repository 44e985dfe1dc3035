// The stroke chain: caps and bars laid along the finger, a new capsule at
// every whole-degree turn, start thresholds per feature, and what a press
// does in photo mode, with no brush, and over a tray.
#include <cmath>

#include "platform/audio/AudioSource.h"

#include "tests/makeover/PaintFixture.h"

namespace rl::test {
namespace {

class Stroke : public PaintFixture {
protected:
    static Vec2 Polar(Vec2 from, float length, float degrees) {
        return {from.x + length * std::cos(degrees * kDeg2Rad), from.y + length * std::sin(degrees * kDeg2Rad)};
    }
    GameObject* PointFor(BS s) {
        switch (s) {
            case BS::EyeMakeUp: return c->maskEyeMakeupPoint.Get();
            case BS::RimelMakeUp: return c->maskRimelPoint.Get();
            case BS::LipsMakeUp: return c->maskLipsPoint.Get();
            case BS::NailsMakeUp: return c->maskNailsPoint.Get();
            default: return c->maskMakeupPoint.Get();
        }
    }
    // Nail strokes need an active nail (normally chosen by touching one).
    void ArmFeature(BS s, float radius) {
        c->brushRadiusEyes = c->brushRadiusRimel = c->brushRadiusLips = c->brushNailsLips = radius;
        Arm(s);
        if (s == BS::NailsMakeUp) c->activeNailId = 0;
    }
};

TEST_F(Stroke, StraightStrokeIsOneStartCapOneBarOneEndCap) {
    ArmFeature(BS::EyeMakeUp, 0.5f);
    const Vec2 from{-3, -1};
    Press(from);
    for (int i = 1; i <= 12; ++i) Move(Polar(from, 0.4f * i, 30.5f));
    auto* point = c->maskEyeMakeupPoint.Get();
    EXPECT_EQ(Names(point), (std::vector<std::string>{"start", "[]", "end"}));

    // The capsule spans the stroke: the bar halfway, scaled to half the
    // length and the radius, turned along it; the caps at the radius.
    const Vec2 to = Polar(from, 4.8f, 30.5f);
    auto& start = c->instMaskDot->transform();
    auto& bar = c->instMaskSquare->transform();
    auto& end = c->instMaskDotEnd->transform();
    EXPECT_NEAR(start.position().x, from.x, 1e-3);
    EXPECT_NEAR(end.position().x, to.x, 1e-3);
    EXPECT_NEAR(end.position().y, to.y, 1e-3);
    EXPECT_NEAR(bar.position().x, (from.x + to.x) / 2, 1e-3);
    EXPECT_NEAR(bar.localScale().x, 2.4f, 1e-3);
    EXPECT_NEAR(bar.localScale().y, 0.5f, 1e-6);
    EXPECT_NEAR(bar.rotation(), 30.5f, 1e-3);
    EXPECT_NEAR(start.localScale().x, 0.5f, 1e-6);
    EXPECT_NEAR(end.localScale().y, 0.5f, 1e-6);
    EXPECT_FALSE(c->firstPress);
    EXPECT_NEAR(c->lastAngle, 30.5f, 1e-3);
}

TEST_F(Stroke, CurveStartsACapsuleAtEachWholeDegreeTurnOfItsSegment) {
    // Each move goes one unit on from the last point, turning 3 degrees.
    // The first move fixes the direction; from then on a move that turns the
    // chord by a whole degree starts a capsule and the next move fixes its
    // direction, so the 40 moves make 20 new capsules.
    ArmFeature(BS::EyeMakeUp, 0.5f);
    Vec2 at{-6, -3};
    Press(at);
    float heading = 10.2f;
    for (int i = 0; i < 40; ++i) {
        at = Polar(at, 1.f, heading);
        heading += 3;
        Move(at);
    }
    auto* point = c->maskEyeMakeupPoint.Get();
    EXPECT_EQ(CountNamed(point, "start"), 1);
    EXPECT_EQ(CountNamed(point, "EndStart"), 20);
    EXPECT_EQ(CountNamed(point, "[]"), 21);
    EXPECT_EQ(CountNamed(point, "end"), 1);
    // The chain is joined: the live segment starts where the last one ended.
    EXPECT_EQ(c->instMaskDot->name(), "EndStart");
}

TEST_F(Stroke, AnglesAreComparedAsWholeDegreesDroppingTheFraction) {
    struct Case {
        const char* name;
        BS status;
        float first, second;
        int newSegments;
        bool logged;
    };
    const Case cases[] = {
        {"179.5 to -179.5 lips", BS::LipsMakeUp, 179.5f, -179.5f, 1, true},
        {"179.5 to -179.5 mascara", BS::RimelMakeUp, 179.5f, -179.5f, 1, true},
        {"179.5 to -179.5 eye shadow", BS::EyeMakeUp, 179.5f, -179.5f, 1, false},
        {"10.2 to 10.9 lips", BS::LipsMakeUp, 10.2f, 10.9f, 0, false},
        {"-0.5 to 0.5 (both cut to 0)", BS::LipsMakeUp, -0.5f, 0.5f, 0, false},
        {"44.9 to 45.0", BS::EyeMakeUp, 44.9f, 45.0f, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LogCapture log;
        ArmFeature(k.status, 0.5f);
        const Vec2 from{2, -1};
        Press(from);
        Move(Polar(from, 1.5f, k.first));
        ASSERT_FALSE(c->firstPress);
        Move(Polar(from, 2.0f, k.second));
        auto* point = PointFor(k.status);
        EXPECT_EQ(CountNamed(point, "EndStart"), k.newSegments);
        EXPECT_EQ(CountNamed(point, "[]"), 1 + k.newSegments);
        EXPECT_EQ(log.Count("!="), k.logged ? 1 : 0);
        for (auto& line : log.Lines()) {
            // The old and the new angle as decimal numbers joined by "!=".
            auto at = line.text.find("!=");
            if (at == std::string::npos) continue;
            EXPECT_NEAR(std::stof(line.text.substr(0, at)), k.first, 1e-3) << line.text;
            EXPECT_NEAR(std::stof(line.text.substr(at + 2)), k.second, 1e-3) << line.text;
            EXPECT_EQ(line.text.substr(0, at), fmt::format("{}", c->lastAngle));
        }
        Lift();
        Frame();
        EXPECT_TRUE(Names(point).empty()) << "the bake removes the pieces";
    }
}

TEST_F(Stroke, StartThresholdIsTheRadiusOrOneUnitForMascaraAndNails) {
    struct Case {
        BS status;
        float radius, move;
        bool directionFixed;
    };
    const Case cases[] = {
        {BS::RimelMakeUp, 3.0f, 1.5f, true},   // 1.0 whatever the radius
        {BS::RimelMakeUp, 0.5f, 0.8f, false},
        {BS::NailsMakeUp, 3.0f, 1.5f, true},
        {BS::NailsMakeUp, 0.5f, 0.8f, false},
        {BS::EyeMakeUp, 3.0f, 1.5f, false},    // its radius
        {BS::EyeMakeUp, 3.0f, 3.5f, true},
        {BS::LipsMakeUp, 0.5f, 0.8f, true},
        {BS::LipsMakeUp, 0.5f, 0.45f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(ToString(k.status)) + " r=" + std::to_string(k.radius) + " move=" +
                     std::to_string(k.move));
        ArmFeature(k.status, k.radius);
        const Vec2 from{-1, 0};
        Press(from);
        EXPECT_TRUE(c->firstPress);
        Move(Polar(from, k.move, 20.5f));
        EXPECT_EQ(!c->firstPress, k.directionFixed);
        // Until the direction is fixed the segment still follows the finger.
        EXPECT_NEAR(c->instMaskSquare->transform().localScale().x, k.move / 2, 1e-3);
        Lift();
        Frame();
    }
}

TEST_F(Stroke, StrokeThatNeverPassesTheThresholdStillBakes) {
    ArmFeature(BS::LipsMakeUp, 0.5f);
    Press({2, -1});
    Move({2.1f, -1});
    EXPECT_TRUE(c->firstPress);
    Lift();
    Frame();
    EXPECT_TRUE(Names(c->maskLipsPoint.Get()).empty());
    ASSERT_TRUE(c->renderMaskLips->sprite);
    EXPECT_EQ(c->renderLips->sprite, c->renderMaskLips->sprite);
    EXPECT_COLOR(Texel(c->texLips, {2.05f, -1}), kLipsColour);
    EXPECT_COLOR(PixelAt(ReadView(), {2.05f, -1}), kLipsColour);
}

TEST_F(Stroke, TapWithoutAMoveLaysARoundDotOfTheBrush) {
    struct Case {
        BS status;
        float radius;
        Vec2 at;
        Color colour;  // Clear: the feature has no colour layer here
    };
    const Case cases[] = {
        {BS::LipsMakeUp, 0.5f, {2, -1}, kLipsColour},
        {BS::EyeMakeUp, 0.6f, {-3, 1.75f}, kEyeColour},
        {BS::NailsMakeUp, 0.5f, NailCentre(0), kPolish[0]},
        {BS::RimelMakeUp, 0.3f, {-3, 1.75f}, Color::Clear()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(ToString(k.status));
        ArmFeature(k.status, k.radius);
        Press(k.at);
        auto& bar = c->instMaskSquare->transform();
        EXPECT_NEAR(bar.localScale().x, 0, 1e-6) << "a bar of no length";
        EXPECT_NEAR(bar.localScale().y, k.radius, 1e-6);
        EXPECT_NEAR(c->instMaskDotEnd->transform().position().x, k.at.x, 1e-3);
        EXPECT_NEAR(c->instMaskDot->transform().localScale().x, k.radius, 1e-6);
        auto live = ReadView();
        Lift();
        Frame();
        EXPECT_TRUE(Names(PointFor(k.status)).empty());
        if (k.colour.a == 0) continue;
        // The dot is r across; the bar template at its own size would reach
        // a unit to each side and half a unit up and down.
        const float outside = k.radius / 2 + 0.2f;
        for (const auto& view : {live, ReadView()}) {
            EXPECT_COLOR(PixelAt(view, k.at), k.colour);
            for (Vec2 d : {Vec2{outside, 0}, Vec2{-outside, 0}, Vec2{0, outside}, Vec2{0, -outside}})
                EXPECT_COLOR(PixelAt(view, k.at + d), kBackground) << "at " << d.x << ", " << d.y;
        }
    }
}

TEST_F(Stroke, PhotoModeBlocksPaintingSoundAndBake) {
    Arm(BS::LipsMakeUp);
    VestidorController::cameraOpen = true;
    Press({2, -1});
    Move({3, -1});
    EXPECT_FALSE(c->brushLips->activeSelf());
    Lift();
    Frame();
    EXPECT_EQ(soundsPlayed, 0);
    EXPECT_TRUE(Names(c->maskLipsPoint.Get()).empty());
    EXPECT_FALSE(c->renderMaskLips->sprite);
    EXPECT_COLOR(PixelAt(ReadView(), {2.5f, -1}), kBackground);
}

// A touch taken away without its lift (the app paused, a gesture cancelled)
// leaves the stroke's loop playing: the next press stops it before starting
// its own, and the controller going away mid-stroke stops the last one.
TEST_F(Stroke, ALoopWhoseLiftNeverCameStopsAtTheNextPressAndWithTheController) {
    std::vector<AudioSource*> loops, stopped;
    MakeoverLinks::playPaintLoop = [&] {
        loops.push_back(GameObject::Create("Paint loop")->AddComponent<AudioSource>());
        return loops.back();
    };
    MakeoverLinks::stopSound = [&](AudioSource* s) { stopped.push_back(s); };
    Arm(BS::LipsMakeUp);
    Press({1, -1.5f});
    Move({2, -1.5f});
    ASSERT_EQ(loops.size(), 1u);
    Press({1, -1});  // no lift came between the two
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(stopped, std::vector<AudioSource*>{loops[0]});
    Move({2, -1});
    c->SetEnabled(false);
    EXPECT_EQ(stopped, (std::vector<AudioSource*>{loops[0], loops[1]}));

    // A stroke that ended with its lift is not stopped again.
    c->SetEnabled(true);
    Press({1, -0.5f});
    Lift();
    Frame();
    ASSERT_EQ(stopped.size(), 3u);
    c->SetEnabled(false);
    Press({1, -0.5f});
    EXPECT_EQ(stopped.size(), 3u);
}

TEST_F(Stroke, PhotoModeOpeningMidStrokeEndsTheStrokeAndKeepsItsPaint) {
    auto* loop = GameObject::Create("Paint loop")->AddComponent<AudioSource>();
    std::vector<AudioSource*> stopped;
    MakeoverLinks::playPaintLoop = [&] {
        ++soundsPlayed;
        return loop;
    };
    MakeoverLinks::stopSound = [&](AudioSource* s) { stopped.push_back(s); };
    Arm(BS::LipsMakeUp);
    Press({1, -1.5f});
    Move({2, -1.5f});
    GameObject* particle = c->particlesT.Get();
    ASSERT_TRUE(particle);

    VestidorController::cameraOpen = true;
    Move({3, -1.5f});  // the finger goes on in the photo mode
    EXPECT_EQ(stopped, std::vector<AudioSource*>{loop});
    EXPECT_EQ(particle->parent(), nullptr) << "the particle is let go where it was";
    EXPECT_TRUE(particle->GetComponent<DestroyBrushPartPf>()->destroy);
    EXPECT_FALSE(c->brushLips->activeSelf());
    EXPECT_TRUE(Names(c->maskLipsPoint.Get()).empty());
    ASSERT_TRUE(c->renderMaskLips->sprite) << "the stroke was baked";
    const SpritePtr baked = c->renderMaskLips->sprite;
    EXPECT_COLOR(Texel(c->texLips, {1.5f, -1.5f}), kLipsColour);
    EXPECT_COLOR(Texel(c->texLips, {2.7f, -1.5f}), Color::Clear()) << "nothing painted in the photo mode";
    Move({3, -0.5f});
    EXPECT_EQ(c->renderMaskLips->sprite, baked);

    // Closed with the finger still down: no line from where the stroke was,
    // no brush, and the lift neither bakes nor stops anything again.
    VestidorController::cameraOpen = false;
    Move({1, -0.5f});
    Move({1.5f, -0.5f});
    EXPECT_FALSE(c->brushLips->activeSelf());
    EXPECT_TRUE(Names(c->maskLipsPoint.Get()).empty());
    Lift();
    Frame();
    EXPECT_EQ(c->renderMaskLips->sprite, baked);
    EXPECT_EQ(stopped.size(), 1u);
    auto view = ReadView();
    EXPECT_COLOR(PixelAt(view, {1.5f, -1.5f}), kLipsColour);
    for (Vec2 w : {Vec2{2.7f, -1.5f}, Vec2{2, -1}, Vec2{1.25f, -0.5f}}) EXPECT_COLOR(PixelAt(view, w), kBackground);

    // The next press paints again.
    Press({1, -0.5f});
    Move({1.5f, -0.5f});
    Lift();
    Frame();
    EXPECT_EQ(soundsPlayed, 2);
    EXPECT_COLOR(PixelAt(ReadView(), {1.25f, -0.5f}), kLipsColour);
}

TEST_F(Stroke, PhotoModeOpeningMidStrokeBakesEachFeature) {
    struct Case {
        BS status;
        Vec2 from, to;
        Color colour;
    };
    const Case cases[] = {
        {BS::EyeMakeUp, {-4, 1.75f}, {-3, 1.75f}, kEyeColour},
        {BS::FaceMakeUp, {-3, -3}, {-2.8f, -3}, kBlush},
        {BS::NailsMakeUp, NailCentre(1) + Vec2{0, -0.4f}, NailCentre(1) + Vec2{0, 0.4f}, kPolish[0]},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(ToString(k.status));
        c->makeUpId = 0;
        Arm(k.status);
        Press(k.from);
        if (k.status == BS::NailsMakeUp) {
            nails[1]->Touch();
            Frame();
        }
        Move(k.to);
        VestidorController::cameraOpen = true;
        Move(k.to + Vec2{0.5f, 0});
        Frame();
        EXPECT_FALSE(c->brushTransform->activeSelf());
        const Vec2 painted = (k.from + k.to) * 0.5f;
        switch (k.status) {
            case BS::EyeMakeUp: EXPECT_COLOR(Texel(c->texEyes, painted), k.colour); break;
            case BS::FaceMakeUp:
                EXPECT_COLOR(Texel(c->texFace, k.to), k.colour);
                EXPECT_TRUE(c->rederFaceVisible->sprite);
                break;
            default: EXPECT_COLOR(Texel(c->texNails[1], painted), k.colour); break;
        }
        EXPECT_TRUE(Names(PointFor(k.status)).empty());
        VestidorController::cameraOpen = false;
        Move(k.to + Vec2{0.3f, 0.3f});
        EXPECT_TRUE(Names(PointFor(k.status)).empty()) << "no stroke after the photo mode without a press";
        Lift();
        Frame();
        EXPECT_COLOR(PixelAt(ReadView(), painted), k.colour) << "the paint stays";
    }
}

TEST_F(Stroke, NoBrushShowsNothingAndPlaysNothing) {
    Arm(BS::LipsMakeUp);
    c->SetUpBrush(BS::None, 0);
    Press({2, -1});
    Move({3, -1});
    EXPECT_FALSE(c->brushLips->activeSelf());
    for (auto& child : c->brushLips->children()) EXPECT_FALSE(child->activeSelf());
    Lift();
    Frame();
    EXPECT_EQ(soundsPlayed, 0);
    EXPECT_FALSE(c->renderMaskLips->sprite);
}

TEST_F(Stroke, BrushFollowsTheFingerAndHidesOverATrayWhileTheStrokeGoesOn) {
    c->offsetLips = {0.5f, 0.25f};
    Arm(BS::LipsMakeUp);
    Press({1, -1});
    EXPECT_EQ(soundsPlayed, 1);
    EXPECT_TRUE(c->brushLips->activeSelf());
    EXPECT_TRUE(c->brushLips->children().front()->activeSelf());
    // The brush sits at the finger; the stroke at the finger plus the offset.
    EXPECT_NEAR(c->brushLips->transform().position().x, 1, 1e-3);
    EXPECT_NEAR(c->instMaskDot->transform().position().x, 1.5f, 1e-3);

    ScrollRectMoveController::OnScroll = true;
    Move({2, -1});
    EXPECT_FALSE(c->brushLips->activeSelf());
    EXPECT_NEAR(c->instMaskDotEnd->transform().position().x, 2.5f, 1e-3);
    ScrollRectMoveController::OnScroll = false;
    Move({2.5f, -1});
    EXPECT_TRUE(c->brushLips->activeSelf());
    Lift();
    EXPECT_FALSE(c->brushLips->activeSelf());
    EXPECT_FALSE(c->brushLips->children().front()->activeSelf());
}

TEST_F(Stroke, BrushParticleIsLeftAtTheLiftPointAndRemovedAfterItsSeconds) {
    dt = 0.25f;
    Arm(BS::LipsMakeUp);
    Press({1, -1});
    ASSERT_TRUE(c->particlesT);
    EXPECT_EQ(c->particlesT->parent(), c->brushLips.Get());
    Move({2, -1.5f});
    Lift();
    ASSERT_TRUE(c->particlesT);
    GameObject* particle = c->particlesT.Get();
    EXPECT_EQ(particle->parent(), nullptr);
    EXPECT_TRUE(particle->activeInHierarchy());
    EXPECT_NEAR(particle->transform().position().x, 2, 1e-3);
    EXPECT_NEAR(particle->transform().position().y, -1.5f, 1e-3);
    auto* fade = particle->GetComponent<DestroyBrushPartPf>();
    EXPECT_TRUE(fade->destroy);
    EXPECT_FALSE(fade->sys->isEmitting());
    const float detachedAt = fade->timeStart;
    EXPECT_FLOAT_EQ(detachedAt, Time::time());
    while (Time::time() - detachedAt < 2.f) {
        Frame();
        EXPECT_TRUE(c->particlesT) << "removed at " << Time::time() - detachedAt << " s";
    }
    Frame();  // the first frame past the two seconds
    EXPECT_FALSE(c->particlesT);
}

}  // namespace
}  // namespace rl::test
