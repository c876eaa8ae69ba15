/*
 * Tests a sequence that shows timed labels while some work runs, on a manual clock. `start` shows
 * the first label, and each label's duration moves it to the next. The sequence completes once all
 * durations have passed and the done predicate returns true, checking again every `pollInterval`.
 * With the checkmark flag set, it first shows a checkmark for `checkmarkHold`. `stop` cancels the
 * label changes, the poll and any delayed completion.
 */
#include "services/OnboardingLoadingSequence.h"

#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace pigmo;
using namespace std::chrono_literals;
using Sequence = OnboardingLoadingSequence;

namespace {

// Three short labels: 200 ms in all, the last one from 130 ms on.
QList<Sequence::Label> shortLabels()
{
    // The second label starts at 50 ms.
    return {{QStringLiteral("first"), 50ms}, {QStringLiteral("second"), 80ms}, {QStringLiteral("third"), 70ms}};
}

// Adds up the label durations: 50 + 80 + 70 gives 200 ms for `shortLabels`.
std::chrono::milliseconds total(const QList<Sequence::Label>& labels)
{
    std::chrono::milliseconds sum{0};
    for (const Sequence::Label& label : labels)
        sum += label.duration;
    return sum;
}

} // namespace

TEST(OnboardingLoadingSequenceTest, TheFlowsSequencesLastSixAndFourSeconds)
{
    EXPECT_EQ(total(Sequence::setupLabels()), 6000ms);
    EXPECT_EQ(Sequence::setupLabels().last().key, QStringLiteral("onboarding_loading_selecting"));
    EXPECT_EQ(total(Sequence::applyLabels()), 4000ms);
    EXPECT_EQ(Sequence::applyLabels().first().key, QStringLiteral("onboarding_loading_applying"));
}

TEST(OnboardingLoadingSequenceTest, WorkDoneAtOnceCompletesAfterTheWholeSequenceWithoutCheckmark)
{
    test::ManualClock clock;
    Sequence sequence(
        shortLabels(), false, [] { return true; }, nullptr, clock);
    QSignalSpy labels(&sequence, &Sequence::currentLabelChanged);
    QSignalSpy completed(&sequence, &Sequence::completed);
    sequence.start();
    EXPECT_EQ(sequence.currentKey(), QStringLiteral("first"));
    // At 49 ms the first label still shows; at 50 ms it moves to the second, and at 130 ms to the
    // third.
    clock.advance(49ms);
    EXPECT_EQ(sequence.currentKey(), QStringLiteral("first"));
    clock.advance(1ms);
    EXPECT_EQ(sequence.currentKey(), QStringLiteral("second"));
    clock.advance(80ms);
    EXPECT_EQ(sequence.currentKey(), QStringLiteral("third"));
    clock.advance(69ms);
    EXPECT_EQ(completed.count(), 0);
    clock.advance(1ms); // 200 ms: the whole sequence
    EXPECT_EQ(completed.count(), 1);
    // The first emission comes from `start` itself.
    EXPECT_EQ(labels.count(), 3) << "0, then 1 and 2";
    EXPECT_FALSE(sequence.showingCheck());
    EXPECT_FALSE(sequence.isRunning());
    // A completed sequence schedules nothing more: the count stays at one however long the clock
    // runs.
    clock.advance(10s);
    EXPECT_EQ(completed.count(), 1);
}

TEST(OnboardingLoadingSequenceTest, LateWorkKeepsTheLastLabelAndCompletesAtTheNextPoll)
{
    test::ManualClock clock;
    bool done = false;
    Sequence sequence(
        shortLabels(), false, [&] { return done; }, nullptr, clock);
    QSignalSpy completed(&sequence, &Sequence::completed);
    sequence.start();
    // After 10 s every label has run out, but the work is not done, so the sequence stays on the
    // last label instead of timing out.
    clock.advance(10s);
    EXPECT_TRUE(sequence.minDurationElapsed());
    EXPECT_EQ(completed.count(), 0) << "no time-out";
    EXPECT_EQ(sequence.currentKey(), QStringLiteral("third"));
    done = true;
    // Once the predicate turns true, completion comes within one poll interval.
    clock.advance(Sequence::pollInterval);
    EXPECT_EQ(completed.count(), 1) << "within a poll";
}

TEST(OnboardingLoadingSequenceTest, TheCheckmarkShowsBeforeTheCompletion)
{
    test::ManualClock clock;
    Sequence sequence(
        shortLabels(), true, [] { return true; }, nullptr, clock);
    QSignalSpy completed(&sequence, &Sequence::completed);
    sequence.start();
    clock.advance(200ms);
    // With the flag set, the checkmark shows once all 200 ms have passed, and completion waits
    // `checkmarkHold` more.
    EXPECT_TRUE(sequence.showingCheck());
    clock.advance(Sequence::checkmarkHold - 1ms);
    EXPECT_EQ(completed.count(), 0);
    clock.advance(1ms);
    EXPECT_EQ(completed.count(), 1);
}

TEST(OnboardingLoadingSequenceTest, ASingleLabelNeverAdvances)
{
    test::ManualClock clock;
    Sequence sequence(
        {{QStringLiteral("only"), 60ms}}, false, [] { return true; }, nullptr, clock);
    QSignalSpy labels(&sequence, &Sequence::currentLabelChanged);
    QSignalSpy completed(&sequence, &Sequence::completed);
    sequence.start();
    clock.advance(60ms);
    EXPECT_EQ(completed.count(), 1);
    // The only label change is the one from `start`, and the index stays at 0.
    EXPECT_EQ(labels.count(), 1);
    EXPECT_EQ(sequence.currentLabelIndex(), 0);
}

TEST(OnboardingLoadingSequenceTest, StoppingCancelsTheLabelsThePollAndADelayedCompletion)
{
    test::ManualClock clock;
    Sequence early(
        shortLabels(), false, [] { return true; }, nullptr, clock);
    QSignalSpy earlyCompleted(&early, &Sequence::completed);
    early.start();
    // Stopped at 0 ms, so no label change or completion follows.
    early.stop();
    clock.advance(10s);
    EXPECT_EQ(early.currentLabelIndex(), 0);
    EXPECT_EQ(earlyCompleted.count(), 0);

    Sequence checked(
        shortLabels(), true, [] { return true; }, nullptr, clock);
    QSignalSpy checkedCompleted(&checked, &Sequence::completed);
    checked.start();
    clock.advance(200ms);
    ASSERT_TRUE(checked.showingCheck());
    checked.stop(); // the screen went away while the checkmark showed
    clock.advance(10s);
    EXPECT_EQ(checkedCompleted.count(), 0) << "a screen that is gone moves nothing on";
}

TEST(OnboardingLoadingSequenceTest, RunsOnTheProgramsClockByDefault)
{
    // Without a clock argument it runs on real time, so the test needs the event loop, which
    // `completed.wait` provides.
    Sequence sequence({{QStringLiteral("only"), 20ms}}, false, [] { return true; });
    QSignalSpy completed(&sequence, &Sequence::completed);
    sequence.start();
    EXPECT_TRUE(completed.wait(5000));
}
