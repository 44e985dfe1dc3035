#pragma once
// Game time, real time and frame time of the running engine.
#include <cstdint>

namespace rl {

class Time {
public:
    static float time();                 // game seconds since start
    static double timeAsDouble();
    static float deltaTime();            // game seconds of this frame
    static float unscaledTime();         // as time(), ignoring the time scale
    static float realtimeSinceStartup(); // real seconds since start, pause included
    static float timeScale();
    static void SetTimeScale(float s);
    static uint64_t frameCount();
};

}  // namespace rl
