/*
 * Lays out, paints and drives the cell grid. Each geometry call derives the cell width and height
 * from the widget's current width through cellWidthAt and cellHeightAt, so cellRect, indexAt,
 * heightForWidth and paintEvent always agree on where a cell is. Clicks, arrow keys and assistive
 * presses all move the current cell through setCurrent, which repaints and notifies assistive
 * technologies; clicks, Return/Space and assistive presses also emit activated. The height is
 * pinned to what the rows need at the current width, both in setCount and on every resize.
 */
#include "ui/editor/CellGrid.h"

#include "ui/controls/ControlStyle.h"
#include "ui/controls/FocusRing.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <utility>

namespace pigmo {

CellGrid::CellGrid(Metrics metrics, PaintCell paintCell, QWidget* parent)
    : QWidget(parent)
    , metrics_(std::move(metrics))
    , paintCell_(std::move(paintCell))
{
    // A fixed vertical policy with height-for-width: the layout may give the grid any width, and
    // the grid sets its own height from it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    ui::followKeyboardFocus(*this);
    setCursor(Qt::PointingHandCursor);
}

void CellGrid::setCount(int count)
{
    // A negative count becomes 0. The current and selected cells are clamped to the last cell, so
    // with a count of 0 both become -1; with a count of 5, a current cell of 7 becomes 4.
    count_ = std::max(0, count);
    current_ = std::min(current_, count_ - 1);
    selected_ = std::min(selected_, count_ - 1);
    updateGeometry();
    // The height must follow the new row count now, because resizeEvent only runs when the size
    // actually changes.
    setFixedHeight(heightForWidth(width()));
    update();
}

void CellGrid::setSelectedIndex(int index)
{
    // Any index at or past the count, or below -1, becomes -1 (no selection), so the notification
    // only ever carries -1 or a real cell.
    index = index < count_ ? std::max(index, -1) : -1;
    if (index == selected_)
        return;
    const int previous = std::exchange(selected_, index);
    ui::notifyCellSelection(*this, previous, selected_);
}

QString CellGrid::accessibleCellName(int index) const
{
    // Returns an empty name when no names callback is set or the index is out of range.
    return names_ && index >= 0 && index < count_ ? names_(index) : QString();
}

void CellGrid::pressAccessibleCell(int index)
{
    // Out-of-range presses are ignored; otherwise this acts as a click does: the current cell
    // moves, then activated is emitted.
    if (index < 0 || index >= count_)
        return;
    setCurrent(index);
    Q_EMIT activated(index);
}

void CellGrid::setCurrent(int index)
{
    // The early return avoids a repaint and a duplicate assistive notification when the cell does
    // not change.
    if (index == current_)
        return;
    current_ = index;
    update();
    ui::notifyCurrentCell(*this, current_);
}

void CellGrid::focusInEvent(QFocusEvent* event)
{
    // When focus returns and a current cell already exists, it is announced again. Focus that
    // arrives by the mouse with no current cell leaves it at -1, so no ring is drawn.
    QWidget::focusInEvent(event);
    // Entered by the keyboard, the grid shows where the arrows start: the chosen cell, or the first.
    if (ui::hasKeyboardFocus(*this) && current_ < 0 && count_ > 0)
        setCurrent(std::max(selected_, 0));
    else if (current_ >= 0)
        ui::notifyCurrentCell(*this, current_);
}

double CellGrid::cellWidthAt(double width) const
{
    // A fixed width is used whatever the widget's width. Otherwise the width left after the column
    // gaps is split evenly, never below 1: a width of 300 with 4 columns and spacing 10 gives (300
    // - 30) / 4 = 67.5.
    if (metrics_.cellWidth > 0)
        return metrics_.cellWidth;
    const double free = width - metrics_.columnSpacing * (metrics_.columns - 1);
    return std::max(1.0, free / metrics_.columns);
}

double CellGrid::cellHeightAt(double width) const
{
    // Metrics::cellHeight must be set, because every geometry call invokes it.
    return metrics_.cellHeight(cellWidthAt(width));
}

QRectF CellGrid::cellRect(int index) const
{
    const double cellWidth = cellWidthAt(width());
    const double cellHeight = cellHeightAt(width());
    // Cells fill row by row. With 4 columns, index 6 is row 1, column 2, at x = 2 × (width +
    // columnSpacing).
    const int row = index / metrics_.columns, column = index % metrics_.columns;
    return {column * (cellWidth + metrics_.columnSpacing), row * (cellHeight + metrics_.rowSpacing), cellWidth,
            cellHeight};
}

int CellGrid::indexAt(const QPointF& position) const
{
    const double cellWidth = cellWidthAt(width());
    const double cellHeight = cellHeightAt(width());
    // Flooring by the pitch (cell plus spacing) also maps points inside the gaps to a cell. The
    // contains test below rejects those points.
    const int column = int(std::floor(position.x() / (cellWidth + metrics_.columnSpacing)));
    const int row = int(std::floor(position.y() / (cellHeight + metrics_.rowSpacing)));
    if (column < 0 || column >= metrics_.columns || row < 0)
        return -1;
    const int index = row * metrics_.columns + column;
    // Worked example: with a pitch of 77.5 (67.5 + 10), x = 70 gives column 0, but cell 0 spans 0
    // to 67.5, so the result is -1.
    return index < count_ && cellRect(index).contains(position) ? index : -1;
}

int CellGrid::heightForWidth(int width) const
{
    // Ceiling division: 9 cells in 4 columns make 3 rows. Metrics::columns must be at least 1 here
    // and in every other division by it. Three rows of 67.5 with row spacing 10 give ceil(202.5 +
    // 20) = 223.
    const int rows = (count_ + metrics_.columns - 1) / metrics_.columns;
    if (rows == 0)
        return 0;
    return int(std::ceil(rows * cellHeightAt(width) + (rows - 1) * metrics_.rowSpacing));
}

QSize CellGrid::sizeHint() const
{
    // A fixed-width grid prefers exactly its columns plus gaps; a shared-width grid prefers 300.
    const int w =
        metrics_.cellWidth > 0
            ? int(std::ceil(metrics_.columns * metrics_.cellWidth + (metrics_.columns - 1) * metrics_.columnSpacing))
            : 300;
    return {w, heightForWidth(w)};
}

QSize CellGrid::minimumSizeHint() const
{
    // A fixed grid cannot shrink below its natural width, while a shared grid allows 10 per
    // column. The height is 0 because heightForWidth decides it.
    return {metrics_.cellWidth > 0 ? sizeHint().width() : metrics_.columns * 10, 0};
}

void CellGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The height tracks the new width. It is set only when it differs, so a resize that already
    // has the right height does not set it again.
    const int wanted = heightForWidth(width());
    if (height() != wanted)
        setFixedHeight(wanted);
}

void CellGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = event->rect();
    const double cellHeight = cellHeightAt(width());
    const double rowStep = cellHeight + metrics_.rowSpacing;
    // Only the rows that overlap the exposed rectangle are visited. With a row step of 77.5, an
    // area from 160 to 300 covers rows 2 to 3.
    const int firstRow = std::max(0, int(std::floor(area.top() / rowStep)));
    const int lastRow = int(std::floor(area.bottom() / rowStep));
    paintedCells_ = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < metrics_.columns; ++column) {
            const int index = row * metrics_.columns + column;
            // Every later index is also past the count, so each later row stops at its first
            // column.
            if (index >= count_)
                break;
            const QRectF rect = cellRect(index);
            // Skips cells in a visited row that lie outside the exposed area, such as cells beside
            // a narrow update rectangle.
            if (!rect.intersects(area))
                continue;
            // save/restore keeps each callback's pen, brush and transform from leaking into the
            // next cell and into the focus ring.
            painter.save();
            paintCell_(painter, rect, index);
            painter.restore();
            ++paintedCells_;
        }
    }
    // Drawn after all cells, so the ring lies above them, 2 pixels outside the current cell.
    if (current_ >= 0)
        ui::drawFocusRing(painter, *this, cellRect(current_).adjusted(-2, -2, 2, 2), 6);
}

void CellGrid::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on a cell is accepted and remembered; any other press is left for the
    // parent.
    pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position()) : -1;
    event->setAccepted(pressed_ >= 0);
}

void CellGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = event->button() == Qt::LeftButton ? indexAt(event->position()) : -1;
    // Activation needs the release on the same cell as the press, so dragging off a cell cancels
    // it.
    if (index >= 0 && index == pressed_) {
        setCurrent(index);
        Q_EMIT activated(index);
    }
    pressed_ = -1;
}

void CellGrid::keyPressEvent(QKeyEvent* event)
{
    // An empty grid passes every key on.
    if (count_ == 0)
        return QWidget::keyPressEvent(event);
    int next = current_;
    switch (event->key()) {
    case Qt::Key_Left:
        // From no current cell (-1), Left gives max(0, -2) = 0 and Right gives 0, so the first
        // arrow lands on cell 0.
        next = std::max(0, current_ - 1);
        break;
    case Qt::Key_Right:
        next = std::min(count_ - 1, current_ + 1);
        break;
    case Qt::Key_Up:
        // Up in the first row stays put; from -1 it stays at -1, and the max below turns that into
        // 0.
        next = current_ - metrics_.columns >= 0 ? current_ - metrics_.columns : current_;
        break;
    case Qt::Key_Down:
        next = current_ < 0 ? 0 : std::min(count_ - 1, current_ + metrics_.columns);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no current cell, Enter or Space does nothing and is not passed to the base class.
        if (current_ >= 0)
            Q_EMIT activated(current_);
        return;
    default:
        return QWidget::keyPressEvent(event);
    }
    ui::noteKeyboardNavigation(*this);
    // update() repaints even when the cell did not move, for example Left at cell 0, which
    // setCurrent skips.
    setCurrent(std::max(0, next));
    update();
}

} // namespace pigmo
