/*
 * Tests the sequencer of the apply animation against a manual clock. The fixture puts an overlay
 * in a sized, shown window, drives a sequencer with `ManualClock`, and records each `phaseChanged`
 * as a step stamped with the milliseconds since `start`, so the step times are exact. A test calls
 * `run` for a generation, moves the clock to push cards through rising, crossing and settled, then
 * calls `finish` with that generation and the failed folders' names to bring the ending. The
 * overlay's own Qt animations run on real time, so clearing and fading are awaited through the
 * event loop.
 */
#include "ui/main/ApplySequencer.h"

#include "services/LocalizationManager.h"
#include "support/ManualClock.h"
#include "ui/controls/ControlStyle.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace pigmo;
using namespace std::chrono_literals;

namespace {

// One `phaseChanged` as recorded, with the clock's time at that moment.
struct Step {
    int index;
    ApplyAnimationPhase phase;
    qint64 at; // milliseconds after the start
};

class ApplySequencerTest : public ::testing::Test {
protected:
    ApplySequencerTest()
    {
        window.resize(900, 560);
        overlay = new ApplyAnimationOverlay(&window);
        // The sequencer is timed by `clock`, so its steps run only inside `clock.advance`, never
        // on their own.
        sequencer = std::make_unique<ApplySequencer>(*overlay, localization, nullptr, clock);
        QObject::connect(sequencer.get(), &ApplySequencer::phaseChanged, sequencer.get(),
                         [this](int index, ApplyAnimationPhase phase) {
                             steps.push_back({index, phase, elapsedMs()});
                         });
        window.show();
    }
    // `count` default cards; the sequencer's timing does not depend on their content.
    static QList<ApplyAnimationItem> items(int count) { return QList<ApplyAnimationItem>(count); }
    qint64 elapsedMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count();
    }
    void restartClock() { start = clock.now(); }
    // The time of the first step recorded for this card and phase, or -1 when there was none,
    // which the tests check with `ASSERT_GE(..., 0)`.
    qint64 timeOf(int index, ApplyAnimationPhase phase) const
    {
        for (const Step& step : steps) {
            if (step.index == index && step.phase == phase)
                return step.at;
        }
        return -1;
    }

    LocalizationManager localization{QStringList{QStringLiteral("en")}};
    QWidget window;
    ApplyAnimationOverlay* overlay = nullptr;
    test::ManualClock clock; // the steps' times; the cards' Qt animations run on their own
    // `clock` is declared above, so it is built before this member reads it.
    Clock::TimePoint start = clock.now();
    std::unique_ptr<ApplySequencer> sequencer;
    std::vector<Step> steps;
};

} // namespace

// The expected numbers show the stagger: card 9 rises 1.08 s after card 0 (1.43 - 0.35), and
// crosses and settles the same 1.08 s later. Ten folders settle at 2.83 s, and the 4.23 s total
// shows a `clearDelay` of 1.40 s.
TEST(ApplyTimingsTest, OneAndTenFoldersFollowTheStagger)
{
    EXPECT_DOUBLE_EQ(ApplyTimings::riseAt(0), 0.35);
    EXPECT_DOUBLE_EQ(ApplyTimings::crossAt(0), 1.30);
    EXPECT_DOUBLE_EQ(ApplyTimings::settleAt(0), 1.75);
    EXPECT_NEAR(ApplyTimings::riseAt(9), 1.43, 1e-9);
    EXPECT_NEAR(ApplyTimings::crossAt(9), 2.38, 1e-9);
    EXPECT_NEAR(ApplyTimings::lastSettled(10), 2.83, 1e-9);
    EXPECT_NEAR(ApplyTimings::lastSettled(10) + ApplyTimings::clearDelay, 4.23, 1e-9);
}

TEST_F(ApplySequencerTest, CardsMoveOnTheirTimesAndTheCheckmarkWaitsForTheOutcome)
{
    QSignalSpy outcome(sequencer.get(), &ApplySequencer::outcomeShown);
    QSignalSpy cleared(sequencer.get(), &ApplySequencer::cleared);
    // Twelve folders are asked for, but only `maximumItems` cards are made.
    const int generation = sequencer->run(items(12));
    EXPECT_EQ(overlay->items().size(), ApplyTimings::maximumItems) << "at most ten cards";
    EXPECT_FALSE(overlay->isHidden());
    // Rounded to the nearest millisecond, as in the check below: settleAt(9) is 2.83 s, so 2830
    // ms, which covers every phase of cards 0 to 9.
    clock.advance(std::chrono::milliseconds(qint64(ApplyTimings::settleAt(9) * 1000 + 0.5)));
    for (int i : {0, 9}) {
        for (const auto& [phase, seconds] : {std::pair{ApplyAnimationPhase::rising, ApplyTimings::riseAt(i)},
                                             std::pair{ApplyAnimationPhase::crossing, ApplyTimings::crossAt(i)},
                                             std::pair{ApplyAnimationPhase::settled, ApplyTimings::settleAt(i)}}) {
            EXPECT_EQ(timeOf(i, phase), qint64(seconds * 1000 + 0.5)) << i;
        }
    }
    // Five more seconds with no `finish`: the ending must still wait for the folders' report.
    clock.advance(5s);
    EXPECT_EQ(outcome.count(), 0) << "no ending before the folders reported";
    EXPECT_FALSE(overlay->showCheckmark());
    // An empty failure list makes a success, so the outcome carries true and the checkmark shows.
    sequencer->finish(generation, {});
    ASSERT_EQ(outcome.count(), 1);
    EXPECT_TRUE(outcome.first().first().toBool());
    EXPECT_TRUE(overlay->showCheckmark());
    clock.advance(10s); // the ending shown for its time; the overlay then fades out
    // The clearing may already have happened inside `advance`, or it may follow the overlay's
    // real-time fade, hence the count or the wait.
    ASSERT_TRUE(cleared.count() == 1 || cleared.wait(4000));
    EXPECT_TRUE(overlay->isHidden());
}

