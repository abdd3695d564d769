#include "player/shell/TracklensApp.h"
#include "player/shell/SensorViews.h"

#include "player/shell/EventSearchWiring.h"
#include "player/shell/FileListWiring.h"

#include <QTimer>

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "common/UserMessage.h"
#include "player/control/ControlFonts.h"
#include "player/control/WindowFrame.h"
#include "player/core/Log.h"
#include "player/core/RebuiltIndexCache.h"
#include "player/core/TextHelpers.h"
#include "player/core/gui/PanelPane.h"
#include "player/export/upload/MailHandoff.h"
#include "player/shell/MainFrame.h"
#include "player/shell/AboutDlg.h"
#include "player/shell/DlgPassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace tl {

CTracklensApp* g_pTracklensApp = nullptr;
CMainFrame* g_pMainFrame = nullptr;

namespace {

// The recording as a full path; when the named file is missing, a file of the
// same name in another case in the same folder (cards written by the
// recorder differ in case).
QString ResolveRecording(const QString& given)
{
    QFileInfo info(given);
    const QString full = info.absoluteFilePath();
    if (info.exists())
        return full;
    const QDir dir = info.absoluteDir();
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return full;
}

}  // namespace

CTracklensApp::CTracklensApp() : m_settings(std::make_unique<CViewerSettings>()) {}

CTracklensApp::~CTracklensApp()
{
    if (g_pMainFrame == m_frame.get())
        g_pMainFrame = nullptr;
    m_frame.reset();
    SetControlFonts(nullptr);
    if (g_pTracklensApp == this)
        g_pTracklensApp = nullptr;
}

bool CTracklensApp::CheckStartupFiles()
{
    const QString folder = m_settings->programFolder;
    // One message names what is missing of the skin pack; its controls then
    // report nothing more.
    QStringList missing;
    for (const QString& name : {QStringLiteral("Tracklens.dsc"), QStringLiteral("Tracklens.chk")}) {
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            missing << name;
    }
    if (!missing.isEmpty()) {
        // The language file is not loaded yet: the key's default shows.
        ShowMessage(QStringLiteral("%1 : %2")
                        .arg(GetLangText(u"GUI", u"CHECKFILE", QStringLiteral("CHECKFILE")),
                             missing.join(QStringLiteral(", "))),
                    QStringLiteral("Tracklens"));
        if (missing.contains(QStringLiteral("Tracklens.chk")))
            return false;
    }
    m_settings->Load();
    m_settings->languageFile = LoadLanguageFile(m_settings->language, LangProgram::Player, folder);
    LoadAmPmTexts();
    mailProgramPath = DefaultMailProgramPath();
    mailFolder = DefaultMailFolder();
    return true;
}

