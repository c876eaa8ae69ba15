/*
 * Builds the individual onboarding pages as widget trees: welcome, tutorial video, watcher choice,
 * ready, and a loading page. Each constructor lays out its page in nested box layouts and passes
 * the caller's callbacks straight to its buttons, so these pages hold no flow state of their own.
 * The loading page is different: it owns an OnboardingLoadingSequence, starts it when shown and
 * stops it when hidden or destroyed. It reacts to the sequence's signals by swapping its label
 * with a fade and by replacing the spinner with a checkmark. That checkmark reads its
 * spring-driven scale from the page on every paint.
 */
#include "ui/onboarding/OnboardingScreens.h"

#include "ui/Localized.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/Spinner.h"
#include "ui/controls/SpringAnimation.h"
#include "ui/onboarding/LoopingVideoView.h"
#include "ui/onboarding/OnboardingButtons.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace pigmo {

namespace {

constexpr int buttonBottomPadding = 60;
constexpr int badgeHeight = 64;
constexpr int checkmarkSize = 60;
constexpr int labelFadeMs = 250;
const QColor checkmarkGreen(52, 199, 89);

// The primary button as the bottom of a screen: centred, 60 points above the bottom edge.
void addBottomButton(QVBoxLayout* column, OnboardingButton* button)
{
    column->addLayout(onboarding::centred(button, 32));
    // The added space is the padding less the column's own spacing. With the welcome screen's
    // spacing of 24, this adds 36 points.
    column->addSpacing(buttonBottomPadding - column->spacing());
}

} // namespace

