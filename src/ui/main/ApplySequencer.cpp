/*
 * Plays the animation of folders being restyled on an overlay: run starts a new generation,
 * schedules each card's rise, cross and settle steps on the clock, and fades the overlay in.
 * finish hands in the result; the outcome, a checkmark or a failure badge, is shown only once both
 * the result has arrived and the last card has settled plus a delay. It then stays for a while,
 * fades out and clears the overlay. Every delayed step and late call carries the generation it
 * belongs to, so a new run silently cancels everything from the previous one. looks_ holds each
 * card's in-between look while an animation moves it and is pushed to the overlay on each change.
 */
#include "ui/main/ApplySequencer.h"

#include "render/ColorizationService.h"
#include "services/LocalizationManager.h"
#include "ui/Localized.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/SpringAnimation.h"

#include <QEasingCurve>
#include <QPainter>
#include <QRandomGenerator>

namespace pigmo {
namespace {

int milliseconds(double seconds)
{
    // Rounds to the nearest millisecond: 0.0125 s gives 12.5 + 0.5 = 13.
    return int(seconds * 1000 + 0.5);
}

// The two points are the cubic's control points; the segment ends at (1, 1).
QEasingCurve bezier(QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

constexpr Spring settleSpring{0.5, 0.55};

} // namespace

ApplySequencer::ApplySequencer(ApplyAnimationOverlay& overlay, const LocalizationManager& localization, QObject* parent,
                               Clock& clock)
    : QObject(parent)
    , overlay_(overlay)
    , clock_(clock)
    , failureBadge_(new ApplyFailureBadge(localization, &overlay))
{
    overlay_.hide();
    failureBadge_->hide();
}

ApplySequencer::~ApplySequencer() = default;

void ApplySequencer::at(double seconds, std::function<void()> step)
{
    // Steps scheduled under an earlier generation are dropped when their timer fires.
    const int generation = generation_;
    // The system clock's timers are precise: a coarse timer may fire up to 5 % early, which would bunch the
    // staggered steps.
    clock_.singleShot(std::chrono::milliseconds(milliseconds(seconds)), this,
                      [this, generation, step = std::move(step)] {
                          if (generation == generation_)
                              step();
                      });
}

int ApplySequencer::run(QList<ApplyAnimationItem> items)
{
    // The new generation voids every step, fade-out and finish still pending from the last run.
    ++generation_;
    // Animations delete themselves when stopped, so the guarded pointers may already be null.
    for (const QPointer<QVariantAnimation>& animation : std::as_const(animations_)) {
        if (animation)
            animation->stop();
    }
    animations_.clear();
    items = items.mid(0, ApplyTimings::maximumItems);
    const int count = int(items.size());
    running_ = count > 0;
    outcomeDue_ = false;
    failures_.reset();
    shownOutcome_.reset();
    failureBadge_->hide();
    // One empty look per card, meaning each card is drawn with its phase's own look.
    looks_ = QList<std::optional<ApplyCardLook>>(count);
    overlay_.setItems(items);
    overlay_.setShowCheckmark(false);
    overlay_.setBadgeProgress(std::nullopt);
    // With no items, the overlay is cleared at once, cleared is emitted, and no steps are
    // scheduled.
    if (count == 0) {
        clear();
        return generation_;
    }
    overlay_.setGeometry(overlay_.parentWidget()->rect());
    overlay_.raise();
    overlay_.show();
    const double shown = ui::opacityOf(overlay_);
    // A fade that is partway out continues in from its current opacity; otherwise, as after clear
    // resets it to 1, the fade starts from 0.
    fade(shown < 1 && overlay_.isVisible() ? shown : 0.0, 1.0, ApplyTimings::appearDuration, QEasingCurve::InOutQuad);

    // Static, because the steps keep pointers to these curves until their timers fire.
    static const QEasingCurve riseCurve = bezier({0.2, 0.8}, {0.4, 1.0});
    static const QEasingCurve crossCurve = bezier({0.85, 0.0}, {0.15, 1.0});
    for (int i = 0; i < count; ++i) {
        at(ApplyTimings::riseAt(i), [this, i] {
            // The card jumps to rising, then eases to risen from there.
            setPhase(i, ApplyAnimationPhase::rising, nullptr, 0);
            setPhase(i, ApplyAnimationPhase::risen, &riseCurve, ApplyTimings::riseDuration);
        });
        at(ApplyTimings::crossAt(i),
           [this, i] { setPhase(i, ApplyAnimationPhase::crossing, &crossCurve, ApplyTimings::crossDuration); });
        // No curve and a negative duration, so the card settles with the spring.
        at(ApplyTimings::settleAt(i), [this, i] { setPhase(i, ApplyAnimationPhase::settled, nullptr, -1); });
    }
    at(ApplyTimings::lastSettled(count) + ApplyTimings::checkmarkDelay, [this] {
        outcomeDue_ = true;
        showOutcomeWhenReady();
    });
    return generation_;
}

void ApplySequencer::finish(int generation, const QStringList& failedFolders)
{
    // A call for another run, or a second call once a result is held, is ignored.
    if (generation != generation_ || failures_)
        return;
    failures_ = failedFolders;
    showOutcomeWhenReady();
}

void ApplySequencer::setBeforeImages(int generation, const QList<QImage>& images)
{
    if (generation != generation_)
        return;
    QList<ApplyAnimationItem> items = overlay_.items();
    // Images pair with items by index, up to the shorter of the two lists.
    for (qsizetype i = 0; i < items.size() && i < images.size(); ++i)
        items[i].before = images[i];
    overlay_.setItems(items);
    // Each card's in-flight look is applied again after the items are replaced.
    for (int i = 0; i < looks_.size(); ++i)
        overlay_.setCardLook(i, looks_[i]);
}

// A phase step: `curve` and `duration` animate the card's look there; a negative duration takes the settling
// spring; no curve jumps.
void ApplySequencer::setPhase(int index, ApplyAnimationPhase phase, const QEasingCurve* curve, double duration)
{
    QList<ApplyAnimationItem> items = overlay_.items();
    if (index < 0 || index >= items.size())
        return;
    // Read before the phase changes so the animation starts from what is on screen now.
    const ApplyCardLook from = overlay_.cardLook(index);
    items[index].phase = phase;
    looks_[index].reset();
    overlay_.setItems(items);
    for (int i = 0; i < looks_.size(); ++i)
        overlay_.setCardLook(i, looks_[i]);
    Q_EMIT phaseChanged(index, phase);
    // A jump: the look was just reset, so the card shows the new phase's look at once.
    if (!curve && duration >= 0)
        return;
    QVariantAnimation* animation = nullptr;
    if (curve) {
        animation = new QVariantAnimation(this);
        animation->setEasingCurve(*curve);
        animation->setDuration(milliseconds(duration));
    } else {
        animation = new SpringAnimation(settleSpring, this);
    }
    animateLook(index, from, ApplyCardLook::of(phase), animation);
}

void ApplySequencer::animateLook(int index, ApplyCardLook from, ApplyCardLook to, QVariantAnimation* animation)
{
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, index, from, to](const QVariant& value) {
        // Bounds-checked against looks_, which run resizes for each new set of items.
        if (index < looks_.size()) {
            looks_[index] = ApplyCardLook::between(from, to, value.toDouble());
            overlay_.setCardLook(index, looks_[index]);
        }
    });
    connect(animation, &QVariantAnimation::finished, this, [this, index] {
        if (index < looks_.size()) {
            // Once done, the card falls back to its phase's own look.
            looks_[index].reset();
            overlay_.setCardLook(index, std::nullopt);
        }
    });
    animations_.append(animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ApplySequencer::showOutcomeWhenReady()
{
    // Runs from both the timer step and finish, and acts only on the second of the two, once.
    if (!outcomeDue_ || !failures_ || shownOutcome_)
        return;
    const bool success = failures_->isEmpty();
    shownOutcome_ = success;
    if (success) {
        overlay_.setShowCheckmark(true);
        auto* spring = new SpringAnimation(settleSpring, this);
        spring->setStartValue(0.0);
        spring->setEndValue(1.0);
        connect(spring, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { overlay_.setBadgeProgress(value.toDouble()); });
        connect(spring, &QVariantAnimation::finished, this, [this] { overlay_.setBadgeProgress(std::nullopt); });
        animations_.append(spring);
        spring->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        failureBadge_->setGeometry(overlay_.rect());
        failureBadge_->setFailures(*failures_, overlay_.badgeOffset());
        failureBadge_->show();
        failureBadge_->raise();
    }
    Q_EMIT outcomeShown(success);
    // On success the pause is clearDelay minus checkmarkDelay, so if the result came in time,
    // fading out starts clearDelay after the last card settles.
    const double shownFor =
        success ? ApplyTimings::clearDelay - ApplyTimings::checkmarkDelay : ApplyTimings::failureDisplay;
    at(shownFor, [this] {
        QVariantAnimation* fadeOut = fade(1.0, 0.0, ApplyTimings::clearDuration, QEasingCurve::OutQuad);
        const int generation = generation_;
        // A run started during the fade-out keeps its overlay: the old generation no longer
        // matches.
        connect(fadeOut, &QAbstractAnimation::finished, this, [this, generation] {
            if (generation == generation_)
                clear();
        });
    });
}

// The overlay is drawn through an opacity effect only while it fades: at full opacity it is opaque, and
// nothing under it is drawn again while its cards move.
QVariantAnimation* ApplySequencer::fade(double from, double to, double seconds, QEasingCurve::Type curve)
{
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(milliseconds(seconds));
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(curve);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { ui::setOpacity(overlay_, value.toDouble()); });
    // Set at once so the overlay does not show the old opacity until the first tick.
    ui::setOpacity(overlay_, from);
    animations_.append(animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

void ApplySequencer::clear()
{
    running_ = false;
    overlay_.setItems({});
    overlay_.setShowCheckmark(false);
    overlay_.hide();
    failureBadge_->hide();
    // Opacity goes back to 1 while hidden; run reads that as not fading and fades the next run in
    // from 0.
    ui::setOpacity(overlay_, 1.0);
    Q_EMIT cleared();
}

ApplyFailureBadge::ApplyFailureBadge(const LocalizationManager& localization, QWidget* parent)
    : QWidget(parent)
    , localization_(localization)
{
    // The badge lies over the whole overlay but lets every mouse event through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setLocalizedAccessibleName(*this, localization_, u"icons_not_changed"_key);
}

void ApplyFailureBadge::setFailures(const QStringList& folderNames, QPointF badgeCentreOffset)
{
    // Every "%@" in the localized text becomes the names joined by commas.
    message_ = localization_.string(u"icons_not_changed"_key).replace(QStringLiteral("%@"), folderNames.join(u", "));
    ui::setAccessibleDescriptionOf(*this, message_);
    badgeOffset_ = badgeCentreOffset;
    update();
}

void ApplyFailureBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double diameter = ApplyAnimationOverlay::badgeDiameter;
    // The badge sits at the widget's centre moved by the offset the overlay gave.
    const QPointF centre = rect().center() + badgeOffset_;
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeRed);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
    QPen cross(Qt::white, 5, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(cross);
    // Each cross arm reaches 18 % of the diameter from the centre, in both axes.
    const double arm = diameter * 0.18;
    painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
    painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));

