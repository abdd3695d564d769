// The grid editors' common part: a child window laid over a camera's latest
// picture that paints cells of its owner's row masks with the mouse (left
// button selects, right button clears) and marks selected cells with the
// checkered overlay (control picture 188). CHXMaskGrid holds the owner's
// masks; CHXPrivateRgn and CHXMotionRgn give it their dimensions and their
// mask width.
//
// Threads: user-interface thread only. The camera's picture is copied from
// its video pane under the pane's lock (PaneEngine::CopyPicture).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tl {

class PaneEngine;

// Where a grid finds the picture of a camera: the video pane of that camera
// in the pane panel. A null image when the camera has no pane, or its pane is
// idle or has no picture.
class IGridPictureSource {
public:
    virtual ~IGridPictureSource() = default;
    virtual QImage CameraPicture(int camera) = 0;
};

// The pane panel's panes as a picture source: pane i shows camera i; a null
// entry or an index past the end has no pane.
class CPanePictureSource final : public IGridPictureSource {
public:
    explicit CPanePictureSource(std::vector<PaneEngine*> panes) : m_panes(std::move(panes)) {}
    QImage CameraPicture(int camera) override;

private:
    std::vector<PaneEngine*> m_panes;
};

// Cell rectangles of a columns x rows grid over a client area, row-major:
// cell width = width / columns, cell height = height / rows (integer
// division); the leftover pixels at the right and bottom belong to no cell.
std::vector<QRect> GridCellRects(QSize client, int columns, int rows);

// The index of the cell that holds `point`, or -1.
int GridHitTest(const std::vector<QRect>& cells, QPoint point);

// The cells a pointer passes over going from `from` to `to` (both ends
// included), in order, each once; points outside every cell give nothing.
std::vector<int> GridCellsAlong(const std::vector<QRect>& cells, QPoint from, QPoint to);

// Paints the grid: `picture` stretched over the whole client (black without
// one), then the overlay over every cell for which `selected` is true.
void PaintRegionGrid(QPainter& painter, QSize client, const QImage& picture, const std::vector<QRect>& cells,
                     const std::function<bool(int)>& selected);

class CHXRegionGrid : public QWidget {
public:
    ~CHXRegionGrid() override;

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    int CellCount() const { return m_columns * m_rows; }
    const std::vector<QRect>& CellRects() const { return m_cells; }

    // The camera whose picture is drawn underneath; the owner sets it
    // together with the mask pointer and repaints.
    void SetCamera(int camera) { m_camera = camera; }
    int Camera() const { return m_camera; }
    // Where the camera's picture comes from (not owned; null draws black).
    void SetPictureSource(IGridPictureSource* source) { m_source = source; }

    bool IsSelected(int cell) const;
    void SelectAll();
    void ClearAll();

    // The off-screen picture the window shows, painted afresh.
    QImage Render();

protected:
    CHXRegionGrid(int columns, int rows, bool handOnMove, QWidget* parent);

    // The owner's masks, as the derived class holds them. Rows are valid
    // only while HasMasks() is true.
    virtual bool HasMasks() const = 0;
    virtual bool RowBit(int row, int column) const = 0;
    virtual void SetRowBit(int row, int column, bool on) = 0;
    virtual void FillRows(bool on) = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Sets or clears one cell; repaints its rectangle only when it changed.
    void setCell(int cell, bool on);
    void showHand(bool overCell);

    const int m_columns;
    const int m_rows;
    const bool m_handOnMove;
    int m_camera = 0;
    IGridPictureSource* m_source = nullptr;
    std::vector<QRect> m_cells;
    std::optional<QPoint> m_last;  // the previous pointer position of a drag
};

// A grid editor over its owner's row masks of type Row (unsigned): bit c of
// row r is the cell in column c, row r. The owner's Rows rows are edited in
// place; bits past the last column are set and cleared only with the whole
// grid.
template <typename Row, int ColumnCount, int RowCount>
class CHXMaskGrid : public CHXRegionGrid {
public:
    static constexpr int kColumns = ColumnCount;
    static constexpr int kRows = RowCount;

    // The owner's rows (not owned; null edits nothing).
    void SetMasks(Row* rows) { m_rows = rows; }
    Row* Masks() const { return m_rows; }

protected:
    CHXMaskGrid(bool handOnMove, const QString& name, QWidget* parent)
        : CHXRegionGrid(kColumns, kRows, handOnMove, parent)
    {
        setObjectName(name);
    }

    bool HasMasks() const override { return m_rows != nullptr; }
    bool RowBit(int row, int column) const override { return (m_rows[row] >> column) & 1u; }
    void SetRowBit(int row, int column, bool on) override
    {
        const Row bit = Row(Row(1) << column);
        m_rows[row] = on ? Row(m_rows[row] | bit) : Row(m_rows[row] & ~bit);
    }
    // Every bit of every row, those past the last column included.
    void FillRows(bool on) override
    {
        for (int r = 0; r < kRows; ++r)
            m_rows[r] = on ? Row(~Row(0)) : Row(0);
    }

private:
    Row* m_rows = nullptr;
};

}  // namespace tl
