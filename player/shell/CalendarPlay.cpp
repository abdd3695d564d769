/*
 * Turns a time picked in the calendar window into playback. The frame-side host owns that window
 * and hands it the opened folder; a pick comes back through GotoDayTime, which looks up the
 * recording's file under the window's root and passes file and time to the play engines. The file
 * is found in two steps: the hour's record-time table gives a sequence number, then the hour's
 * media folder is searched for it.
 */
#include "CalendarPlay.h"

#include "DlgCalendar.h"
#include "MainFrame.h"
#include "PanelSearch.h"
#include "PlayEngines.h"

#include "common/Text.h"
#include "player/core/TimeHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace tl {

QString FindRecordingAt(const QString& root, SYSTEMTIME time, std::uint64_t key)
{
    RttSpan spans[10]{};
    const int count = LoadHourTable(root, SystemTimeToMs(time), spans, 10);
    if (count <= 0)
        return {};
    std::uint64_t sequence = spans[0].sequence;
    // The first span is the fallback: a key of 0, or one that is not among the spans read, leaves
    // its sequence in place.
    for (int i = 0; i < count; ++i)
        if (key != 0 && spans[i].sequence == key)
            sequence = key;
    const QString media = FindFileNoCase(root, QStringLiteral("media"));
    const QString day = media.isEmpty() ? QString()
                                        : FindFileNoCase(media, FormatC("%04d%02d%02d", time.wYear, time.wMonth, time.wDay));
    const QString hour = day.isEmpty() ? QString() : FindFileNoCase(day, FormatC("%02d", time.wHour));
    if (hour.isEmpty())
        return {};
    const QFileInfoList files = QDir(hour).entryInfoList({QStringLiteral("*.mdt")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString title = file.completeBaseName();
        const int bar = title.indexOf(QLatin1Char('_'));
        bool number = false;
        const qulonglong fileSequence = title.left(bar).toULongLong(&number);
        // The number before the first underscore is compared by value, so 0012_x.mdt matches
        // sequence 12. A name without an underscore gives bar -1 and is passed over.
        if (bar > 0 && number && fileSequence == sequence)
            return file.absoluteFilePath();
    }
    return {};
}

CFrameCalendar::CFrameCalendar(CMainFrame& frame, const CSkinStore* skins)
    : m_frame(frame), m_dialog(std::make_unique<CDlgCalendar>(this, skins, &frame))
{
    m_dialog->hide();
}

CFrameCalendar::~CFrameCalendar() = default;

void CFrameCalendar::OpenFolder(const QString& root)
{
    m_frame.maskGiven = 0;
    m_frame.maskFound = 0;
    m_frame.SetCardTitles(ReadFolderTitles(root));
    m_dialog->OpenFolder(root);
}

void CFrameCalendar::Show()
{
    m_frame.HidePopups();
    m_dialog->move(m_frame.geometry().center() - m_dialog->rect().center());
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void CFrameCalendar::GotoDayTime(const RttDayTable&, SYSTEMTIME time, std::uint8_t, std::uint64_t recordingKey)
{
    time.wDayOfWeek = 0;
    // Lookup and seek both use the last millisecond of the chosen second.
    time.wMilliseconds = 999;
    IPlayEngines& engines = m_frame.PanelSearch().Engines();
    m_frame.Pause();
    const QString path = FindRecordingAt(m_dialog->RootPath(), time, recordingKey);
    if (!path.isEmpty()) {
        // The source kind and file are set before GotoVideo, which is called even when no file was
        // found.
        engines.SetSourceKind(2);
        engines.SetRequestedFile(path);
    }
    // Without a recording the navigator sets the clock and says so.
    engines.GotoVideo(time, std::int64_t(recordingKey), 0);
}

void CFrameCalendar::CloseOpenedData()
{
    // Posted, as the command would be: the window finishes closing first.
    CMainFrame* frame = &m_frame;
    QTimer::singleShot(0, frame, [frame] { frame->OnCommand(ID_CLOSE_DATA); });
}

}  // namespace tl
