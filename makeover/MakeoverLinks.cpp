#include "makeover/MakeoverLinks.h"

namespace rl {

std::function<PointerState()> MakeoverLinks::pointer;
std::function<AudioSource*()> MakeoverLinks::playPaintLoop;
std::function<void(AudioSource*)> MakeoverLinks::stopSound;
std::function<void()> MakeoverLinks::showBanner;
std::function<std::optional<PrincessLook>()> MakeoverLinks::princess;

void MakeoverLinks::Reset() {
    pointer = nullptr;
    playPaintLoop = nullptr;
    stopSound = nullptr;
    showBanner = nullptr;
    princess = nullptr;
}

}  // namespace rl
