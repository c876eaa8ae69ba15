/*
 * A row of three symbol buttons (home, history and settings) that switch pages through two shared
 * boolean bindings. Each click writes both bindings and then calls refresh. Refresh reads the
 * bindings back and restyles every button, including its accessible checked state. Home counts as
 * selected only when neither binding is true, so the toolbar shows the bindings' values rather
 * than the last button clicked.
 */
#include "ui/controls/MainToolbar.h"

#include "services/LocalizationManager.h"
#include "ui/Localized.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/LocalizedText.h"

#include <QHBoxLayout>

namespace pigmo {

MainToolbar::MainToolbar(Binding<bool> isSettingsOpened, Binding<bool> isHistoryOpened,
                         LocalizationManager& localization, QWidget* parent)
    : QWidget(parent)
    , settingsOpened_(std::move(isSettingsOpened))
    , historyOpened_(std::move(isHistoryOpened))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(4);
    home_ = makeButton(QStringLiteral("house"), u"home"_key, localization);
    history_ = makeButton(QStringLiteral("clock.arrow.circlepath"), u"history"_key, localization);
    settings_ = makeButton(QStringLiteral("gearshape"), u"settings"_key, localization);
    for (SymbolButton* button : {home_, history_, settings_})
        row->addWidget(button, 0, Qt::AlignVCenter);

    // Home clears both flags. History and settings each set their own flag and clear the other, so
    // after any click no more than one of the two is true.
    connect(home_, &QAbstractButton::clicked, this, [this] {
        settingsOpened_.set(false);
        historyOpened_.set(false);
        refresh();
    });
    connect(history_, &QAbstractButton::clicked, this, [this] {
        historyOpened_.set(true);
        settingsOpened_.set(false);
        refresh();
    });
    connect(settings_, &QAbstractButton::clicked, this, [this] {
        settingsOpened_.set(true);
        historyOpened_.set(false);
        refresh();
    });
    // Styles the buttons from whatever the bindings already hold when the toolbar is built.
    refresh();
}

SymbolButton* MainToolbar::makeButton(const QString& symbol, const QString& nameKey, LocalizationManager& localization)
{
    auto* button = new SymbolButton(symbol, 28, 14);
    ui::setAccessibleChecked(*button, false); // checked while its page shows (before it is named and read)
    setLocalizedAccessibleName(*button, localization, nameKey, true);
    return button;
}

// Reads the look that refresh gives a button rather than the bindings. Refresh sets the background
// opacity to 0.08 for a selected button and to 0 for every other.
bool MainToolbar::isSelected(const SymbolButton* button)
{
    return button->backgroundOpacity() > 0;
}

void MainToolbar::refresh()
{
    // If both bindings are true (written elsewhere), both history and settings show as selected
    // and home does not.
    const bool settings = settingsOpened_.get();
    const bool history = historyOpened_.get();
    const std::pair<SymbolButton*, bool> states[] = {
        {home_, !settings && !history}, {history_, history}, {settings_, settings}};
    for (const auto& [button, selected] : states) {
        // Selected: symbol at 0.9 with a faint background. Unselected: symbol at 0.35 with no
        // background.
        button->setSymbolOpacity(selected ? 0.9 : 0.35);
        button->setBackgroundOpacity(selected ? 0.08 : 0);
        ui::setAccessibleChecked(*button, selected);
    }
}

} // namespace pigmo