OnboardingWelcomeScreen::OnboardingWelcomeScreen(LocalizationManager& localization, std::function<void()> onContinue,
                                                 QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    // Two stretches of equal factor share the free height, centring the icon and texts in the
    // space above the button.
    column->addStretch(1);
    column->addWidget(onboarding::appIcon(110), 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(onboarding::text(localization, u"onboarding_welcome_title"_key, ui::systemFont(30, QFont::Bold)));
    texts->addLayout(onboarding::centred(
        onboarding::text(localization, u"onboarding_welcome_subtitle"_key, ui::systemFont(14), 0.5), 40));
    column->addLayout(texts);
    column->addStretch(1);
    button_ = new OnboardingButton(onboarding::buttonTitle(localization, u"onboarding_get_started"_key), true,
                                   std::move(onContinue));
    addBottomButton(column, button_);
}

// Keeps its child at a fixed width-to-height ratio, as large as fits and centred. The child is
// placed by hand in resizeEvent rather than by a layout.
AspectFitBox::AspectFitBox(QWidget* child, double ratio, QWidget* parent)
    : QWidget(parent)
    , child_(child)
    , ratio_(ratio)
{
    // The child is not put in a layout, so resizeEvent's setGeometry is the only thing that sizes
    // it.
    child_->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void AspectFitBox::resizeEvent(QResizeEvent*)
{
    // For example, a ratio of 16/9 in an 800 × 300 box is limited by height and gives 533 × 300.
    // It is then offset by (800 − 533) / 2 = 133 horizontally and 0 vertically.
    QSizeF fitted = QSizeF(ratio_, 1).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QSize whole(qRound(fitted.width()), qRound(fitted.height()));
    child_->setGeometry(QRect(QPoint((width() - whole.width()) / 2, (height() - whole.height()) / 2), whole));
}

OnboardingTutorialScreen::OnboardingTutorialScreen(LocalizationManager& localization, const QString& titleKey,
                                                   std::optional<QString> videoAssetName, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // The title sits at its natural height; the row below takes the rest.
    title_ = new OnboardingTitle(localization, titleKey, std::nullopt);
    column->addWidget(title_);
    video_ = new LoopingVideoView(std::move(videoAssetName));
    auto* box = new AspectFitBox(video_, videoAspectRatio);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(24, 0, 24, 36);
    row->addWidget(box);
    // Stretch 1 gives the video row all the height the title leaves, inset 24 at the sides and 36
    // at the bottom.
    column->addLayout(row, 1);
}

OnboardingWatcherScreen::OnboardingWatcherScreen(LocalizationManager& localization,
                                                 std::function<void()> onContinueWithWatcher,
                                                 std::function<void()> onSkipWatcher, QWidget* parent)
    : QWidget(parent)
{
    // Two halves of equal stretch: the looping video on the left, and the texts and the two choice
    // buttons on the right.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(40, 80, 40, 40);
    row->setSpacing(32);
    video_ = new LoopingVideoView(QStringLiteral("onboarding_watcher"));
    video_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addWidget(video_, 1);

    auto* column = new QVBoxLayout;
    column->setSpacing(32);
    // The stretches above and below centre the texts and buttons vertically beside the video.
    column->addStretch(1);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(16);
    texts->addWidget(
        onboarding::text(localization, u"onboarding_watcher_title"_key, ui::systemFont(20, QFont::DemiBold)));
    texts->addWidget(onboarding::text(localization, u"onboarding_watcher_subtitle"_key, ui::systemFont(13), 0.5));
    column->addLayout(texts);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(18);
    continueButton_ = new OnboardingButton(onboarding::buttonTitle(localization, u"onboarding_watcher_cta"_key), true,
                                           std::move(onContinueWithWatcher));
    buttons->addLayout(onboarding::centred(continueButton_));
    skipButton_ = new OnboardingSecondaryButton(onboarding::buttonTitle(localization, u"onboarding_watcher_skip"_key),
                                                std::move(onSkipWatcher));
    buttons->addWidget(skipButton_, 0, Qt::AlignHCenter);
    column->addLayout(buttons);
    column->addStretch(1);
    row->addLayout(column, 1);
}

OnboardingReadyScreen::OnboardingReadyScreen(LocalizationManager& localization, int failedCount,
                                             std::function<void()> onComplete, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    column->addStretch(1);
    column->addWidget(onboarding::appIcon(100), 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(onboarding::text(localization, u"onboarding_ready_title"_key, ui::systemFont(26, QFont::Bold)));
    texts->addLayout(onboarding::centred(
        onboarding::text(localization, u"onboarding_ready_subtitle"_key, ui::systemFont(14), 0.5), 40));
    // The note appears only when some items failed; the count is passed to the localized text as
    // its argument.
    if (failedCount > 0) {
        failureNote_ = new LocalizedText(localization, u"onboarding_ready_failed"_key, failedCount);
        failureNote_->setFont(ui::systemFont(13, QFont::Medium));
        failureNote_->setWordWrap(true);
        failureNote_->setAlignment(Qt::AlignCenter);
        QPalette palette = failureNote_->palette();
        // The note's text colour is set through its palette, so it stands out in red against the
        // muted subtitle.
        palette.setColor(QPalette::WindowText, QColor(230, 80, 60));
        failureNote_->setPalette(palette);
        texts->addLayout(onboarding::centred(failureNote_, 40));
    }
    column->addLayout(texts);
    column->addStretch(1);
    // The note is dimmer than the subtitle: 0.4 here against the subtitle's 0.5.
    auto* note = onboarding::text(localization, u"onboarding_ready_finder_note"_key, ui::systemFont(12), 0.5 * 0.8);
    note->setMaximumWidth(420);
    column->addLayout(onboarding::centred(note, 40));
    button_ = new OnboardingButton(onboarding::buttonTitle(localization, u"onboarding_ready_cta"_key), true,
                                   std::move(onComplete));
    addBottomButton(column, button_);
}

// The green "done" badge, drawn at the scale the loading screen animates.
class OnboardingFakeLoadingScreen::Checkmark : public QWidget {
public:
    // Sized to the 64-point badge, larger than the 60-point circle. Paint reads the scale from the
    // owning screen rather than holding it itself.
    explicit Checkmark(const OnboardingFakeLoadingScreen& screen)
        : screen_(screen)
    {
        setFixedSize(badgeHeight, badgeHeight); // room for the spring's overshoot
        ui::setAccessibleNameOf(*this, QStringLiteral("checkmark"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The scale is 0 whenever showCheckmark resets it, so nothing is drawn until the spring's
        // first value arrives.
        const double scale = screen_.checkScale_;
        if (scale <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Painting happens about the centre, so scaling grows the badge outward from the middle of
        // the widget.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        // Opacity follows the scale up to 1, so the badge fades in as it grows but stays opaque
        // when the spring goes past 1.
        painter.setOpacity(std::clamp(scale, 0.0, 1.0));
        const double radius = checkmarkSize / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(checkmarkGreen);
        painter.drawEllipse(QPointF(0, 0), radius, radius);
        QPainterPath tick;
        // Tick points are fractions of the radius, so the tick keeps its shape inside the circle
        // at every scale.
        tick.moveTo(-radius * 0.42, radius * 0.02);
        tick.lineTo(-radius * 0.1, radius * 0.34);
        tick.lineTo(radius * 0.45, -radius * 0.3);
        painter.setPen(QPen(Qt::white, radius * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }

private:
    // The screen that creates this badge; paintEvent reads its checkScale_.
    const OnboardingFakeLoadingScreen& screen_;
};

// The sequence is built from the labels, the checkmark flag and the completion test, before any
// widget exists. This lets the label take its first key from it.
OnboardingFakeLoadingScreen::OnboardingFakeLoadingScreen(LocalizationManager& localization,
                                                         QList<OnboardingLoadingSequence::Label> labels,
                                                         bool showCheckmark, std::function<bool()> isComplete,
                                                         std::function<void()> onComplete, QWidget* parent)
    : QWidget(parent)
    , sequence_(std::move(labels), showCheckmark, std::move(isComplete))
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(24);
    column->addStretch(1);

    badge_ = new QWidget;
    badge_->setFixedHeight(badgeHeight);
    auto* stack = new QStackedLayout(badge_);
    // StackAll shows both holders at once, one over the other, so the spinner and checkmark switch
    // by their own visibility rather than by the stack's current index.
    stack->setStackingMode(QStackedLayout::StackAll);
    spinner_ = new Spinner(32);
    checkmark_ = new Checkmark(*this);
    // Each holder centres its widget across the badge's full width, so the spinner and the smaller
    // checkmark share one centre.
    const auto holding = [](QWidget* widget) {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(widget, 0, Qt::AlignCenter);
        return holder;
    };
    auto* spinnerHolder = holding(spinner_);
    auto* checkHolder = holding(checkmark_);
    stack->addWidget(checkHolder);
    stack->addWidget(spinnerHolder);
    // The badge starts with only the spinner showing; showCheckmark later switches them.
    checkmark_->hide();
    column->addWidget(badge_);

    label_ = onboarding::text(localization, sequence_.currentKey(), ui::systemFont(14, QFont::Medium), 0.5);
    column->addWidget(label_);
    column->addStretch(1);

    connect(&sequence_, &OnboardingLoadingSequence::currentLabelChanged, this, &OnboardingFakeLoadingScreen::showLabel);
    connect(&sequence_, &OnboardingLoadingSequence::showingCheckChanged, this,
            &OnboardingFakeLoadingScreen::showCheckmark);
    // The callback is moved into the lambda and called only when it is non-empty.
    connect(&sequence_, &OnboardingLoadingSequence::completed, this, [onComplete = std::move(onComplete)] {
        if (onComplete)
            onComplete();
    });
}

OnboardingFakeLoadingScreen::~OnboardingFakeLoadingScreen()
{
    // The sequence is a member; stopping it here halts it before the screen's widgets are torn
    // down.
    sequence_.stop();
}

void OnboardingFakeLoadingScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A second show while the sequence runs changes nothing. Only a show after a hide (which stops
    // it) or the first show starts it and resets the badge and label.
    if (sequence_.isRunning())
        return;
    sequence_.start();
    showCheckmark(false);
    showLabel(sequence_.currentLabelIndex());
}

void OnboardingFakeLoadingScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    sequence_.stop();
}

// The new label cross-fades in over 0.25 s.
void OnboardingFakeLoadingScreen::showLabel(int)
{
    label_->setKey(sequence_.currentKey());
    // A fade still running is stopped before its effect is replaced; the new effect below takes
    // over the label.
    if (labelFade_)
        labelFade_->stop();
    auto* effect = new QGraphicsOpacityEffect(label_);
    effect->setOpacity(0);
    // Installing a new effect makes the widget delete any effect it had, along with the old fade's
    // connection to it.
    label_->setGraphicsEffect(effect);
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(labelFadeMs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(value.toDouble()); });
    // Once the fade ends the effect is removed, so the label is drawn with no effect at all.
    connect(fade, &QVariantAnimation::finished, label_, [label = label_] { label->setGraphicsEffect(nullptr); });
    labelFade_ = fade;
    // The animation deletes itself when it stops, whether by finishing or by the stop call above.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// The checkmark replaces the spinner, scaling up from nothing on a spring (response 0.4 s, damping 0.7).
void OnboardingFakeLoadingScreen::showCheckmark(bool showing)
{
    spinner_->setVisible(!showing);
    checkmark_->setVisible(showing);
    // Reset for both cases, so a checkmark shown again starts from nothing and a hidden one keeps
    // no stale scale.
    checkScale_ = 0;
    if (!showing)
        return;
    auto* spring = new SpringAnimation(Spring{0.4, 0.7}, this);
    // Starts just above zero, so the first frame already passes paintEvent's scale <= 0 test.
    spring->setStartValue(0.00001);
    spring->setEndValue(1.0);
    connect(spring, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        checkScale_ = value.toDouble();
        checkmark_->update();
    });
    spring->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace pigmo
