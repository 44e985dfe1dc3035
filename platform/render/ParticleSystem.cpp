/*
 * Emits particles, then ages, moves and draws them as sprites. Update feeds the frame's delta to
 * Simulate, which moves and expires live particles before turning the rate into a count for Emit;
 * Play restarts emission and sends its burst through Emit too. Both sources stop at maxParticles.
 * Draw derives size and colour from each particle's age, so neither is stored.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace rl {
namespace {
// A soft white dot, made once.
const SpritePtr& DefaultDot() {
    static SpritePtr dot = [] {
        constexpr int n = 32;
        auto t = Texture::Radial(n, [](float r) { return (1 - r) * 2.5f; }, "particle-dot");
        return Sprite::Create(t, {0.5f, 0.5f}, static_cast<float>(n));
    }();
    return dot;
}

bool replaySeeds = false;
uint32_t lastReplaySeed = 0;

Color Mix(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
}  // namespace

void ParticleSystem::SetReplaySeeds(bool on) {
    replaySeeds = on;
    lastReplaySeed = 0;
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

float ParticleSystem::Random(float lo, float hi) {
    if (hi < lo) std::swap(lo, hi);  // a negative spread means the same as a positive one
    if (!seeded_) {
        // Seeding waits for the first draw, so a change to `seed` after that has no effect on this
        // system, and neither has SetReplaySeeds.
        rng_.seed(seed ? seed : replaySeeds ? ++lastReplaySeed : std::random_device{}());
        seeded_ = true;
    }
    return std::uniform_real_distribution<float>(lo, hi)(rng_);
}

void ParticleSystem::Play() {
    emitting_ = true;
    elapsed_ = 0;
    emitted_ = 0;
    if (burst > 0) Emit(burst);
}

void ParticleSystem::Stop() { emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
    Vec2 origin = space == SimulationSpace::World ? transform().position().xy() : Vec2{};
    for (int i = 0; i < count && particleCount() < maxParticles; ++i) {
        float angle = (direction + Random(-spread / 2, spread / 2)) * kDeg2Rad;
        float v = std::max(0.f, speed + Random(-speedSpread, speedSpread));
        // The floor of 0.01 keeps the division by life in Draw away from zero.
        float life = std::max(0.01f, lifetime + Random(-lifetimeSpread, lifetimeSpread));
        particles_.push_back({origin, {std::cos(angle) * v, std::sin(angle) * v}, 0, life});
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());
    if (!emitting_) return;
    float window = dt;
    if (!looping) {
        // With duration 1, elapsed_ 0.9 and dt 0.25, only 0.1 s of emission counts; this last
        // share is still emitted below although emitting_ is by then false.
        window = std::min(dt, std::max(0.f, duration - elapsed_));
        if (elapsed_ + dt >= duration) emitting_ = false;
    }
    elapsed_ += dt;
    // Rate 10 and dt 0.25 give 2.5: two particles now, 0.5 carried over. Particles refused by the
    // cap are not owed later.
    emitted_ += rate * window;
    int whole = static_cast<int>(emitted_);
    emitted_ -= whole;
    Emit(whole);
}

void ParticleSystem::Draw(DrawList& list, const Camera&) {
    if (particles_.empty()) return;
    const Sprite& s = sprite ? *sprite : *DefaultDot();
    Vec2 unit = s.size();
    float base = std::max(unit.x, unit.y);
    if (base <= 0) return;
    Affine2 toWorld = space == SimulationSpace::Local ? transform().LocalToWorld() : Affine2{};
    for (auto& p : particles_) {
        float t = Clamp01(p.age / p.life);
        // Divided by the sprite's longer side, so that side measures the wanted world size
        // whatever the sprite's own dimensions.
        float size = Lerp(startSize, endSize, t) / base;
        if (size <= 0) continue;
        Affine2 m = toWorld * Affine2::Trs(p.position, 0, {size, size});
        list.DrawSprite(s, m, Mix(startColor, endColor, t));
    }
}

}  // namespace rl
