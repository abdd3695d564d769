#include "DlgInfo.h"

#include "HXHtmlView.h"
#include "common/LangText.h"
#include "common/UserMessage.h"
#include "player/core/GpsHelpers.h"

#include <QCloseEvent>
#include <QResizeEvent>

namespace tl {

MapInterlockMoves ComputeMapInterlock(const ProfileRect& keptMain, const ProfileRect& map,
                                      const std::optional<ProfileRect>& sensor, const ProfileRect& workArea)
{
    MapInterlockMoves moves;
    ProfileRect main = keptMain;
    if (main.bottom != map.top)
        main.bottom = map.top;
    if (map.top <= main.top)
        main.top = workArea.top;
    if (main != keptMain)
        moves.mainRect = main;

    if (sensor) {
        ProfileRect target;
        target.left = map.left < sensor->left ? workArea.left : sensor->left;
        target.top = map.top;
        target.right = map.left;
        target.bottom = map.bottom;
        // Compare the edges that meet: the sensor window's right edge with
        // the map window's left edge, and the shared top and bottom.
        const bool inPlace = sensor->top == map.top && sensor->right == map.left && sensor->bottom == map.bottom;
        if (!inPlace)
            moves.sensorRect = target;
    }
    return moves;
}

namespace {

std::unique_ptr<CHXHtmlView> makePlayerView(const CViewerSettings& settings, QWidget* parent)
{
    return std::make_unique<CHXHtmlView>(PlayerMapPageSetup(settings.programFolder, settings.mapTileUrl), parent);
}

}  // namespace

CDlgInfo::CDlgInfo(CViewerSettings& settings, MapWindowFrame* frame, QWidget* parent)
    : CDlgInfo(settings, frame, [&settings](QWidget* p) { return makePlayerView(settings, p); }, parent)
{
}

CDlgInfo::CDlgInfo(CViewerSettings& settings, MapWindowFrame* frame, ViewFactory makeView, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_settings(settings), m_frame(frame)
{
    setObjectName(QStringLiteral("MapWindow"));
    setMinimumSize(260, 260);
    m_strip = new CWndMapInfo(this);
    m_strip->setGeometry(0, 0, width(), 240);
    m_strip->SetFormats(settings.useMile != 0, settings.dateFormat, settings.timeFormat);
    m_strip->show();
    if (makeView)
        m_view = makeView(this);
    if (m_view)
        m_viewCreated = m_view->CreateView(this, QRect());
    OnLanguageChanged();
    layoutChildren();
    if (m_viewCreated)
        m_view->OnInitialUpdate();
}

CDlgInfo::~CDlgInfo()
{
    m_view.reset();
}

void CDlgInfo::OnLanguageChanged()
{
    setWindowTitle(GetLangText(u"ToolTip", u"MAPWINDOW", QStringLiteral("MAPWINDOW")));
}

void CDlgInfo::OnFrameChanged(const FrameIndexRecord& record)
{
    if (!isVisible())
        return;
    const MediaFrameInfo& r = record.info;
    if (r.gpsStatus == 1 && r.latitude != 0.0 && r.longitude != 0.0) {
        m_centreLatitude = r.latitude;
        m_centreLongitude = r.longitude;
        NmeaToDegrees(m_centreLatitude, m_centreLongitude);
        if (m_view)
            m_view->MoveCenter(m_centreLatitude, m_centreLongitude);
    }
    m_strip->SetFormats(m_settings.useMile != 0, m_settings.dateFormat, m_settings.timeFormat);
    m_strip->SetRecord(record);
}

bool CDlgInfo::event(QEvent* e)
{
    if (auto* m = AsUserMessage(e)) {
        if (m->message == msg::WM_USER_FRAME_CHANGED) {
            const FrameIndexRecord* record = m->Data<FrameIndexRecord>();
            OnFrameChanged(record ? *record : m_current);
            m->result = 0;
            return true;
        }
        if (m->message == msg::WM_USER_LANGUAGE_CHANGED) {
            OnLanguageChanged();
            m_strip->update();
            m->result = 0;
            return true;
        }
    }
    return QDialog::event(e);
}

void CDlgInfo::layoutChildren()
{
    const int cx = width();
    const int cy = height();
    if (m_view && m_viewCreated) {
        m_view->setGeometry(0, 0, cx, cy - CWndMapInfo::kHeight);
        m_view->show();
        m_view->raise();
    }
    m_strip->setGeometry(0, cy - CWndMapInfo::kHeight, cx, CWndMapInfo::kHeight);
    m_strip->show();
    m_strip->raise();
}

void CDlgInfo::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    layoutChildren();
    interlock();
}

ProfileRect CDlgInfo::screenRect() const
{
    const QRect g = frameGeometry();
    return ProfileRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CDlgInfo::interlock()
{
    if (m_settings.layoutInterlock == 0 || !m_frame || !isVisible() || m_inInterlock)
        return;
    m_inInterlock = true;
    const MapInterlockMoves moves =
        ComputeMapInterlock(m_settings.appRect, screenRect(), m_frame->SensorWindowRect(), m_frame->WorkArea());
    if (moves.mainRect) {
        m_settings.appRect = *moves.mainRect;
        m_frame->MoveMainWindow(*moves.mainRect);
    }
    if (moves.sensorRect)
        m_frame->MoveSensorWindow(*moves.sensorRect);
    m_inInterlock = false;
}

void CDlgInfo::SaveWindowRect()
{
    m_settings.mapRect = screenRect();
    m_settings.SaveMapRect(m_frame ? m_frame->IsMainWindowNormal() : true);
    m_strip->ClearRecord();
}

void CDlgInfo::closeEvent(QCloseEvent* e)
{
    SaveWindowRect();
    QDialog::closeEvent(e);
}

}  // namespace tl
