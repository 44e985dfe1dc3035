/*
 * Registers a SoundListGame as Instance when it awakes, replacing an earlier one, and unregisters
 * it on destruction.
 */
#include "shell/SoundListGame.h"

#include "platform/engine/SingleInstance.h"

namespace rl {

Ref<SoundListGame> SoundListGame::Instance;

void SoundListGame::Awake() { RegisterInstance(Instance, this, Duplicates::RegisterLast); }

void SoundListGame::OnDestroy() { UnregisterInstance(Instance, this); }

}  // namespace rl
