/*
 * Hosts the onboarding flow. An OnboardingFlow holds the current step, and this view builds one
 * screen widget per step, animates between screens and overlays shared chrome: back and forward
 * chevrons, a continue button and progress dots. The flow's stepChanged signal drives showStep.
 * That keeps the outgoing screen in leaving_ while a single animation fades it out and slides the
 * new one in. updateChrome and layOut then place the overlays above the screens. Screens get
 * lambdas that call next(), the flow or finish(), and the two loading screens poll the suggestions
 * model the view owns. Return keys go to the view, which clicks the step's default button unless a
 * transition is running.
 */
#include "ui/onboarding/OnboardingView.h"

#include "services/LocalizationManager.h"
#include "services/OnboardingLoadingSequence.h"
#include "services/OnboardingSuggestionsModel.h"
#include "ui/Localized.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/BundleImage.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/WidgetRemoval.h"
#include "ui/onboarding/OnboardingButtons.h"
#include "ui/onboarding/OnboardingPreferenceScreens.h"
#include "ui/onboarding/OnboardingScreens.h"
#include "ui/onboarding/OnboardingSuggestionsScreen.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace pigmo {

namespace {

constexpr QSize smallestSize{780, 480};
constexpr int chevronSide = 32;
constexpr int navigationTop = 14;
constexpr int navigationSides = 80;
constexpr int footerBottom = 18;
constexpr int footerSpacing = 14;
constexpr int dotSide = 6;
constexpr int dotSpacing = 6;

// A chevron in a 32 × 32 frame: the back one in the text colour at 50 %, the forward one black on a white
// circle.
class Chevron : public QAbstractButton {
public:
    // The image is optional; when it does not load, the forward circle and the focus ring are
    // still drawn.
    Chevron(bool forward, const LocalizationManager& localization, QWidget* parent)
        : QAbstractButton(parent)
        , forward_(forward)
        , image_(loadBundleSVGImage(forward ? QStringLiteral("chevron-right") : QStringLiteral("chevron-left")))
    {
        setFixedSize(chevronSide, chevronSide);
        setFocusPolicy(Qt::StrongFocus);
        ui::followKeyboardFocus(*this);
        setCursor(Qt::PointingHandCursor);
        setLocalizedAccessibleName(*this, localization, forward ? u"onboarding_next"_key : u"onboarding_back"_key);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = ui::primaryColor(*this, 0.5);
        // Forward: a white circle, grey while pressed, with a black glyph. Back: no circle, the
        // glyph darkens from 50 % to 80 % while pressed.
        if (forward_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? QColor(230, 230, 230) : QColor(Qt::white));
            painter.drawEllipse(QRectF(rect()));
            color = Qt::black;
        } else if (isDown()) {
            color = ui::primaryColor(*this, 0.8);
        }
        const double glyph = forward_ ? 16 : 19;
        // The glyph is centred in the frame; a forward glyph of 16 sits 8 points in from each
        // edge.
        const QRectF target(QPointF((width() - glyph) / 2, (height() - glyph) / 2), QSizeF(glyph, glyph));
        if (image_) {
            // The semibold weight of the symbol font: the stroke drawn once more, a hair to the side.
            image_->draw(painter, target, color);
            image_->draw(painter, target.translated(0.4, 0), color);
        }
        // A focus ring with radius half the side follows the round frame.
        ui::drawFocusRing(painter, *this, QRectF(rect()), chevronSide / 2.0);
    }

private:
    bool forward_;
    std::optional<TemplateImage> image_;
};

// The step's position as an integer; the dots and their accessible value number steps from it.
int raw(OnboardingStep step)
{
    return static_cast<int>(step);
}

} // namespace

