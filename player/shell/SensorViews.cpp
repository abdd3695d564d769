/*
 * Joins the sensor graph, the external device window and the event list to the main frame. One
 * object, owned by the frame, is host to the windows and receiver of the loaded samples: window
 * requests go out through it to the frame, the settings and the play engines, and track data comes
 * in through it to the windows. The frame reaches the windows through slots and hooks that are
 * filled once the windows exist. The records the event list asks for come from the index
 * remembered at the latest load.
 */
#include "SensorViews.h"

#include "player/control/DlgEventList.h"
#include "player/control/DlgExternal.h"
#include "player/control/DlgGsensor.h"
#include "player/control/SensorGraphGeometry.h"
#include "player/control/WindowFrame.h"
#include "player/core/FeedInfoViews.h"
#include "player/core/TimeHelpers.h"
#include "player/shell/MainFrame.h"
#include "player/shell/TracklensApp.h"

#include <QPointer>

namespace tl {

// The default layout leaves the sensor graph window room for its minimum size.
static_assert(shell::kSensorMinWidth == CDlgGsensor::kMinWidth && shell::kSensorMinHeight == CDlgGsensor::kMinHeight);

namespace {

// Owns the hosts of the three windows; a child of the frame made before the
// windows, so that it goes first and takes the windows with it while the
// hosts still live.
class SensorViews : public QObject, public GsensorHost, public EventListHost, public SensorSampleSink,
                    public TrackViewsShell {
public:
    SensorViews(CMainFrame& frame, CTracklensApp& app) : QObject(&frame), m_frame(frame), m_app(app) {}
    ~SensorViews() override
    {
        // A pointer is null when its window has already gone, and deleting null does nothing, so
        // no window is deleted twice.
        delete m_events.data();
        delete m_external.data();
        delete m_gsensor.data();
    }

    void Make()
    {
        m_gsensor = new CDlgGsensor(*this, &m_frame);
        m_external = new CDlgExternal(&m_frame);
        m_events = new CDlgEventList(*this, &m_app.Skins(), &m_frame);
        m_gsensor->hide();
        m_external->hide();
        m_events->hide();
    }

    // GsensorHost
    const ViewerSettingsValues& Settings() const override { return m_app.Settings(); }
    // Puts the mask and rectangle into the settings before saving; the flag passed on is true only
    // while the frame is neither maximised nor minimised.
    bool SaveGsensorWindow(int checkMask, const ProfileRect& rect) override
    {
        CViewerSettings& s = m_app.Settings();
        s.gsensorCheck = checkMask;
        s.gsensorRect = rect;
        return s.SaveGsensorWindow(!m_frame.isMaximized() && !m_frame.isMinimized());
    }
    bool DebugMode() const override { return m_app.DebugMode != 0; }
    // Plans from the main frame's stored rectangle, not its live one, and offers the map to the
    // plan only while the map is visible. The plan holds a rectangle just for the windows that are
    // to be moved.
    void InterlockWindows(const QRect& sensorScreenRect) override
    {
        const ProfileRect s = ToProfileRect(sensorScreenRect);
        const ProfileRect& kept = m_app.Settings().appRect;
        std::optional<PlotArea> map;
        QWidget* mapWindow = m_frame.ToolWindows().map.data();
        if (mapWindow && mapWindow->isVisible()) {
            const ProfileRect m = WindowFrameRect(mapWindow);
            map = PlotArea{m.left, m.top, m.right, m.bottom};
        }
        const InterlockPlan plan = PlanInterlock(PlotArea{s.left, s.top, s.right, s.bottom},
                                                 PlotArea{kept.left, kept.top, kept.right, kept.bottom},
                                                 m_app.workArea.top, m_app.workArea.right, map);
        if (plan.main) {
            const ProfileRect main{plan.main->left, plan.main->top, plan.main->right, plan.main->bottom};
            // The stored rectangle changes together with the frame, so the next call plans from
            // the new place.
            m_app.Settings().appRect = main;
            PlaceWindowFrame(&m_frame, main);
        }
        if (plan.map && mapWindow)
            PlaceWindowFrame(mapWindow, ProfileRect{plan.map->left, plan.map->top, plan.map->right, plan.map->bottom});
    }

    // EventListHost
    RecordSpan CurrentRecords() const override { return m_index ? RecordSpan(m_index->Records()) : RecordSpan(); }
    // Before the first load there is no index; the event list then gets an empty span and 0.
    std::int64_t CurrentStartMs() const override { return m_index ? m_index->StartMs() : 0; }
    int DateFormat() const override { return m_app.Settings().dateFormat; }
    int PreEventSeconds() const override { return int(m_frame.preEventTime); }
    void PausePlayback() override { m_frame.Pause(); }
    QString SelectedRecordingText() const override { return m_frame.RecordingList().SelectedEntryText(); }
    void GotoVideo(SYSTEMTIME local) override
    {
        // The key comes from the same engines that carry out the jump, so the event list needs to
        // supply only the time.
        IPlayEngines& engines = m_frame.PanelSearch().Engines();
        engines.GotoVideo(local, engines.LastRecordingKey(), 0);
    }

    // SensorSampleSink
    void ClearSamples() override
    {
        // The pointer turns null when the window is destroyed, so later sink calls are dropped.
        if (m_gsensor)
            m_gsensor->ClearSensorInfo();
    }
    void AddSensorInfo(const FrameIndexRecord& rec) override
    {
        if (m_gsensor)
            m_gsensor->AddSensorInfo(rec);
    }
    void RemoveSpikes() override
    {
        if (m_gsensor)
            m_gsensor->RemoveSpikes();
    }

    // TrackViewsShell
    void ClearExternalRecord() override
    {
        if (m_external)
            m_external->ClearExternalRecord();
    }

    CMainFrame& m_frame;
    CTracklensApp& m_app;
    QPointer<CDlgGsensor> m_gsensor;
    QPointer<CDlgExternal> m_external;
    QPointer<CDlgEventList> m_events;
    // Borrowed, not owned: the index has to stay alive until the next load puts another in its
    // place.
    CInfoFrameIdx* m_index = nullptr;  // the navigator's, set at every load
};

}  // namespace

void JoinSensorViews(CMainFrame& frame, CTracklensApp& app)
{
    // The frame owns this object as its QObject child; the hooks below keep only the bare pointer
    // to it.
    auto* views = new SensorViews(frame, app);
    views->Make();
    FrameToolWindows& tools = frame.ToolWindows();
    tools.gsensor = views->m_gsensor.data();
    tools.external = views->m_external.data();
    tools.eventList = views->m_events.data();

    tools.clearSensorSamples = [views] {
        if (views->m_gsensor) {
            views->m_gsensor->ClearSensorInfo();
            views->m_gsensor->Graph().update();
        }
    };
    // The boxes are read only while the stored mask is applied to them.
    tools.gsensorTrackMask = [views, &app] {
        // When the window is gone or its boxes do not show the stored mask yet, the stored mask is
        // returned unchanged. Reading the boxes at that moment would overwrite it with their unset
        // state.
        if (views->m_gsensor && views->m_gsensor->ChecksApplied())
            app.Settings().gsensorCheck = views->m_gsensor->GetTrackMask();
        return app.Settings().gsensorCheck;
    };
    // Only the time is passed on; samples reach the graph through AddSensorInfo instead.
    tools.sensorFrameChanged = [views](const FrameIndexRecord&, std::int64_t frameTimeMs) {
        if (views->m_gsensor) {
            views->m_gsensor->Legend().RedrawLegend();
            views->m_gsensor->OnSensorFrame(frameTimeMs);
        }
    };
    // The record goes in before FrameChanged, so the window has been given the new type and all 39
    // bytes by then.
    tools.externalRecordChanged = [views](std::uint8_t type, const std::array<std::uint8_t, 39>& data) {
        if (views->m_external) {
            views->m_external->SetExternalRecord(type, data.data(), data.size());
            views->m_external->FrameChanged();
        }
    };
    // Appended rather than assigned, so sinks added by others stay in the list. One object serves
    // as both sample sink and shell.
    tools.trackSinks.push_back([views](TrackViewSinks& sinks, CInfoFrameIdx& index) {
        views->m_index = &index;
        sinks.sensor = views;
        sinks.shell = views;
    });
}

}  // namespace tl
