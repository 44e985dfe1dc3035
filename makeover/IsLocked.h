#pragma once
// IsLocked: a tray item's lock, its lock badge, and the item's click.
//
// A locked item opens only after a rewarded ad (the dressing room asks for
// it). The badge is shown exactly while the item is locked. A click that
// ends a drag must not apply the item a second time, so every drag event
// closes the click for clickCooldown seconds (ToolComponentController).
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace rl {

class IsLocked : public Component {
    // ---- fields set per item by the scene (see SetUp) ----
    bool isLocked = false;
    Ref<GameObject> rewardedItem;  // the lock badge

public:
    static constexpr float kClickCooldown = 0.5f;
    // The object that carries the dressing room's controller.
    static constexpr const char* kControllerObject = "BotonesEdit";

    bool isClickable = true;
    float clickCooldown = kClickCooldown;

    // Scene set-up: whether the item starts locked, and its badge.
    void SetUp(bool locked, GameObject* badge);
    GameObject* badge() const { return rewardedItem.Get(); }

    bool IsItemLocked() const { return isLocked; }
    void Unlock();

    IsLocked() { UseUpdate(); }
    void Start() override;
    void Update() override;

private:
    void ExecuteThis(bool clickable);
};

}  // namespace rl
