
/*
 * A vertical scroll area of circular swatches in two fixed-width grids. The first is the custom
 * grid: a plus tile followed by the manager's custom colours in reverse of their stored order.
 * Below a separator comes the palette grid, which holds the colours passed in and is filled once.
 * The custom grid is emptied and rebuilt from PalettesManager each time it emits
 * customColorsChanged; the rebuild keeps keyboard focus on the same cell and forms the arrow group
 * again. The plus tile and the remove action only ask the manager to change its list, so the view
 * changes only through that signal. A BottomFade child covers the viewport's last fadeHeight
 * pixels.
 */
#include "ui/controls/PaletteView.h"
#include "services/LocalizationManager.h"
#include "services/PalettesManager.h"
#include "ui/Localized.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/BundleImage.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/PopupPlacement.h"
#include "ui/controls/TabOrder.h"
#include "ui/controls/WidgetRemoval.h"

#include <QEvent>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace pigmo {
namespace {

// The fade over the bottom of a scroll area: the window colour through the inverse of the list's mask, so
// the content looks as if it faded to clear.
class BottomFade : public QWidget {
public:
    // A child of the scroll area, not of its viewport, so it stays put while the content scrolls.
    // It ignores the mouse, so clicks reach the swatches under it.
    explicit BottomFade(QAbstractScrollArea* area)
        : QWidget(area)
        , area_(area)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        area->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // After these events the viewport's geometry may have changed, so the overlay is moved
        // again. Returning false leaves the event to the scroll area.
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
            follow();
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Where the mask lets the list through, nothing is laid over it; where it hides the list, the
        // window colour is.
        const QColor background = area_->palette().color(QPalette::Window);
        // Each stop takes the window colour at alpha times (1 - mask alpha): where the mask is
        // opaque white nothing is painted, and where it is clear the window colour is painted in
        // full. The widget is fadeHeight high, so fadeStart is 0 and the whole overlay runs from
        // clear at the top to window colour at the bottom.
        QLinearGradient fade = PaletteView::topHighlightGradient(height());
        QGradientStops stops = fade.stops();
        for (QGradientStop& stop : stops) {
            QColor over = background;
            over.setAlphaF(background.alphaF() * (1 - stop.second.alphaF()));
            stop.second = over;
        }
        fade.setStops(stops);
        painter.fillRect(rect(), fade);
    }

private:
    void follow()
    {
        const QRect viewport = area_->viewport()->geometry();
        const int h = int(PaletteView::fadeHeight);
        // bottom() is top + height - 1, so bottom() + 1 - h puts the overlay's last row on the
        // viewport's last row. raise() keeps it above the viewport, which is a sibling.
        setGeometry(viewport.left(), viewport.bottom() + 1 - h, viewport.width(), h);
        raise();
    }

    QAbstractScrollArea* area_;
};

// The thin rule between the custom colours and the palette: a capsule of the text colour at 5 %.
class Separator : public QWidget {
public:
    Separator()
    {
        // A 2-pixel bar inset 8 pixels at each side, with a corner radius of 1, which is half its
        // height and gives the capsule shape.
        setFixedHeight(2);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::primaryColor(*this, 0.05));
        const QRectF bar = QRectF(rect()).adjusted(8, 0, -8, 0);
        painter.drawRoundedRect(bar, 1, 1);
    }
};

} // namespace

PaletteView::PaletteView(PalettesManager& palettesManager, LocalizationManager& localization, QList<Color> colors,
                         std::function<void(const Color&)> onSelect, double height, int columns,
                         std::function<Color()> currentColor, QWidget* parent)
    : QScrollArea(parent)
    , palettes_(palettesManager)
    , localization_(localization)
    , onSelect_(std::move(onSelect))
    , height_(height)
    , columns_(std::max(columns, 1))
    , currentColor_(std::move(currentColor))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    ui::useSlimScrollBar(this);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 12, 0, 12);
    stack->setSpacing(8);

    customGrid_ = makeGrid();
    addButton_ = new SymbolButton(QStringLiteral("plus"), height_, 12);
    addButton_->setBackgroundOpacity(0.1);
    addButton_->setSymbolOpacity(0.5);
    setLocalizedAccessibleName(*addButton_, localization_, u"add_custom_color"_key, true);
    // The current colour is read when the tile is clicked. The grid itself is rebuilt only later,
    // when the manager signals the change.
    connect(addButton_, &QAbstractButton::clicked, this, [this] { palettes_.addCustomColor(currentColor_()); });
    auto* separator = new Separator;
    paletteGrid_ = makeGrid();
    QList<QWidget*> swatches;
    for (qsizetype i = 0; i < colors.size(); ++i) {
        swatches.append(makeSwatch(colors[i]));
        // Row-major placement: with 6 columns, the colour at index 7 goes to row 1, column 1.
        paletteGrid_->addWidget(swatches.last(), int(i / columns_), int(i % columns_));
    }
    ui::makeArrowGroup(swatches, columns_); // one Tab stop, arrows inside
    // Both grids are as wide as all their columns, filled from the left, and centred.
    const int gridWidth = int(columns_ * height_ + (columns_ - 1) * gridSpacing);
    for (QGridLayout* grid : {customGrid_, paletteGrid_}) {
        auto* block = new QWidget;
        block->setFixedWidth(gridWidth);
        block->setLayout(grid);
        // The separator goes in just before the palette block, giving the order: custom block,
        // separator, palette block.
        if (grid == paletteGrid_)
            stack->addWidget(separator);
        stack->addWidget(block, 0, Qt::AlignHCenter);
    }
    stack->addStretch(1);
    setWidget(content);
    applyBottomFade(this);

    connect(&palettes_, &PalettesManager::customColorsChanged, this, &PaletteView::rebuildCustomGrid);
    // Until this first build the custom grid is empty, not even holding the plus tile.
    rebuildCustomGrid();
}

