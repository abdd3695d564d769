/*
 * Joins the recording list window, the tool strip, the volume monitor and the card tools to the
 * main frame. One object serves as host to the list and the strip and as the frame that the
 * openers work on. A command enters at RunCommand; LoadCard and LoadFiles then call back here to
 * choose a card or files, to fill the frame's card fields and to place the list. Optional function
 * members replace single dialogs when they are set. Loading, ejecting and formatting share the
 * frame's data, which the last two close before they do anything else.
 */
#include "FileListWiring.h"

#include "player/shell/MainFrame.h"
#include "player/shell/PanelSearch.h"
#include "player/shell/PlayerEngines.h"
#include "player/shell/TracklensApp.h"

#include "common/Folders.h"
#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/UserMessage.h"
#include "player/control/PathDialog.h"
#include "player/core/Log.h"
#include "player/shell/DlgFormatSD.h"
#include "player/control/DlgEventList.h"
#include "player/control/WindowFrame.h"
#include "player/core/FileNameKeys.h"
#include "player/export/backup/DlgBackupView.h"
#include "common/Profile.h"
#include "player/core/gui/PanelPane.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>

namespace tl {

namespace {

// The frame's plain list replaced by the list window.
class ListWindowAdapter final : public IRecordingList {
public:
    ListWindowAdapter(CDlgSDList& list, CardOpeningFrame& placer) : m_list(list), m_placer(placer) {}
    void ClearLists() override { m_list.ClearLists(); }
    void SetFilePaths(const QStringList& paths) override { m_list.fileListPaths = paths; }
    QStringList FilePaths() const override { return m_list.fileListPaths; }
    int AddFile() override
    {
        // OpenBackupSets leaves the flag at 1; plain files must not be taken for backup sets after
        // it.
        m_list.memoFlag = 0;
        return m_list.AddFile();
    }
    void ShowFileList() override
    {
        // Placed first, so the list appears beside the frame and not at its old position.
        m_placer.PlaceRecordingList();
        m_list.ShowFileList();
    }
    void OpenSelectedFile() override { m_list.OpenSelectedFile(); }
    QStringList ActiveList() const override { return m_list.CurrentPaths(); }
    int PlayAdjacentFile(int next) override { return m_list.PlayAdjacentFile(next != 0); }
    QString SelectedEntryText() const override { return m_list.SelectedEntryText(); }
    QWidget* Window() override { return &m_list; }
    int OpenBackupSets(const QStringList& media, const QStringList& memos) override
    {
        // Both lists in the order of the times in the media file names (a
        // set's memo name carries the same time).
        QStringList paths = media;
        QStringList texts = memos;
        // Each media path needs a partner at the same index, since swapItemsAt below requires
        // valid positions; a missing memo becomes an empty string.
        while (texts.size() < paths.size())
            texts.append(QString());
        // Swaps neighbours until a pass changes nothing. Times 3, 1, 2 become 1, 3, 2 and then 1,
        // 2, 3 in the first pass; the second finds nothing to swap and ends the loop.
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (qsizetype i = 0; i + 1 < paths.size(); ++i) {
                if (SwapIfLaterByFileTime(paths, i)) {
                    // The memo moves with its media path, so the pairs stay together.
                    texts.swapItemsAt(i, i + 1);
                    swapped = true;
                }
            }
        }
        m_list.fileListPaths = paths;
        m_list.memoPaths = texts;
        m_list.memoFlag = 1;
        const int rows = m_list.AddFile();
        // With no rows added the list window is neither placed nor shown, and the caller learns it
        // from the returned count.
        if (rows > 0) {
            m_placer.PlaceRecordingList();
            m_list.ShowFileList();
            m_list.OpenSelectedFile();
            m_list.show();
            m_list.activateWindow();
        }
        return rows;
    }

private:
    CDlgSDList& m_list;
    CardOpeningFrame& m_placer;
};

}  // namespace

