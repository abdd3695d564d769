// The one-line time bar of the play-control panel: the loaded recording's
// first frame time at the left, the playback time in the middle and its last
// frame time at the right, each with a minutes and seconds count. It draws
// nothing until it knows all three times.
//
// Threads: user-interface thread only.
#pragma once

#include "common/SystemTime.h"

#include <QFont>
#include <QWidget>

#include <cstdint>

namespace tl {

class CPanelSearchInfo : public QWidget {
    Q_OBJECT
public:
    explicit CPanelSearchInfo(QWidget* parent = nullptr);

    void SetRange(std::int64_t startMs, std::int64_t endMs);
    void SetPosition(std::int64_t ms);
    // Forgets the three times (the second counts stay) and repaints.
    void Reset();

    void SetTimeFormat(int timeFormat) { m_timeFormat = timeFormat; }
    void SetTextFont(const QFont& font) { m_font = font; }

    const SYSTEMTIME& StartTime() const { return m_start; }
    const SYSTEMTIME& EndTime() const { return m_end; }
    const SYSTEMTIME& CurrentTime() const { return m_current; }
    std::int64_t StartSeconds() const { return m_startSeconds; }
    std::int64_t DurationSeconds() const { return m_durationSeconds; }
    std::int64_t ElapsedSeconds() const { return m_elapsedSeconds; }
    // The texts drawn now; empty ones while a time is unknown.
    QStringList ShownTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SYSTEMTIME m_start{};
    SYSTEMTIME m_end{};
    SYSTEMTIME m_current{};
    std::int64_t m_startSeconds = 0;
    std::int64_t m_durationSeconds = 0;
    std::int64_t m_elapsedSeconds = 0;
    int m_timeFormat = 0;
    QFont m_font;
};

}  // namespace tl
