#pragma once
// FadeAnimController: the full-screen fade overlay that covers scene changes.
//
// Activating its object plays the fade once: the overlay's animation (scene
// data) covers the screen at coverTime, uncovers it again and ends by
// calling Disable(), which hides the object. Each activation also removes
// the ad banner, so none stays over a scene change.
//
// A scene change that comes later than coverTime would show the old scene
// half uncovered before the new one appears. HoldUntilLoad() keeps this play
// at full cover until the next scene load has happened; the fade then
// uncovers the new scene.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace rl {

class Animator;

class FadeAnimController : public Component {
public:
    // ---- fields ----
    // The moment of the overlay's animation at which it covers everything.
    float coverTime = 0.5f;
    // A hold that no load ends lets go after this long (game seconds), so
    // the overlay, which swallows every tap, cannot stay for good.
    float maxHoldSeconds = 3.f;

    void Disable();
    // This play of the fade stops at full cover until a scene is loaded.
    void HoldUntilLoad();
    bool holding() const { return holding_; }

    FadeAnimController() { UseUpdate(); }
    void OnEnable() override;
    // Before LateUpdate, where the animator moves: this frame's step is cut
    // so that it lands on coverTime, and later ones stand still.
    void Update() override;
    void OnDisable() override;
    const MethodTable& Methods() const override;

private:
    void Release();

    bool holding_ = false;
    double heldAt_ = 0;
    float speed_ = 1;                // the animator's own speed, given back at the release
    Ref<GameObject> leavingScene_;   // an object of the scene being left: a load takes it away
    Ref<Animator> animator_;
};

}  // namespace rl
