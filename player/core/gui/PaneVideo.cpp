/*
 * Puts a PaneEngine on screen as a widget. Frames handed in go to the engine; each finished pass
 * queues a repaint, and paintEvent draws the picture the engine then holds. The widget tells the
 * engine its size, an empty one while hidden. Menu choices act on the engine (zoom, mirror,
 * brightness, contrast) or on the host (ratio, mosaic, camera, layout), and dropped files go to
 * the host. The renderer must be stopped before the window goes.
 */
#include "player/core/gui/PaneVideo.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Text.h"
#include "player/core/gui/PaneCodecH264.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <algorithm>

namespace tl {

CPaneVideo::CPaneVideo(int channel, PaneHost& host, QImage idlePicture, QWidget* parent,
                       std::unique_ptr<IPaneDecoder> decoder)
    : QWidget(parent), m_host(host), m_idlePicture(std::move(idlePicture))
{
    setObjectName(QStringLiteral("PaneVideo"));
    // Qt then clears no background before a paint, so paintEvent has to cover the whole window
    // itself; hence its black fill under a picture of another size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    if (!decoder)
        decoder = std::make_unique<PaneCodecH264>();
    m_engine = std::make_unique<PaneEngine>(channel, host, std::move(decoder));
    // The host's mirror values are indexed by channel, so a pane with a channel of kChannels or
    // above skips the read.
    if (channel < MosaicRegions::kChannels)
        m_engine->SetMirror(host.Settings().mirror[std::size_t(channel)] != 0);
    startRenderer();
}

void CPaneVideo::startRenderer()
{
    // After every pass: a picture dropped meanwhile is taken while paused,
    // and the window shows the newest one.
    m_engine->Start([this] {
        // The pass callback comes from the render thread, where widgets must not be touched; the
        // queued call moves the work to the window's thread. With this as its context, Qt drops
        // calls still queued when the widget is destroyed.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_engine->RetakeDropped();
                update();
            },
            Qt::QueuedConnection);
    });
}

CPaneVideo::~CPaneVideo()
{
    // Stopped while the window is still whole, because the pass callback holds this.
    m_engine->Stop();
}

void CPaneVideo::ShowFrame(const std::uint8_t* bytes, const FrameIndexRecord& record)
{
    // closeEvent stops the renderer, so a frame that comes after a close starts it again.
    if (!m_engine->Running())
        startRenderer();
    const bool wasIdle = m_engine->Idle();
    m_engine->ShowFrame(bytes, record);
    // New pictures are repainted by the pass callback. Only a switch between the idle picture and
    // video needs a repaint from here.
    if (wasIdle != m_engine->Idle())
        update();
}

void CPaneVideo::DecodeFrame(const std::uint8_t* bytes, const FrameIndexRecord& record)
{
    m_engine->DecodeFrame(bytes, record);
}

void CPaneVideo::Reset()
{
    m_engine->Reset();
    update();
}

void CPaneVideo::ClearPicture()
{
    m_engine->ClearPicture();
    update();
}

void CPaneVideo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_engine->Idle()) {
        DrawIdlePicture(painter, size(), m_idlePicture);
        return;
    }
    const QImage shown = m_engine->ShownPicture();
    if (shown.isNull() || shown.size() != size()) {
        // The picture for this size is on its way.
        painter.fillRect(rect(), Qt::black);
        // After a resize from 640x480 to 800x600 the old picture stays at the top left, unscaled,
        // with black around it, until one of the new size is composed.
        if (!shown.isNull())
            painter.drawImage(0, 0, shown);
        return;
    }
    painter.drawImage(0, 0, shown);
    // Reached only when a picture of exactly the window's size was drawn; idle and interim paints
    // return earlier and tell the host nothing.
    m_host.PictureShown();
}

void CPaneVideo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_engine->SetClientSize(size());
}

// A hidden pane goes on decoding what it is handed but takes and composes no
// picture; shown again, it takes the decoder's newest picture.
void CPaneVideo::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hide event from the window system, as when the window is minimized, leaves isVisible true;
    // the engine then keeps its size.
    if (!isVisible())
        m_engine->SetClientSize(QSize());
}