// The seven progress dots, welcome to folder access: the current one at 70 % of the text colour, the
// others at 20 %. Assistive technologies read them as a progress bar named "Step 3 of 7", of value 3 between 0
// and 7: the share of the way done at the step, which a screen reader says as a percentage (the last, 100 %).
class OnboardingView::Dots : public QWidget, public ui::AccessibleValue {
public:
    Dots(const OnboardingView& view, QWidget* parent)
        : QWidget(parent)
        , view_(view)
    {
        // Dots of 6 with 6 between and none after the last. For the seven dots, 7 × 12 − 6 = 78
        // points wide.
        setFixedSize(OnboardingFlow::progressDotCount * (dotSide + dotSpacing) - dotSpacing, dotSide);
        // Mouse-transparent, so the dots never block clicks meant for the screen under them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Names the dots after the step shown, in the current language, and tells assistive technologies.
    void follow(const LocalizationManager& localization)
    {
        // The shown number is 1-based: the step at index 2 is called step 3.
        const QString step = QString::number(raw(view_.step()) + 1);
        // The localized string uses positional placeholders, replaced textually: the first with
        // the step number, the second with the dot count.
        ui::setAccessibleNameOf(
            *this, localization.string(u"onboarding_step"_key)
                       .replace(QStringLiteral("%1$lld"), step)
                       .replace(QStringLiteral("%2$lld"), QString::number(OnboardingFlow::progressDotCount)));
        ui::notifyValueChanged(*this);
        update();
    }

    QAccessible::Role accessibleValueRole() const override { return QAccessible::ProgressBar; }
    double accessibleValue() const override { return raw(view_.step()) + 1; }
    Range accessibleRange() const override { return {0, OnboardingFlow::progressDotCount, 1}; }
    void setAccessibleValue(double) override {} // the steps change by the buttons only
    QString accessibleValueText() const override { return accessibleName(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int index = 0; index < OnboardingFlow::progressDotCount; ++index) {
            // The dot whose index equals the step's index is highlighted; each dot sits at index ×
            // 12.
            painter.setBrush(ui::primaryColor(*this, index == raw(view_.step()) ? 0.7 : 0.2));
            painter.drawEllipse(QRectF(index * (dotSide + dotSpacing), 0, dotSide, dotSide));
        }
    }

private:
    const OnboardingView& view_;
};

// The flow is given the watcher and access check from the services, and the model comes from their
// factory before any screen needs it.
OnboardingView::OnboardingView(Services services, std::function<void()> onComplete, QWidget* parent)
    : QWidget(parent)
    , services_(std::move(services))
    , onComplete_(std::move(onComplete))
    , flow_(std::make_unique<OnboardingFlow>(
          OnboardingFlow::Services{services_.watcher, services_.isFolderAccessGranted}))
    , suggestionsModel_(services_.makeSuggestionsModel())
{
    // The view, not a control, takes the initial focus, so Return presses arrive in keyPressEvent.
    setMinimumSize(smallestSize);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    backButton_ = new Chevron(false, services_.localization, this);
    connect(backButton_, &QAbstractButton::clicked, this, &OnboardingView::goToPreviousStep);
    forwardButton_ = new Chevron(true, services_.localization, this);
    connect(forwardButton_, &QAbstractButton::clicked, this, &OnboardingView::next);
    continueButton_ = new OnboardingButton(
        onboarding::buttonTitle(services_.localization, u"onboarding_continue"_key), true, [this] { next(); }, this);
    dots_ = new Dots(*this, this);
    // Language changes rename the dots even between steps.
    connect(&services_.localization, &LocalizationManager::currentLanguageChanged, dots_,
            [this] { dots_->follow(services_.localization); });

    connect(flow_.get(), &OnboardingFlow::stepChanged, this, &OnboardingView::showStep);
    connect(flow_.get(), &OnboardingFlow::finished, this, [this] {
        if (onComplete_)
            onComplete_();
    });

    // The first screen appears without a transition. It is named but not announced here; showEvent
    // announces it once the view is shown.
    screen_ = makeScreen(flow_->step());
    screen_->show();
    updateChrome();
    nameAfterScreen(false);
}

// The view, which has the focus, is named by the screen's title and described by its other texts, and a
// screen that appears is said whole: a screen reader reads what a sighted user reads.
void OnboardingView::nameAfterScreen(bool say)
{
    QStringList texts;
    // Labels are taken in child order, keeping only those visible within the screen and with text.
    // With none, the name and description are empty.
    for (const QLabel* label : screen_->findChildren<QLabel*>()) {
        if (label->isVisibleTo(screen_) && !label->text().isEmpty())
            texts.append(label->text());
    }
    ui::setAccessibleNameOf(*this, texts.value(0));
    ui::setAccessibleDescriptionOf(*this, texts.mid(1).join(u' '));
    if (say)
        ui::announce(*this, texts.join(u' '));
}

OnboardingView::~OnboardingView()
{
    // The screens refer to the model and the flow: they go first.
    delete screen_.data();
    delete leaving_.data();
}

QWidget* OnboardingView::makeScreen(OnboardingStep step)
{
    LocalizationManager& localization = services_.localization;
    QWidget* screen = nullptr;
    // One screen per step. The loading steps also start the model's work at the moment their
    // screen is made.
    switch (step) {
    case OnboardingStep::welcome:
        screen = new OnboardingWelcomeScreen(localization, [this] { next(); });
        break;
    case OnboardingStep::tutorialDrag:
        screen = new OnboardingTutorialScreen(localization, u"onboarding_tutorial_drag_title"_key,
                                              QStringLiteral("onboarding_drag"));
        break;
    case OnboardingStep::tutorialRightClick:
        screen = new OnboardingTutorialScreen(localization, u"onboarding_tutorial_rightclick_title"_key,
                                              QStringLiteral("onboarding_rightclick"));
        break;
    case OnboardingStep::style:
        screen = new OnboardingStyleScreen(localization, services_.iconStyle);
        break;
    case OnboardingStep::languages:
        screen = new OnboardingLanguagesScreen(localization, services_.languages);
        break;
    case OnboardingStep::watcher:
        screen = new OnboardingWatcherScreen(
            localization, [this] { flow_->chooseWatcher(true); }, [this] { flow_->chooseWatcher(false); });
        break;
    case OnboardingStep::fda:
        screen = new OnboardingFDAScreen(
            localization, services_.fda, [this] { flow_->applyWatcherChoice(); },
            [this] { flow_->continueWithoutAccess(); });
        break;
    case OnboardingStep::setupLoading:
        // The scan starts as the setup loading screen is made. The screen's sequence finishes only
        // once the model reports the scan ready, then moves on with next().
        suggestionsModel_->startScan();
        screen = new OnboardingFakeLoadingScreen(
            localization, OnboardingLoadingSequence::setupLabels(), false,
            [model = suggestionsModel_.get()] { return model->isScanReady(); }, [this] { next(); });
        break;
    case OnboardingStep::suggestions:
        screen = new OnboardingSuggestionsScreen(
            localization, *suggestionsModel_, [this] { next(); }, [this] { skipToReady(); });
        break;
    case OnboardingStep::applyLoading:
        // Applying the selection starts here, and the loading screen moves on once the model
        // reports it done.
        suggestionsModel_->applySelected();
        screen = new OnboardingFakeLoadingScreen(
            localization, OnboardingLoadingSequence::applyLabels(), true,
            [model = suggestionsModel_.get()] { return model->isDoneApplying(); }, [this] { next(); });
        break;
    case OnboardingStep::ready:
        // The failure count is read once when the ready screen is built.
        screen = new OnboardingReadyScreen(localization, suggestionsModel_->failedCount(), [this] { finish(); });
        break;
    }
    screen->setParent(this);
    screen->setGeometry(rect());
    // A new screen is lowered beneath its siblings, so it sits under any leaving screen and under
    // the chrome.
    screen->lower();
    return screen;
}

// The old screen fades out; after it, the new one slides in from the side the move came from, fading in.
// A move while a transition runs drops the screen that was coming in.
void OnboardingView::showStep(OnboardingStep step, OnboardingFlow::Direction direction, bool skipped)
{
    // A running transition is stopped; it deletes itself on stopping.
    if (slide_)
        slide_->stop();
    // The screen that was still fading out is dropped at once. The current screen becomes the
    // leaving one and gets a fresh effect at full opacity.
    ui::discard(leaving_);
    leaving_ = screen_;
    if (leaving_) {
        // The leaving screen lies above the new one, so it is made transparent to the mouse,
        // letting clicks reach the new screen during the fade.
        leaving_->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* effect = new QGraphicsOpacityEffect(leaving_);
        leaving_->setGraphicsEffect(effect);
    }

    screen_ = makeScreen(step);
    auto* screenEffect = new QGraphicsOpacityEffect(screen_);
    screenEffect->setOpacity(0);
    screen_->setGraphicsEffect(screenEffect);
    screen_->show();
    updateChrome();
    // The new screen is announced only while the view is visible.
    nameAfterScreen(isVisible());
    setFocus();

    // A skipped move splits skipMs evenly between fading out and fading in, with no slide.
    // Otherwise the fade-out lasts fadeOutMs and the slide-in lasts slideInMs.
    const int outMs = skipped ? skipMs / 2 : fadeOutMs;
    const int inMs = skipped ? skipMs / 2 : slideInMs;
    // A backward move starts the new screen at a negative offset, so it comes in from the left; a
    // forward move brings it in from the right.
    const double from = direction == OnboardingFlow::Direction::backward ? -slideDistance : slideDistance;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Unskipped, the duration is fadeOutMs + (slideInDelayMs − fadeOutMs) + slideInMs =
    // slideInDelayMs + slideInMs. The slide-in therefore starts at slideInDelayMs. Skipped, the
    // duration is skipMs, and the fade-in starts as the fade-out ends.
    animation->setDuration(outMs + (skipped ? 0 : slideInDelayMs - fadeOutMs) + inMs);
    const double total = animation->duration();
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this, outMs, inMs, total, from, skipped](const QVariant& value) {
                // The animation runs 0 to 1; multiplying by the duration gives milliseconds
                // elapsed.
                const double elapsed = value.toDouble() * total;
                if (leaving_) {
                    // The fade-out runs over the first outMs milliseconds and then holds at fully
                    // transparent.
                    const double t = std::clamp(elapsed / outMs, 0.0, 1.0);
                    const QEasingCurve out(skipped ? QEasingCurve::InOutQuad : QEasingCurve::InQuad);
                    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(leaving_->graphicsEffect()))
                        effect->setOpacity(1 - out.valueForProgress(t));
                }
                // The incoming phase always ends with the animation, occupying its last inMs
                // milliseconds.
                const double start = total - inMs;
                const double t = std::clamp((elapsed - start) / inMs, 0.0, 1.0);
                const QEasingCurve in(skipped ? QEasingCurve::InOutQuad : QEasingCurve::OutQuad);
                const double progress = in.valueForProgress(t);
                // The offset eases from the starting side to 0; the current value is kept so
                // layOut can place the screen correctly during a resize mid-slide.
                slideOffset_ = skipped ? 0 : from * (1 - progress);
                if (screen_) {
                    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(screen_->graphicsEffect()))
                        effect->setOpacity(progress);
                    screen_->move(qRound(slideOffset_), 0);
                }
            });
    // At the end, the leaving screen goes, and the new screen loses its effect and rests at its
    // normal place.
    connect(animation, &QVariantAnimation::finished, this, [this] {
        ui::discard(leaving_);
        leaving_ = nullptr;
        slideOffset_ = 0;
        if (screen_) {
            screen_->setGraphicsEffect(nullptr);
            screen_->move(0, 0);
        }
    });
    // Kept so a later move can stop it and isTransitioning can ask whether it runs.
    slide_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget* OnboardingView::progressDots() const
{
    return dots_;
}

