/*
 * Paces a timed loading screen. `start` shows the labels one after another for their own
 * durations, arms a minimum-duration timer equal to the sum of all durations, and polls for
 * completion. `checkCompletion` finishes only once that time has elapsed and `isComplete_` holds.
 * Every delayed step goes through `after`, which drops it if `generation_` has changed, so
 * `start`, `stop` and the checkmark each cancel whatever was pending.
 */
#include "services/OnboardingLoadingSequence.h"

#include <algorithm>

namespace pigmo {

using namespace std::chrono_literals;

QList<OnboardingLoadingSequence::Label> OnboardingLoadingSequence::setupLabels()
{
    return {{QStringLiteral("onboarding_loading_setup"), 1500ms},
            {QStringLiteral("onboarding_loading_scanning"), 2500ms},
            {QStringLiteral("onboarding_loading_selecting"), 2000ms}};
}

QList<OnboardingLoadingSequence::Label> OnboardingLoadingSequence::applyLabels()
{
    return {{QStringLiteral("onboarding_loading_applying"), 2500ms},
            {QStringLiteral("onboarding_loading_almost_done"), 1500ms}};
}

OnboardingLoadingSequence::OnboardingLoadingSequence(QList<Label> labels, bool showCheckmark,
                                                     std::function<bool()> isComplete, QObject* parent, Clock& clock)
    : QObject(parent)
    , labels_(std::move(labels))
    , showCheckmark_(showCheckmark)
    , isComplete_(std::move(isComplete))
    , clock_(clock)
{
    Q_ASSERT(!labels_.isEmpty());
}

QString OnboardingLoadingSequence::currentKey() const
{
    // Clamped to the last label; an empty list yields an empty key.
    return labels_.isEmpty() ? QString() : labels_[std::min<qsizetype>(currentLabelIndex_, labels_.size() - 1)].key;
}

void OnboardingLoadingSequence::after(std::chrono::milliseconds delay, std::function<void()> step)
{
    clock_.singleShot(delay, this, [this, generation = generation_, step = std::move(step)] {
        if (generation == generation_)
            step();
    });
}

void OnboardingLoadingSequence::start()
{
    ++generation_;
    running_ = true;
    currentLabelIndex_ = 0;
    Q_EMIT currentLabelChanged(0);
    if (showingCheck_) {
        showingCheck_ = false;
        Q_EMIT showingCheckChanged(false);
    }
    minDurationElapsed_ = false;
    scheduleAdvance(0);
    // For setupLabels the minimum is 1500 + 2500 + 2000 = 6000 ms; the last label's duration
    // counts only here.
    std::chrono::milliseconds total{0};
    for (const Label& label : labels_)
        total += label.duration;
    after(total, [this] {
        minDurationElapsed_ = true;
        checkCompletion();
    });
    schedulePoll();
}

void OnboardingLoadingSequence::schedulePoll()
{
    after(pollInterval, [this] {
        if (minDurationElapsed_)
            checkCompletion();
        // The poll re-arms itself only while running and before the checkmark shows. A stop or the
        // checkmark's generation bump also drops a poll that is already armed.
        if (running_ && !showingCheck_)
            schedulePoll();
    });
}

void OnboardingLoadingSequence::stop()
{
    ++generation_;
    running_ = false;
}

void OnboardingLoadingSequence::scheduleAdvance(int from)
{
    if (from >= labels_.size() - 1)
        return; // the last label stays until the end
    // Label `from` stays for its own duration, then the next one shows. With setupLabels, index 1
    // appears at 1500 ms and index 2 at 4000 ms.
    after(labels_[from].duration, [this, from] {
        currentLabelIndex_ = from + 1;
        Q_EMIT currentLabelChanged(currentLabelIndex_);
        scheduleAdvance(from + 1);
    });
}

void OnboardingLoadingSequence::checkCompletion()
{
    if (!running_ || !minDurationElapsed_ || showingCheck_ || !isComplete_())
        return;
    if (!showCheckmark_) {
        stop();
        Q_EMIT completed();
        return;
    }
    showingCheck_ = true;
    Q_EMIT showingCheckChanged(true);
    ++generation_; // no label advance after the checkmark
    // running_ stays true during the 900 ms hold, and a stop() in that time cancels the
    // completion.
    after(checkmarkHold, [this] {
        running_ = false;
        Q_EMIT completed();
    });
}

} // namespace pigmo
