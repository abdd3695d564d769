/*
 * Turns button clicks, slider moves and user messages into calls on the playback engines, and
 * shows what the engines and the frame report back. Commands arrive through OnCommand, seeks
 * through OnSeek, and messages through event, which passes them to the same methods that the frame
 * can call directly. Frames shown come back through SetFrameRecord, which moves the slider and the
 * time line. m_dataState decides which of these paths work: seeking and the time line need state
 * 2. m_inSeek and m_seekedPosition tie OnSeek and SetFrameRecord together so that one click jumps
 * once.
 */
#include "player/shell/PanelSearch.h"

#include "common/UserMessage.h"
#include "player/control/SkinLoaders.h"
#include "player/core/SkinStore.h"
#include "player/core/TimeHelpers.h"
#include "player/core/VolumeOutMaster.h"
#include "player/shell/ShellRules.h"

#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include <chrono>
#include <cstring>

namespace tl {

namespace {

const QColor kBackground(100, 100, 110);
const QColor kTopLine(150, 150, 160);
// Packs red into the lowest byte and blue into the third: (100, 100, 110) gives 0x6E6464.
constexpr std::uint32_t Rgb(int r, int g, int b)
{
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}

}  // namespace

CPanelSearch::CPanelSearch(const CSkinStore& skins, PanelSearchHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_engines(std::make_unique<NullPlayEngines>())
{
    // Qt does not clear the background with this attribute, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    createControls(skins);
}

// The controls are members and also children of this widget. Members are destroyed before the
// QWidget base and take themselves off its child list, so Qt does not delete them a second time.
CPanelSearch::~CPanelSearch() = default;

void CPanelSearch::createControls(const CSkinStore& skins)
{
    struct ButtonSpec {
        CHXButton* button;
        int id;
        int skin;
        int x, y, w, h;
    };
    // Record start and record stop share one rectangle, so just one of them may be visible at a
    // time; OnCommand swaps them.
    const ButtonSpec specs[] = {
        {&m_stepBackButton, kStepBack, 23, 23, 15, 36, 30},
        {&m_backwardButton, kPlayBackward, 24, 59, 15, 36, 30},
        {&m_pauseButton, kPause, 25, 95, 15, 36, 30},
        {&m_forwardButton, kPlayForward, 26, 131, 15, 36, 30},
        {&m_stepForwardButton, kStepForward, 27, 167, 15, 36, 30},
        {&m_speedButton, kSpeed, 31, 131, 62, 72, 22},
        {&m_snapshotButton, kSnapshot, 28, 215, 15, 46, 30},
        {&m_recordStartButton, kRecordStart, 29, 215, 54, 46, 30},
        {&m_recordStopButton, kRecordStop, 30, 215, 54, 46, 30},
    };
    for (const ButtonSpec& s : specs) {
        LoadButtonImage(skins, s.skin, *s.button, s.id, std::uint16_t(s.x), std::uint16_t(s.y),
                        std::uint16_t(s.w), std::uint16_t(s.h), this);
        s.button->setEnabled(false);
        const int id = s.id;
        connect(s.button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    m_speedButton.SetText(QStringLiteral("x 1"));
    m_snapshotButton.SetEnabledLook(false);
    m_recordStartButton.SetEnabledLook(false);

    LoadCheckBoxImage(skins, m_soundCheckBox, 21, 63, this);
    m_soundCheckBox.SetCheck(true);

    m_volumeBar.Create(this, QRect(50, 64, 60, 20));
    m_volumeBar.LoadKnobBitmap();
    m_volumeBar.LoadTrackBitmap();
    m_volumeBar.LoadMarkBitmap();
    m_volumeBar.RemoveAllMarks();
    m_volumeBar.SetBackground(Rgb(100, 100, 110));
    m_volumeBar.SetTrackPosition(QPoint(0, 3));
    m_volumeBar.SetTrackSize(QSize(60, 13));
    m_volumeBar.SetMargins(3, 3);
    m_volumeBar.SetRangeMin(0);
    m_volumeBar.SetRangeMax(100);
    m_volumeBar.SetPos(50);

    m_timeLine.setParent(this);
    m_timeLine.setObjectName(QStringLiteral("SearchTimeLine"));
    m_timeLine.hide();

    // Both sliders lie on the same place (see resizeEvent). The range of 0 to 59 holds until
    // SetTimeRange gives the position slider the length of a recording.
    for (CMacSliderCtrl* slider : {&m_secondSlider, &m_positionSlider}) {
        slider->setParent(this);
        slider->setOrientation(Qt::Horizontal);
        slider->SetFaceColour(Rgb(210, 210, 210));
        slider->SetChannelColour(Rgb(196, 196, 255));
        slider->SetHighlightColour(Rgb(104, 209, 255));
        slider->setRange(0, 59);
        slider->setValue(0);
        slider->installEventFilter(this);
        slider->show();
    }
    m_positionSlider.setObjectName(QStringLiteral("PositionSlider"));

    m_infoBar.setParent(this);
    m_infoBar.setObjectName(QStringLiteral("InfoBar"));
    m_infoBar.show();

    m_recordStopButton.hide();
    disableSpeedButton();
    EnablePlayButtons(false);
}

void CPanelSearch::SetEngines(std::unique_ptr<IPlayEngines> engines)
{
    // m_engines is never null, so the other methods call it unchecked; a null argument becomes
    // NullPlayEngines. The former engines are destroyed here, which ends the life of references
    // taken from Engines().
    m_engines = engines ? std::move(engines) : std::make_unique<NullPlayEngines>();
}

CHXButton& CPanelSearch::Button(int id)
{
    switch (id) {
    case kStepBack: return m_stepBackButton;
    case kPlayBackward: return m_backwardButton;
    case kPause: return m_pauseButton;
    case kPlayForward: return m_forwardButton;
    case kStepForward: return m_stepForwardButton;
    case kSpeed: return m_speedButton;
    case kSnapshot: return m_snapshotButton;
    case kRecordStart: return m_recordStartButton;
    case kRecordStop: return m_recordStopButton;
    // Identifiers without a button, such as kPlayOption and the two sliders, end here, so a caller
    // always gets a valid reference.
    default: return m_unknown;
    }
}

void CPanelSearch::setSpeedCaption(const QString& text)
{
    m_speedButton.SetText(text);
}

void CPanelSearch::disableSpeedButton()
{
    // The look and the Qt enabled state are separate: the first is what is drawn, the second
    // decides whether clicks arrive. Both have to change together.
    m_speedButton.SetEnabledLook(false);
    m_speedButton.setEnabled(false);
    m_speedButton.update();
}

void CPanelSearch::enableSpeedButton()
{
    // Enabled again, it looks enabled again.
    m_speedButton.SetEnabledLook(true);
    m_speedButton.setEnabled(true);
    m_speedButton.update();
}

void CPanelSearch::ResetPlayControls()
{
    setSpeedCaption(QStringLiteral("x 1"));
    disableSpeedButton();
}

void CPanelSearch::ShowSpeed(float speed)
{
    setSpeedCaption(shell::UpdateSpeedText(speed));
    enableSpeedButton();
}

// Returns after the engines report a stop or the wait has run out, so a caller such as OnSeek can
// go on to jump. It blocks the user-interface thread for that time.
void CPanelSearch::PausePlayback()
{
    ResetPlayControls();
    m_engines->Pause();
    setSpeedCaption(QStringLiteral("x 1"));
    waitForStop();
}

// The player's clock stops within Pause (its timer is killed and its sound
// feeder joined on this thread), so the wait normally ends at the first look;
// nothing playing, nothing is waited for.
void CPanelSearch::waitForStop()
{
    using Clock = std::chrono::steady_clock;
    // A steady clock keeps a change of the system time from stretching or cutting the wait. With a
    // wait of 0 the loop never sleeps.
    const Clock::time_point deadline = Clock::now() + m_pauseWait;
    while (m_engines->Mode() != IPlayEngines::kStopped && Clock::now() < deadline)
        QThread::msleep(1);
}

void CPanelSearch::playCommand(bool forward)
{
    if (forward)
        m_engines->PlayForward();
    else
        m_engines->PlayBackward();
    m_engines->SetSpeed(1.0f);
    setSpeedCaption(QStringLiteral("x 1"));
    disableSpeedButton();
    // The engines may not have started, for instance with nothing loaded, so the mode is asked
    // again after the play call; the speed button works only while something plays.
    if (m_engines->Mode() != IPlayEngines::kStopped)
        enableSpeedButton();
}

void CPanelSearch::OnCommand(int id)
{
    switch (id) {
    case kStepBack:
    case kStepForward:
        // During playback a step button only pauses; the picture moves by one step at the next
        // press, when the engines are stopped.
        if (m_engines->Mode() != IPlayEngines::kStopped)
            m_engines->Pause();
        else if (id == kStepBack)
            m_engines->PrevVideo();
        else
            m_engines->NextVideo();
        ResetPlayControls();
        break;
    case kPlayBackward: playCommand(false); break;
    case kPlayForward: playCommand(true); break;
    case kPause: PausePlayback(); break;
    case kSpeed: {
        const QPoint topLeft = mapToGlobal(QPoint(0, 0));
        // The picker's left edge lines up with the speed button at x 131. With a panel 100 high
        // its top lies 106 rows above the panel's top edge.
        m_host.ToggleSpeedPicker(QPoint(topLeft.x() + 131, topLeft.y() + height() - 206));
        break;
    }
    case kSnapshot: m_host.PaneCapture(0); break;
    case kPlayOption: SendUserMessage(window(), msg::WM_USER_PLAY_OPTION, 0, 0); break;
    case kRecordStart:
        // Recording starts only during playback. Stopping has no such check, so a recording can
        // still be ended after playback has stopped. Both send the same value 1, which switches
        // recording over.
        if (m_engines->Mode() == IPlayEngines::kStopped)
            break;
        m_recordStartButton.hide();
        m_recordStopButton.show();
        m_host.PaneCapture(1);
        break;
    case kRecordStop:
        m_recordStartButton.show();
        m_recordStopButton.hide();
        m_host.PaneCapture(1);
        break;
    default: break;
    }
}

void CPanelSearch::OnSpeedPick(int cell)
{
    const float factor = shell::SpeedForPick(cell);
    const bool wasStopped = m_engines->Mode() == IPlayEngines::kStopped;
    const QString text = shell::UpdateSpeedText(factor);
    setSpeedCaption(text);
    disableSpeedButton();
    // A pick while stopped changes only the caption: the engines are not told, and playCommand
    // later starts at 1.0 again.
    if (!wasStopped) {
        enableSpeedButton();
        m_engines->SetSpeed(factor);
    }
    setSpeedCaption(text);
}

void CPanelSearch::OnSeek(SeekKind kind)
{
    if (m_dataState != 2)
        return;
    // Press and release pause first; a move comes between them and does not pause again.
    if (kind != SeekKind::Move)
        PausePlayback();
    const int p = m_positionSlider.value();
    // One click jumps once: the release (or a move within the same second)
    // finds the picture of that position already shown by the press.
    if (p == m_seekedPosition)
        return;
    // The slider counts whole seconds from the start of the range: a start of 1,000,000 ms and
    // position 30 give 1,030,000 ms.
    const std::int64_t t = m_rangeStart + std::int64_t(p) * 1000;
    if (kind != SeekKind::Release)
        m_timeLine.SetPosition(t);
    const SYSTEMTIME target = shell::SeekTarget(m_rangeStart, p, m_positionSlider.maximum());
    // GotoVideo may show its frame before it returns. The flag tells SetFrameRecord and
    // SetTimeRange that this frame belongs to the jump, so they leave m_seekedPosition alone.
    m_inSeek = true;
    m_engines->GotoVideo(target, m_engines->LastRecordingKey(), 0);
    m_inSeek = false;
    // Takes the position read before the jump, because SetFrameRecord may have moved the slider
    // meanwhile. After a press at 30, the release at 30 only pauses, while a move to 31 jumps
    // again.
    m_seekedPosition = p;
}

void CPanelSearch::SetFrameRecord(const FrameIndexRecord& record)
{
    m_frameRecord = record;
    // A frame shown by anything but the slider's own jump: the next seek
    // jumps even to the same position.
    if (!m_inSeek)
        m_seekedPosition = -1;
    // The slider follows the engines' clock, while the time line below takes the time from the
    // record itself. The comparison is made in 64 bits and the value clamped before it is narrowed
    // to the slider's int.
    if (m_dataState != 1) {
        const std::int64_t s = shell::SliderSeconds(SystemTimeToMs(m_engines->Current()), m_rangeStart);
        if (m_positionSlider.value() != s)
            m_positionSlider.setValue(int(std::clamp<std::int64_t>(s, INT32_MIN, INT32_MAX)));
    }
    if (m_dataState == 2)
        m_timeLine.SetPosition(RecordTimeMs(record.info));
}

void CPanelSearch::SetTimeRange(std::int64_t startMs, std::int64_t endMs)
{
    m_rangeStart = startMs;
    m_rangeEnd = endMs;
    if (!m_inSeek)
        m_seekedPosition = -1;
    // The range is stored in any state but reaches the slider and time line only in state 2.
    // OnDataChanged must therefore come first; it does not apply a stored range and also resets
    // the time line.
    if (m_dataState != 2)
        return;
    const std::int64_t maximum = shell::SliderMaximum(startMs, endMs);
    m_positionSlider.setRange(0, int(std::clamp<std::int64_t>(maximum, 0, INT32_MAX)));
    m_timeLine.SetRange(startMs, endMs);
}

void CPanelSearch::ClearDayTables()
{
    m_seekedPosition = -1;
    m_secondSlider.setValue(0);
    m_positionSlider.setValue(0);
}

void CPanelSearch::OnDataChanged(int state)
{
    m_infoBar.Clear();
    m_timeLine.Reset();
    m_dataState = state;
    m_seekedPosition = -1;
    m_secondSlider.hide();
    m_positionSlider.show();
    m_timeLine.setVisible(state == 2);
    // The speed button is not among those switched here, as it follows playback and not the loaded
    // data.
    EnablePlayButtons(state != 0);
    update();
}

void CPanelSearch::EnablePlayButtons(bool enable)
{
    for (CHXButton* b : {&m_recordStartButton, &m_recordStopButton, &m_snapshotButton, &m_pauseButton,
                         &m_forwardButton, &m_backwardButton, &m_stepBackButton, &m_stepForwardButton}) {
        b->setEnabled(enable);
    }
    // The snapshot and record buttons look as they work.
    m_snapshotButton.SetEnabledLook(enable);
    m_recordStartButton.SetEnabledLook(enable);
    setSpeedCaption(QStringLiteral("x 1"));
}

void CPanelSearch::ShowVolume(int percent)
{
    // Only the display changes, nothing is sent to the master volume, so a report from there
    // cannot come back as a new setting. A value of 130 shows as 100.
    const int v = std::clamp(percent, m_volumeBar.GetRangeMin(), m_volumeBar.GetRangeMax());
    if (m_volumeBar.GetPos() != v) {
        m_volumeBar.SetPos(v);
        m_volumeBar.update();
    }
}

void CPanelSearch::ShowSoundOn(bool on)
{
    m_soundCheckBox.SetCheck(on);
    m_soundCheckBox.update();
}

void CPanelSearch::DisableVolume()
{
    m_volumeBar.Enable(false);
    m_volumeBar.update();
    ShowSoundOn(false);
}

bool CPanelSearch::event(QEvent* e)
{
    if (UserMessageEvent* m = AsUserMessage(e)) {
        switch (m->message) {
        case msg::WM_USER_DATA_CHANGED: OnDataChanged(int(m->wParam)); m->result = 0; return true;
        case msg::WM_USER_SPEED_PICK: OnSpeedPick(int(m->wParam)); m->result = 0; return true;
        case msg::WM_USER_SLIDER_DOWN: OnSeek(SeekKind::Down); return true;
        case msg::WM_USER_SLIDER_MOVE: OnSeek(SeekKind::Move); return true;
        // Dragging and letting go are handled alike: lParam carries the new level. Without a
        // master volume the message still counts as handled.
        case msg::WM_USER_SLIDEBAR_MOVE:
        case msg::WM_USER_SLIDEBAR_UP:
            if (IVolume* v = m_host.Volume())
                v->SetVolumeLevel(int(m->lParam));
            m->result = 1;
            return true;
        case msg::WM_USER_CHECKBOX_CHANGED:
            if (IVolume* v = m_host.Volume()) {
                if (m->lParam != 0)
                    v->SwitchLineOn();
                else
                    v->SwitchLineOff();
            }
            m->result = 1;
            return true;
        default: break;
        }
    }
    return QWidget::event(e);
}

bool CPanelSearch::eventFilter(QObject* watched, QEvent* e)
{
    // The filter sits on both sliders but only the position slider seeks. It runs before the
    // slider handles the release itself, and the base result lets the event go on to it.
    if (e->type() == QEvent::MouseButtonRelease && watched == &m_positionSlider) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton)
            OnSeek(SeekKind::Release);
    }
    return QWidget::eventFilter(watched, e);
}

void CPanelSearch::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int w = width();
    m_infoBar.setGeometry(283, 4, w - 293, 47);
    m_timeLine.setGeometry(289, 72, w - 313, 16);
    // Below a width of 653 the sliders stop shrinking and stay 351 wide. At 1000 they are 698 wide
    // and end at 981.
    const int sliderWidth = std::max(w, 653) - 302;
    m_positionSlider.setGeometry(283, 52, sliderWidth, 20);
    m_secondSlider.setGeometry(283, 52, sliderWidth, 20);
}

void CPanelSearch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    p.setPen(kTopLine);
    p.drawLine(0, 0, width(), 0);
}

void CPanelSearch::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && parentWidget()) {
        // The panel is the frame's bottom 100 rows: the frame sees the press
        // at the matching place of its own client area.
        const QWidget* frame = window();
        const int bottom = frame->height();
        const QPoint p = e->position().toPoint();
        // In a frame 700 high, a press at y 40 of the panel is reported at y 640.
        m_host.PanelPressed(QPoint(p.x(), bottom + p.y() - 100), e->buttons(), e->modifiers());
    }
    QWidget::mousePressEvent(e);
}

void CPanelSearch::moveEvent(QMoveEvent* e)
{
    m_host.HideAudioChooser();
    QWidget::moveEvent(e);
}

}  // namespace tl
