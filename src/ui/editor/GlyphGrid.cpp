/*
 * Shows a grid of icon glyphs whose images come from a shared lazy cache keyed by icon, colour and
 * pixel ratio. Icons with nothing to draw, or whose image already failed for the current key, are
 * left out when the list is set. Painting records each cell's key, so later cache results are
 * matched to cells. When a render fails, that icon is removed from the grid. The chosen icon is
 * found again through the stored callback after every change to the list.
 */
#include "ui/editor/GlyphGrid.h"

#include "render/IconImage.h"
#include "ui/controls/BundleImage.h"
#include "ui/controls/ControlStyle.h"
#include "ui/editor/LazyImageCache.h"

#include <QPainter>

#include <cmath>

namespace pigmo {

GlyphGrid::GlyphGrid(LazyImageCache& cache, QWidget* parent)
    : CellGrid(
          {columns, cellSide, columnSpacing, rowSpacing, [](double) { return cellSide; }},
          [this](QPainter& painter, const QRectF& rect, int index) { paintGlyph(painter, rect, index); }, parent)
    , cache_(cache)
    , paintedRatio_(devicePixelRatioF())
{
    // Keys are filled in only as cells paint, so results for icons this grid has not painted cause
    // no repaint.
    connect(&cache_, &LazyImageCache::imageReady, this, [this](const QString& key) {
        if (keys_.contains(key))
            update();
    });
    connect(&cache_, &LazyImageCache::imageFailed, this, &GlyphGrid::dropFailed);
    connect(this, &CellGrid::activated, this, [this](int index) {
        // The index is checked because the list can shrink between a click and its handling.
        if (index >= 0 && index < icons_.size())
            Q_EMIT chosen(icons_[index]);
    });
    setCellNames([this](int index) { return index < icons_.size() ? spokenName(icons_[index]) : QString(); });
}

QString GlyphGrid::spokenName(const Icon& icon)
{
    QString name = icon.name;
    // For example "folder_open.fill" becomes "folder open fill"; simplified() then collapses runs
    // such as "a--b" to "a b".
    for (QChar& c : name) {
        if (c == u'-' || c == u'_' || c == u'.')
            c = u' ';
    }
    return name.simplified();
}

void GlyphGrid::setChosenIcon(std::function<std::optional<Icon>()> chosen)
{
    chosenIcon_ = std::move(chosen);
    showChosen();
}

void GlyphGrid::showChosen()
{
    const std::optional<Icon> icon = chosenIcon_ ? chosenIcon_() : std::nullopt;
    // indexOf gives -1 when the icon is no longer listed, which leaves nothing selected.
    setSelectedIndex(icon ? int(icons_.indexOf(*icon)) : -1);
}

bool GlyphGrid::mayDraw(const Icon& icon)
{
    return icon.imageData || icon.url || icon.systemName || (icon.emoji && !icon.emoji->isEmpty());
}

void GlyphGrid::setIcons(const QList<Icon>& icons)
{
    icons_.clear();
    for (const Icon& icon : icons) {
        // Filters with the ratio of the last paint, which starts at the widget's own ratio.
        const QString key = imageKey(icon, ui::primaryColor(*this), paintedRatio_);
        if (mayDraw(icon) && !cache_.hasFailed(key))
            icons_.append(icon);
    }
    // Every key starts empty until its cell is painted.
    keys_ = QList<QString>(icons_.size());
    setCount(int(icons_.size()));
    showChosen();
}

QString GlyphGrid::imageKey(const Icon& icon, const QColor& color, qreal devicePixelRatio)
{
    // Colour and ratio are part of the key, so a theme or screen change renders new images rather
    // than reusing old ones.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7@%8")
        .arg(icon.name, icon.url ? icon.url->toString() : QString(), icon.systemName.value_or(QString()),
             icon.emoji.value_or(QString()), icon.imageData ? QString::number(qHash(*icon.imageData), 16) : QString(),
             color.name(QColor::HexArgb))
        .arg(devicePixelRatio);
}

std::optional<QImage> GlyphGrid::makeImage(const Icon& icon, const QColor& color, qreal devicePixelRatio)
{
    // Rounded up so the bitmap covers the whole cell at fractional ratios.
    const int side = int(std::ceil(cellSide * devicePixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (icon.imageData || icon.url || icon.systemName) {
        std::shared_ptr<const GlyphPicture> picture = iconPicture(icon);
        if (!picture)
            return std::nullopt;
        TemplateImage(std::move(picture)).draw(painter, QRectF(0, 0, side, side), color);
    } else if (icon.emoji && !icon.emoji->isEmpty()) {
        drawEmoji(painter, *icon.emoji, emojiSize * devicePixelRatio, Qt::black, QPointF(side / 2.0, side / 2.0));
    } else {
        return std::nullopt;
    }
    painter.end();
    // Tells the painter the image's logical size, so it is drawn at cell size rather than at pixel
    // size.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

void GlyphGrid::paintGlyph(QPainter& painter, const QRectF& rect, int index)
{
    const Icon icon = icons_[index];
    const QColor color = ui::primaryColor(*this);
    const qreal ratio = ui::paintingPixelRatio(painter);
    paintedRatio_ = ratio;
    const QString key = imageKey(icon, color, ratio);
    keys_[index] = key;
    if (cache_.hasFailed(key)) { // failed at another ratio or colour before this list was set
        // Queued because dropFailed changes the list and count, which must not happen in the
        // middle of a paint.
        QMetaObject::invokeMethod(
            this, [this, key] { dropFailed(key); }, Qt::QueuedConnection);
        return;
    }
    const QImage image = cache_.image(key, [icon, color, ratio] { return makeImage(icon, color, ratio); });
    if (!image.isNull())
        painter.drawImage(rect, image);
}

void GlyphGrid::dropFailed(const QString& key)
{
    const qsizetype index = keys_.indexOf(key);
    // Unpainted cells hold empty keys, so only failures of painted icons remove anything.
    if (index < 0)
        return;
    icons_.removeAt(index);
    keys_.removeAt(index);
    setCount(int(icons_.size()));
    showChosen();
}

} // namespace pigmo