bool CTracklensApp::InitInstance(const QStringList& args)
{
    g_pTracklensApp = this;
    currentDirectory = QDir::currentPath();
    // Rebuilt frame indexes of earlier runs go; nothing else cleans them.
    RebuiltIndexCache::CleanAtStart();
    m_settings->Load();
    CheckStartupFiles();
    const shell::CommandLine commandLine = shell::ParseCommandLine(args);
    DebugMode = commandLine.debug ? 1 : 0;

    // The windows store their places and states as they come up: on a first
    // start each would write a new file. The file is written once, when the
    // windows are up.
    m_settings->HoldWrites();

    m_fonts.Create();
    SetControlFonts(&m_fonts);
    LogSystemLine();

    m_skins.LoadDescription(m_settings->programFolder + QStringLiteral("/Tracklens.dsc"));
    m_skins.LoadBitmap(32, speedPickerImage);
    m_skins.LoadBitmap(41, paneTypeImage);
    m_skins.LoadBitmap(0, paneIdleImage);

    m_frame = std::make_unique<CMainFrame>(*this);
    g_pMainFrame = m_frame.get();
    m_fileLists = volumeProvider ? std::make_unique<CFileListWiring>(*this, *m_frame, volumeProvider())
                                 : std::make_unique<CFileListWiring>(*this, *m_frame);
    JoinSensorViews(*m_frame, *this);
    JoinEventSearch(*m_frame, *this);

    const MonitorRect first = m_monitors.GetMonitorRect(0);
    firstMonitorRect = ProfileRect{first.left, first.top, first.right, first.bottom};
    m_frame->SetCurrentFiles({}, {});

    placeFrame();
    m_frame->PanelPane().DrawPaneFrames();
    m_frame->show();
    m_frame->raise();
    m_frame->activateWindow();
    m_settings->appRect = m_frame->WindowRect();
    m_settings->SaveAppRect();
    restoreSensorWindow();
    // The panes store their zoom records whenever a recording opens; stored
    // with this first write, the first opening finds them and writes nothing.
    for (int position = 0; position < int(m_settings->zoom.size()); ++position)
        m_settings->SaveZoom(position);
    m_settings->ReleaseWrites();

    if (m_settings->hasViewerPassword()) {
        const bool confirmed =
            viewerPasswordPrompt ? viewerPasswordPrompt()
                                 : AskForCode(m_frame.get(), [this](int code) {
                                       return m_settings->CheckViewerPassword(code);
                                   });
        if (!confirmed)
            return false;
    }

    if (!commandLine.recording.isEmpty()) {
        m_startupRecording = ResolveRecording(commandLine.recording);
        m_frame->RecordingList().SetFilePaths({m_startupRecording});
        PostUserMessage(m_frame.get(), msg::WM_USER_OPEN_FILE, 1, 0);
    } else if (const QString folder = CardFolderArgument(args); !folder.isEmpty()) {
        // A card, or a folder holding a card's copy, opens as the card chooser opens it.
        QTimer::singleShot(0, m_frame.get(), [this, folder] { m_fileLists->OpenCardFolder(folder); });
    }
    return true;
}

void CTracklensApp::placeFrame()
{
    QRect full(0, 0, 1024, 768);
    QRect available = full;
    if (screenAreas) {
        std::tie(full, available) = screenAreas();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        full = screen->geometry();
        available = screen->availableGeometry();
    }
    CViewerSettings& s = *m_settings;
    shell::PlacementInput in;
    in.appLeft = s.appLeft;
    in.appTop = s.appTop;
    in.appWidth = s.appWidth;
    in.appHeight = s.appHeight;
    in.layoutType = s.layoutType;
    in.mapRect = s.mapRect;
    in.monitor = ToProfileRect(full);
    in.taskbar = shell::TaskbarFromScreen(full, available);
    if (const QWidget* list = m_frame->RecordingList().Window())
        in.listWidth = list->width();
    if (s.layoutType == 1)
        in.defaultAppRect = s.LoadDefaultRects().appRect;
    workArea = shell::WorkArea(in.monitor, in.taskbar);
    const shell::Placement placement = shell::ComputePlacement(in);
    if (placement.first) {
        s.mapRect = placement.mapRect;
        s.gsensorRect = placement.gsensorRect;
        s.SaveMapRect(true);
        s.SaveGsensorWindow(true);
        s.SaveDefaultRects(placement.defaults.app, true, placement.defaults.map, true, placement.defaults.gsensor);
    }
    m_frame->setGeometry(placement.frame);
}

void CTracklensApp::restoreSensorWindow()
{
    // Where and whether it was shown last time, as the map window is.
    QWidget* sensor = m_frame->ToolWindows().gsensor;
    const CViewerSettings& s = *m_settings;
    if (!sensor || (s.layoutType != 0 && s.layoutType != 1))
        return;
    const ProfileRect& r = s.gsensorRect;
    if (r.right > r.left && r.bottom > r.top)
        PlaceWindowFrame(sensor, r);
    if (s.gsensorVisible)
        sensor->show();
}

void CTracklensApp::OnAppAbout()
{
    CAboutDlg about(m_settings->vendor, m_frame ? m_frame->deviceInfoRoot : QString(), m_frame.get());
    about.SetRecorderVersion(m_strRecorderVersion);
    about.DoModal();
}

int CTracklensApp::ExitInstance()
{
    SetControlFonts(nullptr);
    return 0;
}

}  // namespace tl