TEST_F(ApplySequencerTest, ANewerSequenceSilencesTheStepsOfTheEarlierOne)
{
    QSignalSpy cleared(sequencer.get(), &ApplySequencer::cleared);
    const int first = sequencer->run(items(3));
    clock.advance(500ms); // the first card has risen
    ASSERT_GE(timeOf(0, ApplyAnimationPhase::rising), 0);
    steps.clear();
    // From here on, the times are counted from the second `run`, so card 0's rise at 350 ms
    // belongs to the new sequence.
    restartClock();
    const int second = sequencer->run(items(1));
    EXPECT_GT(second, first);
    // `first` is older than the current generation, so this outcome must leave no trace in the
    // shown failures checked below.
    sequencer->finish(first, {QStringLiteral("stale")}); // a stale outcome is ignored
    clock.advance(std::chrono::milliseconds(qint64(ApplyTimings::settleAt(0) * 1000 + 0.5)));
    ASSERT_GE(timeOf(0, ApplyAnimationPhase::settled), 0);
    for (const Step& step : steps)
        EXPECT_EQ(step.index, 0) << "no card of the earlier sequence moves";
    EXPECT_EQ(timeOf(0, ApplyAnimationPhase::rising), 350) << "the earlier rise of card 0 did not act";
    sequencer->finish(second, {QStringLiteral("photos")});
    EXPECT_EQ(sequencer->shownOutcome(), std::nullopt) << "the ending waits for its time";
    // The ending shows only `checkmarkDelay` after `finish`, on the manual clock.
    clock.advance(std::chrono::milliseconds(qint64(ApplyTimings::checkmarkDelay * 1000 + 0.5)));
    ASSERT_TRUE(sequencer->shownOutcome().has_value());
    EXPECT_FALSE(*sequencer->shownOutcome());
    EXPECT_EQ(sequencer->shownFailures(), QStringList{QStringLiteral("photos")});
    EXPECT_FALSE(sequencer->failureBadge()->isHidden());
    EXPECT_EQ(cleared.count(), 0) << "the earlier clearing step did not empty the new list";
    clock.advance(10s);
    ASSERT_TRUE(cleared.count() == 1 || cleared.wait(5000));
}

TEST_F(ApplySequencerTest, TheOldIconsArriveLaterForTheirOwnSequenceOnly)
{
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(8, 8, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    const int first = sequencer->run(items(2));
    sequencer->setBeforeImages(first, {red});
    ASSERT_EQ(overlay->items().size(), 2);
    EXPECT_EQ(overlay->items()[0].before, red);
    EXPECT_TRUE(overlay->items()[1].before.isNull()) << "a card without its image keeps none";

    const int second = sequencer->run(items(1));
    // Images for a replaced generation are dropped: the new single card stays without one.
    sequencer->setBeforeImages(first, {blue, blue}); // late, for the sequence replaced
    EXPECT_TRUE(overlay->items()[0].before.isNull());
    sequencer->setBeforeImages(second, {blue, red}); // more images than cards
    ASSERT_EQ(overlay->items().size(), 1);
    EXPECT_EQ(overlay->items()[0].before, blue);
}

// `run` then `finish` at once: the overlay fades in with a graphics effect, which is removed once
// the fade ends, leaving full opacity. After clearing, it is hidden again with no effect.
TEST_F(ApplySequencerTest, TheOverlayCarriesAnEffectOnlyWhileItFades)
{
    sequencer->finish(sequencer->run(items(1)), {});
    EXPECT_NE(overlay->graphicsEffect(), nullptr) << "it fades in";
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->graphicsEffect() == nullptr; }, 2000));
    EXPECT_DOUBLE_EQ(ui::opacityOf(*overlay), 1.0);
    EXPECT_FALSE(overlay->isHidden());
    QSignalSpy cleared(sequencer.get(), &ApplySequencer::cleared);
    clock.advance(10s);
    ASSERT_TRUE(cleared.count() == 1 || cleared.wait(6000));
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_EQ(overlay->graphicsEffect(), nullptr);
}
