// The strip under the video: the recording's two identification texts, the
// engine speed, the vehicle speed with its unit, four signal lamps and four
// alarm boxes with their names, for the current frame. It keeps its own copy
// of the frame record and repaints when told that the frame changed
// (WM_USER_FRAME_CHANGED). Repaints are merged: however many frames arrive
// between two screen refreshes, the bar paints once, from the newest record.
#pragma once

#include "InfobarText.h"

#include "player/core/InfoFrameIdx.h"

#include <QWidget>

namespace tl {

class CHXInfobar : public QWidget {
    Q_OBJECT
public:
    explicit CHXInfobar(QWidget* parent = nullptr);

    // Copies the record; the bar repaints on the next WM_USER_FRAME_CHANGED.
    void SetFrameRecord(const FrameIndexRecord& record) { m_record = record; }
    const FrameIndexRecord& FrameRecord() const { return m_record; }
    // Zeroes the record and repaints.
    void Clear();

    // The vehicle and driver identification of the open recording.
    void SetIdTexts(const QString& first, const QString& second);
    // Speed display, unit and alarm names from the viewer settings.
    void SetSettings(const InfobarSettings& settings);
    const InfobarSettings& Settings() const { return m_settings; }

    // How many times the bar has painted (tests).
    int PaintCount() const { return m_paints; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FrameIndexRecord m_record{};
    QString m_first;
    QString m_second;
    InfobarSettings m_settings;
    int m_paints = 0;
};

}  // namespace tl