// Returns the first argument that names an existing folder, passing over options, files and
// missing paths. For "clip.mdt" and then "E:/" it gives "E:/" if that folder exists. A relative
// path counts from the working directory.
QString CardFolderArgument(const QStringList& args)
{
    for (const QString& arg : args) {
        if (!arg.isEmpty() && QFileInfo(arg).isDir())
            return arg;
    }
    return {};
}

CFileListWiring::CFileListWiring(CTracklensApp& app, CMainFrame& frame, std::unique_ptr<VolumeProvider> volumes)
    : m_app(app), m_frame(frame), m_volumes(std::move(volumes))
{
    m_list = new CDlgSDList(*this, app.Skins(), &frame);
    m_strip = new CPanelToolMenu(*this, app.Skins());
    // The adapter goes to the frame but holds plain references to the list window and to this
    // object, so both must last as long as the frame uses it.
    frame.SetRecordingList(std::make_unique<ListWindowAdapter>(*m_list, *this));
    frame.SetToolMenu(m_strip);
    frame.ToolWindows().fileList = m_list;
    // Cards that come and go reach the frame, and the choosers while open.
    m_monitor = std::make_unique<VolumeMonitor>(*m_volumes);
    m_monitor->Start();
    // The frame gets a bare pointer while the monitor stays owned here.
    frame.SetVolumeMonitor(m_monitor.get());
    // The older list of backup sets: kept hidden for the frame's whole life.
    auto* sets = new CDlgFileList(&frame);
    sets->setWindowFlag(Qt::Tool);
    sets->hide();
    sets->loadMask = [this](const QString& maskPath) {
        // Starts zeroed, so no leftover memory reaches the settings if the read leaves bytes
        // unwritten. The result replaces the mask of the set opened before.
        MosaicRegions mask{};
        GetPrivateProfileStruct(u"GUI", u"MOSAIC", &mask, sizeof mask, maskPath);
        m_app.Settings().backupMosaic = mask;
    };
    sets->openFile = [this](const QString& path) { m_frame.OpenListedFile(path, 0); };
    frame.ToolWindows().backupFileList = sets;
}

CFileListWiring::~CFileListWiring() = default;

// ---- the list window's host ------------------------------------------------

void CFileListWiring::OpenListedFile(const QString& path, int memoFlag)
{
    m_frame.OpenListedFile(path, memoFlag);
}

RowOptions CFileListWiring::ListRowOptions() const
{
    // Read at each call, so a date format taken in the settings dialog applies to the rows built
    // afterwards.
    return {m_app.Settings().dateFormat, m_app.Settings().displayTime};
}

void CFileListWiring::HideEventList()
{
    if (QWidget* w = m_frame.ToolWindows().eventList)
        w->hide();
}

bool CFileListWiring::IsEventListVisible() const
{
    const QWidget* w = m_frame.ToolWindows().eventList;
    return w && w->isVisible();
}

void CFileListWiring::ShowEventList()
{
    if (QWidget* w = m_frame.ToolWindows().eventList) {
        // The rows are rebuilt from the loaded recording each time it is shown.
        if (auto* events = qobject_cast<CDlgEventList*>(w))
            events->UpdateList();
        w->update();
        w->show();
        w->activateWindow();
    }
}

void CFileListWiring::SeekToRecordingEnd()
{
    // Backward continuous play goes on from the end of the recording just opened.
    auto* engines = dynamic_cast<PlayerEngines*>(&m_frame.PanelSearch().Engines());
    // The navigator exists only in PlayerEngines; with other engines the position stays as it is.
    if (!engines)
        return;
    CMgrLocalSearch& nav = engines->Navigator();
    // The index is extended before its end time is read, because that time is the target of the
    // jump.
    nav.Index().IndexChannelFrames(2);
    nav.GotoVideoOffset(nav.Index().EndTime(), 0);
}

void CFileListWiring::SetPlaybackMask(const MosaicRegions& mask)
{
    m_app.Settings().backupMosaic = mask;
}

