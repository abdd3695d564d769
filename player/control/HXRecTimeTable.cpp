/*
 * Keeps one day's minute flags and shows them in an hour bar and a minute bar per camera. The
 * flags are written through DayTable(), after which BuildHourFlags must run, because the bars hold
 * copies. A click on a bar comes back as a user message to this widget, its parent; event() hands
 * it to OnRecBarHour or OnRecBarMinute, which set the same selection in every row. A minute click
 * also ends in a recording key for the owner. Create must place the bars before painting, which
 * takes its positions from their geometry.
 */
#include "HXRecTimeTable.h"

#include "ControlFonts.h"

#include "common/Text.h"
#include "common/UserMessage.h"
#include "player/core/TimeHelpers.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace tl {

namespace {

// Both the size of the span array and the capacity given to the owner, so the chooser is offered
// at most this many recordings.
constexpr int kMaxSpans = 10;

}  // namespace

CHXRecTimeTable::CHXRecTimeTable(QWidget* parent) : QWidget(parent), m_flags(std::make_unique<RttDayTable>())
{
    setObjectName(QStringLiteral("HXRecTable"));
    std::memset(m_flags.get(), 0, sizeof(RttDayTable));
    for (int i = 0; i < kCameras; ++i) {
        // The bars start without a parent and Create attaches them. The unique_ptrs still own
        // them: they are destroyed before the QWidget base, and each bar then leaves its parent's
        // child list, so none is deleted twice.
        m_hourBars[std::size_t(i)] = std::make_unique<CHXRecTimeBar>(24);
        m_minuteBars[std::size_t(i)] = std::make_unique<CHXRecTimeBar>(60);
    }
}

CHXRecTimeTable::~CHXRecTimeTable() = default;

bool CHXRecTimeTable::Create(QWidget* parent, const QRect& rect)
{
    setParent(parent);
    setGeometry(rect);
    const int left = 50, right = width() - 10;
    for (int i = 0; i < kCameras; ++i) {
        CHXRecTimeBar& hour = *m_hourBars[std::size_t(i)];
        CHXRecTimeBar& minute = *m_minuteBars[std::size_t(i)];
        // Rows are 20 pixels high but 19 apart, so neighbours share a border line: hour row 0
        // covers y 24 to 43 and row 1 covers 43 to 62.
        hour.Create(this, QRect(QPoint(left, 24 + 19 * i), QPoint(right - 1, 44 + 19 * i - 1)));
        minute.Create(this, QRect(QPoint(left, 201 + 19 * i), QPoint(right - 1, 221 + 19 * i - 1)));
        hour.SetKindMask(0xFF);
        minute.SetKindMask(0xFF);
    }
    show();
    return true;
}

void CHXRecTimeTable::SetDoubleClickTarget(QObject* target)
{
    for (auto& bar : m_minuteBars)
        bar->SetDoubleClickTarget(target);
}

void CHXRecTimeTable::ResetFlags()
{
    std::memset(m_flags.get(), 0, sizeof(RttDayTable));
    for (int i = 0; i < kCameras; ++i) {
        for (CHXRecTimeBar* bar : {m_hourBars[std::size_t(i)].get(), m_minuteBars[std::size_t(i)].get()}) {
            bar->SetFlags(nullptr);
            bar->SetSelection(-1);
        }
    }
    m_selectedHour = -1;
}

// Minute flags 0x01 and 0x04 within one hour give that hour 0x05. The minute bars are emptied
// because no hour is chosen any more.
void CHXRecTimeTable::BuildHourFlags()
{
    m_selectedHour = -1;
    for (int i = 0; i < kCameras; ++i) {
        std::uint8_t hours[24] = {};
        for (int h = 0; h < 24; ++h)
            for (int m = 0; m < 60; ++m)
                hours[h] |= m_flags->flags[i][h][m];
        CHXRecTimeBar& hour = *m_hourBars[std::size_t(i)];
        CHXRecTimeBar& minute = *m_minuteBars[std::size_t(i)];
        hour.SetFlags(hours);
        minute.SetFlags(nullptr);
        hour.SetSelection(-1);
        minute.SetSelection(-1);
    }
}

// Hands each minute bar a copy of the hour's 60 flags, so later writes to the day table show only
// after another call.
void CHXRecTimeTable::SelectHour(int hour)
{
    if (hour < 0 || hour > 23)
        return;
    m_selectedHour = hour;
    for (int i = 0; i < kCameras; ++i)
        m_minuteBars[std::size_t(i)]->SetFlags(m_flags->flags[i][hour]);
}

void CHXRecTimeTable::SetKindMask(std::uint8_t mask)
{
    for (int i = 0; i < kCameras; ++i) {
        m_hourBars[std::size_t(i)]->SetKindMask(mask);
        m_minuteBars[std::size_t(i)]->SetKindMask(mask);
    }
}

// Row 0 can stand for all rows because the table's own methods set the same selection in each.
void CHXRecTimeTable::GetSelection(int& hour, int& minute) const
{
    hour = m_hourBars[0]->Selection();
    minute = m_minuteBars[0]->Selection();
}

void CHXRecTimeTable::OnRecBarHour(int hour)
{
    if (hour < 0 || hour > 23)
        return;
    for (int i = 0; i < kCameras; ++i) {
        m_hourBars[std::size_t(i)]->SetSelection(hour);
        // The old minute belonged to the previous hour, so it is dropped before the new hour's
        // flags are loaded.
        m_minuteBars[std::size_t(i)]->SetSelection(-1);
    }
    SelectHour(hour);
}

