/*
 * Turns mouse strokes over a camera picture into bits of the owner's row masks and paints the
 * result. Pointer positions become cell indexes through GridHitTest or GridCellsAlong, setCell
 * splits an index into row and column and writes the bit through the derived class's virtuals, and
 * the repaint it requests draws picture and overlay again from the masks. The cell rectangles are
 * shared by hit testing, painting and partial repaints; they are row-major, so an index is row *
 * columns + column throughout. resizeEvent rebuilds them without touching the masks, so a
 * selection survives a resize.
 */
#include "HXRegionGrid.h"

#include "player/control/ControlBitmaps.h"
#include "player/core/PaneEngine.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tl {

namespace {

// The overlay picture's number among the controls' pictures.
constexpr int kOverlayPicture = 188;

}  // namespace

QImage CPanePictureSource::CameraPicture(int camera)
{
    // A null entry is tested before it is dereferenced; the null image returned here ends up as a
    // black background in PaintRegionGrid.
    if (camera < 0 || std::size_t(camera) >= m_panes.size() || !m_panes[std::size_t(camera)])
        return {};
    return m_panes[std::size_t(camera)]->CopyPicture();
}

std::vector<QRect> GridCellRects(QSize client, int columns, int rows)
{
    std::vector<QRect> cells;
    if (columns <= 0 || rows <= 0)
        return cells;
    // A client 100 pixels wide with 8 columns gives cells of 12, leaving 4 pixels outside the
    // grid. A client narrower than its column count gives width 0: such cells hold no point and
    // are skipped in painting.
    const int w = std::max(client.width(), 0) / columns;
    const int h = std::max(client.height(), 0) / rows;
    cells.reserve(std::size_t(columns) * std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            cells.emplace_back(c * w, r * h, w, h);
    }
    return cells;
}

int GridHitTest(const std::vector<QRect>& cells, QPoint point)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // QRect counts its right and bottom edges as inside but places them at left + width - 1,
        // so neighbouring cells share no pixel and one match is enough.
        if (cells[i].contains(point))
            return int(i);
    }
    return -1;
}

std::vector<int> GridCellsAlong(const std::vector<QRect>& cells, QPoint from, QPoint to)
{
    std::vector<int> out;
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    // One sample a pixel along the longer axis: no cell is stepped over.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    // Neither a cell nor the -1 of a miss, so the first sample is always looked at.
    int previous = -2;
    for (int i = 0; i <= steps; ++i) {
        QPoint p = from;
        // With both ends equal there is one sample, and the division by steps must be skipped.
        if (steps > 0) {
            // From (0,0) to (4,2) there are 4 steps, and the samples after the start are (1,1),
            // (2,1), (3,2) and (4,2).
            p = QPoint(from.x() + int(std::lround(double(dx) * i / steps)),
                       from.y() + int(std::lround(double(dy) * i / steps)));
        }
        const int cell = GridHitTest(cells, p);
        if (cell == previous)
            continue;
        previous = cell;
        if (cell >= 0 && std::find(out.begin(), out.end(), cell) == out.end())
            out.push_back(cell);
    }
    return out;
}

void PaintRegionGrid(QPainter& painter, QSize client, const QImage& picture, const std::vector<QRect>& cells,
                     const std::function<bool(int)>& selected)
{
    const QRect all(QPoint(0, 0), client);
    if (picture.isNull()) {
        painter.fillRect(all, Qt::black);
    } else {
        // Stretched without smoothing, every pixel a copy of one source pixel.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(all, picture);
    }
    const QImage& overlay = KeyedControlBitmap(kOverlayPicture);
    if (overlay.isNull())
        return;
    // A cell larger than the overlay picture repeats it from its corner.
    QBrush brush(overlay);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].isEmpty() || !selected(int(i)))
            continue;
        // A brush pattern starts at the painter's origin, not at the filled rectangle. Moving it
        // to the cell's corner makes the overlay look the same in every cell.
        brush.setTransform(QTransform::fromTranslate(cells[i].left(), cells[i].top()));
        painter.fillRect(cells[i], brush);
    }
}

