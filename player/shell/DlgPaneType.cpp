/*
 * Paints the layout picture with the selected cell highlighted and turns a click into a message
 * posted to the target. Window size, painting and hit testing all count on the picture starting
 * kBorder pixels in from the top left, so a change to one must be made in the others.
 */
#include "player/shell/DlgPaneType.h"

#include "common/UserMessage.h"
#include "player/shell/ShellRules.h"

#include <QMouseEvent>
#include <QPainter>

namespace tl {

CDlgPaneType::CDlgPaneType(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("PaneTypePicker"));
    resize(2 * kBorder + 90, 2 * kBorder + 90);
}

// A 300 x 240 picture gives a 304 x 244 window; a null picture leaves the size alone.
void CDlgPaneType::SetPicture(const QImage& picture)
{
    m_picture = picture;
    if (!picture.isNull())
        resize(picture.width() + 2 * kBorder, picture.height() + 2 * kBorder);
}

void CDlgPaneType::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(200, 200, 200));
    if (m_picture.isNull())
        return;
    const int w = m_picture.width();
    const int h = m_picture.height();
    QImage off(w, h, QImage::Format_RGB32);
    off.fill(Qt::black);
    QPainter op(&off);
    // The cell is filled before the picture is drawn, so yellow shows only through transparent
    // pixels. In a 90 x 90 picture, cell 5 is column 2, row 1: a 30 x 30 square at (60, 30).
    if (m_sel >= 0 && m_sel < 9)
        op.fillRect((m_sel % 3) * (w / 3), (m_sel / 3) * (h / 3), w / 3, h / 3, QColor(255, 255, 0));
    // Magenta in the picture is transparent.
    QImage pic = m_picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pic.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(pic.scanLine(y));
        for (int x = 0; x < pic.width(); ++x) {
            // The mask leaves out alpha, so the colour alone decides.
            if ((row[x] & 0xFFFFFF) == 0xFF00FF)
                row[x] = 0;
        }
    }
    op.drawImage(0, 0, pic);
    op.end();
    p.drawImage(kBorder, kBorder, off);
}

void CDlgPaneType::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // Cells are found in the picture's own coordinates.
        const QPoint inPicture = e->position().toPoint() - QPoint(kBorder, kBorder);
        const int cell = m_picture.isNull() ? -1
                                            : shell::PaneTypeCellAt(m_picture.width(), m_picture.height(), inPicture);
        // A click on no cell posts nothing but still hides the picker.
        if (cell >= 0)
            PostUserMessage(m_target, msg::WM_USER_SET_LAYOUT, std::uintptr_t(cell), 0);
        hide();
    } else if (e->button() == Qt::RightButton) {
        hide();
        PostUserMessage(m_target, msg::WM_USER_SET_LAYOUT, kNoChoice, 0);
    }
    QWidget::mousePressEvent(e);
}

}  // namespace tl
