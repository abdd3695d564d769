/*
 * Holds the video panes, gives the selected one the panel's whole area, and saves what the panel
 * shows as a JPEG picture or an AVI recording. Panes are owned in channel order and reached by
 * position through a table of plain pointers. User messages reset or redraw the panes and request
 * captures. While a recording runs, a timer grabs pictures for the recorder; stopping only asks it
 * to end, and a later join waits for its worker.
 */
#include "player/core/gui/PanelPane.h"

#include "common/UserMessage.h"
#include "player/core/TargetFolder.h"
#include "player/core/ViewerSettings.h"

#include <QDir>
#include <QPainter>

namespace tl {

namespace {
// At most 1000 / 40 = 25 ticks a second; the recorder's FrameDue decides which of them take a
// picture.
constexpr int kRecordTickMs = 40;
}

CPanelPane::CPanelPane(CViewerSettings& settings, PaneHost& host, QImage idlePicture, QWidget* parent,
                       DecoderFactory decoders)
    : QWidget(parent), m_settings(settings), m_host(host)
{
    m_layoutType = settings.viewMode;
    // Kept apart because DrawPaneFrames, called by SetLayout, sets m_layoutType to 0.
    m_savedLayoutType = settings.viewMode;
    m_displayMode = 0;
    createPanes(std::move(idlePicture), decoders);
    SetLayout(settings.viewMode, 0);
    m_recordTimer.setInterval(kRecordTickMs);
    connect(&m_recordTimer, &QTimer::timeout, this, [this] { onRecordTick(); });
}

CPanelPane::~CPanelPane()
{
    // No tick may grab once teardown begins. Stop comes before Join, since a recording ends only
    // when asked.
    m_recordTimer.stop();
    if (m_recorder) {
        m_recorder->Stop();
        m_recorder->Join();
    }
    // The pane windows go before the panel's own window.
    m_panes.clear();
}

void CPanelPane::createPanes(QImage idlePicture, const DecoderFactory& decoders)
{
    m_panes.clear();
    for (int channel = 0; channel < kPanelPaneCount; ++channel) {
        // The pane has both a unique_ptr and a Qt parent. Deleting it through the pointer takes it
        // off the parent's child list, so Qt does not delete it again.
        auto pane = std::make_unique<CPaneVideo>(channel, m_host, idlePicture, this,
                                                 decoders ? decoders(channel) : nullptr);
        if (channel < int(m_settings.mirror.size()))
            pane->Engine().SetMirror(m_settings.mirror[std::size_t(channel)] != 0);
        pane->setObjectName(QStringLiteral("PaneVideo"));
        pane->setGeometry(0, 0, 0, 0);
        pane->show();
        m_panes.push_back(std::move(pane));
    }
    // The table maps position to channel: if entry 2 holds 5, PaneAt(2) returns the pane of
    // channel 5.
    const auto table = PanePositionTable(m_settings.paneChannel);
    for (int position = 0; position < kPanelPaneCount; ++position)
        m_byPosition[std::size_t(position)] = m_panes[std::size_t(table[std::size_t(position)])].get();
    m_panesCreated = true;
}

CPaneVideo* CPanelPane::Pane(int channel) const
{
    return channel >= 0 && channel < int(m_panes.size()) ? m_panes[std::size_t(channel)].get() : nullptr;
}

CPaneVideo* CPanelPane::PaneAt(int position) const
{
    return position >= 0 && position < kPanelPaneCount ? m_byPosition[std::size_t(position)] : nullptr;
}

// Bad arguments are refused before anything is stored. SetLayout(9, 2) stores type 9 and position
// 2 but moves nothing, while a type with a position set ends with m_layoutType 0.
bool CPanelPane::SetLayout(int layoutType, int selectedPosition)
{
    if (layoutType < 0 || selectedPosition < 0 || selectedPosition >= kPanelPaneCount)
        return false;
    m_layoutType = layoutType;
    m_selected = selectedPosition;
    const auto shown = ShownPanePositions(layoutType, selectedPosition);
    if (!shown)
        return true;  // above 8: nothing is shown, hidden or moved
    // Hiding a pane also reaches its hideEvent, which empties its engine's picture size, so this
    // loop decides which panes compose.
    for (int position = 0; position < kPanelPaneCount; ++position)
        m_byPosition[std::size_t(position)]->setVisible((*shown)[std::size_t(position)]);
    DrawPaneFrames();
    return true;
}

void CPanelPane::DrawPaneFrames()
{
    m_layoutType = 0;
    // Null while m_selected is still -1, as after a negative type from the settings; then no pane
    // is placed.
    if (CPaneVideo* pane = PaneAt(m_selected)) {
        pane->setGeometry(0, 0, width(), height());
        pane->update();
    }
    update();
}

void CPanelPane::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (m_panesCreated)
        DrawPaneFrames();
}

