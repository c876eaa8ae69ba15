/*
 * Drives the onboarding's step sequence and stores where it stands, so a relaunch resumes there.
 * Steps form an ordered enum whose integer values are stored. `next` and `goToPreviousStep` move
 * by one value, `skipToReady` jumps to the end, and each actual move saves the step and emits
 * `stepChanged` with the last direction set. The watcher choice is stored alongside it and applied
 * to the folder watcher when the folder-access step is passed. `finish` marks onboarding completed
 * and clears both resume entries.
 */
#include "services/OnboardingFlow.h"

#include "services/FolderWatcherService.h"
#include "storage/Preferences.h"

namespace pigmo {

namespace {

int raw(OnboardingStep step)
{
    return static_cast<int>(step);
}

bool isBetween(OnboardingStep step, OnboardingStep first, OnboardingStep last)
{
    return raw(step) >= raw(first) && raw(step) <= raw(last);
}

} // namespace

std::optional<OnboardingStep> onboardingStep(int value)
{
    // Any value outside welcome..ready gives no step; `next` at ready and `goToPreviousStep` at
    // welcome rely on this to stay where they are.
    if (value < raw(OnboardingStep::welcome) || value > raw(OnboardingStep::ready))
        return std::nullopt;
    return static_cast<OnboardingStep>(value);
}

OnboardingFlow::OnboardingFlow(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    std::optional<int> stored;
    if (Preferences::contains(prefs::onboardingResumeStep))
        stored = Preferences::value(prefs::onboardingResumeStep);
    // An empty access callback counts as access not granted.
    step_ = resumeStep(stored, services_.isFolderAccessGranted && services_.isFolderAccessGranted());
    // With no stored choice the watcher defaults to enabled.
    enableWatcherOnFinish_ = Preferences::contains(prefs::onboardingResumeWatcherChoice)
                                 ? Preferences::value(prefs::onboardingResumeWatcherChoice)
                                 : true;
    // The folder-access step applies the watcher choice; an onboarding left there and resumed past it, access
    // being granted meanwhile, applies the choice now.
    if (stored == raw(OnboardingStep::fda) && step_ != OnboardingStep::fda)
        services_.watcher.setEnabled(enableWatcherOnFinish_);
}

OnboardingStep OnboardingFlow::resumeStep(std::optional<int> stored, bool folderAccessGranted)
{
    const std::optional<OnboardingStep> step = stored ? onboardingStep(*stored) : std::nullopt;
    if (!step)
        return OnboardingStep::welcome;
    // Steps from fda through applyLoading are never resumed as such: with access granted the flow
    // restarts at setupLoading, otherwise at fda. For example, a stored applyLoading with access
    // denied resumes at fda.
    if (isBetween(*step, OnboardingStep::fda, OnboardingStep::applyLoading))
        return folderAccessGranted ? OnboardingStep::setupLoading : OnboardingStep::fda;
    return *step;
}

bool OnboardingFlow::showsBackButton(OnboardingStep step)
{
    return isBetween(step, OnboardingStep::tutorialDrag, OnboardingStep::fda);
}

bool OnboardingFlow::showsForwardButton(OnboardingStep step)
{
    return isBetween(step, OnboardingStep::tutorialDrag, OnboardingStep::tutorialRightClick);
}

bool OnboardingFlow::showsContinueButton(OnboardingStep step)
{
    return isBetween(step, OnboardingStep::style, OnboardingStep::languages);
}

bool OnboardingFlow::showsProgressDots(OnboardingStep step)
{
    return isBetween(step, OnboardingStep::welcome, OnboardingStep::fda);
}

void OnboardingFlow::saveResumeStep() const
{
    Preferences::setValue(prefs::onboardingResumeStep, raw(step_));
}

void OnboardingFlow::moveTo(OnboardingStep step, bool skipped)
{
    // Moving to the current step saves nothing and emits no signal.
    if (step == step_)
        return;
    step_ = step;
    saveResumeStep();
    Q_EMIT stepChanged(step_, direction_, skipped);
}

void OnboardingFlow::next()
{
    direction_ = Direction::forward;
    moveTo(onboardingStep(raw(step_) + 1).value_or(step_), false);
}

void OnboardingFlow::goToPreviousStep()
{
    direction_ = Direction::backward;
    moveTo(onboardingStep(raw(step_) - 1).value_or(step_), false);
}

void OnboardingFlow::skipToReady()
{
    // direction_ keeps whatever the last forward or backward move set.
    moveTo(OnboardingStep::ready, true);
}

void OnboardingFlow::chooseWatcher(bool enable)
{
    enableWatcherOnFinish_ = enable;
    // Stored so that a resumed onboarding applies the same choice.
    Preferences::setValue(prefs::onboardingResumeWatcherChoice, enable);
    next();
}

void OnboardingFlow::applyWatcherChoice()
{
    services_.watcher.setEnabled(enableWatcherOnFinish_);
    next();
}

void OnboardingFlow::continueWithoutAccess()
{
    // Without access the watcher ends up disabled, whatever was chosen before.
    enableWatcherOnFinish_ = false;
    applyWatcherChoice();
}

void OnboardingFlow::storeCompletion()
{
    Preferences::setValue(prefs::hasCompletedOnboarding, true);
    Preferences::remove(prefs::onboardingResumeStep);
    Preferences::remove(prefs::onboardingResumeWatcherChoice);
}

void OnboardingFlow::finish()
{
    // Repeated calls store and emit only once.
    if (finished_)
        return;
    finished_ = true;
    storeCompletion();
    Q_EMIT finished();
}

} // namespace pigmo
