/*
 * Provides the settings menu widgets: a popup list of clickable options with keyboard focus
 * movement, a rounded card background, and a row whose button opens the popup. SettingsMenuRow
 * fills its button face through the fillLabel callback and derives the button's accessible
 * description from the labels it contains. Each opening creates a fresh SettingsMenuPopup on the
 * window, fills it through fillMenu_ and places it at the button. The popup emits closed whenever
 * it hides; the row then moves it to closedMenu_, emits menuClosed, and discards it only when the
 * next menu opens.
 */
#include "ui/settings/SettingsMenu.h"

#include "services/LocalizationManager.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/PopupPlacement.h"
#include "ui/controls/TextTint.h"
#include "ui/controls/WidgetRemoval.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace pigmo {

SettingsMenuPopup::SettingsMenuPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    // A press outside only closes the menu: pressed on the row's own button it must not reopen it.
    setAttribute(Qt::WA_NoMouseReplay);
    setMinimumWidth(menuWidth);
    ui::setAccessibleRole(*this, QAccessible::PopupMenu);
    // Options are stacked in this column with 8 px between them, in the order addOption is called.
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 8, 0, 8);
    column_->setSpacing(8);
}

// Whether an option shows its checkmark: one that is there and not hidden on purpose.
bool SettingsMenuPopup::showsCheckmark(const QWidget& option)
{
    for (const SymbolView* symbol : option.findChildren<SymbolView*>()) {
        // WA_WState_ExplicitShowHide tells a hide() call apart from a symbol merely not shown yet,
        // so a checkmark inside a popup that has not appeared still counts.
        const bool hiddenOnPurpose = symbol->isHidden() && symbol->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (symbol->systemName() == QStringLiteral("checkmark") && !hiddenOnPurpose)
            return true;
    }
    return false;
}

PlainButton* SettingsMenuPopup::addOption(const std::function<void(QHBoxLayout& row)>& fill,
                                          std::function<void()> action)
{
    auto* option = new PlainButton(this);
    option->setBackground(std::nullopt, 6);
    auto* row = new QHBoxLayout(option);
    row->setContentsMargins(12, 8, 12, 8);
    // The caller builds the option's contents; labels and symbols added here are read just below
    // for its name and checked state.
    fill(*row);
    option->makeChildrenTransparent();
    ui::setAccessibleRole(*option, QAccessible::MenuItem);
    ui::setAccessibleChecked(*option, showsCheckmark(*option)); // before it is named and first read
    QStringList words;
    // The accessible name joins the non-empty label texts with spaces, in findChildren order.
    for (const QLabel* label : option->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            words.append(label->text());
    }
    ui::setAccessibleNameOf(*option, words.join(u' '));
    // The action runs on each click; the popup is not closed here.
    connect(option, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    column_->addWidget(option);
    options_.append(option);
    return option;
}

void SettingsMenuPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1 px outline lands on pixel centres and is not clipped at the
    // edges.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = ui::continuousRoundedRect(bounds, 10);
    painter.fillPath(shape, palette().color(QPalette::Window));
    painter.setPen(QPen(ui::primaryColor(*this, 0.15), 1));
    painter.drawPath(shape);
}

void SettingsMenuPopup::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // The first option takes focus so arrow keys and Return work at once.
    if (!options_.isEmpty())
        options_.first()->setFocus(Qt::PopupFocusReason);
}

void SettingsMenuPopup::keyPressEvent(QKeyEvent* event)
{
    // current is -1 when the focused widget is not one of the options.
    const int current = int(options_.indexOf(qobject_cast<PlainButton*>(focusWidget())));
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no option focused, Return does nothing.
        if (current >= 0)
            options_[current]->click();
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!options_.isEmpty()) {
            const int step = event->key() == Qt::Key_Down ? 1 : -1;
            // Adding the size keeps the sum non-negative before the modulo, so focus wraps: with 3
            // options, Up from index 0 gives (0 - 1 + 3) % 3 = 2, Down from index 2 gives (2 + 1 +
            // 3) % 3 = 0.
            const int next = (std::max(current, 0) + step + int(options_.size())) % int(options_.size());
            options_[next]->setFocus(Qt::TabFocusReason);
        }
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void SettingsMenuPopup::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Emitted on every hide, whether by Escape, an outside press or close().
    Q_EMIT closed();
}

