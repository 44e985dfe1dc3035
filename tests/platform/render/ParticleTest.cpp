// Particles: emission, stopping, dying, and where they are drawn.
#include "platform/render/ParticleSystem.h"
#include "tests/platform/render/RenderFixture.h"

namespace rl::test {
namespace {

// Checks how particles are emitted, expire and get drawn, stepping time by hand with Simulate or
// by whole engine frames. Make supplies a system with a fixed seed and automatic start off, so a
// test fills the fields first and then calls Play. The tests about placement read pixels of the
// game view after Frame; the others rely on counts and state flags.
class Particles : public RenderFixture {
protected:
    ParticleSystem* Make(Vec2 at) {
        auto* go = GameObject::Create("Sparkle");
        go->transform().SetPosition({at.x, at.y, 0});
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->seed = 7;
        ps->playOnAwake = false;
        return ps;
    }
};

TEST_F(Particles, StopEndsEmissionAndLiveParticlesFinishTheirLives) {
    auto* ps = Make({0, 0});
    ps->rate = 100;
    ps->lifetime = 0.5f;
    ps->Play();
    for (int i = 0; i < 30; ++i) ps->Simulate(0.01f);
    EXPECT_NEAR(ps->particleCount(), 30, 2);  // 100 a second for 0.3 s
    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->IsAlive());
    int before = ps->particleCount();
    // The oldest particle is now about 0.4 s old, still short of its 0.5 s lifetime.
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), before);  // none added, none old enough to die
    // 0.1 + 0.45 = 0.55 s have passed since Stop, so even the newest particle has outlived 0.5 s.
    ps->Simulate(0.45f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Particles, BurstWithoutLoopingEmitsOnceAndDies) {
    auto* ps = Make({0, 0});
    ps->rate = 0;
    ps->burst = 25;
    ps->looping = false;
    ps->duration = 0.2f;
    ps->lifetime = 1;
    ps->Play();
    // The burst comes out inside Play, before any time has been simulated.
    EXPECT_EQ(ps->particleCount(), 25);
    // 0.3 s is past the 0.2 s duration but within the 1 s lifetime; the next 0.8 s brings the
    // total to 1.1 s and ends them all.
    ps->Simulate(0.3f);
    EXPECT_FALSE(ps->isEmitting());  // the duration is over
    EXPECT_EQ(ps->particleCount(), 25);
    ps->Simulate(0.8f);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Particles, MaxParticlesCapsEmission) {
    auto* ps = Make({0, 0});
    ps->burst = 50;
    ps->maxParticles = 10;
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(Particles, PlayOnAwakeStartsByItselfAndTheEngineAdvancesIt) {
    auto* go = GameObject::Create("Auto");
    ParticleSystem* ps;
    {
        BuildBatch batch;  // fields are filled before Awake, as a scene builder does
        ps = go->AddComponent<ParticleSystem>();
        ps->burst = 5;
        ps->lifetime = 0.05f;
        ps->rate = 0;
        ps->looping = false;
        ps->duration = 0.01f;
    }
    // No frame has run yet: closing the batch is enough to start the system and release its burst.
    EXPECT_EQ(ps->particleCount(), 5);
    // Six frames of 1/60 s make 0.1 s, twice the lifetime.
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Particles, LocalParticlesFollowTheirObjectWorldOnesStay) {
    MakeCamera();
    for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
        SCOPED_TRACE(space == SimulationSpace::Local ? "local" : "world");
        auto* ps = Make({-4, 0});
        ps->space = space;
        ps->speed = 0;
        ps->burst = 1;
        ps->rate = 0;
        ps->lifetime = 10;
        ps->startSize = ps->endSize = 1;
        ps->startColor = ps->endColor = Color(1, 1, 1, 1);
        ps->sprite = Square(16, 16);
        ps->Play();
        // Moved only after Play, so the particle was born at x = -4 and the two spaces now
        // disagree about where it belongs.
        ps->transform().SetPosition({4, 0, 0});
        Frame();
        auto view = ReadView();
        // At 10 pixels a unit around column 80, x = -4 is column 40 and x = 4 is column 120.
        bool atStart = Near(view->GetPixel(40, 45), Color(1, 1, 1));
        bool atNew = Near(view->GetPixel(120, 45), Color(1, 1, 1));
        EXPECT_EQ(atStart, space == SimulationSpace::World);
        EXPECT_EQ(atNew, space == SimulationSpace::Local);
        // Removed before the next pass, whose particle is looked for at the same two pixels.
        DestroyImmediate(&ps->gameObject());
    }
}

TEST_F(Particles, GravityAndSizeOverLife) {
    auto* ps = Make({0, 0});
    ps->speed = 0;
    ps->burst = 1;
    ps->rate = 0;
    ps->lifetime = 2;
    ps->gravity = {0, -10};
    ps->space = SimulationSpace::World;
    ps->startSize = 2;
    ps->endSize = 0;
    ps->startColor = ps->endColor = Color(0, 1, 0);
    ps->sprite = Square(16, 16);
    ps->Play();
    for (int i = 0; i < 10; ++i) ps->Simulate(0.1f);  // fell ~5 units in 1 s, half size
    MakeCamera()->orthographicSize = 9;                // 5 pixels a unit
    Frame();
    auto view = ReadView();
    // Row 17 is about 5.5 units below the origin, and the shrunken particle is about 5 pixels tall
    // there. The origin itself must be empty again.
    EXPECT_COLOR_NEAR(view->GetPixel(80, 45 - 28), Color(0, 1, 0));
    EXPECT_COLOR_NEAR(view->GetPixel(80, 45), Color::Black());
}

}  // namespace
}  // namespace rl::test