// ---- the tool strip's host -------------------------------------------------

void CFileListWiring::RunCommand(int id)
{
    // Only the commands that need the list window or the card tools are handled here; the others
    // go on to the frame.
    switch (id) {
    case cmd::ID_LOAD_SD: LoadCard(*this, *m_list); break;
    case cmd::ID_LOAD_FILE: LoadFiles(*this, *m_list); break;
    case cmd::ID_REMOVE_DRIVE: OnRemoveDrive(); break;
    case cmd::ID_INIT_SD: OnInitSD(); break;
    default: m_frame.OnCommand(id); break;
    }
}

int CFileListWiring::OpenCardFolder(const QString& folder)
{
    // Made absolute and clean first: "x/../card/" under /home becomes /home/card. RunCardChooser
    // takes this folder instead of asking, and it is cleared after the load so that the next load
    // command shows the chooser again.
    m_givenFolder = QDir::cleanPath(QDir(folder).absolutePath());
    const int rows = LoadCard(*this, *m_list);
    m_givenFolder.clear();
    return rows;
}

void CFileListWiring::PostCommand(int id)
{
    // Runs from the event loop after the caller has returned, and is dropped if the frame is
    // destroyed before that. SendCommand, in contrast, finishes the command before it returns.
    QTimer::singleShot(0, &m_frame, [this, id] { RunCommand(id); });
}

void CFileListWiring::SendCommand(int id)
{
    RunCommand(id);
}

void CFileListWiring::PostFrameMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    PostUserMessage(&m_frame, message, wParam, lParam);
}

void CFileListWiring::ShowRecordingList()
{
    m_list->show();
    m_list->activateWindow();
}

void CFileListWiring::ShowAbout()
{
    // The version is handed over first, so the about box can show the recorder of the present
    // card.
    m_app.m_strRecorderVersion = m_frame.recorderVersion;
    m_app.OnAppAbout();
}

bool CFileListWiring::SaveViewMode(int mode)
{
    return m_app.Settings().SaveViewMode(mode);
}

int CFileListWiring::LayoutType() const
{
    return m_app.Settings().layoutType;
}

void CFileListWiring::SaveAppRect()
{
    // The settings take the frame's present rectangle before they write it.
    m_app.Settings().appRect = m_frame.WindowRect();
    m_app.Settings().SaveAppRect();
}

void CFileListWiring::ApplyDefaultRects()
{
    const DefaultLayout layout = m_app.Settings().LoadDefaultRects();
    if (layout.appRect)
        PlaceWindowFrame(&m_frame, *layout.appRect);
    // The map and sensor graph windows take their default places, shown or hidden.
    auto apply = [](QWidget* w, bool shown, const std::optional<ProfileRect>& rect) {
        if (!w)
            return;
        // A window stored as hidden is only hidden; its rectangle is not applied.
        if (!shown) {
            w->hide();
            return;
        }
        // Moved before it is shown, so it does not flash up at its old place. Without a stored
        // rectangle it appears where it was.
        if (rect)
            PlaceWindowFrame(w, *rect);
        w->show();
    };
    FrameToolWindows& tools = m_frame.ToolWindows();
    apply(tools.map, layout.mapVisible, layout.mapRect);
    apply(tools.gsensor, layout.gsensorVisible, layout.gsensorRect);
}

void CFileListWiring::MinimizeFrame()
{
    m_frame.showMinimized();
}

void CFileListWiring::MaximizeFrame()
{
    m_frame.showMaximized();
}

void CFileListWiring::RestoreFrame()
{
    m_frame.showNormal();
}

void CFileListWiring::CloseFrame()
{
    // Put off to the event loop, so the strip's own handler returns before the frame starts to
    // close.
    QTimer::singleShot(0, &m_frame, [this] { m_frame.close(); });
}

