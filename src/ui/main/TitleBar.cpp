#include "ui/main/TitleBar.h"

#include "ui/Localized.h"
#include "ui/controls/BundleImage.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/MainToolbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace pigmo {

TitleBar::TitleBar(MainToolbar* toolbar, std::function<void()> back, const LocalizationManager& localization,
                   int height, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    backButton_ = new QToolButton;
    backButton_->setAutoRaise(true);
    setLocalizedAccessibleName(*backButton_, localization, u"onboarding_back"_key, true);
    tintBackArrow();
    backButton_->setIconSize(QSize(16, 16));
    // No frame, except the keyboard's focus ring (a click does not focus it: its policy is Tab focus).
    backButton_->setStyleSheet(QStringLiteral("QToolButton { padding: 0 4px; border: 2px solid transparent; "
                                              "border-radius: 6px; } "
                                              "QToolButton:focus { border-color: palette(highlight); }"));
    connect(backButton_, &QToolButton::clicked, this, std::move(back));
    // The hidden button keeps its place: the toolbar stays centred and never moves as the button comes and goes.
    QSizePolicy keepsItsPlace = backButton_->sizePolicy();
    keepsItsPlace.setRetainSizeWhenHidden(true);
    backButton_->setSizePolicy(keepsItsPlace);
    row->addWidget(backButton_);
    row->addStretch();
    row->addWidget(toolbar);
    row->addStretch();
    // Balances the back button so that the toolbar stays centred.
    auto* balance = new QWidget;
    balance->setFixedWidth(backButton_->sizeHint().width());
    row->addWidget(balance);
}

void TitleBar::tintBackArrow()
{
    if (const std::optional<TemplateImage> arrow = loadBundleSVGImage(QStringLiteral("arrow-left")))
        backButton_->setIcon(arrow->pixmap(QSize(16, 16), ui::primaryColor(*this), devicePixelRatioF()));
}

void TitleBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        tintBackArrow();
}

} // namespace pigmo
