/*
 * A rounded search field bound to a shared string. Typing writes the binding. refresh copies the
 * binding back into the field and shows the clear button only for a non-empty query. The clear
 * button empties the binding and then refreshes. retranslate runs on every language change to
 * reset the placeholder and the field's accessible name.
 */
#include "ui/controls/SearchBar.h"

#include "services/LocalizationManager.h"
#include "ui/Localized.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/LocalizedText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace pigmo {

SearchBar::SearchBar(Binding<QString> text, QString placeholderKey, LocalizationManager& localization, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , placeholderKey_(std::move(placeholderKey))
    , localization_(localization)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    auto* glass = new SymbolButton(QStringLiteral("magnifyingglass"), 16, 14);
    glass->setSymbolColor(Qt::gray);
    // The magnifying glass is decoration only: it takes no focus, and clicks pass through it to
    // the bar.
    glass->setFocusPolicy(Qt::NoFocus);
    glass->setAttribute(Qt::WA_TransparentForMouseEvents);
    field_ = new QLineEdit;
    field_->setFrame(false);
    // A transparent base lets the bar's painted rounded fill show through the field.
    QPalette clear = field_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(clear);
    clear_ = new SymbolButton(QStringLiteral("xmark.circle.fill"), 16, 14);
    clear_->setSymbolColor(Qt::gray);
    setLocalizedAccessibleName(*clear_, localization_, u"clear_search"_key);
    row->addWidget(glass);
    row->addWidget(field_, 1);
    row->addWidget(clear_);

    // textEdited fires only for user edits, not for setText in refresh, so refreshing never writes
    // back into the binding.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& query) {
        text_.set(query);
        clear_->setVisible(!query.isEmpty());
    });
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        // The button hides: the focus it had goes to the field, where the next search is typed.
        if (clear_->hasFocus())
            field_->setFocus(Qt::OtherFocusReason);
        // With the binding emptied, refresh clears the field's text and hides the button.
        text_.set(QString());
        refresh();
    });
    connect(&localization_, &LocalizationManager::currentLanguageChanged, this, &SearchBar::retranslate);
    retranslate();
    refresh();
}

void SearchBar::retranslate()
{
    field_->setPlaceholderText(localization_.string(placeholderKey_));
    // The accessible name is the same translated text as the placeholder.
    ui::setAccessibleNameOf(*field_, field_->placeholderText());
}

void SearchBar::refresh()
{
    const QString query = text_.get();
    // Comparing first means an unchanged query leaves the field's cursor and selection where they
    // are.
    if (field_->text() != query)
        field_->setText(query);
    clear_->setVisible(!query.isEmpty());
}

void SearchBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A 10% primary-colour fill in a continuous rounded rectangle of radius 8.
    painter.setBrush(ui::primaryColor(*this, 0.1));
    painter.drawPath(ui::continuousRoundedRect(QRectF(rect()), 8));
}

} // namespace pigmo
