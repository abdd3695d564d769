// What the main frame does for its calendar search window: find the
// recording that holds a chosen time under the opened root, and play it
// there. The window is created once with the frame and lives as long.
#pragma once

#include "CalendarSearchHost.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace tl {

class CDlgCalendar;
class CMainFrame;
class CSkinStore;

// The media file (root/media/YYYYMMDD/HH/SEQUENCE_*.mdt) of the recording
// whose span of the hour's record-time table holds `time`: the one with
// sequence `key` when it is among them, else the first. Empty when none is
// found.
QString FindRecordingAt(const QString& root, SYSTEMTIME time, std::uint64_t key);

class CFrameCalendar : public CalendarSearchHost {
public:
    CFrameCalendar(CMainFrame& frame, const CSkinStore* skins);
    ~CFrameCalendar() override;

    CDlgCalendar& Dialog() { return *m_dialog; }
    // WM_USER_OPEN_FOLDER: the window scans the folder and shows itself.
    void OpenFolder(const QString& root);
    // Command 189: shows the window again, centred on the frame.
    void Show();

    void GotoDayTime(const RttDayTable& dayTables, SYSTEMTIME time, std::uint8_t kindMask,
                     std::uint64_t recordingKey) override;
    void CloseOpenedData() override;

private:
    CMainFrame& m_frame;
    std::unique_ptr<CDlgCalendar> m_dialog;
};

}  // namespace tl
