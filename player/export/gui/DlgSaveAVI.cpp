/*
 * Lets the user choose a time span, overlays, sound and a target, and exports that part of the
 * recording to an .mp4 on a worker. The constructor builds the controls and fills them from the
 * settings and the source; later edits of the end are accepted or undone against m_acceptedEnd.
 * OnStart copies the choices into a job, the base class runs it, and the outcome returns to
 * onExportResult, which keeps it in m_lastOutcome. OnUpload relies on that outcome to find the
 * video for the upload dialog.
 */
#include "player/export/gui/DlgSaveAVI.h"

#include "common/FileIo.h"
#include "common/MessageBox.h"
#include "player/core/TargetFolder.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"
#include "player/export/gui/DialogTexts.h"
#include "player/export/gui/DlgCloudUpload.h"
#include "player/export/gui/ExportOverlayBoxes.h"
#include "player/export/upload/ClaimForm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tl {

namespace {

using namespace export_dialogs;
using dialogs::DateOf;

// One text serves as the window title and as the title of the message boxes and the folder picker.
QString Caption()
{
    return ToolTip(u"SAVEAVI");
}

}  // namespace

// Proposes up to 30 seconds, cut at the second of the last frame but not before the start's own
// second. With the start at second 100 and the last frame at 110500 ms, the end is min(129, 110) =
// 110, returned as 110.999; with the last frame at 200000 ms it is 129.999. The 999 ms take in the
// whole final second.
SYSTEMTIME DefaultVideoSpanEnd(const SYSTEMTIME& start, std::int64_t lastFrameMs)
{
    const std::int64_t startSecond = SystemTimeToTime(start);
    const std::int64_t lastSecond = lastFrameMs / 1000;
    const std::int64_t end = std::max(startSecond, std::min(startSecond + 29, lastSecond));
    return MsToSystemTime(end * 1000 + 999);
}

// Compares whole seconds: with the last frame at 110500 ms an end in second 110 passes and one in
// 111 does not. The max keeps the start's own second allowed even when the last frame lies before
// it.
bool IsVideoSpanValid(const SYSTEMTIME& start, const SYSTEMTIME& end, std::int64_t lastFrameMs)
{
    const std::int64_t e = SystemTimeToTime(end);
    return VideoSpanSeconds(start, end) > 0 && e <= std::max(lastFrameMs / 1000, SystemTimeToTime(start));
}

// build has to come before initValues, which writes into the controls. The job result is routed to
// onExportResult here, before a job can be started.
CDlgSaveAVI::CDlgSaveAVI(CViewerSettings& settings, const VideoExportSource& source, QWidget* parent)
    : CWorkerDialog(msg::WM_USER_SAVEAVI_RESULT, parent), m_settings(settings), m_source(source)
{
    setObjectName(QStringLiteral("DlgSaveAVI"));
    pickFolder = dialogs::AnyFolderPicker(this);
    build();
    initValues();
    OnJobResult<VideoExportOutcome>([this](const VideoExportOutcome& outcome) { onExportResult(outcome); });
}

// Done in this destructor, while the members of this class still exist.
CDlgSaveAVI::~CDlgSaveAVI()
{
    // A running export stops before the next frame and is joined here.
    EndWorker();
}

void CDlgSaveAVI::build()
{
    setWindowTitle(Caption());
    const int dateFormat = m_settings.dateFormat;

    m_span = MakeSpanRows(this, {1250, 1251, kStartDate, kStartTime, kEndDate, kEndTime, kSeconds, 1223}, dateFormat,
                          true, 90);

    m_audio = Named(new QCheckBox(Gui(u"AUDIO"), this), kAudio);
    const ExportOptionsGroup options = MakeExportOptionsGroup(this, OverlayItems(m_settings.aviWorkValue), m_audio);
    m_overlays = options.overlays;

    auto* folderLabel = Named(new QLabel(Gui(u"AVIFOLDER"), this), 1206);
    const FolderPicker picker = MakeFolderPicker(this, kFolder, kBrowse);
    m_folder = picker.folder;
    m_browse = picker.browse;
    m_folder->setMinimumWidth(420);
    auto* nameLabel = Named(new QLabel(Gui(u"AVINAME"), this), 1208);
    m_name = Named(new QLineEdit(this), kName);
    QGridLayout* files = FolderNameRows(folderLabel, picker, nameLabel, m_name);

    m_progress = Named(new QProgressBar(this), kProgress);
    m_progress->setTextVisible(false);
    m_percent = Named(new QLabel(this), kPercent);
    // Room for the widest text, so the bar beside it keeps its length as the figure grows from one
    // digit to three.
    m_percent->setMinimumWidth(m_percent->fontMetrics().horizontalAdvance(QStringLiteral("100 %")) + 8);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* progress = new QHBoxLayout;
    progress->addWidget(m_progress, 1);
    progress->addWidget(m_percent);

    m_start = Named(new QPushButton(Gui(u"START"), this), kStart);
    m_cancelButton = Named(new QPushButton(Gui(u"CANCEL"), this), kCancel);
    m_close = Named(new QPushButton(Gui(u"CLOSE"), this), kClose);
    // The upload of the claim form is latent: its button is made, never shown.
    m_upload = Named(new QPushButton(QStringLiteral("Upload"), this), kUpload);
    m_upload->hide();
    QHBoxLayout* buttons = ButtonRow({m_upload, m_start, m_cancelButton, m_close});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_span.layout);
    layout->addWidget(options.group);
    layout->addLayout(files);
    layout->addLayout(progress);
    layout->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, &CDlgSaveAVI::OnBrowse);
    connect(m_start, &QPushButton::clicked, this, &CDlgSaveAVI::OnStart);
    connect(m_cancelButton, &QPushButton::clicked, this, &CDlgSaveAVI::OnCancelExport);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_upload, &QPushButton::clicked, this, &CDlgSaveAVI::OnUpload);
    connect(m_span.endDate, &QDateEdit::dateChanged, this, &CDlgSaveAVI::OnEndDateChange);
    connect(m_span.endTime, &QTimeEdit::timeChanged, this, &CDlgSaveAVI::OnEndTimeChange);
    // The Upload button is not in this list; OnUpload checks Busy() itself.
    SetBusyControls(m_cancelButton, m_progress,
                    {m_span.endDate, m_span.endTime, m_overlays, m_browse, m_name, m_start, m_close, m_audio});
}

