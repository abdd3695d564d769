/*
 * Ties the sensor graph and its legend to the player's current frame and to the stored settings.
 * Samples are loaded into the graph; each frame hand-over then passes the time and the ticked
 * tracks to it and copies the current sample's values to the legend. m_checksApplied marks the
 * span in which the check boxes hold the user's choice: showing or activating the window sets it,
 * saving clears it.
 */
#include "DlgGsensor.h"

#include "common/LangText.h"
#include "common/UserMessage.h"

#include <QCloseEvent>

namespace tl {

bool ViewerSettingsGsensorHost::SaveGsensorWindow(int checkMask, const ProfileRect& rect)
{
    // The values in memory change even if the write then fails. Without a callback the main window
    // counts as normal.
    m_settings.gsensorCheck = checkMask;
    m_settings.gsensorRect = rect;
    return m_settings.SaveGsensorWindow(m_mainNormal ? m_mainNormal() : true);
}

CDlgGsensor::CDlgGsensor(GsensorHost& host, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_host(host), m_graph(this), m_legend(this)
{
    // Both children keep using the host's settings object through this pointer, one reason the
    // host must outlive the window.
    m_graph.SetSettings(&host.Settings());
    m_legend.SetSettings(&host.Settings());
    setMinimumSize(kMinWidth, kMinHeight);
    resize(1000, 600);
    LanguageChanged();
}

CDlgGsensor::~CDlgGsensor()
{
    // The window's end stores its state as a close does.
    if (m_checksApplied)
        SaveState();
}

void CDlgGsensor::AddSensorInfo(const FrameIndexRecord& record)
{
    m_graph.Samples().push_back(MakeSensorInfo(record));
}

void CDlgGsensor::RemoveSpikes()
{
    // The qualifier is needed: inside the class the plain name finds this method and hides the
    // free function.
    tl::RemoveSpikes(m_graph.Samples());
}

void CDlgGsensor::ApplyStoredChecks()
{
    // Later activations stop here; otherwise each one would put the stored mask back over boxes
    // the user has changed since.
    if (m_checksApplied)
        return;
    m_legend.CheckBoxes(m_host.Settings().gsensorCheck);
    m_checksApplied = true;
}

bool CDlgGsensor::SaveState()
{
    const int mask = m_checksApplied ? GetTrackMask() : m_host.Settings().gsensorCheck;
    const QRect g = frameGeometry();
    // The right and bottom values lie one past the last pixel: left 100 and width 1000 give 1100,
    // where QRect::right() would say 1099.
    const ProfileRect rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    const bool saved = m_host.SaveGsensorWindow(mask, rect);
    // The next show or activation loads the boxes from the settings again.
    m_checksApplied = false;
    return saved;
}

bool CDlgGsensor::OnSensorFrame(std::int64_t frameTimeMs)
{
    if (!isVisible() || m_busy)
        return false;
    m_busy = true;
    // Time and selection go in first, since the sample lookup and the repaint work from them. A
    // negative index means there is no current sample, and the legend is given empty values.
    m_graph.SetCurrentTime(frameTimeMs);
    m_graph.SetSelection(TrackSelection::FromMask(GetTrackMask()));
    const int current = m_graph.UpdateCurrentSample();
    m_legend.SetValues(current >= 0 ? MakeLegendValues(m_graph.CurrentSample(), m_host.Settings().useMile,
                                                       m_host.DebugMode())
                                    : LegendValues{});
    m_graph.update();
    m_busy = false;
    return true;
}

void CDlgGsensor::LanguageChanged()
{
    setWindowTitle(GetLangText(u"ToolTip", u"VIEWINFORMATION", QStringLiteral("VIEWINFORMATION")));
    // The legend and the graph draw their words at painting.
    m_legend.update();
    m_graph.update();
}

bool CDlgGsensor::event(QEvent* e)
{
    if (auto* m = AsUserMessage(e); m && m->message == msg::WM_USER_LANGUAGE_CHANGED) {
        LanguageChanged();
        m->result = 0;
        return true;
    }
    return QWidget::event(e);
}

void CDlgGsensor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_legend.setGeometry(0, 0, width(), CWndInfo::kHeight);
    m_graph.setGeometry(0, CWndInfo::kHeight, width(), std::max(0, height() - CWndInfo::kHeight));
    m_legend.show();
    m_graph.show();
    // Moving the other windows may resize this one again: one pass at a time.
    if (m_host.Settings().layoutInterlock && isVisible() && !m_inInterlock) {
        m_inInterlock = true;
        m_host.InterlockWindows(frameGeometry());
        m_inInterlock = false;
    }
}

void CDlgGsensor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    LanguageChanged();
    ApplyStoredChecks();
}

void CDlgGsensor::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The event comes on losing activation too; only gaining it counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        LanguageChanged();
        ApplyStoredChecks();
    }
}

void CDlgGsensor::closeEvent(QCloseEvent* event)
{
    SaveState();
    QWidget::closeEvent(event);
}

}  // namespace tl
