/*
 * The editor's bottom bar, which holds three pages in the same rectangle: the save and apply row,
 * a spinner while an apply runs, and a green checkmark badge after a save. showState picks the
 * page from the loading and success flags, and a QVariantAnimation from 0 to 1 drives place, which
 * fades the leaving page out and the new one in while sliding each vertically by transitionOffset.
 * place must run again on each resize, because the pages are positioned by hand and not by a
 * layout. The save button's tooltip and accessible name follow its enabled state and are renamed
 * whenever the folder count or the language changes.
 */
#include "ui/main/BottomBar.h"

#include "services/LocalizationManager.h"
#include "ui/Localized.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/BundleImage.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/Spinner.h"
#include "ui/controls/TextButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace pigmo {
namespace {

const QColor successGreen{52, 199, 89};

// The green checkmark in its faintly green rounded rectangle, as wide as the bar.
class SuccessBadge : public QWidget {
public:
    explicit SuccessBadge(QWidget* parent = nullptr)
        : QWidget(parent)
        , symbol_(symbolImage(QStringLiteral("checkmark.circle.fill")))
    {
        // The symbol's 24 plus 12 of padding above and below, so the badge is 48 high.
        setFixedHeight(24 + 2 * 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = successGreen;
        // The checkmark's own green at 10% alpha makes the faint background.
        fill.setAlphaF(0.1f);
        painter.fillPath(ui::continuousRoundedRect(QRectF(rect()), 12), fill);
        // Without a symbol image, only the tinted rectangle is painted.
        if (symbol_) {
            // A 24 by 24 square centred in the badge, whatever its width.
            const QRectF target(width() / 2.0 - 12, height() / 2.0 - 12, 24, 24);
            symbol_->draw(painter, target, successGreen);
        }
    }

private:
    std::optional<TemplateImage> symbol_;
};

} // namespace

BottomBar::BottomBar(std::function<void()> save, std::function<void()> apply, LocalizationManager& localization,
                     QWidget* parent)
    : QWidget(parent)
    , localization_(localization)
{
    setFixedHeight(height);

    // The row sits at the bottom of the bar, its two buttons centred on each other.
    buttons_ = new QWidget(this);
    auto* bottom = new QVBoxLayout(buttons_);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    auto* row = new QHBoxLayout;
    bottom->addLayout(row);
    row->setSpacing(12);
    save_ = new SymbolButton(QStringLiteral("square.and.arrow.down"), 18 + 2 * 8, 18);
    // The lambda ignores clicked's checked argument and calls its own copy of `save`.
    connect(save_, &QAbstractButton::clicked, this, [save] { save(); });
    row->addWidget(save_, 0, Qt::AlignVCenter);
    apply_ = new TextButton(std::move(apply), std::nullopt, QStringLiteral("change_icons"), 0, ui::windowBackground(),
                            ui::primary(), true, 12, localization);
    // Stretch 1 gives the apply button all the row's width left over beside the save button.
    row->addWidget(apply_, 1, Qt::AlignVCenter);

    loading_ = new QWidget(this);
    auto* centre = new QHBoxLayout(loading_);
    centre->setContentsMargins(0, 0, 0, 0);
    // 20 * 0.7 gives a spinner size of 14.
    spinner_ = new Spinner(20 * 0.7);
    centre->addWidget(spinner_, 0, Qt::AlignCenter);

    success_ = new QWidget(this);
    auto* badgeBox = new QVBoxLayout(success_);
    badgeBox->setContentsMargins(0, 0, 0, 0);
    badgeBox->addStretch();
    auto* badge = new SuccessBadge;
    setLocalizedAccessibleName(*badge, localization_, u"save_folder_designs"_key);
    badgeBox->addWidget(badge);

    pages_ = {buttons_, loading_, success_};
    // At the start only the buttons page shows; the others appear only through place.
    for (QWidget* content : pages_)
        content->setVisible(content == buttons_);
    transition_ = new QVariantAnimation(this);
    transition_->setDuration(transitionMilliseconds);
    transition_->setEasingCurve(QEasingCurve::InOutQuad);
    transition_->setStartValue(0.0);
    transition_->setEndValue(1.0);
    connect(transition_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { place(value.toDouble()); });
    // Placing at 1 when the animation ends hides the leaving page, which place keeps visible only
    // while progress is below 1.
    connect(transition_, &QVariantAnimation::finished, this, [this] { place(1); });
    // While state_ and leaving_ are still equal, this lays out only the buttons page, fully opaque
    // and without an offset.
    place(1);
    // Starts with the save button disabled and named for having no designs.
    setFolderCount(0);
    // The save button's text is read from the current language, so it has to be read again when
    // the language changes.
    connect(&localization_, &LocalizationManager::currentLanguageChanged, this, &BottomBar::nameSaveButton);
}

void BottomBar::showState(bool isLoading, bool isSuccess)
{
    // Success wins over loading: showState(true, true) shows the checkmark.
    const State next = isSuccess ? State::success : isLoading ? State::loading : State::buttons;
    if (next == state_)
        return;
    // A transition cut short jumps to its end; the new one starts from the content shown now.
    transition_->stop();
    // Placing at 1 here hides the page that was leaving in the interrupted transition, so at most
    // two pages are ever visible.
    place(1);
    leaving_ = state_;
    state_ = next;
    // The buttons hide while the apply runs: their focus waits in the bar, and goes back to them after.
    if (page(leaving_)->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    else if (state_ == State::buttons && hasFocus())
        apply_->setFocus(Qt::OtherFocusReason);
    // The new page must be shown before place(0) so that it can fade in from full transparency.
    page(state_)->show();
    place(0);
    transition_->start();
}

bool BottomBar::isInTransition() const
{
    return transition_->state() == QAbstractAnimation::Running;
}

void BottomBar::place(double progress)
{
    const auto set = [this](QWidget* content, double opacity, double offset) {
        // The offset is rounded so the page lands on whole pixels.
        content->setGeometry(rect().translated(0, int(std::lround(offset))));
        ui::setOpacity(*content, opacity);
    };
    for (QWidget* content : pages_)
        content->setVisible(content == page(state_) || (content == page(leaving_) && progress < 1));
    // For example, at progress 0.25 the leaving page is at opacity 0.75 and offset 0.25 ×
    // transitionOffset, and the new page is at opacity 0.25 and offset 0.75 × transitionOffset.
    if (leaving_ != state_)
        set(page(leaving_), 1 - progress, transitionOffset * progress);
    set(page(state_), progress, transitionOffset * (1 - progress));
}

QSize BottomBar::sizeHint() const
{
    return {buttons_->sizeHint().width(), height};
}

QSize BottomBar::minimumSizeHint() const
{
    return {buttons_->minimumSizeHint().width(), height};
}

void BottomBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize in the middle of a transition keeps its current progress instead of jumping to the
    // end.
    place(isInTransition() ? transition_->currentValue().toDouble() : 1);
}

void BottomBar::setFolderCount(int count)
{
    apply_->setCount(count);
    // Save is available only when there is at least one folder.
    save_->setEnabled(count > 0);
    // Must run after setEnabled, because the name is chosen from the enabled state.
    nameSaveButton();
}

void BottomBar::nameSaveButton()
{
    const QString help =
        localization_.string(save_->isEnabled() ? u"save_folder_designs"_key : u"no_designs_to_save"_key);
    save_->setToolTip(help);
    ui::setAccessibleNameOf(*save_, help);
}

} // namespace pigmo
