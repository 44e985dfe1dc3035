#pragma once
// The ways a manager class registers its single Instance. Written once here so
// that every manager says which one it follows in one line of its Awake.
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace rl {

enum class Duplicates {
    DestroyObjectNow,   // a later duplicate destroys its whole object at once
    DestroyComponent,   // a later duplicate is switched off at once and its
                        // component destroyed at the end of the frame
    KeepFirst,          // the first registers; later ones stay, unregistered
    RegisterLast,       // every new one replaces the registered instance
};

// Returns true when `self` is (now) the registered instance.
template <class T>
bool RegisterInstance(Ref<T>& instance, T* self, Duplicates policy) {
    if (policy == Duplicates::RegisterLast || !instance || instance.Get() == self) {
        instance = self;
        return true;
    }
    switch (policy) {
        case Duplicates::DestroyObjectNow: DestroyImmediate(&self->gameObject()); break;
        case Duplicates::DestroyComponent:
            // Disabled first, so it does nothing more: no OnEnable, Start or Update.
            self->SetEnabled(false);
            Destroy(self);
            break;
        default: break;
    }
    return false;
}

// Clears the registration if `self` holds it (call from OnDestroy).
template <class T>
void UnregisterInstance(Ref<T>& instance, T* self) {
    if (instance.Get() == self) instance.Reset();
}

}  // namespace rl
