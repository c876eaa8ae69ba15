/*
 * Checks Spring, a curve rising from 0 toward 1 over time given in seconds, and SpringAnimation, a
 * QVariantAnimation that runs for the spring's settling time. The second number of a spring acts
 * as its damping: below 1 the curve overshoots, while 1 and above rise without passing 1. For
 * every damping tried, the curve stays within 0.001 of 1 from the settling time on.
 */
#include "ui/controls/SpringAnimation.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

using namespace pigmo;

TEST(SpringAnimationTest, AnUnderdampedSpringOvershootsAndSettlesWithinItsDuration)
{
    const Spring spring{0.5, 0.6};
    EXPECT_EQ(spring.value(0), 0.0);
    double peak = 0;
    // Samples each millisecond of the first second; with damping 0.6 the peak passes 1.05.
    for (int ms = 0; ms < 1000; ++ms)
        peak = std::max(peak, spring.value(ms / 1000.0));
    EXPECT_GT(peak, 1.05);
    const int settle = spring.settlingMilliseconds();
    EXPECT_GT(settle, 300);
    EXPECT_LT(settle, 3000);
    // Every 7 ms for half a second after the settling time, the curve stays within 0.001 of 1.
    for (int ms = settle; ms < settle + 500; ms += 7)
        EXPECT_LT(std::abs(1 - spring.value(ms / 1000.0)), 0.001) << ms;
}

TEST(SpringAnimationTest, CriticalAndOverdampedSpringsNeverOvershoot)
{
    for (double damping : {1.0, 1.6}) {
        const Spring spring{0.4, damping};
        double last = 0;
        for (int ms = 1; ms < 3000; ++ms) {
            const double v = spring.value(ms / 1000.0);
            EXPECT_LE(v, 1.0 + 1e-12);
            // Each sample is at least the one before, allowing 1e-12 for rounding.
            EXPECT_GE(v, last - 1e-12);
            last = v;
        }
        EXPECT_LT(std::abs(1 - spring.value(spring.settlingMilliseconds() / 1000.0)), 0.001);
    }
}

TEST(SpringAnimationTest, TheAnimationRunsForTheSettlingTimeAndEndsOnItsEndValue)
{
    SpringAnimation animation(Spring{0.3, 0.7});
    // The animation's duration is taken from the spring's settling time in milliseconds.
    EXPECT_EQ(animation.duration(), animation.spring().settlingMilliseconds());
    animation.setStartValue(10.0);
    animation.setEndValue(20.0);
    double highest = 0;
    QObject::connect(&animation, &QVariantAnimation::valueChanged,
                     [&highest](const QVariant& value) { highest = std::max(highest, value.toDouble()); });
    animation.start();
    ASSERT_TRUE(test::waitUntil([&] { return animation.state() == QAbstractAnimation::Stopped; }, 5000));
    // It overshoots past 20 but finishes exactly on the end value.
    EXPECT_EQ(animation.currentValue().toDouble(), 20.0);
    EXPECT_GT(highest, 20.0); // it overshot on the way
}
