/*
 * Builds the colour tab and keeps it in step with the view model and the history store. The
 * constructor wraps the model's colour and intensity in bindings that drop non-finite values,
 * hands them to the header and slider controls, and connects styleChanged to refresh and the
 * store's log change to rebuildRecent. refresh pushes the model's current state into every control
 * and marks the chosen swatch. rebuildRecent replaces the recent section inside the scrolling
 * list. A swatch click reaches the model through chooseSwatch.
 */
#include "ui/editor/ColorTab.h"

#include "services/ColorizationViewModel.h"
#include "services/LocalizationManager.h"
#include "services/PalettesManager.h"
#include "storage/ColorizationHistoryStore.h"
#include "ui/Localized.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/HSLSlider.h"
#include "ui/controls/HexColorField.h"
#include "ui/controls/IntensityDotControl.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/PaletteView.h"
#include "ui/controls/TabOrder.h"
#include "ui/controls/WidgetRemoval.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace pigmo {

ColorTab::ColorTab(std::shared_ptr<ColorizationViewModel> colorizer, ColorizationHistoryStore& store,
                   LocalizationManager& localization, QWidget* parent)
    : QWidget(parent)
    , colorizer_(std::move(colorizer))
    , store_(store)
    , localization_(localization)
{
    ColorizationViewModel* model = colorizer_.get();
    // Only finite numbers are written to the model.
    const Binding<HSL> color{[model] { return model->color(); },
                             [model](const HSL& next) {
                                 if (next.isFinite())
                                     model->setColor(next);
                             }};
    const Binding<double> intensity{[model] { return model->intensity(); },
                                    [model](const double& next) {
                                        if (std::isfinite(next))
                                            model->setIntensity(next);
                                    }};

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 6);
    swatch_ = new ColorSwatch(ColorSwatch::Shape::roundedSquare, 20);
    swatch_->setDecorative();
    hexField_ = new HexColorField(color, localization);
    // One dot for each entry of intensities, five in all.
    dots_ = new IntensityDotControl(intensity, {intensities.begin(), intensities.end()}, 20);
    setLocalizedAccessibleName(*dots_, localization_, u"intensity"_key);
    header->addWidget(swatch_);
    header->addWidget(hexField_);
    header->addStretch(1);
    header->addWidget(dots_);
    stack->addLayout(header);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus); // its controls take the focus, and it scrolls to them
    // The content widget takes the viewport's width, and there is never a horizontal scroll bar.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    ui::useSlimScrollBar(scroll_);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(16, 4, 16, 40);
    list_->setSpacing(12);
    auto* sliderStack = new QVBoxLayout;
    sliderStack->setSpacing(0);
    // The three sliders edit single channels through bindings derived from the same colour
    // binding, so their writes also pass the finite check.
    const HSLBindings channels = HSLBindings::over(color);
    for (HSLComponent component : {HSLComponent::hue, HSLComponent::saturation, HSLComponent::lightness}) {
        sliders_[size_t(component)] = new HSLSlider(channels, component, localization);
        sliderStack->addWidget(sliders_[size_t(component)]);
    }
    list_->addLayout(sliderStack);
    // The presets are built once. The list holds the slider stack at index 0 and the presets after
    // it, with the recent section later inserted between them.
    presetSection_ = makeSection(u"presets"_key, presetColors());
    list_->addWidget(presetSection_);
    list_->addStretch(1);
    scroll_->setWidget(content);
    PaletteView::applyBottomFade(scroll_);
    stack->addWidget(scroll_, 1);

    // The log is read on a worker when it is not loaded yet; the recent colours appear when it is published.
    if (store_.chronologicalLogLoaded())
        rebuildRecent();
    else
        store_.loadChronologicalLogInBackground();
    connect(model, &ColorizationViewModel::styleChanged, this, &ColorTab::refresh);
    connect(&store_, &ColorizationHistoryStore::chronologicalLogChanged, this, &ColorTab::rebuildRecent);
    refresh();
}

ColorTab::~ColorTab() = default;

QList<HSL> ColorTab::recentColors(const QList<HistoryLogEntry>& log)
{
    QList<HSL> recent;
    QSet<long long> buckets;
    // Walks the log from its end to its start, taking the last entries first, and stops at 12
    // colours.
    for (auto it = log.rbegin(); it != log.rend() && recent.size() < maxRecentColors; ++it) {
        const HSL& color = it->data.color;
        // Non-finite hues, and hues beyond 1e15 in magnitude, are skipped, so the conversion to
        // long long below stays in range.
        if (!std::isfinite(color.hue) || std::abs(color.hue) > 1e15)
            continue;
        // Truncation is toward zero. 47.9 gives trunc(9.58) × 5 = 45. Both -3 and 3 give bucket 0,
        // so they share it. 365 gives 365, apart from 5, because hues are not wrapped.
        const long long bucket = (long long)std::trunc(color.hue / 5) * 5;
        // The first colour met in a bucket wins; later entries in the same bucket are dropped.
        if (buckets.contains(bucket))
            continue;
        buckets.insert(bucket);
        recent.append(color);
    }
    return recent;
}

