/*
 * Shows the external record for a playback time in a dialog filled by one child widget.
 * FeedExternalWindow looks the record up, reads its data and passes it through the dialog into the
 * child's store, then asks for a repaint; painting rebuilds the text lines from that store each
 * time. Storing a record doesn't repaint by itself, whereas clearing does.
 */
#include "DlgExternal.h"

#include "ControlFonts.h"

#include "common/LangText.h"
#include "common/UserMessage.h"
#include "player/core/InfoFrameIdx.h"

#include <QKeyEvent>
#include <QPainter>

namespace tl {

namespace {

bool closesDialog(const QKeyEvent* event)
{
    const int k = event->key();
    return k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter;
}

}  // namespace

CWndExternal::CWndExternal(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to erase the background first. This holds only as long as paintEvent fills the
    // whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CWndExternal::SetExternalRecord(int type, const std::uint8_t* bytes, std::size_t size)
{
    m_store.Set(type, bytes, size);
}

void CWndExternal::ClearExternalRecord()
{
    m_store.Clear();
    update();
}

void CWndExternal::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(50, 50, 50));
    p.setPen(QColor(192, 192, 192));
    p.setFont(ControlFont(7));  // bold 16-pixel display face
    const int h = p.fontMetrics().height();
    for (const ExternalLine& line : Lines()) {
        if (!line.text.isEmpty())
            p.drawText(QRect(5, line.y, width(), h), Qt::AlignLeft | Qt::AlignTop, line.text);
    }
}

void CWndExternal::keyPressEvent(QKeyEvent* event)
{
    if (closesDialog(event)) {
        event->accept();  // swallowed: neither key closes the window
        return;
    }
    // The base class ignores the key, so it travels on to the dialog.
    QWidget::keyPressEvent(event);
}

CDlgExternal::CDlgExternal(QWidget* parent) : QDialog(parent), m_child(this)
{
    setModal(false);
    setSizeGripEnabled(false);
    resize(464, 307);
    m_child.setGeometry(rect());
    m_child.show();
    LanguageChanged();
}

void CDlgExternal::LanguageChanged()
{
    setWindowTitle(GetLangText(u"ToolTip", u"EXTERNALDEVICE", QStringLiteral("EXTERNALDEVICE")));
    m_child.update();
}

bool CDlgExternal::event(QEvent* e)
{
    // Application messages arrive as Qt events. Returning true with the result set ends the
    // handling; everything else must reach QDialog.
    if (auto* m = AsUserMessage(e); m && m->message == msg::WM_USER_LANGUAGE_CHANGED) {
        LanguageChanged();
        m->result = 0;
        return true;
    }
    return QDialog::event(e);
}

void CDlgExternal::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The child has no layout to follow, so its size is set by hand here.
    m_child.setGeometry(0, 0, width(), height());
    m_child.show();
}

void CDlgExternal::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject on Escape and press a default button on Enter; accepting the event
    // first keeps the window open.
    if (closesDialog(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Each failure returns before the window is touched, so it goes on showing the previous record; a
// caller wanting it empty has to call ClearExternalRecord.
bool FeedExternalWindow(CInfoFrameIdx& index, std::int64_t frameTimeMs, CDlgExternal& window)
{
    const int found = index.FindKind3Record(FloorSeconds(frameTimeMs));
    const FrameIndexRecord* record = found >= 0 ? index.Record(found) : nullptr;
    // A found index alone isn't enough: the entry must exist and be of the external kind before
    // its type and size are used.
    if (!record || record->info.kind != kFrameExternal)
        return false;
    const std::uint8_t* data = index.ReadKind3Data(found);
    if (!data)
        return false;
    window.SetExternalRecord(record->info.externalType, data, record->info.dataSize);
    window.FrameChanged();
    return true;
}

}  // namespace tl