void CHXRecTimeTable::OnRecBarMinute(int minute)
{
    if (minute < 0 || minute > 59)
        return;
    for (auto& bar : m_minuteBars)
        bar->SetSelection(minute);
    if (!m_owner)
        return;
    std::uint64_t key = 0;
    // SelectHour shows an hour without selecting it in the bars; m_selectedHour covers that case.
    const int hour = m_hourBars[0]->Selection() >= 0 ? m_hourBars[0]->Selection() : m_selectedHour;
    if (m_minuteBars[0]->GetFlag(minute) == kRecShared && hour >= 0) {
        SYSTEMTIME when = m_owner->ShownDate();
        when.wHour = std::uint16_t(hour);
        when.wMinute = std::uint16_t(minute);
        when.wSecond = 0;
        when.wMilliseconds = 999;
        RttSpan spans[kMaxSpans]{};
        // The count comes from the owner, so it is clamped to the array before it bounds the
        // chosen index.
        const int count = std::clamp(m_owner->LoadHourSpans(when, spans, kMaxSpans), 0, kMaxSpans);
        // Only an index the chooser reported picks a recording.
        const int chosen = m_owner->ChooseRecording(spans, count);
        if (chosen >= 0 && chosen < count)
            key = spans[chosen].sequence;
    }
    // The key is set even when it is 0, so that one chosen for an earlier minute does not linger.
    m_owner->SetRecordingKey(key);
}

// A bad hour changes nothing, while a bad minute only clears the minute selection: (14, 75)
// selects hour 14 and no minute.
void CHXRecTimeTable::SelectTime(int hour, int minute)
{
    if (hour < 0 || hour > 23)
        return;
    SelectHour(hour);
    for (int i = 0; i < kCameras; ++i) {
        m_hourBars[std::size_t(i)]->SetSelection(hour);
        m_minuteBars[std::size_t(i)]->SetSelection(minute >= 0 && minute <= 59 ? minute : -1);
    }
}

bool CHXRecTimeTable::event(QEvent* e)
{
    // Every user message is consumed with result 0, including those that match neither bar.
    if (auto* m = AsUserMessage(e)) {
        if (m->message == msg::WM_USER_RECBAR_HOUR)
            OnRecBarHour(int(m->lParam));
        else if (m->message == msg::WM_USER_RECBAR_MINUTE)
            OnRecBarMinute(int(m->lParam));
        m->result = 0;
        return true;
    }
    return QWidget::event(e);
}

void CHXRecTimeTable::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(ControlFont(4));
    const auto strips = [&](const std::array<std::unique_ptr<CHXRecTimeBar>, kCameras>& bars) {
        const QRect first = bars[0]->geometry();
        p.setPen(Qt::black);
        p.setBrush(QColor(79, 79, 79));
        // The dark strip holds the scale numbers and stops 5 pixels short of the bar's right edge,
        // where the bar itself no longer shows.
        p.drawRect(QRect(QPoint(10, first.top() - 15), QPoint(first.right() + 1 - 5, first.top() + 1)));
        for (int i = 0; i < kCameras; ++i) {
            const QRect bar = bars[std::size_t(i)]->geometry();
            const QRect cell(QPoint(10, bar.top()), QPoint(bar.left() + 1, bar.bottom()));
            p.setPen(Qt::black);
            p.setBrush(QColor(134, 134, 134));
            p.drawRect(cell.adjusted(0, 0, -1, 0));
            p.setPen(Qt::white);
            // The font is fitted to the label with the highest camera number, not to each row's
            // own, so all rows get the same size.
            p.setFont(FitFontToWidth(ControlFont(4), {FormatC("CAM %d", kCameras)}, bar.left() - 14));
            p.drawText(QRect(QPoint(14, cell.top()), QPoint(cell.right(), cell.bottom() - 3)),
                       Qt::AlignLeft | Qt::AlignBottom, FormatC("CAM %d", i + 1));
        }
    };
    strips(m_hourBars);
    strips(m_minuteBars);

    p.setFont(ControlFont(4));
    p.setPen(Qt::white);
    const CHXRecTimeBar& hours = *m_hourBars[0];
    const QRect hourBar = hours.geometry();
    for (int h = 0; h < 24; ++h) {
        // Segment rectangles are relative to their bar, so the bar's left edge is added. One-digit
        // hours start 2 pixels further right than two-digit ones, which keeps both roughly
        // centred.
        const int x = hourBar.left() + hours.GetSegmentRect(h).left() + (h < 10 ? 7 : 5);
        p.drawText(QRect(QPoint(x, hourBar.top() - 16), QPoint(x + 30, hourBar.top() - 2)),
                   Qt::AlignLeft | Qt::AlignBottom, FormatC("%d", h));
    }
    const CHXRecTimeBar& minutes = *m_minuteBars[0];
    const QRect minuteBar = minutes.geometry();
    // Only every fifth minute is labelled, the same segments whose edges the minute bar darkens.
    for (int m = 0; m < 60; m += 5) {
        const int x = minuteBar.left() + minutes.GetSegmentRect(m).left() - 2;
        p.drawText(QRect(QPoint(x, minuteBar.top() - 16), QPoint(x + 30, minuteBar.top() - 2)),
                   Qt::AlignLeft | Qt::AlignBottom, FormatC("%2d", m));
    }
}

}  // namespace tl