void CPaneVideo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The size goes first: hideEvent had emptied it, and the picture taken next is meant for this
    // size.
    m_engine->SetClientSize(size());
    m_engine->RetakePicture();
}

void CPaneVideo::closeEvent(QCloseEvent* event)
{
    m_engine->Stop();
    QWidget::closeEvent(event);
}

// Left clicks are consumed without effect.
void CPaneVideo::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void CPaneVideo::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void CPaneVideo::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::RightButton)
        return;
    // Passed on before the menu opens, so that a command chosen from it can work from this click.
    m_engine->SetClickPoint(event->position().toPoint());
    QMenu menu(this);
    BuildMenu(menu);
    // exec runs its own event loop, so repaints go on while the menu is open. It returns null when
    // the menu is dismissed, and no command runs.
    if (QAction* chosen = menu.exec(event->globalPosition().toPoint()))
        OnCommand(chosen->data().toInt());
}

void CPaneVideo::BuildMenu(QMenu& menu)
{
    auto text = [](const char16_t* key) { return GetLangText(u"PullDownMenu", key, QString::fromUtf16(key)); };
    auto item = [](QMenu* m, const QString& label, int id, bool checked = false, bool checkable = true) {
        QAction* a = m->addAction(label);
        a->setData(id);
        a->setCheckable(checkable);
        a->setChecked(checked);
        return a;
    };
    const int mode = m_host.DisplayMode();
    QMenu* ratio = menu.addMenu(text(u"DISPRATIO"));
    item(ratio, text(u"ORIGINAL"), kCmdRatioOriginal, mode == kDisplayOwnAspect);
    item(ratio, text(u"TV"), kCmdRatioTv, mode == kDisplayTv);
    item(ratio, text(u"FITTOWINDOW"), kCmdRatioFit, mode == kDisplayFit);
    menu.addSeparator();

    const int factor = m_engine->Zoom().factor();
    QMenu* zoom = menu.addMenu(text(u"ZOOM"));
    // Any factor but 2, 4 and 8 ticks this entry, so exactly one zoom entry is ticked.
    item(zoom, QStringLiteral("1x"), kCmdZoom1x, factor != 2 && factor != 4 && factor != 8);
    item(zoom, QStringLiteral("2x"), kCmdZoom2x, factor == 2);
    item(zoom, QStringLiteral("4x"), kCmdZoom4x, factor == 4);
    item(zoom, QStringLiteral("8x"), kCmdZoom8x, factor == 8);
    menu.addSeparator();

    QAction* mirror = item(&menu, text(u"MIRROR"), kCmdMirror, m_engine->Mirror());
    mirror->setEnabled(m_engine->Channel() < MosaicRegions::kChannels);
    menu.addSeparator();

    // The cameras by their titles; the choice puts that camera in this pane.
    QMenu* camera = menu.addMenu(text(u"CAMERA"));
    // A count of 0 still gives one entry, and a count above kChannels is cut to it, which keeps
    // the numbers within the range OnCommand takes as cameras.
    const int cameras = std::clamp(m_host.CameraCount(), 1, MosaicRegions::kChannels);
    for (int c = 0; c < cameras; ++c)
        item(camera, m_host.CameraTitle(c), kCmdCamera1 + c, c == m_engine->Channel());
    item(&menu, text(u"LAYOUT"), kCmdLayoutPicker, false, false);
    menu.addSeparator();

    const ViewerSettingsValues& s = m_host.Settings();
    QMenu* mosaic = menu.addMenu(text(u"MOSAIC"));
    item(mosaic, text(u"PCSETTING"), kCmdMosaicPcSetting, s.mosaicPcSetting != 0);
    item(mosaic, text(u"BACKUP"), kCmdMosaicBackup, s.mosaicBackup != 0);
    menu.addSeparator();

    const PaneTexts& names = PaneTexts::Load();
    QMenu* brightness = menu.addMenu(text(u"BRIGHTNESS"));
    item(brightness, QStringLiteral("+2     Alt+B"), kCmdBrightnessUp, false, false);
    // Disabled, as the row only displays the value; OnCommand has no case for its number.
    item(brightness, QStringLiteral("%1 : %2").arg(names.brightness).arg(m_engine->Brightness()),
         kCmdBrightnessValue, false, false)
        ->setEnabled(false);
    item(brightness, QStringLiteral("-2      Alt+V"), kCmdBrightnessDown, false, false);
    QMenu* contrast = menu.addMenu(text(u"CONTRAST"));
    item(contrast, QStringLiteral("+2     Alt+C"), kCmdContrastUp, false, false);
    item(contrast, QStringLiteral("%1 : %2").arg(names.contrast).arg(m_engine->Contrast()), kCmdContrastValue,
         false, false)
        ->setEnabled(false);
    item(contrast, QStringLiteral("-2      Alt+X"), kCmdContrastDown, false, false);
}

