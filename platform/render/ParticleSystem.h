#pragma once
// ParticleSystem: emits short-lived sprites from its object's position.
//
// Emission: `rate` particles a second while emitting, plus `burst` at once
// when played. Each particle starts with a speed along `direction` (degrees,
// 0 = +x, 90 = up) spread by up to half `spread` either side, a lifetime, and
// runs its size and colour from start to end over its life under gravity.
// Local simulation keeps particles in the object's space (they move with
// it); world simulation leaves them where they were emitted.
// Stop() ends emission; live particles finish their lives. IsAlive() is true
// while emitting or while any particle lives.
#include <cstdint>
#include <random>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Renderable.h"
#include "platform/render/Sprite.h"

namespace rl {

enum class SimulationSpace { Local, World };

class ParticleSystem : public Renderable {
public:
    // ---- fields ----
    bool playOnAwake = true;
    bool looping = true;
    float duration = 1;          // seconds of emission when not looping
    float rate = 10;             // particles a second
    int burst = 0;               // particles at once on Play
    float lifetime = 1;          // seconds
    float lifetimeSpread = 0;    // +- seconds
    float speed = 2;             // world units a second
    float speedSpread = 0;       // +- world units a second
    float direction = 90;        // degrees
    float spread = 360;          // degrees, whole cone
    float startSize = 0.3f, endSize = 0;  // world units
    Color startColor = Color::White(), endColor = Color(1, 1, 1, 0);
    Vec2 gravity{0, 0};          // world units a second squared
    SimulationSpace space = SimulationSpace::Local;
    int maxParticles = 1000;
    SpritePtr sprite;            // none: a soft round dot
    uint32_t seed = 0;           // 0: a different sequence each run (see below)

    // Runs that must replay exactly (headless, fixed step) give the systems
    // without a seed of their own the seeds 1, 2, 3... in the order they
    // first draw, so the same run shows the same sparkles.
    static void SetReplaySeeds(bool on);

    void Play();
    void Stop();   // stops emitting; live particles finish
    void Clear();  // removes live particles
    bool isEmitting() const { return emitting_; }
    bool IsAlive() const { return emitting_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    // Advances by dt seconds (Update calls it with the frame's delta).
    void Simulate(float dt);

    void Awake() override;
    ParticleSystem() { UseUpdate(); }
    void Update() override;
    void Draw(DrawList& list, const Camera& camera) override;

private:
    struct Particle {
        Vec2 position, velocity;
        float age, life;
    };
    void Emit(int count);
    float Random(float lo, float hi);

    std::vector<Particle> particles_;
    bool emitting_ = false;
    float emitted_ = 0;  // fractional particles owed by the rate
    float elapsed_ = 0;
    std::mt19937 rng_;
    bool seeded_ = false;
};

}  // namespace rl
