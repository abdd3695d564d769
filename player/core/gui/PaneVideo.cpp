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

namespace tl {

CPaneVideo::CPaneVideo(int channel, PaneHost& host, QImage idlePicture, QWidget* parent,
                       std::unique_ptr<IPaneDecoder> decoder)
    : QWidget(parent), m_host(host), m_idlePicture(std::move(idlePicture))
{
    setObjectName(QStringLiteral("PaneVideo"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    if (!decoder)
        decoder = std::make_unique<PaneCodecH264>();
    m_engine = std::make_unique<PaneEngine>(channel, host, std::move(decoder));
    if (channel < MosaicRegions::kChannels)
        m_engine->SetMirror(host.Settings().mirror[std::size_t(channel)] != 0);
    m_engine->Start([this] { QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection); });
}

CPaneVideo::~CPaneVideo()
{
    m_engine->Stop();
}

void CPaneVideo::ShowFrame(const std::uint8_t* bytes, const FrameIndexRecord& record)
{
    if (!m_engine->Running())
        m_engine->Start([this] { QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection); });
    const bool wasIdle = m_engine->Idle();
    m_engine->ShowFrame(bytes, record);
    if (wasIdle != m_engine->Idle())
        update();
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
        if (!shown.isNull())
            painter.drawImage(0, 0, shown);
        return;
    }
    painter.drawImage(0, 0, shown);
    m_host.PictureShown();
}

void CPaneVideo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_engine->SetClientSize(size());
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
    m_engine->SetClickPoint(event->position().toPoint());
    QMenu menu(this);
    BuildMenu(menu);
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
    item(zoom, QStringLiteral("1x"), kCmdZoom1x, factor != 2 && factor != 4 && factor != 8);
    item(zoom, QStringLiteral("2x"), kCmdZoom2x, factor == 2);
    item(zoom, QStringLiteral("4x"), kCmdZoom4x, factor == 4);
    item(zoom, QStringLiteral("8x"), kCmdZoom8x, factor == 8);
    menu.addSeparator();

    QAction* mirror = item(&menu, text(u"MIRROR"), kCmdMirror, m_engine->Mirror());
    mirror->setEnabled(m_engine->Channel() < MosaicRegions::kChannels);
    menu.addSeparator();

    const ViewerSettingsValues& s = m_host.Settings();
    QMenu* mosaic = menu.addMenu(text(u"MOSAIC"));
    item(mosaic, text(u"PCSETTING"), kCmdMosaicPcSetting, s.mosaicPcSetting != 0);
    item(mosaic, text(u"BACKUP"), kCmdMosaicBackup, s.mosaicBackup != 0);
    menu.addSeparator();

    const PaneTexts& names = PaneTexts::Load();
    QMenu* brightness = menu.addMenu(text(u"BRIGHTNESS"));
    item(brightness, QStringLiteral("+2     Alt+B"), kCmdBrightnessUp, false, false);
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
    case kCmdZoom2x: m_engine->ZoomTo(2); break;
    case kCmdZoom4x: m_engine->ZoomTo(4); break;
    case kCmdZoom8x: m_engine->ZoomTo(8); break;
    case kCmdMirror: m_engine->ToggleMirror(); break;
    case kCmdMosaicPcSetting:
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
    default: return;
    }
    update();
}

void CPaneVideo::dragEnterEvent(QDragEnterEvent* event)
{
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
    if (!found.paths.isEmpty())
        m_host.OpenRecordings(found.paths);
    else if (found.unsupported)
        ShowMessage(GetLangText(u"Message", u"NOTSUPPORTFILE", QStringLiteral("NOTSUPPORTFILE")), {}, MB_OK, this);
}

}  // namespace tl