    painter.setFont(ui::textFont(ui::TextStyle::body));
    painter.setPen(ui::primaryColor(*this));
    // The message starts 12 below the circle, 24 in from each side, and wraps to the remaining
    // height.
    const QRectF text(24, centre.y() + diameter / 2 + 12, width() - 48, height() - centre.y() - diameter / 2 - 12);
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, message_);
}

void ApplySequencer::playSample()
{
    const auto uniform = [](double low, double high) {
        return low + QRandomGenerator::global()->generateDouble() * (high - low);
    };
    ColorizationData style;
    // A random hue with saturation 70 to 95 and lightness 45 to 60.
    style.color = HSL{uniform(0, 360), uniform(70, 95), uniform(45, 60)};
    style.intensity = 0.7;
    style.iconStyle = IconStyle::vibrant();
    ApplyAnimationItem item;
    const std::optional<QImage>& blue = ColorizationService::blueFolderImage();
    const std::optional<QImage>& neutral = ColorizationService::neutralFolderImage();
    // Uses the blue folder image, else the neutral one, else an empty image.
    item.before = blue ? *blue : neutral.value_or(QImage());
    item.after = ColorizationService::generateIcon(style).value_or(QImage());
    // The result is handed in at once with no failures, so the checkmark shows as soon as the
    // cards have settled.
    finish(run({item}), {});
}

} // namespace pigmo