void CPaneVideo::OnCommand(int command)
{
    const ViewerSettingsValues& s = m_host.Settings();
    switch (command) {
    case kCmdRatioOriginal: m_host.PanesRedraw(kDisplayOwnAspect); break;
    case kCmdRatioTv: m_host.PanesRedraw(kDisplayTv); break;
    case kCmdRatioFit: m_host.PanesRedraw(kDisplayFit); break;
    case kCmdZoom1x: m_engine->ResetZoom(); break;
    // The numbers do not follow the zoom order (32779 is 8x, 32780 is 4x), so each case names its
    // factor.
    case kCmdZoom2x: m_engine->ZoomTo(2); break;
    case kCmdZoom4x: m_engine->ZoomTo(4); break;
    case kCmdZoom8x: m_engine->ZoomTo(8); break;
    case kCmdMirror: m_engine->ToggleMirror(); break;
    case kCmdMosaicPcSetting:
        // The first argument picks the switch, false for the PC setting and true for the backup
        // one. The second is the opposite state: 0 becomes 1, any other value 0. The switch lives
        // in the host, so the engine is asked for a redraw separately.
        m_host.SetMosaicSwitch(false, s.mosaicPcSetting == 0 ? 1 : 0);
        m_engine->RequestRedraw();
        break;
    case kCmdMosaicBackup:
        m_host.SetMosaicSwitch(true, s.mosaicBackup == 0 ? 1 : 0);
        m_engine->RequestRedraw();
        break;
    case kCmdBrightnessUp: m_engine->StepBrightness(2); break;
    case kCmdBrightnessDown: m_engine->StepBrightness(-2); break;
    case kCmdContrastUp: m_engine->StepContrast(2); break;
    case kCmdContrastDown: m_engine->StepContrast(-2); break;
    case kCmdLayoutPicker: m_host.OpenLayoutPicker(mapToGlobal(m_engine->Zoom().click())); break;
    default:
        // Camera numbers start at 167, so 170 gives camera 3, counted from 0. Choosing the camera
        // already here does nothing, and neither this path nor an unknown number repaints.
        if (command >= kCmdCamera1 && command < kCmdCamera1 + MosaicRegions::kChannels) {
            const int chosen = command - kCmdCamera1;
            if (chosen != m_engine->Channel())
                m_host.ChooseCamera(chosen, m_engine->Channel());
            return;
        }
        return;
    }
    update();
}

void CPaneVideo::dragEnterEvent(QDragEnterEvent* event)
{
    // Any URL lets the drag in; dropEvent then keeps only those that name local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CPaneVideo::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    DropFiles(paths);
}

void CPaneVideo::DropFiles(const QStringList& paths)
{
    m_host.ClearRecordingLists();
    const DroppedRecordings found = CollectDroppedRecordings(paths, FindDroppedFile);
    // One recording that can be opened is enough to skip the message, even if other dropped files
    // are unsupported. With neither, nothing is opened or said.
    if (!found.paths.isEmpty())
        m_host.OpenRecordings(found.paths);
    else if (found.unsupported)
        ShowMessage(GetLangText(u"Message", u"NOTSUPPORTFILE", QStringLiteral("NOTSUPPORTFILE")), {}, MB_OK, this);
}

}  // namespace tl