void CPanelPane::paintEvent(QPaintEvent*)
{
    // Where no pane covers the panel it is black.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

bool CPanelPane::event(QEvent* e)
{
    if (auto* m = AsUserMessage(e)) {
        switch (m->message) {
        case msg::WM_USER_DATA_CHANGED:
            for (auto& pane : m_panes)
                pane->Reset();
            m->result = 0;
            return true;
        case msg::WM_USER_PANES_REDRAW:
            // Stored before the panes are asked to redraw, so a host that answers with
            // DisplayMode() gives them the new mode.
            m_displayMode = int(m->wParam);
            for (auto& pane : m_panes) {
                pane->Engine().RequestRedraw();
                pane->update();
            }
            m->result = 0;
            return true;
        case msg::WM_USER_PANE_CAPTURE:
            OnPaneCapture(unsigned(m->wParam));
            m->result = 0;
            return true;
        default:
            break;
        }
    }
    return QWidget::event(e);
}

QDateTime CPanelPane::now() const
{
    return m_nameClock ? m_nameClock() : QDateTime::currentDateTime();
}

void CPanelPane::checkOutputFolders()
{
    // A folder the check rejects is replaced, for this run only, by one
    // below the documents output folder, made here so that it exists.
    const auto replace = [this](QString& folder, const QString& fallback) {
        if (CheckTargetFolder(folder, false) == kTargetFolderUsable)
            return;
        // Must come before outputRoot is read. With a root of /data the AVI fallback is /data/AVI.
        m_settings.EnsureOutputFolders();
        folder = m_settings.outputRoot + u'/' + fallback;
        QDir().mkpath(folder);
    };
    replace(m_settings.aviFolder, QStringLiteral("AVI"));
    replace(m_settings.jpgFolder, QStringLiteral("JPG"));
}

void CPanelPane::OnPaneCapture(unsigned wParam)
{
    checkOutputFolders();
    // During a recording any request ends it, even wParam 0, which otherwise takes a snapshot.
    if (Recording()) {
        StopRecording();
        return;
    }
    if (wParam == 0)
        takeSnapshot();
    else
        startRecording();
}

bool CPanelPane::takeSnapshot()
{
    m_lastSnapshot.clear();
    const QString name = UniqueFileName(CaptureFileName(m_settings.jpgFolder, now(), QStringLiteral("_Cap.jpg")));
    // grab renders the panel and its child panes through their paint code, so other windows lying
    // over the panel are not in the picture.
    const QImage picture = grab().toImage();
    if (!m_jpeg.SaveBitmapToFile(picture, name))
        return false;
    m_lastSnapshot = name;
    return true;
}

void CPanelPane::startRecording()
{
    // A recording that was asked to stop finishes its file first.
    if (m_recorder) {
        m_recorder->Join();
        m_recorder.reset();
    }
    m_recordSize = size();
    PanelRecorderOptions options;
    options.fileName = UniqueFileName(CaptureFileName(m_settings.aviFolder, now(), QStringLiteral("_rec.avi")));
    options.width = m_recordSize.width();
    options.height = m_recordSize.height();
    // Runs after the defaults are set, so it can replace any of them, and before the sound check,
    // so a source it supplies makes the system input unnecessary.
    if (m_adjust)
        m_adjust(options);
    if (!options.soundSource)
        PrepareSystemSoundInput();
    m_recorder = std::make_unique<PanelRecorder>(std::move(options));
    m_recorder->Start();
    // Started after the recorder, because a tick that finds no running recording stops the timer.
    m_recordTimer.start();
}

void CPanelPane::onRecordTick()
{
    if (!Recording()) {
        m_recordTimer.stop();
        return;
    }
    // The size found at the start holds for the whole recording.
    if (m_recorder->FrameDue())
        m_recorder->PushFrame(grab(QRect(QPoint(0, 0), m_recordSize)).toImage());
}

void CPanelPane::StopRecording()
{
    // The recorder object is kept after Stop, so that its worker can still be joined.
    m_recordTimer.stop();
    if (m_recorder)
        m_recorder->Stop();
}

bool CPanelPane::WaitRecordingClosed()
{
    // A running recording is never waited for: it ends only when asked.
    if (Recording())
        return false;
    // Not running does not yet mean that the files are closed; the join waits for the worker. With
    // no recorder there is nothing to wait for, and the answer is true.
    if (m_recorder)
        m_recorder->Join();
    return true;
}

}  // namespace tl
