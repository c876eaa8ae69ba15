/*
 * A plain-text label showing the string for a key, optionally with a count passed to the string
 * table, read again whenever the interface language changes; the key and count setters read it
 * again at once. An optional theme foreground is written into the label's palette, resolved
 * against the parent widget, and applied again on palette, parent, polish and show events. The
 * free function gives any widget a localized accessible name, and optionally a matching tooltip,
 * in the same way.
 */
#include "ui/controls/LocalizedText.h"

#include "services/LocalizationManager.h"
#include "ui/controls/AccessibleControls.h"

#include <QEvent>

namespace pigmo {

LocalizedText::LocalizedText(LocalizationManager& localizationManager, QString key, std::optional<qint64> count,
                             QWidget* parent)
    : QLabel(parent)
    , manager_(localizationManager)
    , key_(std::move(key))
    , count_(count)
{
    setTextFormat(Qt::PlainText);
    connect(&manager_, &LocalizationManager::currentLanguageChanged, this, &LocalizedText::retranslate);
    retranslate();
}

void setLocalizedAccessibleName(QWidget& widget, const LocalizationManager& manager, const QString& key,
                                bool withToolTip)
{
    // The key is copied into the lambda and the widget and manager are held by reference; the
    // connection uses the widget as its context, so it is dropped when the widget is destroyed.
    const auto name = [&widget, &manager, key, withToolTip] {
        ui::setAccessibleNameOf(widget, manager.string(key));
        if (withToolTip)
            widget.setToolTip(widget.accessibleName());
    };
    name();
    QObject::connect(&manager, &LocalizationManager::currentLanguageChanged, &widget, name);
}

QString LocalizedText::textOf(const LocalizationManager& manager, const QString& key, std::optional<qint64> count)
{
    return count ? manager.string(key, *count) : manager.string(key);
}

void LocalizedText::setKey(const QString& key)
{
    key_ = key;
    retranslate();
}

void LocalizedText::setCount(std::optional<qint64> count)
{
    count_ = count;
    retranslate();
}

void LocalizedText::setForeground(ui::ThemeColor color)
{
    foreground_ = std::move(color);
    // A label inside a button would otherwise draw in the button's text role.
    setForegroundRole(QPalette::WindowText);
    applyForeground();
}

void LocalizedText::applyForeground()
{
    // setPalette raises a PaletteChange that comes back here through event; applying_ stops that
    // recursion.
    if (!foreground_ || applying_)
        return;
    applying_ = true;
    // Resolved against the parent when there is one, so the colour follows the surroundings the
    // label sits in.
    const QWidget& reference = parentWidget() ? *parentWidget() : *this;
    QPalette colored = palette();
    colored.setColor(QPalette::WindowText, foreground_(reference));
    setPalette(colored);
    applying_ = false;
}

bool LocalizedText::event(QEvent* event)
{
    // The base class handles the event first, so palette and parent are current before the
    // foreground is applied again.
    const bool handled = QLabel::event(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::ParentChange:
    case QEvent::Polish:
    case QEvent::Show:
        applyForeground();
        break;
    default:
        break;
    }
    return handled;
}

void LocalizedText::retranslate()
{
    setText(textOf(manager_, key_, count_));
}

} // namespace pigmo
