/*
 * Holds one folder's editable style, its rendered preview and the smart workflow that proposes a
 * style when none is stored. create loads a stored style, renders once and, for an unstyled folder
 * with auto-apply on, schedules the workflow. Each style setter ends in styleDidChange, which
 * re-renders while rendering_ is set. The workflow cycles loading frames on the services' clock,
 * asks SmartProposals after loadingFrames frames once the keyword index is ready, applies the
 * answer, shows success for successDisplay and returns to idle; workflowRun_ counts runs so stale
 * timers do nothing. Folder icon writes and removals go to the styler and report through
 * completions.
 */
#include "services/ColorizationViewModel.h"

#include "base/Log.h"
#include "catalogue/IconsModel.h"
#include "render/ColorizationService.h"
#include "services/FolderStyler.h"
#include "services/SmartProposals.h"
#include "smart/SmartIconService.h"
#include "storage/ColorizationHistoryStore.h"
#include "storage/ExtendedAttributesManager.h"

#include <QRandomGenerator>
#include <QTimer>

namespace pigmo {

std::shared_ptr<ColorizationViewModel> ColorizationViewModel::create(const Folder& folder, bool autoApplySmartIfEmpty,
                                                                     const ColorizationServices& services,
                                                                     std::shared_ptr<SmartProposals> proposals)
{
    // Released with deleteLater, so a worker thread dropping the last reference never deletes a QObject.
    std::shared_ptr<ColorizationViewModel> model(new ColorizationViewModel(folder, services),
                                                 [](ColorizationViewModel* m) { m->deleteLater(); });
    // Rendering is switched on only after the stored style is loaded, so the preview is rendered
    // once, from the loaded or default data.
    const bool found = model->loadStoredStyle();
    model->rendering_ = true;
    model->render();
    if (!found && autoApplySmartIfEmpty) {
        std::weak_ptr<ColorizationViewModel> weak = model;
        // Deferred to the event loop; the weak pointer lets a model released before then skip the
        // workflow, and proposals are shared with the rest of its batch.
        QTimer::singleShot(0, model.get(), [weak, proposals] {
            if (auto strong = weak.lock())
                strong->runSmartWorkflow(proposals);
        });
    }
    return model;
}

ColorizationViewModel::ColorizationViewModel(const Folder& folder, const ColorizationServices& services)
    : folder_(folder)
    , services_(services)
    , styler_(services.styler)
{
}

ColorizationViewModel::~ColorizationViewModel() = default;

bool ColorizationViewModel::loadStoredStyle()
{
    const QString path = folderPath();
    if (std::optional<ColorizationData> stored = services_.attributes.readSettings(path)) {
        apply(*stored);
        log::print(QStringLiteral("Loaded settings from extended attributes for ") + path);
        return true;
    }
    const auto& styles = services_.history.folderStyles();
    if (auto it = styles.find(path); it != styles.end()) {
        apply(it.value());
        log::print(QStringLiteral("Loaded settings from history store for ") + path);
        return true;
    }
    log::print(QStringLiteral("No settings found in attributes or history for ") + path +
               QStringLiteral(". Using defaults."));
    return false;
}

ColorizationData ColorizationViewModel::currentData() const
{
    return ColorizationData{color_, intensity_, icon_, iconSize_, iconStyle_};
}

void ColorizationViewModel::render()
{
    const ColorizationData data = currentData();
    // Every render records its data; ApplyJob writes this recorded style, not the live fields. A
    // failed generation shows an empty image.
    lastUsedData_ = data;
    setImage(ColorizationService::generateIcon(data).value_or(QImage()));
}

void ColorizationViewModel::setStyle(const ColorizationData& data)
{
    color_ = data.color;
    intensity_ = data.intensity;
    icon_ = data.icon;
    // A style without an icon size keeps the current one.
    iconSize_ = data.iconSize.value_or(iconSize_);
    iconStyle_ = data.iconStyle;
    styleDidChange();
}

void ColorizationViewModel::styleDidChange()
{
    if (rendering_)
        render();
    Q_EMIT styleChanged();
    Q_EMIT changed();
}

void ColorizationViewModel::setColor(const HSL& color)
{
    color_ = color;
    styleDidChange();
}

void ColorizationViewModel::setIntensity(double intensity)
{
    intensity_ = intensity;
    styleDidChange();
}

void ColorizationViewModel::setIcon(const std::optional<Icon>& icon)
{
    icon_ = icon;
    styleDidChange();
}

void ColorizationViewModel::setIconSize(double size)
{
    iconSize_ = size;
    styleDidChange();
}

void ColorizationViewModel::setIconStyle(const IconStyle& style)
{
    iconStyle_ = style;
    styleDidChange();
}

void ColorizationViewModel::setImage(const QImage& image)
{
    image_ = image;
    Q_EMIT imageChanged();
    Q_EMIT changed();
}

void ColorizationViewModel::setSmartLoadingState(SmartLoadingState state)
{
    smartLoadingState_ = state;
    Q_EMIT smartLoadingStateChanged(state);
    Q_EMIT changed();
}

void ColorizationViewModel::apply(const ColorizationData& data)
{
    ColorizationData next = data;
    // The color is rebuilt through HSL::fromColor; when that gives nothing, the current color is
    // kept.
    next.color = HSL::fromColor(data.color.color()).value_or(color_);
    setStyle(next);
}

void ColorizationViewModel::resetToDefaults()
{
    setStyle(ColorizationData{defaultColor, defaultIntensity, std::nullopt, defaultIconSize, IconStyle::vibrant()});
}

void ColorizationViewModel::pickRandomIcon()
{
    if (std::optional<Icon> icon = services_.icons.randomIcon())
        setIcon(icon);
}

void ColorizationViewModel::runSmartWorkflow(std::shared_ptr<SmartProposals> proposals)
{
    // Only an idle model starts: during loading or the success display a second call does nothing.
    if (smartLoadingState_ != SmartLoadingState::idle)
        return;
    setSmartLoadingState(SmartLoadingState::loading);
    // The new run number makes timers of earlier runs do nothing.
    ++workflowRun_;
    workflowProposals_ =
        proposals ? std::move(proposals)
                  : std::make_shared<SmartProposals>(services_.io, services_.attributes, services_.smartIcons);
    // The model holds itself until the workflow ends or is abandoned, so it survives owners
    // dropping it meanwhile.
    workflowPin_ = weak_from_this().lock();
    proposalRequested_ = false;
    framesShown_ = 0;
    const QList<QImage>& frames = ColorizationService::loadingIcons();
    // Without loading frames the proposal is asked for at once, with no animation.
    if (frames.isEmpty()) {
        requestProposal();
        return;
    }
    // The animation starts on a random frame and wraps around the list.
    frameStart_ = int(QRandomGenerator::global()->bounded(frames.size()));
    setImage(frames[frameStart_]);
    framesShown_ = 1;
    animating_ = true;
    scheduleFrame();
}

void ColorizationViewModel::scheduleFrame()
{
    services_.clock.singleShot(frameInterval, this, [this, run = workflowRun_] {
        if (run == workflowRun_ && animating_)
            showNextFrame();
    });
}

void ColorizationViewModel::abandonSmartWorkflow()
{
    ++workflowRun_;
    animating_ = false;
    disconnect(indexReadyConnection_);
    indexReadyConnection_ = {};
    workflowProposals_.reset(); // the last holder waits for the proposal running
    if (smartLoadingState_ != SmartLoadingState::idle)
        setSmartLoadingState(SmartLoadingState::idle);
    workflowPin_.reset(); // may release the model (deleted later, on this thread)
}

void ColorizationViewModel::showNextFrame()
{
    // After the twelfth frame's 80 ms the proposal is asked for, as soon as the keyword index is ready; the
    // animation goes on until it is back.
    if (framesShown_ >= loadingFrames) {
        // Once the frame count is reached every tick calls requestProposal again, which
        // proposalRequested_ turns into a no-op; the index signal is connected only once, queued.
        if (services_.smartIcons.isReady()) {
            requestProposal();
        } else if (!indexReadyConnection_) {
            indexReadyConnection_ = connect(&services_.smartIcons, &SmartIconService::indexReady, this,
                                            &ColorizationViewModel::requestProposal, Qt::QueuedConnection);
            services_.smartIcons.buildIndexIfNeeded();
        }
    }
    if (!animating_)
        return; // the proposal came back meanwhile
    const QList<QImage>& frames = ColorizationService::loadingIcons();
    // With frameStart_ 5 and three frames shown, frame (5 + 3) modulo the frame count follows.
    setImage(frames[(frameStart_ + framesShown_) % frames.size()]);
    ++framesShown_;
    scheduleFrame();
}

void ColorizationViewModel::requestProposal()
{
    // Frame ticks and the index signal can both call here; only the first call in a loading run
    // goes on.
    if (smartLoadingState_ != SmartLoadingState::loading || proposalRequested_)
        return;
    proposalRequested_ = true;
    disconnect(indexReadyConnection_);
    indexReadyConnection_ = {};
    log::system(QStringLiteral("[Smart] 🧠 Running full smart workflow for: ") + folder_.name());
    SmartProposals* proposals = workflowProposals_.get();
    proposals->propose(folderPath(), this, [this, proposals](const ColorizationData& proposal) {
        // A restarted run holds another proposals object, so a late answer of an earlier one is
        // refused.
        if (smartLoadingState_ != SmartLoadingState::loading || workflowProposals_.get() != proposals)
            return false; // abandoned meanwhile
        applyProposal(proposal);
        return true;
    });
}

void ColorizationViewModel::applyProposal(const ColorizationData& proposal)
{
    animating_ = false;
    workflowProposals_.reset();
    ColorizationData next = proposal;
    // A proposal without an icon keeps the current one, and without a size takes defaultIconSize,
    // not the current size.
    next.icon = proposal.icon ? proposal.icon : icon_;
    next.iconSize = proposal.iconSize.value_or(defaultIconSize);
    setStyle(next);
    log::system(QStringLiteral("[Smart] ✅ Smart workflow complete for: ") + folder_.name());
    setSmartLoadingState(SmartLoadingState::success);
    // The success state lasts successDisplay unless a newer run or an abandon changed
    // workflowRun_.
    services_.clock.singleShot(successDisplay, this, [this, run = workflowRun_] {
        if (run != workflowRun_)
            return;
        setSmartLoadingState(SmartLoadingState::idle);
        workflowPin_.reset(); // may release the model (deleted later, on this thread)
    });
}

void ColorizationViewModel::setFolderIcon(const ColorizationData& data, ApplyCompletion completion)
{
    // Without a styler the completion is called at once, with an error text that ApplyJob counts
    // as a failure.
    if (!styler_) {
        if (completion)
            completion(QStringLiteral("no folder styler"));
        return;
    }
    styler_->apply(
        folder_, data,
        [self = shared_from_this(), completion = std::move(completion)](const FolderStyler::Outcome& outcome) {
            if (completion)
                completion(outcome.error);
        });
}

void ColorizationViewModel::removeFolderIcon(Completion completion)
{
    if (!styler_) {
        if (completion)
            completion(false);
        return;
    }
    styler_->remove(
        folder_, [self = shared_from_this(), completion = std::move(completion)](const FolderStyler::Outcome& outcome) {
            if (completion)
                completion(outcome.succeeded());
        });
}

void ColorizationViewModel::resetFolderIcon(Completion completion)
{
    // Defaults are shown at once, before the styler's answer.
    resetToDefaults();
    removeFolderIcon([self = shared_from_this(), completion = std::move(completion)](bool ok) {
        if (!ok) {
            // The folder still carries its style: show it rather than defaults it does not have.
            self->rendering_ = true;
            // loadStoredStyle goes through setStyle, which now renders; with nothing stored the
            // defaults remain.
            self->loadStoredStyle();
        }
        if (completion)
            completion(ok);
    });
}

} // namespace pigmo
