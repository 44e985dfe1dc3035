#pragma once
// The 2D overlap server: point queries over every enabled collider, and the
// trigger pass of the frame.
//
// Install adds the trigger pass to the engine's physics stage (after Start,
// before Update). In the frame a pair of colliders, at least one of them a
// trigger, begins to overlap, every enabled component of each object gets
// OnTriggerEnter2D with the other collider. A pair raises again only after it
// has stopped overlapping (or one side was disabled) and meets anew.
// Colliders on one object never pair with each other.
#include <vector>

#include "platform/engine/Math.h"

namespace rl {

class Collider2D;
class Engine;

class Physics2D {
public:
    static constexpr int kAllLayers = -1;

    // Once per engine; a second call on the same engine does nothing. The
    // pass goes away with the engine.
    static void Install(Engine& engine);
    static void Uninstall();
    static bool Installed();

    // The first collider (in the order they were enabled) containing the point.
    static Collider2D* OverlapPoint(Vec2 world, int layerMask = kAllLayers);
    static std::vector<Collider2D*> OverlapPointAll(Vec2 world, int layerMask = kAllLayers);

    // The trigger pass, as the physics stage runs it (nothing when not installed).
    static void RunTriggerPass();

    // ---- internal: the colliders' registration ----
    static void Register(Collider2D* c);
    static void Unregister(Collider2D* c);
};

}  // namespace rl
