/*
 * Keeps the start, current and end times of a recording and draws them as one line of text.
 * SetRange and SetPosition store the times with whole-second counts, ShownTexts builds the texts
 * from them, and paintEvent draws those. SetRange has to come before SetPosition, because the
 * elapsed count is taken from the stored start.
 */
#include "player/shell/PanelSearchInfo.h"

#include "player/core/TimeHelpers.h"
#include "player/shell/ShellRules.h"

#include <QPainter>

namespace tl {

namespace {
const QColor kBackground(100, 100, 110);
const QColor kText(103, 210, 254);
}  // namespace

CPanelSearchInfo::CPanelSearchInfo(QWidget* parent) : QWidget(parent)
{
    m_font.setPixelSize(16);
}

void CPanelSearchInfo::SetRange(std::int64_t startMs, std::int64_t endMs)
{
    if (startMs > 0 && endMs > 0) {
        m_start = MsToSystemTime(startMs);
        m_end = MsToSystemTime(endMs);
    } else {
        // A zero year marks a time as unknown.
        m_start.wYear = 0;
        m_end.wYear = 0;
    }
    m_startSeconds = startMs / 1000;
    // Each time is cut to whole seconds before subtracting: 1500 to 4200 ms gives 4 - 1 = 3, not
    // 2.
    m_durationSeconds = endMs / 1000 - m_startSeconds;
    update();
}

void CPanelSearchInfo::SetPosition(std::int64_t ms)
{
    if (ms > 0)
        m_current = MsToSystemTime(ms);
    else
        m_current.wYear = 0;
    m_elapsedSeconds = ms / 1000 - m_startSeconds;
    update();
}

void CPanelSearchInfo::Reset()
{
    m_start = {};
    m_end = {};
    m_current = {};
    update();
}

QStringList CPanelSearchInfo::ShownTexts() const
{
    const shell::TimeLineTexts t =
        shell::MakeTimeLineTexts(m_start, m_current, m_end, m_elapsedSeconds, m_durationSeconds, m_timeFormat);
    if (!t.shown)
        return {};
    // Either no text or exactly three, which paintEvent relies on when it indexes them.
    return {t.left, t.centre, t.right};
}

void CPanelSearchInfo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    const QStringList texts = ShownTexts();
    if (texts.isEmpty())
        return;
    p.setFont(m_font);
    p.setPen(kText);
    const QRect r = rect();
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop, texts[0]);
    p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, texts[1]);
    p.drawText(r, Qt::AlignRight | Qt::AlignTop, texts[2]);
}

}  // namespace tl