void CFileListWiring::ForwardMouse(QMouseEvent* event)
{
    // Only presses are passed on, in frame coordinates: with the strip at (0, 30), a press at (12,
    // 5) reaches the frame as (12, 35). mapTo requires the strip to be inside the frame.
    if (event->type() == QEvent::MouseButtonPress)
        m_frame.PressAt(m_strip->mapTo(&m_frame, event->position().toPoint()), event->buttons(), event->modifiers());
}

// ---- the openers' frame ----------------------------------------------------

void CFileListWiring::CloseData()
{
    m_frame.CloseData();
}

bool CFileListWiring::RunCardChooser()
{
    // A folder given by OpenCardFolder takes the place of the dialog: path and lists are set here,
    // and true stands for an accepted choice.
    if (!m_givenFolder.isEmpty()) {
        m_frame.cardPath = m_givenFolder;
        const CardRecordings lists = BuildRecordingLists(m_givenFolder);
        m_list->normalPaths = lists.normal;
        m_list->eventPaths = lists.event;
        return true;
    }
    m_frame.Pause();
    CDlgOpenSD chooser(*m_volumes, m_frame.cardPath, *m_list, &m_frame);
    chooser.SetFolderPicker(folderPicker);
    // A card put in while the chooser is open joins its list.
    QObject::connect(m_monitor.get(), &VolumeMonitor::volumesChanged, &chooser, [&chooser] {
        // The connection ends with the local chooser, which is its context object; a change
        // outside its showing rebuilds nothing.
        if (chooser.isVisible())
            chooser.BuildCardList();
    });
    return chooser.DoModal() == QDialog::Accepted;
}

void CFileListWiring::OnRemoveDrive()
{
    // Nothing of the card may stay open, even when the user then cancels.
    m_frame.CloseData();
    // Stays empty when nothing was chosen, in the hook as in the dialog, and then no drive is
    // ejected.
    QString chosen;
    if (ejectChooser) {
        chosen = ejectChooser();
    } else {
        CDlgDisconnect chooser(*m_volumes, &m_frame);
        QObject::connect(m_monitor.get(), &VolumeMonitor::volumesChanged, &chooser, [&chooser] {
            if (chooser.isVisible())
                chooser.BuildDriveList();
        });
        if (chooser.DoModal() == QDialog::Accepted)
            chosen = chooser.ChosenDrive();
    }
    if (chosen.isEmpty())
        return;
    format::EjectDrive(chosen, *cardBackend, &m_frame,
                       GetLangText(u"ToolTip", u"REMOVEDRIVE", QStringLiteral("REMOVEDRIVE")));
    // The card that went is no longer listed as seen.
    m_monitor->Rescan();
}

void CFileListWiring::OnInitSD()
{
    m_frame.CloseData();
    // Made at the first use and kept for later formats. A runner set beforehand stays as it is,
    // without this time limit.
    if (!formatRunner) {
        auto runner = std::make_unique<format::HelperFormatRunner>(formatHelper);
        runner->SetTimeLimitSeconds(CDlgFormatSD::kQuickLimitSeconds);
        formatRunner = std::move(runner);
    }
    format::CardInitEnv env;
    env.plan = format::PlayerCardPlan(GetLangText(u"GUI", u"SETTING", QStringLiteral("SETTING")));
    env.backend = cardBackend.get();
    // No value means that the user gave up; an empty path from the hook or the dialog counts as
    // that.
    env.pickFolder = [this]() -> std::optional<QString> {
        const QString title = GetLangText(u"GUI", u"SELECTSDINITFOLDER", QStringLiteral("SELECTSDINITFOLDER"));
        QString picked;
        if (initFolderPicker) {
            picked = initFolderPicker(title);
        } else {
            m_frame.Pause();
            CPathDialog picker(title, kPathDialogRemovable, *m_volumes, &m_frame);
            if (picker.DoModal() == IDOK)
                picked = picker.GetPathName();
        }
        if (picked.isEmpty())
            return std::nullopt;
        return picked;
    };
    env.runFormatDialog = [this](const format::CardVolume& card) {
        // A set hook answers in place of the dialog, and the runner is then not used.
        if (formatDialog)
            return formatDialog(card);
        CDlgFormatSD dlg(card, *formatRunner, &m_frame);
        format::FormatDialogOutcome outcome;
        // The dialog has to end before its flags are read, since the user sets them while it is
        // open.
        outcome.result = dlg.DoModal();
        outcome.started = dlg.FormatStarted();
        outcome.backupConfig = dlg.m_bBackupConfig != 0;
        outcome.copyPlayer = dlg.m_bCopyPlayerSetup != 0;
        return outcome;
    };
    // Closes the data again besides the close on entry: dialogs have run in between, and an open
    // recording could hold files on the card.
    env.beforeFormat = [this] { m_frame.CloseData(); };
    env.log = [](const QString& line) { TL_WRITE_LOG("%s", line.toUtf8().constData()); };
    env.backupDir = initBackupDir.isEmpty() ? StandardFolder(Folder::Documents) + QStringLiteral("/Tracklens/Card backup")
                                            : initBackupDir;
    env.moduleDir = StandardFolder(Folder::Program);
    env.owner = &m_frame;
    format::OnInitSD(env);
}

