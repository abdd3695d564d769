/*
 * Lists the event markers of the loaded recording and turns a chosen row into a seek. UpdateList
 * writes each marker's time into the row text and remembers the date format used;
 * OnSelectionChanged parses that text back with the same format, pauses playback and sends the
 * host to the computed time. The row value tells real markers (1) from the "no events" line (0).
 * Having no system frame, the window paints its own title bar and starts moves and resizes from
 * its mouse handlers.
 */
#include "DlgEventList.h"

#include "ControlFonts.h"
#include "SkinLoaders.h"

#include "common/LangText.h"
#include "player/core/TextHelpers.h"
#include "player/core/TimeHelpers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace tl {

namespace {

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

}  // namespace

CDlgEventList::CDlgEventList(EventListHost& host, const CSkinStore* skin, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_host(host)
{
    // Without tracking, move events arrive only while a button is down, and the resize cursor
    // would not appear on hovering.
    setMouseTracking(true);
    setMinimumHeight(kMinHeight);
    resize(264, kMinHeight);

    const int w = width();
    // No skin, or a button image that fails to load, leads to the same plain "X" button in the
    // same place, x = 242 at the initial width of 264.
    if (!skin || !LoadButtonImage(*skin, 5, m_close, kCloseId, std::uint16_t(w - 22), 7, 15, 15, this)) {
        // The button and list are members as well as child widgets. They are destroyed before the
        // QWidget base, and so leave its child list before it would delete them.
        m_close.setParent(this);
        m_close.SetControlId(kCloseId);
        m_close.SetText(QStringLiteral("X"));
        m_close.setGeometry(w - 22, 7, 15, 15);
        m_close.show();
    }
    connect(&m_close, &QAbstractButton::clicked, this, &QWidget::hide);

    m_list.setParent(this);
    m_list.setObjectName(QStringLiteral("HXEventList"));
    m_list.setFont(ControlFont(4));
    m_list.SetColours(0xFD6067);  // RGB(103,96,253) as COLORREF
    m_list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list.setGeometry(3, 29, w - 3, height() - 29);
    m_list.show();
    connect(&m_list, &QListWidget::itemSelectionChanged, this, &CDlgEventList::OnSelectionChanged);
}

void CDlgEventList::UpdateList()
{
    // Clearing and refilling may change the selection, which would reach OnSelectionChanged and
    // make the player seek. Signals stay blocked until the selection has been cleared.
    m_list.blockSignals(true);
    m_list.ResetContent();
    // Kept with the rows because the host's setting may change later, while the existing texts can
    // be parsed only in the format they were written in.
    m_rowsDateFormat = m_host.DateFormat();
    for (const EventMarker& marker : FindEventMarkers(m_host.CurrentRecords())) {
        const QString name = GetEventTypeText(marker.events, marker.recorderType);
        const int row = m_list.AddItem(FormatEventMarkerText(marker.timeMs, m_rowsDateFormat, name), -1);
        m_list.SetItemValue0(row, 1);
    }
    if (m_list.count() == 0) {
        const int row = m_list.AddItem(GetLangText(u"Message", u"NOEVENTMARKER", QStringLiteral("NOEVENTMARKER")), -1);
        m_list.SetItemValue0(row, 0);
    }
    m_list.setCurrentRow(-1);
    m_list.clearSelection();
    m_list.blockSignals(false);

    const QString selected = m_host.SelectedRecordingText();
    if (!selected.isEmpty()) {
        const int comma = selected.indexOf(QLatin1Char(','));
        // Only the first comma becomes a space: "A,B,C" gives "A B,C". An empty selection leaves
        // the previous title standing.
        m_title = comma < 0 ? selected : selected.left(comma) + QLatin1Char(' ') + selected.mid(comma + 1);
        // Repaints just the title bar with its bottom line at y = 28, leaving out the strip at the
        // right that holds the close button.
        update(0, 0, width() - 25, 29);
    }
}

void CDlgEventList::OnSelectionChanged()
{
    const int row = m_list.currentRow();
    const QList<QListWidgetItem*> selected = m_list.selectedItems();
    // Clearing the selection also raises the signal, and the placeholder row has no time to go to;
    // both end here.
    if (row < 0 || selected.isEmpty() || m_list.GetItemValue0(row) == 0)
        return;
    const QListWidgetItem* item = m_list.item(row);
    const std::optional<std::int64_t> marker = ParseEventMarkerTime(item->text(), m_rowsDateFormat);
    // Parsing comes before the pause, so a text that yields no time leaves playback undisturbed.
    if (!marker)
        return;
    m_host.PausePlayback();
    const std::int64_t target = EventSeekTarget(*marker, m_host.PreEventSeconds(), m_host.CurrentStartMs());
    m_host.GotoVideo(MsToSystemTime(target));
}

// For a 264 x 480 window, (100, 4) is the top edge and (100, 475) the bottom one, but (100, 474)
// is neither. The outer 5 columns on both sides never count, so corners don't resize.
CDlgEventList::Edge CDlgEventList::HitTestEdge(QPoint p, QSize client)
{
    if (p.x() < 5 || p.x() >= client.width() - 5)
        return kNoEdge;
    if (p.y() >= 0 && p.y() < 5)
        return kTopEdge;
    if (p.y() >= client.height() - 5 && p.y() < client.height())
        return kBottomEdge;
    return kNoEdge;
}

void CDlgEventList::resizeEvent(QResizeEvent*)
{
    // The list would take the mouse events over any area it covers. This leaves a 4-pixel margin
    // at the sides and bottom, where the window itself can still see the bottom edge.
    m_list.setGeometry(4, 32, std::max(0, width() - 8), std::max(0, height() - 36));
    m_close.move(width() - 22, 7);
    update();
}

void CDlgEventList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), rgb(80, 80, 90));
    p.fillRect(QRect(0, 0, width(), 28), rgb(26, 43, 71));
    p.setPen(rgb(125, 144, 186));
    p.drawLine(0, 28, width(), 28);
    p.drawLine(0, 0, 0, height());
    p.setPen(Qt::white);
    p.setFont(ControlFont(16));
    const int textWidth = p.fontMetrics().horizontalAdvance(m_title);
    // Centres the title on the fixed column x = 130: a text 100 pixels wide starts at x = 80.
    p.drawText(QRect(130 - textWidth / 2, 7, textWidth + 1, p.fontMetrics().height()),
               Qt::AlignLeft | Qt::AlignTop, m_title);
}

void CDlgEventList::mousePressEvent(QMouseEvent* event)
{
    // windowHandle() is null until the native window exists.
    if (event->button() == Qt::LeftButton && windowHandle()) {
        const Edge edge = HitTestEdge(event->position().toPoint(), size());
        if (edge != kNoEdge) {
            // The window system runs the resize from here on, so there is no drag state to keep.
            windowHandle()->startSystemResize(edge == kTopEdge ? Qt::TopEdge : Qt::BottomEdge);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void CDlgEventList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    setCursor(HitTestEdge(pos, size()) != kNoEdge ? Qt::SizeVerCursor : Qt::ArrowCursor);
    // The comparison is exact: a drag with a second button held down doesn't move the window.
    if (event->buttons() == Qt::LeftButton && rect().contains(pos) && windowHandle()) {
        windowHandle()->startSystemMove();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

}  // namespace tl