// The cells start as null rectangles, already at full count: until the first resize no point hits
// them, yet setCell can index them.
CHXRegionGrid::CHXRegionGrid(int columns, int rows, bool handOnMove, QWidget* parent)
    : QWidget(parent), m_columns(columns), m_rows(rows), m_handOnMove(handOnMove),
      m_cells(std::size_t(columns) * std::size_t(rows))
{
    // Without tracking, moves arrive only while a button is held, and the hand could not follow
    // the pointer.
    setMouseTracking(true);
    // Qt then leaves the background unerased, which works because Render covers the whole client.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CHXRegionGrid::~CHXRegionGrid() = default;

bool CHXRegionGrid::IsSelected(int cell) const
{
    if (!HasMasks() || cell < 0 || cell >= CellCount())
        return false;
    return RowBit(cell / m_columns, cell % m_columns);
}

void CHXRegionGrid::SelectAll()
{
    if (!HasMasks())
        return;
    FillRows(true);
    update();
}

void CHXRegionGrid::ClearAll()
{
    if (!HasMasks())
        return;
    FillRows(false);
    update();
}

QImage CHXRegionGrid::Render()
{
    // At least one pixel each way, since a painter cannot open on a null image.
    QImage back(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&back);
    const QImage picture = m_source ? m_source->CameraPicture(m_camera) : QImage();
    PaintRegionGrid(p, size(), picture, m_cells, [this](int cell) { return IsSelected(cell); });
    return back;
}

void CHXRegionGrid::paintEvent(QPaintEvent* event)
{
    // Composed off screen and copied in one piece.
    const QImage back = Render();
    QPainter p(this);
    p.setClipRegion(event->region());
    p.drawImage(0, 0, back);
}

void CHXRegionGrid::resizeEvent(QResizeEvent* event)
{
    // The index order must stay that of IsSelected and setCell, which derive row and column from
    // it.
    m_cells = GridCellRects(size(), m_columns, m_rows);
    QWidget::resizeEvent(event);
}

void CHXRegionGrid::setCell(int cell, bool on)
{
    if (!HasMasks() || cell < 0 || cell >= CellCount())
        return;
    const int row = cell / m_columns;
    const int column = cell % m_columns;
    // A drag samples its previous end point again on each move, so the same cell often comes back
    // unchanged.
    if (RowBit(row, column) == on)
        return;
    SetRowBit(row, column, on);
    update(m_cells[std::size_t(cell)]);
}

void CHXRegionGrid::showHand(bool overCell)
{
    if (overCell)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CHXRegionGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        // Nothing is selected yet: the cell follows on a move or the release.
        if (event->button() == Qt::LeftButton && GridHitTest(m_cells, p) >= 0)
            showHand(true);
        m_last = p;
    }
    QWidget::mousePressEvent(event);
}

void CHXRegionGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_handOnMove)
        showHand(GridHitTest(m_cells, p) >= 0);
    const Qt::MouseButtons held = event->buttons();
    const bool left = held & Qt::LeftButton;
    // With both buttons held the left one wins, so a stroke selects.
    const bool right = (held & Qt::RightButton) && !left;
    if (left || right) {
        // Every cell between the previous position and this one, so a quick
        // drag leaves no gaps.
        for (int cell : GridCellsAlong(m_cells, m_last.value_or(p), p))
            setCell(cell, left);
        m_last = p;
    } else {
        // Forgotten once no button is held, or the next drag would paint a line from an old
        // position.
        m_last.reset();
    }
    QWidget::mouseMoveEvent(event);
}

void CHXRegionGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const int cell = GridHitTest(m_cells, p);
    // A click without a move takes effect here. The released button is read from button(), as
    // buttons() no longer contains it.
    if (cell >= 0 && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
        showHand(true);
        setCell(cell, event->button() == Qt::LeftButton);
    }
    // The stroke goes on while the other button is still down.
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton)))
        m_last.reset();
    QWidget::mouseReleaseEvent(event);
}

void CHXRegionGrid::leaveEvent(QEvent* event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

}  // namespace tl
