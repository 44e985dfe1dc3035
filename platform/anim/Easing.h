#pragma once
// Easing curves: map a segment's progress t in [0, 1] to the share of the way
// covered. Every curve starts at 0 and ends at 1; OutBack overshoots on the
// way (a popup that springs open).
namespace rl {

enum class Ease {
    Linear,
    Step,  // holds the previous value until the key is reached
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InOutSine,
    OutBack,
    OutBounce,
};

float Evaluate(Ease ease, float t);

}  // namespace rl
