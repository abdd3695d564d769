/*
 * Runs the three ways of opening recordings and works out where the list windows go. Each opener
 * first closes what is loaded, then marks a medium as loaded, fills the list window and counts its
 * rows. With rows it places and shows the list; without, it closes again and reports that there
 * are no files. The order matters because closing empties the card path and source kind that the
 * later steps set.
 */
#include "CardOpening.h"

#include "DlgSDList.h"

#include "common/LangText.h"
#include "common/MessageBox.h"

#include <QThread>

namespace tl {

namespace {

void noFiles(CardOpeningFrame& frame, const char16_t* titleKey)
{
    // Closing again undoes the loaded state the opener has already announced. The title key
    // doubles as the fallback text when the language file lacks it.
    frame.CloseData();
    const QString title = QString::fromUtf16(titleKey);
    ShowMessage(GetLangText(u"Message", u"NOFILE", QStringLiteral("NOFILE")), GetLangText(u"ToolTip", title, title),
                MB_OK, frame.MessageOwner());
}

void closeFirst(CardOpeningFrame& frame)
{
    frame.CloseData();
    QThread::msleep(1);
}

}  // namespace

int LoadCard(CardOpeningFrame& frame, CDlgSDList& list)
{
    closeFirst(frame);
    frame.SetDeviceInfoRoot({});
    list.ClearLists();
    // Cancelling does not bring the earlier data back, since it was closed before the chooser ran.
    if (!frame.RunCardChooser())
        return 0;
    const QString root = frame.CardPath();
    frame.SetCardRoot(root);
    frame.SetCardTitles(ReadCardTitles(root));
    frame.SetDeviceInfoRoot(root);
    frame.SetRecorderVersion(ReadRecorderVersion(root));
    frame.SetSourceKind(2);
    frame.SendDataLoaded();
    // Both tabs are filled before either is shown, so the returned count covers both even though
    // the normal list is preferred.
    const int normal = list.FillNormalList();
    const int event = list.FillEventList();
    if (normal > 0 || event > 0) {
        frame.PlaceRecordingList();
        if (normal > 0)
            list.ShowNormalList();
        else
            list.ShowEventList();
        frame.SetEventSearchRange();
        return normal + event;
    }
    noFiles(frame, u"LOADSD");
    return 0;
}

int LoadFiles(CardOpeningFrame& frame, CDlgSDList& list)
{
    closeFirst(frame);
    list.ClearLists();
    const QStringList chosen = frame.AskRecordingFiles();
    if (chosen.isEmpty())
        return 0;
    frame.SetSourceKind(2);
    frame.SendDataLoaded();
    // Linux names are case-sensitive: the paths stay as chosen.
    list.fileListPaths = chosen;
    list.memoFlag = 0;
    const int rows = list.AddFile();
    if (rows > 0) {
        frame.PlaceRecordingList();
        list.ShowFileList();
        list.OpenSelectedFile();
        frame.SetEventSearchRange();
        return rows;
    }
    noFiles(frame, u"LOADFILE");
    return 0;
}

// Does not clear the lists as LoadFiles does, because the sender has already filled in the paths
// that AddFile is to work from.
int OpenPreparedFiles(CardOpeningFrame& frame, CDlgSDList& list)
{
    closeFirst(frame);
    frame.SetSourceKind(2);
    frame.SendDataLoaded();
    list.memoFlag = 0;
    const int rows = list.AddFile();
    if (rows > 0) {
        frame.PlaceRecordingList();
        list.ShowFileList();
        list.OpenSelectedFile();
        return rows;
    }
    noFiles(frame, u"LOADFILE");
    return 0;
}

ListPlacement PlaceListsBeside(const MonitorRect& frame, int listWidth, const MonitorRect& m)
{
    const int h = frame.bottom - frame.top;
    const QRect frameRect(frame.left, frame.top, frame.right - frame.left, h);
    // Edges may touch: a window starting at frame.right does not intersect the frame. The empty
    // rectangle passed for the list itself intersects nothing.
    auto free = [&](int x, int w, const QRect& other) {
        const QRect r(x, frame.top, w, h);
        return x >= m.left && x + w <= m.right && !r.intersects(frameRect) && !r.intersects(other);
    };
    int w = listWidth;
    int listX = m.right - w;
    if (free(frame.right, w, {}))
        listX = frame.right;
    else if (free(frame.left - w, w, {}))
        listX = frame.left - w;
    else if (m.right - frame.right >= kMinListWidth) {
        // On a monitor from 0 to 1920 with the frame from 100 to 1650, a width of 300 fits on
        // neither side; the 270 left on the right is enough, so both windows become 270 wide.
        w = m.right - frame.right;
        listX = frame.right;
    }
    const QRect list(listX, frame.top, w, h);
    int eventX = m.right - w;
    // Tried in order: right of the list, left of it, left of the frame, right of the frame. In the
    // example above none is free, so the event list stays at 1650, over the list.
    for (int x : {list.x() + w, list.x() - w, frame.left - w, frame.right}) {
        if (free(x, w, list)) {
            eventX = x;
            break;
        }
    }
    ListPlacement p;
    p.list = list;
    p.eventList = QRect(eventX, frame.top, w, h);
    // Leaves 4 pixels at either side, 48 above and 44 below.
    p.listBoxes = QRect(4, 48, w - 8, h - 92);
    return p;
}

ListPlacement PlaceListBeside(const MonitorRect& frame, int listWidth, CMonitorList& monitors)
{
    const int index = monitors.FindMonitor((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    return PlaceListsBeside(frame, listWidth, monitors.GetMonitorRect(index));
}

}  // namespace tl
