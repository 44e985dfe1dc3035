/*
 * Counts from the latest enable, so showing the object again restarts the wait; it acts once more
 * than seconds have passed.
 */
#include "shell/HideInSeconds.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace rl {

void HideInSeconds::OnEnable() { timeStart_ = Time::time(); }

void HideInSeconds::Update() {
    if (Time::time() - timeStart_ <= seconds) return;
    if (destroy) Destroy(gameObject());
    else gameObject().SetActive(false);
}

}  // namespace rl