void CDlgSaveAVI::initValues()
{
    // The saved folder, or this visit the default one when it cannot be used.
    const QString folder = UsableFolder(m_settings, m_settings.aviFolder, QStringLiteral("VIDEO"));
    ShowFolder(m_folder, folder);

    // The span starts on a full second: 10:20:30.450 becomes 10:20:30.000. Going through
    // milliseconds and back rebuilds the whole structure from that time.
    SYSTEMTIME first = m_source.start;
    first.wMilliseconds = 0;
    first = MsToSystemTime(SystemTimeToMs(first));
    const SYSTEMTIME end = DefaultVideoSpanEnd(first, m_source.lastFrameMs);
    // Starting from the last frame, the same function yields the last frame's own second. Just its
    // date is used: a recording that runs past midnight gives the next day, and the max covers a
    // last frame dated before the start.
    const SYSTEMTIME last = DefaultVideoSpanEnd(MsToSystemTime(m_source.lastFrameMs), m_source.lastFrameMs);
    ShowSpan(m_span, first, end, std::max(DateOf(first), DateOf(last)));
    // Reads the span back from the controls, so it has to follow ShowSpan.
    updateSpanAndName();
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_cancelButton->setEnabled(false);
    // Taken from the controls after they are filled, so there is an end to return to before the
    // user's first edit.
    m_acceptedEnd = SpanEnd();
    m_audio->setChecked(false);
}

SYSTEMTIME CDlgSaveAVI::SpanStart() const
{
    return SpanStartOf(m_span);
}

SYSTEMTIME CDlgSaveAVI::SpanEnd() const
{
    return SpanEndOf(m_span);
}

// Derives the seconds and the file name from the span shown. The name comes from the start alone:
// 5 March 2024, 07:08:09 gives 20240305_070809. OnStart later reads the seconds back from this
// label.
void CDlgSaveAVI::updateSpanAndName()
{
    const SYSTEMTIME s = SpanStart();
    m_span.seconds->setText(QString::number(VideoSpanSeconds(s, SpanEnd())));
    m_name->setText(QString::asprintf("%d%.2d%.2d_%.2d%.2d%.2d", s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute,
                                      s.wSecond));
}

void CDlgSaveAVI::setEnd(const SYSTEMTIME& end)
{
    SetSpanEnd(m_span, end);
}

void CDlgSaveAVI::OnEndDateChange()
{
    acceptOrRestoreEnd();
}

void CDlgSaveAVI::OnEndTimeChange()
{
    acceptOrRestoreEnd();
}

// Date and time are judged together as one end, whichever of them changed. An end that passes
// becomes the new m_acceptedEnd, the value a later refused edit falls back to.
void CDlgSaveAVI::acceptOrRestoreEnd()
{
    // A span that ends before it starts or past the last frame springs back.
    if (IsVideoSpanValid(SpanStart(), SpanEnd(), m_source.lastFrameMs)) {
        updateSpanAndName();
        m_acceptedEnd = SpanEnd();
    } else {
        setEnd(m_acceptedEnd);
    }
}

// A cancelled picker changes nothing. A chosen folder is saved at once, without waiting for Start,
// unlike the default that initValues may show.
void CDlgSaveAVI::OnBrowse()
{
    const QString chosen = BrowseFolder(pickFolder, m_folder, Caption(), this);
    if (chosen.isEmpty())
        return;
    ShowFolder(m_folder, chosen);
    m_settings.SaveAviFolder(chosen);
}

