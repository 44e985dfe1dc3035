/*
 * Keeps the list of enabled colliders and answers point queries from it. The trigger pass takes
 * the shape of each live collider, tests the pairs and compares the overlapping ones with those of
 * the pass before, so only new pairs raise events. The state of the pass is owned by the closure
 * of the stage hook, and g_pass merely points at it. Events go out after all tests are done,
 * because receivers may change the scene.
 */
#include "platform/physics2d/Physics2D.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/physics2d/Collider2D.h"

namespace rl {

namespace {

using PairKey = std::pair<uint64_t, uint64_t>;  // collider ids, smaller first

// Enabled colliders in the order they were enabled. Handles, not pointers:
// an entry whose collider is gone is skipped and swept.
std::vector<Ref<Collider2D>>& Registry() {
    static std::vector<Ref<Collider2D>> colliders;
    return colliders;
}

// The installed trigger pass; it lives inside the engine's stage hook, so an
// engine that goes away takes it along.
struct Pass {
    Engine* engine;
    int hookId = 0;
    std::set<PairKey> touching;  // pairs that overlapped in the last pass
    ~Pass();
};
Pass* g_pass = nullptr;
Pass::~Pass() {
    // A pass can outlive its uninstalling when its engine is not the current one; by then g_pass
    // may point at a newer pass, which must stay.
    if (g_pass == this) g_pass = nullptr;
}

// Sweeps dead handles, then hands out plain pointers. These hold only until code runs that may
// destroy a collider, so they must not be kept across event delivery.
std::vector<Collider2D*> LiveColliders() {
    auto& reg = Registry();
    reg.erase(std::remove_if(reg.begin(), reg.end(), [](const Ref<Collider2D>& r) { return !r; }), reg.end());
    std::vector<Collider2D*> out;
    out.reserve(reg.size());
    for (auto& r : reg)
        if (r->isActiveAndEnabled() && !r->IsDestroying()) out.push_back(r.Get());
    return out;
}

bool InMask(const Collider2D& c, int layerMask) {
    int layer = c.gameObject().layer();
    // kAllLayers is tested first and so also admits layers outside 0 to 31. Otherwise a mask of 5
    // (bits 0 and 2) admits layers 0 and 2.
    return layerMask == Physics2D::kAllLayers || (layer >= 0 && layer < 32 && (layerMask & (1 << layer)));
}

void Deliver(GameObject& to, Collider2D& other) {
    Ref<Collider2D> otherRef(&other);
    std::vector<Ref<Component>> targets;
    // The list is copied into handles because a receiver may add or remove components while the
    // loop runs.
    for (auto& c : to.components()) targets.emplace_back(c.get());
    for (auto& t : targets) {
        Component* c = t.Get();
        if (!otherRef) return;  // a receiver destroyed the other side at once
        if (c && c->isActiveAndEnabled() && !c->IsDestroying()) c->OnTriggerEnter2D(*otherRef);
    }
}

}  // namespace

void Physics2D::Install(Engine& engine) {
    if (g_pass && g_pass->engine == &engine) return;
    Uninstall();
    auto pass = std::make_shared<Pass>();
    pass->engine = &engine;
    g_pass = pass.get();
    pass->hookId = engine.AddStageHook(Stage::Physics, [pass] {
        if (g_pass == pass.get()) RunTriggerPass();
    });
}

void Physics2D::Uninstall() {
    if (!g_pass) return;
    Pass* pass = g_pass;
    g_pass = nullptr;
    // The engine is compared by address before it is used, as it may already be gone; in that case
    // there is no hook left to remove.
    if (Engine::CurrentOrNull() == pass->engine) pass->engine->RemoveStageHook(pass->hookId);  // frees `pass`
}

bool Physics2D::Installed() { return g_pass != nullptr; }

void Physics2D::Register(Collider2D* c) {
    auto& reg = Registry();
    for (auto& r : reg)
        if (r == c) return;
    reg.emplace_back(c);
}

void Physics2D::Unregister(Collider2D* c) {
    auto& reg = Registry();
    reg.erase(std::remove_if(reg.begin(), reg.end(), [c](const Ref<Collider2D>& r) { return !r || r == c; }), reg.end());
}

Collider2D* Physics2D::OverlapPoint(Vec2 world, int layerMask) {
    for (Collider2D* c : LiveColliders())
        if (InMask(*c, layerMask) && c->OverlapPoint(world)) return c;
    return nullptr;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 world, int layerMask) {
    std::vector<Collider2D*> out;
    for (Collider2D* c : LiveColliders())
        if (InMask(*c, layerMask) && c->OverlapPoint(world)) out.push_back(c);
    return out;
}

void Physics2D::RunTriggerPass() {
    if (!g_pass) return;
    std::vector<Collider2D*> colliders = LiveColliders();
    std::vector<WorldShape> shapes;
    shapes.reserve(colliders.size());
    // One shape per collider, at the same index, so the pair loop does not rebuild them for each
    // test.
    for (Collider2D* c : colliders) shapes.push_back(c->Shape());

    std::set<PairKey> now;
    std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> entered;
    for (size_t i = 0; i < colliders.size(); ++i) {
        for (size_t j = i + 1; j < colliders.size(); ++j) {
            Collider2D *a = colliders[i], *b = colliders[j];
            if (!a->isTrigger && !b->isTrigger) continue;
            if (&a->gameObject() == &b->gameObject()) continue;
            if (!Overlaps(shapes[i], shapes[j])) continue;
            // Ids 7 and 3 give the key {3, 7} whichever collider comes first, so a change of order
            // in the registry does not make a pair look new.
            const PairKey key{std::min(a->Id(), b->Id()), std::max(a->Id(), b->Id())};
            now.insert(key);
            if (!g_pass->touching.count(key)) entered.emplace_back(a, b);
        }
    }
    // Stored before any delivery: a receiver may call Uninstall, which can free the pass, and
    // g_pass is not used after this line. Pairs that have come apart drop out here and can raise
    // again.
    g_pass->touching = std::move(now);

    // Receivers may move, disable or destroy anything; each delivery checks
    // that both sides still exist.
    for (auto& [a, b] : entered) {
        if (a && b) Deliver(a->gameObject(), *b);
        if (a && b) Deliver(b->gameObject(), *a);
    }
}

}  // namespace rl