bool OnboardingView::isTransitioning() const
{
    return slide_ && slide_->state() == QAbstractAnimation::Running;
}

// Which of the chevrons, the continue button and the dots the step shows.
void OnboardingView::updateChrome()
{
    const OnboardingStep step = flow_->step();
    // Each overlay's visibility is decided by the flow for this step.
    backButton_->setVisible(OnboardingFlow::showsBackButton(step));
    forwardButton_->setVisible(OnboardingFlow::showsForwardButton(step));
    continueButton_->setVisible(OnboardingFlow::showsContinueButton(step));
    dots_->setVisible(OnboardingFlow::showsProgressDots(step));
    dots_->follow(services_.localization);
    // Laid out after the visibility changes, since layOut places the continue button according to
    // whether the dots show.
    layOut();
    // Raised last, so the chevrons, button and dots stay above the screens that makeScreen lowers.
    for (QWidget* overlay : {static_cast<QWidget*>(backButton_), static_cast<QWidget*>(forwardButton_),
                             static_cast<QWidget*>(continueButton_), static_cast<QWidget*>(dots_)})
        overlay->raise();
}

void OnboardingView::layOut()
{
    if (screen_)
        screen_->setGeometry(QRect(QPoint(qRound(slideOffset_), 0), size()));
    if (leaving_)
        leaving_->setGeometry(rect());
    // The chevrons sit 14 from the top and 80 in from each side.
    backButton_->move(navigationSides, navigationTop);
    forwardButton_->move(width() - navigationSides - chevronSide, navigationTop);
    int bottom = height() - footerBottom;
    // For example, at a height of 480 the dots sit at y 456, and the button's bottom edge moves up
    // to 442. Without dots, the button ends 18 above the bottom.
    if (dots_->isVisibleTo(this)) {
        dots_->move((width() - dots_->width()) / 2, bottom - dots_->height());
        bottom -= dots_->height() + footerSpacing;
    }
    // The button is as wide as its maximum allows, leaving at least 32 on each side. At a width of
    // 780 it is at most 716.
    const QSize button(std::min(OnboardingButton::maximumWidth, width() - 64), continueButton_->sizeHint().height());
    continueButton_->setGeometry(QRect(QPoint((width() - button.width()) / 2, bottom - button.height()), button));
}