// Checks the name and the span, then gathers the job on the user-interface thread, so that the
// worker has no need to read the controls or the settings.
void CDlgSaveAVI::OnStart()
{
    if (Busy())
        return;
    const QString name = m_name->text().trimmed();
    if (!IsExportFileName(name)) {
        ShowMessage(Message(u"ENTERFILENAME"), Caption(), MB_OK, this);
        m_name->setFocus();
        return;
    }
    // The label holds what updateSpanAndName wrote; text that is not a number would read as 0 and
    // be refused as well.
    const int seconds = m_span.seconds->text().toInt();
    if (seconds <= 0) {
        ShowMessage(Message(u"AVIERROR"), Caption(), MB_OK, this);
        return;
    }

    // The choices stay for the next opening until the program ends.
    m_settings.aviWorkValue = int(m_overlays->Items());

    // Everything the worker needs, copied now.
    VideoExportJob job;
    job.recording = m_source.recording;
    job.indexSettings = m_source.indexSettings;
    job.spanStart = SpanStart();
    job.spanEnd = SpanEnd();
    job.audio = m_audio->isChecked();
    job.audioChannel = 0;
    job.items = m_overlays->Items();
    // Read from the settings after aviWorkValue has been updated above. Whether the backup mask is
    // in force comes from the source instead and is set on top.
    job.context = ExportStampContext(m_settings);
    job.context.backupMaskInForce = m_source.backupMaskInForce;
    job.mask = m_settings.mosaic;
    job.backupMask = m_settings.backupMosaic;
    job.outputPath = QDir(m_folder->text()).filePath(name + QStringLiteral(".mp4"));

    // Set before the job starts, because showProgress divides by it.
    m_spanSeconds = seconds;
    StartJob(std::move(job), exporter, seconds);
}

// Gets the seconds done so far, not a percentage: 12 of 30 shows 40 %, and 10 of 30 is rounded
// down to 33 %. The clamps hold a count beyond the span at 100 %, and a span of 0 shows 0 %
// instead of dividing by zero.
void CDlgSaveAVI::showProgress(int seconds)
{
    m_progress->setValue(std::clamp(seconds, 0, m_progress->maximum()));
    const int percent = m_spanSeconds > 0 ? std::clamp(seconds * 100 / m_spanSeconds, 0, 100) : 0;
    m_percent->setText(QStringLiteral("%1 %").arg(percent));
}

void CDlgSaveAVI::setBusy(bool busy)
{
    CWorkerDialog::setBusy(busy);
    if (!busy)
        m_percent->clear();
}

// The outcome is stored whatever its code, so a failed or cancelled export also takes an earlier
// video away from OnUpload. The lambda refers to outcome by reference, so EndJob has to run it
// before this method returns.
void CDlgSaveAVI::onExportResult(const VideoExportOutcome& outcome)
{
    m_lastOutcome = outcome;
    EndJob(outcome.code == kAviCancel, [&] {
        QString text;
        switch (outcome.code) {
        case kAviOk: text = Message(u"AVIOK") + QLatin1Char('\n') + outcome.path; break;
        case kAviCancel: text = Message(u"AVICANCEL"); break;
        case kAviOutOfSpace: text = Message(u"AVIOUTOFSPACE"); break;
        // Every remaining code ends here. An unreadable recording is named in preference to the
        // general error text, and with neither at hand the plain message stands alone.
        default:
            text = Message(u"AVIERROR");
            if (!outcome.unreadRecording.isEmpty())
                text += QLatin1Char('\n') + Message(u"RECORDINGREADFAIL") + QLatin1Char('\n') +
                        outcome.unreadRecording;
            else if (!outcome.error.isEmpty())
                text += QLatin1Char('\n') + outcome.error;
            break;
        }
        ShowMessage(text, Caption(), MB_OK, this);
    });
}

// Offers the video of the last export if that succeeded. Otherwise the path stays empty and the
// upload dialog still opens, with no source and a size of 0.
void CDlgSaveAVI::OnUpload()
{
    if (Busy())
        return;
    const QString path = m_lastOutcome.code == kAviOk ? m_lastOutcome.path : QString();
    qint64 total = 0;
    if (!path.isEmpty()) {
        QFile file;
        if (!OpenRegularFile(file, path)) {
            ShowMessage(QStringLiteral("Cannot find avi file."), Caption(), MB_OK, this);
            return;
        }
        // A file of exactly kMaxUploadBytes passes. The figure in the message is fixed text, so a
        // new limit has to be entered there too.
        if (file.size() > kMaxUploadBytes) {
            ShowMessage(QStringLiteral("Maximum upload size is 150 Mb."), Caption(), MB_OK, this);
            return;
        }
        total = file.size();
    }
    // The members are filled before the dialog runs, as its first show event reads sizeText.
    CDlgCloudUpload upload(m_settings, this);
    // The export writes camera 1 only: slot 1.
    upload.sourcePaths[0] = path;
    upload.baseName = m_name->text().trimmed();
    upload.sizeText = UploadSizeText(total);
    // When set, runUpload takes the place of the modal run and gets the dialog ready filled. The
    // dialog is a local object, so runUpload must not keep the reference.
    if (runUpload)
        runUpload(upload);
    else
        upload.DoModal();
}

}  // namespace tl