QString CFileListWiring::CardPath() const
{
    return m_frame.cardPath;
}

void CFileListWiring::SetCardRoot(const QString& root)
{
    m_frame.cardRoot = root;
}

void CFileListWiring::SetDeviceInfoRoot(const QString& root)
{
    m_frame.deviceInfoRoot = root;
}

void CFileListWiring::SetRecorderVersion(const QString& version)
{
    m_frame.recorderVersion = version;
}

void CFileListWiring::SetCardTitles(const CardTitles& titles)
{
    m_frame.SetCardTitles(titles);
}

void CFileListWiring::SetSourceKind(int kind)
{
    m_frame.PanelSearch().Engines().SetSourceKind(kind);
}

void CFileListWiring::SendDataLoaded()
{
    SendUserMessage(&m_frame.PanelPane(), msg::WM_USER_DATA_CHANGED, 0, 0);
    SendUserMessage(m_strip, msg::WM_USER_DATA_CHANGED, 2, 0);
    SendUserMessage(&m_frame.PanelSearch(), msg::WM_USER_DATA_CHANGED, 2, 0);
}

void CFileListWiring::SetEventSearchRange()
{
    // The hook is empty until the event search window has joined the frame.
    if (m_frame.ToolWindows().setSearchRange)
        m_frame.ToolWindows().setSearchRange();
}

QStringList CFileListWiring::AskRecordingFiles()
{
    // Playback stops before the question, whichever way it is asked. A cancelled file dialog gives
    // an empty list.
    m_frame.Pause();
    if (fileDialog)
        return fileDialog(&m_frame);
    return QFileDialog::getOpenFileNames(&m_frame, {}, {}, QStringLiteral("MDT Files (*.mdt)"));
}

void CFileListWiring::PlaceRecordingList()
{
    const QRect f = m_frame.frameGeometry();
    // Right and bottom are one past the last pixel, which QRect::right() is not: left 100 and
    // width 800 give 900 here, but 899 there.
    const MonitorRect frameRect{f.left(), f.top(), f.left() + f.width(), f.top() + f.height()};
    const ListPlacement p = PlaceListBeside(frameRect, m_list->width(), m_app.Monitors());
    m_list->setGeometry(p.list);
    m_list->update();
    // The event list is moved even while hidden, so it is in its place when it is next shown.
    if (QWidget* events = m_frame.ToolWindows().eventList) {
        events->setGeometry(p.eventList);
        events->update();
    }
    m_list->MoveListBoxes(p.listBoxes);
    // Placing also shows the list and brings it to the front, so this is no call for a mere move.
    m_list->show();
    m_list->activateWindow();
}

QObject* CFileListWiring::MessageOwner()
{
    return &m_frame;
}

}  // namespace tl