QGridLayout* PaletteView::makeGrid()
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(int(gridSpacing));
    grid->setVerticalSpacing(int(gridSpacing));
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return grid;
}

ColorSwatch* PaletteView::makeSwatch(const Color& color, bool custom)
{
    auto* swatch = new ColorSwatch(ColorSwatch::Shape::circle, height_);
    swatch->setColor(ui::qColor(color));
    swatch->nameAfterColor(localization_, color, custom);
    // The colour is captured by value, so a click hands on the colour the swatch was made with.
    connect(swatch, &QAbstractButton::clicked, this, [this, color] { onSelect_(color); });
    return swatch;
}

void PaletteView::rebuildCustomGrid()
{
    // The focus on a custom colour that goes passes to the one in its place (or the last), as in any group.
    const QList<ColorSwatch*> before = customSwatches();
    const auto focused =
        std::find_if(before.cbegin(), before.cend(), [](const QWidget* swatch) { return swatch->hasFocus(); });
    // The +1 maps a position among the custom swatches onto `cells`, where the plus tile sits at
    // 0. A focused plus tile gives -1 and needs nothing, since the tile survives the rebuild.
    // Example: focus on the third swatch (index 2) gives 3. If that colour goes and two remain,
    // min(3, 2) moves focus to the new last swatch.
    const int focusedCell = focused == before.cend() ? -1 : int(focused - before.cbegin()) + 1;
    // Empties the grid item by item. The plus tile is kept and put back; every other widget goes
    // through ui::discard.
    while (QLayoutItem* item = customGrid_->takeAt(0)) {
        if (item->widget() != addButton_)
            ui::discard(item->widget());
        delete item;
    }
    customGrid_->addWidget(addButton_, 0, 0);
    QList<QWidget*> cells{addButton_};
    const QList<Color>& custom = palettes_.customColors();
    int cell = 1;
    // Iterating in reverse puts the last stored colour first, right after the plus tile. With 6
    // columns, cell 1 lands at (0, 1) and cell 6 at (1, 0).
    for (auto it = custom.rbegin(); it != custom.rend(); ++it, ++cell) {
        ColorSwatch* swatch = makeSwatch(*it, true);
        // openContextMenu refuses any swatch without this property, so only custom colours get the
        // remove menu.
        swatch->setProperty("customColor", true);
        swatch->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(swatch, &QWidget::customContextMenuRequested, this,
                [this, swatch](const QPoint& at) { openContextMenu(swatch, swatch->mapToGlobal(at)); });
        customGrid_->addWidget(swatch, cell / columns_, cell % columns_);
        swatch->show(); // as the layout would, and now: the focus may pass to it at once
        cells.append(swatch);
    }
    if (focusedCell > 0)
        cells[std::min(focusedCell, int(cells.size()) - 1)]->setFocus(Qt::OtherFocusReason);
    // The group is built over the new widgets and replaces the one made at the previous rebuild.
    ui::makeArrowGroup(cells, columns_); // the plus tile and the custom colours: one Tab stop, arrows inside
}

QList<ColorSwatch*> PaletteView::customSwatches() const
{
    QList<ColorSwatch*> swatches;
    // Layout items whose widget is not a ColorSwatch, or that have no widget, are skipped.
    for (int i = 0; i < customGrid_->count(); ++i)
        if (auto* swatch = qobject_cast<ColorSwatch*>(customGrid_->itemAt(i)->widget()))
            swatches.append(swatch);
    return swatches;
}

QList<ColorSwatch*> PaletteView::paletteSwatches() const
{
    QList<ColorSwatch*> swatches;
    for (int i = 0; i < paletteGrid_->count(); ++i)
        if (auto* swatch = qobject_cast<ColorSwatch*>(paletteGrid_->itemAt(i)->widget()))
            swatches.append(swatch);
    return swatches;
}

QMenu* PaletteView::openContextMenu(ColorSwatch* swatch, const QPoint& globalPosition)
{
    // Null or non-custom swatches get no menu, and the caller receives nullptr.
    if (!swatch || !swatch->property("customColor").toBool())
        return nullptr;
    // The colour to remove is taken once, when the menu opens, from the swatch's displayed colour.
    const Color color = ui::displayColor(swatch->color());
    auto* menu = new QMenu(this);
    // Deletes itself on close, so repeated right-clicks do not pile up menus under the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(localization_.string(u"remove"_key));
    // The icon is optional; without the symbol image the entry still works.
    if (std::optional<TemplateImage> trash = symbolImage(QStringLiteral("trash")))
        remove->setIcon(QIcon(trash->pixmap({16, 16}, QColor(220, 53, 69), devicePixelRatioF())));
    connect(remove, &QAction::triggered, this, [this, color] { palettes_.removeCustomColor(color); });
    ui::popUpMenu(*menu, globalPosition);
    return menu;
}

QLinearGradient PaletteView::topHighlightGradient(double areaHeight)
{
    QLinearGradient mask(0, 0, 0, areaHeight);
    // Example: an area 200 high with a fade of 30 gives fadeStart 0.85, so the mask is white down
    // to 170 and then fades to clear. An area no taller than fadeHeight fades over its whole
    // height.
    const double fadeStart = areaHeight > fadeHeight ? (areaHeight - fadeHeight) / areaHeight : 0.0;
    mask.setColorAt(0, Qt::white);
    mask.setColorAt(fadeStart, Qt::white);
    mask.setColorAt(1, Qt::transparent);
    return mask;
}

void PaletteView::applyBottomFade(QAbstractScrollArea* area)
{
    // The overlay is parented to the area and dies with it, so nothing needs to be kept.
    new BottomFade(area);
}

} // namespace pigmo
