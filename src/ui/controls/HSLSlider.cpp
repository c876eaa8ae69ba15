/*
 * Builds one colour-channel row: a gradient slider and a line edit that both write the same
 * channel binding. Slider edits lead to refresh, which redraws the track and, unless the field
 * itself is writing, rewrites the field's text. Typed text goes through valueOfText into the
 * binding with typing_ set, so the echo does not overwrite what the user is typing. Leaving the
 * field or pressing Return shows the bound value again, and showValue settles a fractional value
 * on the whole number shown while the row is visible.
 */
#include "ui/controls/HSLSlider.h"

#include "services/LocalizationManager.h"
#include "ui/Localized.h"
#include "ui/controls/CustomGradientSlider.h"
#include "ui/controls/LocalizedText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <cmath>
#include <locale.h>
#include <stdlib.h>

namespace pigmo {
namespace {

// Reads a decimal number the same way whatever the process's locale: overflow gives an infinity.
double parseDecimal(const QByteArray& text)
{
    // One C numeric locale shared by every call, so strtod_l always reads '.' as the decimal point
    // whatever setlocale chose.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    // The end pointer is not needed: valueOfText has already matched the whole text against a
    // decimal pattern.
    return strtod_l(text.constData(), nullptr, c);
}

QString accessibleKey(HSLComponent component)
{
    switch (component) {
    case HSLComponent::hue:
        return u"hue"_key;
    case HSLComponent::saturation:
        return u"saturation"_key;
    case HSLComponent::lightness:
        return u"lightness"_key;
    }
    // An enum value outside the three gives an empty key.
    return {};
}

} // namespace

HSLBindings HSLBindings::over(const Binding<HSL>& color)
{
    // Each channel binding holds a copy of the colour binding and a pointer to one HSL member; its
    // setter reads the whole colour, changes that member and writes it back. For example, setting
    // saturation to 40 on {200, 50, 60} writes {200, 40, 60}.
    auto channel = [color](double HSL::*member) {
        return Binding<double>{[color, member] { return color.get().*member; },
                               [color, member](const double& value) {
                                   HSL next = color.get();
                                   next.*member = value;
                                   color.set(next);
                               }};
    };
    return {channel(&HSL::hue), channel(&HSL::saturation), channel(&HSL::lightness)};
}

const Binding<double>& HSLBindings::channel(HSLComponent component) const
{
    switch (component) {
    case HSLComponent::hue:
        return hue;
    case HSLComponent::saturation:
        return saturation;
    case HSLComponent::lightness:
        break;
    }
    // Lightness is the fallback: any value that is neither hue nor saturation returns it.
    return lightness;
}

double HSLSlider::upperBound(HSLComponent component)
{
    return component == HSLComponent::hue ? 360 : 100;
}

std::optional<double> HSLSlider::valueOfText(const QString& text, double upperBound)
{
    // The whole text must match: an optional sign, digits with an optional point or a point with
    // digits, then an optional exponent. Empty text, "12a", "-" and ",5" are rejected.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    const double value = parseDecimal(text.toLatin1());
    if (std::isnan(value))
        return std::nullopt;
    // With bound 100: "150" gives 100, "12.7" gives 12, "-3" and "-0.5" give 0, and "1e999" reads
    // as infinity and gives 100.
    const double limited = std::trunc(std::min(value, upperBound));
    return limited <= 0 ? 0.0 : limited;
}

QString HSLSlider::textOfValue(double value)
{
    if (!std::isfinite(value))
        return {};
    // Truncation toward zero: 199.7 shows "199" and -2.9 shows "-2"; infinities and NaN show an
    // empty field.
    double whole = std::trunc(value);
    if (whole == 0)
        whole = 0; // no "-0"
    return QString::number(whole, 'f', 0);
}

HSLSlider::HSLSlider(HSLBindings channels, HSLComponent component, const LocalizationManager& localization,
                     QWidget* parent)
    : QWidget(parent)
    , channels_(std::move(channels))
    , component_(component)
{
    const double upper = upperBound(component);
    slider_ = new CustomGradientSlider(channels_.channel(component), upper, {}, 20, this);
    slider_->setFixedHeight(24);
    // The step is given as 1/upper: 1/360 for the hue, 1/100 for the other two.
    slider_->setKeyboardStep(1 / upper);
    slider_->setSpokenScale(upper, component == HSLComponent::hue ? QStringLiteral("°") : QStringLiteral("%"));
    setLocalizedAccessibleName(*slider_, localization, accessibleKey(component));

    field_ = new QLineEdit(this);
    field_->setFrame(false);
    field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field_->setTextMargins(0, 0, 0, 0);
    field_->setContentsMargins(4, 4, 4, 4);
    setLocalizedAccessibleName(*field_, localization, accessibleKey(component));
    // A transparent base lets the row's own background show through the field.
    QPalette clear = field_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(clear);
    // Room for the widest value ("360") and the line edit's own inner margins.
    field_->setFixedWidth(std::max(20, field_->fontMetrics().horizontalAdvance(QStringLiteral("360")) + 6) + 8);
    // Watched for FocusOut, so leaving the field shows the bound value again.
    field_->installEventFilter(this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(slider_, 1, Qt::AlignVCenter);
    row->addWidget(field_, 0, Qt::AlignVCenter);

    // textEdited comes only from user edits, not from setText, so showValue writing the field
    // never loops back into takeText.
    connect(field_, &QLineEdit::textEdited, this, &HSLSlider::takeText);
    // Return drops focus and replaces the typed text with the bound value, turning "12.7" into
    // "12".
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        field_->clearFocus();
        showValue();
    });
    connect(slider_, &CustomGradientSlider::editingChanged, this, [this] { refresh(); });
    refresh();
}

void HSLSlider::refresh()
{
    // The base has this component's own channel zeroed and the other two as bound; channelGradient
    // gets that base.
    HSL base = channels_.value();
    switch (component_) {
    case HSLComponent::hue:
        base.hue = 0;
        break;
    case HSLComponent::saturation:
        base.saturation = 0;
        break;
    case HSLComponent::lightness:
        base.lightness = 0;
        break;
    }
    slider_->setGradient(HSL::channelGradient(component_, 20, base));
    // While typing_, the field keeps the user's text, so "12." is not replaced by "12" mid-entry.
    if (!typing_)
        showValue();
}

void HSLSlider::showValue()
{
    const double value = channels_.channel(component_).get();
    field_->setText(textOfValue(value));
    // The field and the colour agree: a shown value with a fraction settles on the whole number shown. The
    // change comes back here through the owner's refresh, then with nothing left to settle.
    if (isVisible() && std::isfinite(value) && std::trunc(value) != value)
        channels_.channel(component_).set(std::trunc(value));
}

void HSLSlider::takeText(const QString& text)
{
    const std::optional<double> value = valueOfText(text, upperBound(component_));
    // Unreadable or partial text such as "" or "-" writes nothing; it stays in the field until
    // focus leaves or Return.
    if (!value)
        return;
    // typing_ brackets the write so any refresh it triggers leaves the field's text alone; the
    // slider is then repainted for its new knob.
    typing_ = true;
    channels_.channel(component_).set(*value);
    typing_ = false;
    slider_->update();
}

void HSLSlider::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // showValue only settles fractions while visible, so showing the row is when a loaded
    // fractional value first gets settled.
    refresh();
}

bool HSLSlider::eventFilter(QObject* watched, QEvent* event)
{
    // The event is not consumed; the base filter still decides.
    if (watched == field_ && event->type() == QEvent::FocusOut)
        showValue();
    return QWidget::eventFilter(watched, event);
}

} // namespace pigmo
