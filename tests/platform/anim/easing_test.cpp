/*
 * Pins the easing curves by calling Evaluate directly: the end points and out-of-range progress
 * for a list of curves, hand-computed values in between, and how far OutBack rises above 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/anim/Easing.h"

using namespace rl;

TEST(Easing, EveryCurveRunsFromZeroToOne) {
    const Ease all[] = {Ease::Linear, Ease::Step, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,
                        Ease::OutCubic, Ease::InOutCubic, Ease::InOutSine, Ease::OutBack, Ease::OutBounce};
    for (Ease e : all) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(Evaluate(e, 0), 0.f);
        EXPECT_EQ(Evaluate(e, 1), 1.f);
        EXPECT_EQ(Evaluate(e, -3), 0.f) << "progress before the segment holds the start";
        EXPECT_EQ(Evaluate(e, 7), 1.f);
        EXPECT_EQ(Evaluate(e, NAN), 0.f);
        // Step still returns 0 just before the end, so it gets a tolerance of 1, while the other
        // curves must already be close.
        EXPECT_NEAR(Evaluate(e, 0.999f), 1.f, e == Ease::Step ? 1.f : 0.02f);
    }
}

TEST(Easing, ShapesAtTheMiddle) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and OutBounce at 0.5 is 0.75 + 0.015625,
    // already past its first touch.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},  {Ease::Step, 0.9f, 0.f},       {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},  {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InCubic, 0.5f, 0.125f}, {Ease::OutCubic, 0.5f, 0.875f}, {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InOutSine, 0.5f, 0.5f}, {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (auto& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5) << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(Easing, OutBackOvershootsThenSettles) {
    float peak = 0;
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, Evaluate(Ease::OutBack, i / 100.f));
    EXPECT_GT(peak, 1.05f);
    EXPECT_LT(peak, 1.15f);
}
