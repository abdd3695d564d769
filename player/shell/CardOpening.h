// Opening a card, a folder holding a card's copy, or single recordings: the
// main frame's load-card and load-file commands and its WM_USER_OPEN_FILE
// handler, written against the few things they need of the frame, and the
// placing of the recording list beside the frame. User-interface thread only.
#pragma once

#include "player/shell/CardInfo.h"

#include "player/control/MonitorList.h"

#include <QRect>
#include <QString>
#include <QStringList>

class QObject;

namespace tl {

class CDlgSDList;

// What the openers need of the main frame.
class CardOpeningFrame {
public:
    virtual ~CardOpeningFrame() = default;
    // Closes what is loaded (pauses, closes the recording, hides the tool
    // windows, empties the card path, card root, device-information root and
    // recorder version, source kind 0).
    virtual void CloseData() = 0;
    // The card chooser (CDlgOpenSD::DoModal): true when it ended with OK, the
    // card path and the list window's paths then written.
    virtual bool RunCardChooser() = 0;
    // The frame's card path as the chooser wrote it.
    virtual QString CardPath() const = 0;
    virtual void SetCardRoot(const QString& /*root*/) {}
    virtual void SetDeviceInfoRoot(const QString& /*root*/) {}
    virtual void SetRecorderVersion(const QString& /*version*/) {}
    // Stores the titles in the viewer settings and the pre-event time in the
    // frame, and repaints the sensor graph's legend.
    virtual void SetCardTitles(const CardTitles& /*titles*/) {}
    // The navigator's source kind (2: a medium is loaded).
    virtual void SetSourceKind(int /*kind*/) {}
    // WM_USER_DATA_CHANGED, sent: 0 to the pane panel, 2 to the tool menu,
    // 2 to the play-control panel.
    virtual void SendDataLoaded() {}
    // The open-file dialog for recordings (several may be chosen); empty when
    // cancelled.
    virtual QStringList AskRecordingFiles() { return {}; }
    // Places the recording list beside the frame, shows and activates it.
    virtual void PlaceRecordingList() {}
    // The event search window takes its range from the opened medium.
    virtual void SetEventSearchRange() {}
    // The owner of the message boxes.
    virtual QObject* MessageOwner() { return nullptr; }
};

// ID_LOAD_SD: close, choose, read titles and version, fill both tabs and open
// the first recording (the EVENT tab when there are no normal ones); NOFILE
// when the card holds none. Returns the number of rows listed.
int LoadCard(CardOpeningFrame& frame, CDlgSDList& list);
// ID_LOAD_FILE: close, ask for recordings, list them on the FILELIST tab and
// open the earliest. The paths keep their case.
int LoadFiles(CardOpeningFrame& frame, CDlgSDList& list);
// WM_USER_OPEN_FILE: the file-list paths were filled by the sender.
int OpenPreparedFiles(CardOpeningFrame& frame, CDlgSDList& list);

// Where the recording list and the event list window go: beside the frame,
// with the frame's top and height and the list's own width. The list goes
// against the frame's right edge, or its left edge when only that side has
// room, or narrowed (to no less than kMinListWidth) into the room on the
// right; the event list against the list, or on the frame's other side.
// Where the monitor has no room for a window, it is pushed left to end at
// the monitor's right edge, over what lies there.
struct ListPlacement {
    QRect list;
    QRect eventList;
    QRect listBoxes;  // in the list window's client
};
inline constexpr int kMinListWidth = 240;
// frame, monitor and the result in screen coordinates; right and bottom one
// past the last pixel (as MonitorRect).
ListPlacement PlaceListsBeside(const MonitorRect& frame, int listWidth, const MonitorRect& monitor);
// The same on the monitor that holds the frame's centre.
ListPlacement PlaceListBeside(const MonitorRect& frame, int listWidth, CMonitorList& monitors);

}  // namespace tl