void OnboardingView::resizeEvent(QResizeEvent*)
{
    layOut();
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(); // Return reaches the view; no control shows a focus ring until the user tabs to it
    // Showing the view announces the whole current screen.
    nameAfterScreen(true);
    // The flow records the step that is current when the view is shown.
    flow_->saveResumeStep();
}

// Return triggers the step's default action: the forward chevron, the continue button, or the screen's
// primary button, when enabled.
QAbstractButton* OnboardingView::defaultButton() const
{
    // The first match wins in this order. On the screen, it is the first OnboardingButton found
    // among its children that is visible within the screen.
    if (forwardButton_->isVisibleTo(this))
        return forwardButton_;
    if (continueButton_->isVisibleTo(this))
        return continueButton_;
    if (!screen_)
        return nullptr;
    for (OnboardingButton* button : screen_->findChildren<OnboardingButton*>()) {
        if (button->isVisibleTo(screen_))
            return button;
    }
    return nullptr;
}

void OnboardingView::keyPressEvent(QKeyEvent* event)
{
    // Only Return and Enter are handled here; all other keys go to the base class.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A Return during a transition, or with no enabled default button, is taken without doing
    // anything.
    if (QAbstractButton* button = defaultButton(); button && button->isEnabled() && !isTransitioning())
        button->click();
}

void OnboardingView::finish()
{
    // Guards against a repeated click on the ready screen, so the flow is finished only once.
    if (completed_)
        return;
    completed_ = true;
    flow_->finish();
}

} // namespace pigmo
