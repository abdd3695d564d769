/*
 * Parses a memo file into m_memo and paints it as a title line above the body text. Body lines are
 * worked out afresh at each paint from the current width, so a resize needs no stored layout.
 */
#include "HXMemo.h"

#include "ControlFonts.h"

#include "common/FileIo.h"
#include "common/LangText.h"
#include "common/Text.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>

namespace tl {

namespace {
// Memo files are a few lines; anything larger is not one.
constexpr qint64 kMaxMemoBytes = 1 << 20;
}  // namespace

CHXMemo::CHXMemo(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole rect first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CHXMemo::LoadMemoFile(const QString& path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return false;
    const QByteArray bytes = file.read(kMaxMemoBytes);
    // A failed read also returns an empty array; error() tells it from an empty file, and m_memo
    // stays untouched.
    if (file.error() != QFileDevice::NoError)
        return false;
    m_memo = ParseMemo(bytes);
    return true;
}

void CHXMemo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor ink = ColorRefToQColor(0x0480F3);
    p.fillRect(rect(), ColorRefToQColor(0x323232));

    const QString label = GetLangText(u"GUI", u"MEMOTITLE", QStringLiteral("MEMOTITLE"));
    p.setFont(ControlFont(8));
    p.setPen(ink);
    p.drawText(QPoint(4, 15), QStringLiteral("%1 : %2").arg(label, m_memo.title));

    const QFont bodyFont = ControlFont(4);
    const QFontMetrics fm(bodyFont);
    // Body text starts at x = 2, so two pixels fewer are left for it.
    const int room = width() - 2;
    const auto fits = [&](const QString& s) { return fm.horizontalAdvance(s) <= room; };
    p.setFont(bodyFont);
    for (const MemoLine& line : MemoBodyLines(m_memo.body, fits))
        p.drawText(QPoint(2, line.baseline), line.text);
}

}  // namespace tl