QList<HSL> ColorTab::presetColors()
{
    QList<HSL> presets;
    // Colours that HSL::fromColor cannot convert are skipped, so there can be fewer presets than
    // palette colours.
    for (const Palette& palette : PalettesManager::palettes())
        for (const Color& color : palette.colors)
            if (std::optional<HSL> hsl = HSL::fromColor(color))
                presets.append(*hsl);
    return presets;
}

QWidget* ColorTab::makeSection(const QString& titleKey, const QList<HSL>& colors, bool custom)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* title = new LocalizedText(localization_, titleKey);
    title->setFont(ui::systemFont(11, QFont::Medium));
    title->setForeground(ui::primary(0.25));
    column->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(11);
    grid->setVerticalSpacing(11);
    QList<QWidget*> swatches;
    for (qsizetype i = 0; i < colors.size(); ++i) {
        // A copy of the colour is captured by the click lambda, so the swatch stays valid after
        // recent_ is replaced.
        const HSL entry = colors[i];
        auto* swatch = new ColorSwatch(ColorSwatch::Shape::circle, swatchSide);
        swatch->setColor(ui::qColor(entry.color()));
        swatch->setBorderOpacity(0.1);
        swatch->nameAfterColor(localization_, entry.color(), custom);
        connect(swatch, &QAbstractButton::clicked, this, [this, entry] { chooseSwatch(entry); });
        // Row-major placement: with 10 columns, swatch 13 goes to row 1, column 3.
        grid->addWidget(swatch, int(i / swatchColumns), int(i % swatchColumns));
        swatches.append(swatch);
    }
    ui::makeArrowGroup(swatches, swatchColumns); // one Tab stop, arrows inside
    // The trailing stretch keeps the swatches packed at the leading edge instead of spread across
    // the width.
    auto* leading = new QHBoxLayout;
    leading->addLayout(grid);
    leading->addStretch(1);
    column->addLayout(leading);
    return section;
}

QList<ColorSwatch*> ColorTab::recentSwatches() const
{
    // recentSection_ is null when the log yields no colours.
    return recentSection_ ? recentSection_->findChildren<ColorSwatch*>() : QList<ColorSwatch*>{};
}

QList<ColorSwatch*> ColorTab::presetSwatches() const
{
    return presetSection_->findChildren<ColorSwatch*>();
}

void ColorTab::chooseSwatch(const HSL& color)
{
    // Passed once through the display colour and back, as every colour the pickers apply.
    if (std::optional<HSL> applied = HSL::fromColor(color.color()); applied && applied->isFinite())
        colorizer_->setColor(*applied);
}

void ColorTab::rebuildRecent()
{
    recent_ = recentColors(store_.chronologicalLog());
    // The old section is discarded first. recentSection_ stays null if the new list is empty, so
    // recentSwatches then returns nothing.
    ui::discard(recentSection_);
    recentSection_ = nullptr;
    if (recent_.isEmpty())
        return;
    recentSection_ = makeSection(u"recently_used"_key, recent_, true);
    // recentSection_ is already set here, so the new swatches are marked before they appear.
    showChosenSwatch();
    // Index 1 places the section after the slider stack and before the presets.
    list_->insertWidget(1, recentSection_);
}

void ColorTab::refresh()
{
    // Every control is reread from the model, because the tab holds no copy of the style.
    swatch_->setColor(ui::qColor(colorizer_->color().color()));
    hexField_->refresh();
    for (HSLSlider* row : sliders_)
        row->refresh();
    dots_->update();
    showChosenSwatch();
}

void ColorTab::showChosenSwatch()
{
    // Compared as hex strings, so every swatch whose display colour rounds to the model's hex is
    // marked, possibly more than one.
    const QString chosen = colorizer_->color().color().hexString();
    for (ColorSwatch* swatch : presetSwatches() + recentSwatches())
        swatch->setChosen(ui::displayColor(swatch->color()).hexString() == chosen);
}

void ColorTab::showEvent(QShowEvent* event)
{
    // The timer uses the field as its context, so the delayed clearFocus is dropped if the field
    // is destroyed first.
    QWidget::showEvent(event);
    // Shortly after the tab appears its hexadecimal field is not focused.
    QTimer::singleShot(100, hexField_, [field = hexField_] { field->clearFocus(); });
}

} // namespace pigmo