SettingsCard::SettingsCard(QWidget* parent)
    : QWidget(parent)
{
}

void SettingsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Every card is a 12 px rounded fill at 5% of the primary colour.
    painter.fillPath(ui::continuousRoundedRect(QRectF(rect()), 12), ui::primaryColor(*this, 0.05));
}

SettingsMenuRow::SettingsMenuRow(LocalizationManager& localization, const QString& titleKey, FillLabel fillLabel,
                                 QWidget* parent)
    : QWidget(parent)
    , fillLabel_(std::move(fillLabel))
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SettingsCard;
    outer->addWidget(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    auto* title = new LocalizedText(localization, titleKey);
    title->setFont(ui::systemFont(13, QFont::DemiBold));
    ui::setTextOpacity(*title, 0.5);
    row->addWidget(title);
    row->addStretch(1);
    button_ = new PlainButton;
    button_->setBackground(std::nullopt, 6);
    labelRow_ = new QHBoxLayout(button_);
    labelRow_->setContentsMargins(4, 2, 4, 2);
    labelRow_->setSpacing(8);
    row->addWidget(button_);
    // The button gets its face and description before it is first shown.
    refreshLabel();
    connect(button_, &QAbstractButton::clicked, this, [this] { setMenuPresented(!isMenuPresented()); });
    connect(&localization, &LocalizationManager::currentLanguageChanged, this, [this, title] {
        ui::setAccessibleNameOf(*button_, title->text());
        // Both the open menu and the kept closed one are renamed, since either may still be read.
        for (SettingsMenuPopup* menu : {menu_.data(), closedMenu_.data()}) {
            if (menu)
                ui::setAccessibleNameOf(*menu, title->text());
        }
    });
    ui::setAccessibleNameOf(*button_, title->text());
}

void SettingsMenuRow::refreshLabel()
{
    // Every item of the old face is removed and its widget discarded before fillLabel rebuilds it.
    while (QLayoutItem* item = labelRow_->takeAt(0)) {
        ui::discard(item->widget());
        delete item;
    }
    fillLabel_(*labelRow_);
    button_->makeChildrenTransparent();
    button_->updateGeometry();
    // The row's button is named by the row's title and described by the value it shows.
    QStringList value;
    for (int index = 0; index < labelRow_->count(); ++index) {
        QWidget* shown = labelRow_->itemAt(index)->widget();
        // Each item contributes the widget itself when it is a label, followed by the labels
        // inside it.
        QList<QLabel*> labels = shown ? shown->findChildren<QLabel*>() : QList<QLabel*>();
        if (auto* label = qobject_cast<QLabel*>(shown))
            labels.prepend(label);
        for (const QLabel* label : std::as_const(labels)) {
            if (!label->text().isEmpty())
                value.append(label->text());
        }
    }
    ui::setAccessibleDescriptionOf(*button_, value.join(u' '));
}

void SettingsMenuRow::setMenuPresented(bool presented)
{
    // Asking for the state already in place does nothing.
    if (presented == isMenuPresented())
        return;
    if (!presented) {
        // Closing goes through hideEvent and closed, so the handler below does the bookkeeping.
        menu_->close();
        return;
    }
    // A closed menu is kept until the next one opens: whoever still holds it (a test, a picture) may read it.
    ui::discard(closedMenu_);
    menu_ = new SettingsMenuPopup(window());
    ui::setAccessibleNameOf(*menu_, button_->accessibleName()); // the row's title
    if (fillMenu_)
        fillMenu_(*menu_);
    // The captured pointer guards against a closed signal from an older popup: only the current
    // menu_ is moved to closedMenu_.
    connect(menu_, &SettingsMenuPopup::closed, this, [this, menu = menu_.data()] {
        if (menu_ != menu)
            return;
        closedMenu_ = menu;
        menu_ = nullptr;
        Q_EMIT menuClosed();
    });
    // Sized to its options first so placement uses the final size.
    menu_->adjustSize();
    ui::placePopup(*menu_, *button_, 4, ui::PopupAlignment::centred);
    menu_->show();
}

} // namespace pigmo
