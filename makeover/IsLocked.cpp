#include "makeover/IsLocked.h"

#include "makeover/VestidorController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"

namespace rl {

void IsLocked::SetUp(bool locked, GameObject* badge) {
    isLocked = locked;
    rewardedItem.Reset(badge);
}

void IsLocked::Unlock() {
    isLocked = false;
    if (GameObject* b = rewardedItem.Get()) b->SetActive(false);
}

// An item without a badge keeps its click unconnected: it is applied only
// by dragging it out of the tray.
void IsLocked::Start() {
    GameObject* b = rewardedItem.Get();
    if (!b) return;
    b->SetActive(isLocked);
    Button* button = GetComponent<Button>();
    if (!button) {
        Log::Warning("IsLocked: '{}' has no Button; its click does nothing", gameObject().name());
        return;
    }
    // isClickable is read when the click comes, not now.
    button->onClick.Add(this, [this] { ExecuteThis(isClickable); });
}

void IsLocked::Update() {
    clickCooldown -= Time::deltaTime();
    if (clickCooldown <= 0) isClickable = true;
}

void IsLocked::ExecuteThis(bool clickable) {
    if (!clickable) return;
    GameObject* holder = GameObject::Find(kControllerObject);
    VestidorController* room = holder ? holder->GetComponent<VestidorController>() : nullptr;
    if (!room) {
        Log::Error("IsLocked: no VestidorController on an object named '{}'; the click on '{}' does nothing",
                   kControllerObject, gameObject().name());
        return;
    }
    room->ClickItem(&gameObject());
    Log::Info("ExecuteThis");
}

}  // namespace rl
