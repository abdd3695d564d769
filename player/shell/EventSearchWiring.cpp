/*
 * Connects the event search window to the main frame. The window asks its questions and gives its
 * orders through a host object, which passes them to the frame, the recording list window or the
 * playback navigator. JoinEventSearch makes host and window, ties the host's life to the window
 * and puts the window and two hooks into the frame's tool window slots.
 */
#include "player/shell/EventSearchWiring.h"

#include "player/export/search/DlgSearchEvent.h"
#include "player/shell/DataWorkers.h"
#include "player/shell/DlgSDList.h"
#include "player/shell/MainFrame.h"
#include "player/shell/PlayerEngines.h"
#include "player/shell/TracklensApp.h"

namespace tl {

namespace {

// Keeps only the two references and looks everything else up at each call, so the answers follow
// the frame's present state.
class FrameSearchHost final : public EventSearchHost {
public:
    FrameSearchHost(CMainFrame& frame, CTracklensApp& app) : m_frame(frame), m_app(app) {}

    void PausePlayback() override { m_frame.Pause(); }
    void HideEventList() override
    {
        if (QWidget* w = m_frame.ToolWindows().eventList)
            w->hide();
    }
    int SourceMode() const override { return m_frame.PanelSearch().Engines().SourceKind(); }
    QStringList NormalList() const override { return list() ? list()->normalPaths : QStringList(); }
    QStringList EventList() const override { return list() ? list()->eventPaths : QStringList(); }
    QStringList FileList() const override
    {
        return list() ? list()->fileListPaths : m_frame.RecordingList().FilePaths();
    }
    // Without a list window the tab follows from the frame's own file list: 3 when it holds paths,
    // otherwise 0.
    int CurrentTab() const override { return list() ? list()->CurrentTab() : (FileList().isEmpty() ? 0 : 3); }
    void ClearListSelections() override
    {
        if (CDlgSDList* l = list())
            l->ClearSelections();
    }
    void SelectListedRecording(RecordingKind kind, const QString& path) override
    {
        CDlgSDList* l = list();
        if (!l)
            return;
        const int tab = kind == RecordingKind::Event    ? int(kTabEvent)
                        : kind == RecordingKind::Normal ? int(kTabNormal)
                                                        : int(kTabFileList);
        // The tab is brought up before the entry in it is selected.
        if (tab == kTabEvent)
            l->ShowEventList();
        else if (tab == kTabNormal)
            l->ShowNormalList();
        else
            l->ShowFileList();
        l->SelectEntry(tab, path);
    }
    QString CardRoot() const override { return m_frame.cardRoot; }
    QString CurrentRecordingPath() const override
    {
        auto* engines = dynamic_cast<PlayerEngines*>(&m_frame.PanelSearch().Engines());
        return engines ? engines->Navigator().FilePath() : QString();
    }
    void GotoVideo(const QString& path, bool load, const SYSTEMTIME& time) override
    {
        auto* engines = dynamic_cast<PlayerEngines*>(&m_frame.PanelSearch().Engines());
        // Only PlayerEngines offers the navigator used here; with other engines the call does
        // nothing.
        if (!engines)
            return;
        // The path matters only when loading; without it the jump stays in the recording already
        // open.
        if (load)
            engines->Navigator().SetFilePath(path);
        engines->Navigator().GotoVideo(0, load, time);
    }
    std::array<QString, 4> AlarmTitles() const override { return m_app.Settings().alarmInputNames; }
    std::array<QString, 4> SignalTitles() const override
    {
        const auto& s = m_app.Settings().signalNames;
        return {s[0], s[1], s[2], s[3]};
    }
    std::uint8_t RecorderType() const override { return m_frame.indexKind; }
    FrameIndexSettings IndexSettings() const override { return m_frame.IndexShell().Settings(); }
    std::shared_ptr<void> GuardWorker(std::function<void()> stop) override
    {
        // The guard lasts as long as the caller keeps the pointer. A shared_ptr<void> still
        // destroys it as a Guard, so the caller need not know the type.
        return std::make_shared<DataWorkers::Guard>(m_frame.Workers(), std::move(stop));
    }

private:
    // Null when the frame has no list window or one of another class, so callers test it first.
    CDlgSDList* list() const { return qobject_cast<CDlgSDList*>(m_frame.RecordingList().Window()); }

    CMainFrame& m_frame;
    CTracklensApp& m_app;
};

}  // namespace

void JoinEventSearch(CMainFrame& frame, CTracklensApp& app)
{
    // The host lives as long as the window: it is the window's child object.
    auto* host = new FrameSearchHost(frame, app);
    auto* window = new CDlgSearchEvent(*host, &frame);
    // destroyed is emitted from the QObject destructor, after the window's own destructor has run,
    // so the host is still there for any call made while the window closes down.
    QObject::connect(window, &QObject::destroyed, [host] { delete host; });
    FrameToolWindows& tools = frame.ToolWindows();
    tools.eventSearch = window;
    // Both hooks hold the bare window pointer and may be called only while the window lives.
    tools.clearSearchResults = [window] {
        window->ClearResults();
        window->ResetCriteria();
    };
    tools.setSearchRange = [window] { CDlgSearchEvent::SetRangeFromData(window); };
}

}  // namespace tl
