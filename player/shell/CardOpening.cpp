#include "CardOpening.h"

#include "DlgSDList.h"

#include "common/LangText.h"
#include "common/MessageBox.h"

#include <QThread>

namespace tl {

namespace {

void noFiles(CardOpeningFrame& frame, const char16_t* titleKey)
{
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
    if (!frame.RunCardChooser())
        return 0;
    const QString root = frame.CardPath();
    frame.SetCardRoot(root);
    frame.SetCardTitles(ReadCardTitles(root));
    frame.SetDeviceInfoRoot(root);
    frame.SetRecorderVersion(ReadRecorderVersion(root));
    frame.SetSourceKind(2);
    frame.SendDataLoaded();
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

ListPlacement PlaceListBeside(const MonitorRect& frame, int listWidth, CMonitorList& monitors)
{
    const int w = listWidth;
    const int h = frame.bottom - frame.top;
    const int index = monitors.FindMonitor((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    const MonitorRect m = monitors.GetMonitorRect(index);
    int listX = frame.right;
    if (frame.right + w > m.right)
        listX = m.right - w;
    int eventX = listX + w;
    if (listX + 2 * w > m.right)
        eventX = m.right - w;
    ListPlacement p;
    p.list = QRect(listX, frame.top, w, h);
    p.eventList = QRect(eventX, frame.top, w, h);
    p.listBoxes = QRect(4, 48, w - 8, h - 92);
    return p;
}

}  // namespace tl
