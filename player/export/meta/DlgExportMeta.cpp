/*
 * Collects a time span, a format and an output file, and runs the KML or CSV export on the
 * dialog's worker. The constructor builds the controls and fills them from the settings and the
 * source. A change of an end picker goes through acceptOrRestoreEnd, which either takes the new
 * end or puts back m_acceptedEnd. OnStart copies what the export needs into a MetaExportJob and
 * passes it to StartJob, so later changes to the controls do not reach a running export. The
 * outcome comes back to onExportResult, which ends the job and tells the user.
 */
#include "player/export/meta/DlgExportMeta.h"

#include "common/LangText.h"
#include "player/export/DialogHelpers.h"
#include "common/MessageBox.h"
#include "player/core/TargetFolder.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace tl {

using namespace dialogs;

// Takes 1 second up to and including kMetaMaxSpanSeconds + 1. An end that gives zero or less, such
// as one before the start, is refused.
bool IsMetaSpanValid(const SYSTEMTIME& start, const SYSTEMTIME& end)
{
    const std::int64_t seconds = MetaSpanSeconds(start, end);
    return seconds > 0 && seconds <= kMetaMaxSpanSeconds + 1;
}

bool IsMetaFileName(const QString& trimmedName)
{
    return IsExportFileName(trimmedName);
}

CDlgExportMeta::CDlgExportMeta(CViewerSettings& settings, const MetaExportSource& source, QWidget* parent)
    : CWorkerDialog(msg::WM_USER_EXPORTMETA_RESULT, parent), m_settings(settings), m_source(source)
{
    setObjectName(QStringLiteral("DlgExportMeta"));
    pickFolder = dialogs::AnyFolderPicker(this);
    openFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    // Must precede initValues, which writes into the controls made here.
    build();
    initValues(source.start);
    OnJobResult<MetaExportOutcome>([this](const MetaExportOutcome& outcome) { onExportResult(outcome); });
}

// The worker is ended here, in the derived destructor, because this class's members are already
// destroyed when the base destructor runs.
CDlgExportMeta::~CDlgExportMeta()
{
    // A running export stops before the next record and is joined here.
    EndWorker();
}

void CDlgExportMeta::build()
{
    setWindowTitle(Gui(u"SAVEMETA"));
    const int dateFormat = m_settings.dateFormat;

    m_span = MakeSpanRows(this, {1250, 1251, kStartDate, kStartTime, kEndDate, kEndTime, kSeconds, 1223}, dateFormat,
                          true, 90);

    auto* group = new QGroupBox(this);
    m_kml = Named(new QRadioButton(Gui(u"KMLCONVERT"), group), kKml);
    m_csv = Named(new QRadioButton(Gui(u"SAVECSVFILE"), group), kCsv);
    // Makes the two formats exclusive, so OnStart need only ask m_kml: not ticked means CSV.
    auto* formats = new QButtonGroup(this);
    formats->addButton(m_kml);
    formats->addButton(m_csv);
    auto* intervalLabel = Named(new QLabel(Gui(u"POINTINTERVAL"), group), 1369);
    m_interval = Named(new QComboBox(group), kInterval);
    m_interval->setEditable(true);
    // Any interval can be typed; NoInsert keeps typed text from becoming a list entry on Enter.
    m_interval->setInsertPolicy(QComboBox::NoInsert);
    m_openAfter = Named(new QCheckBox(Gui(u"LOADGOOGLEEARTH"), group), kOpenAfter);
    auto* options = new QGridLayout(group);
    options->addWidget(m_kml, 0, 0);
    options->addWidget(intervalLabel, 0, 1, Qt::AlignRight);
    options->addWidget(m_interval, 0, 2);
    options->addWidget(m_openAfter, 1, 1, 1, 2);
    options->addWidget(m_csv, 2, 0);
    options->setColumnStretch(1, 1);

    auto* folderLabel = Named(new QLabel(Gui(u"METAFOLDER"), this), 1214);
    const FolderPicker picker = MakeFolderPicker(this, kFolder, kBrowse);
    m_folder = picker.folder;
    m_browse = picker.browse;
    m_folder->setMinimumWidth(440);
    auto* nameLabel = Named(new QLabel(Gui(u"METANAME"), this), 1360);
    m_name = Named(new QLineEdit(this), kName);
    QGridLayout* files = FolderNameRows(folderLabel, picker, nameLabel, m_name);

    m_progress = Named(new QProgressBar(this), kProgress);
    m_start = Named(new QPushButton(Gui(u"START"), this), kStart);
    m_cancelButton = Named(new QPushButton(Gui(u"CANCEL"), this), kCancel);
    m_close = Named(new QPushButton(Gui(u"CLOSE"), this), kClose);
    QHBoxLayout* buttons = ButtonRow({m_start, m_cancelButton, m_close});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_span.layout);
    layout->addWidget(group);
    layout->addLayout(files);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, &CDlgExportMeta::OnBrowse);
    connect(m_start, &QPushButton::clicked, this, &CDlgExportMeta::OnStart);
    connect(m_cancelButton, &QPushButton::clicked, this, &CDlgExportMeta::OnCancelExport);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_span.endDate, &QDateEdit::dateChanged, this, &CDlgExportMeta::OnEndDateChange);
    connect(m_span.endTime, &QTimeEdit::timeChanged, this, &CDlgExportMeta::OnEndTimeChange);
    // The format, interval and open-after controls are not in this list. The running job has its
    // own copy of the first two choices; m_openAfter is read only when the result arrives.
    SetBusyControls(m_cancelButton, m_progress, {m_span.endDate, m_span.endTime, m_browse, m_name, m_start, m_close});
}

void CDlgExportMeta::initValues(const SYSTEMTIME& start)
{
    m_openAfter->setChecked(true);

    // The saved folder, or this visit the default one when it cannot be used.
    const QString folder = UsableFolder(m_settings, m_settings.metaFolder, QStringLiteral("META"));
    ShowFolder(m_folder, folder);

    SYSTEMTIME s = start;
    // Spans start on a whole second: 10:00:00.640 becomes 10:00:00, and the default end 30 seconds
    // later is 10:00:30.
    s.wMilliseconds = 0;
    const std::int64_t startMs = SystemTimeToTime(s) * 1000;
    const SYSTEMTIME first = MsToSystemTime(startMs);
    const SYSTEMTIME end = MsToSystemTime(startMs + 30000);
    const SYSTEMTIME last = MsToSystemTime(startMs + kMetaMaxSpanSeconds * 1000);
    ShowSpan(m_span, first, end, DateOf(last));

    for (const auto& [text, seconds] : {std::pair{"15 sec", 15}, std::pair{"30 sec", 30}, std::pair{"1 min", 60},
                                        std::pair{"5 min", 300}})
        m_interval->addItem(QString::fromLatin1(text), seconds);
    m_interval->setCurrentIndex(0);

    updateSpanInfo();
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_cancelButton->setEnabled(false);
    // Taken after ShowSpan has filled the pickers; this is the end that the first refused change
    // goes back to.
    m_acceptedEnd = SpanEnd();
    m_kml->setChecked(true);
}

SYSTEMTIME CDlgExportMeta::SpanStart() const
{
    return SpanStartOf(m_span);
}

SYSTEMTIME CDlgExportMeta::SpanEnd() const
{
    return SpanEndOf(m_span);
}

int CDlgExportMeta::IntervalSeconds() const
{
    // Parses the shown text, not the entry's stored seconds, since the user may have typed it.
    return ParseIntervalText(m_interval->currentText());
}

// Runs at opening and for each accepted end. The name is built from the start alone and replaces
// whatever the name box held.
void CDlgExportMeta::updateSpanInfo()
{
    const SYSTEMTIME s = SpanStart();
    m_span.seconds->setText(QString::number(MetaSpanSeconds(s, SpanEnd())));
    m_name->setText(QString::asprintf("%d%.2d%.2d_%.2d%.2d%.2d", s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute,
                                      s.wSecond));
}

void CDlgExportMeta::setEnd(const SYSTEMTIME& end)
{
    SetSpanEnd(m_span, end);
}

void CDlgExportMeta::OnEndDateChange()
{
    // The end is the date picker's date with the time picker's time.
    acceptOrRestoreEnd();
}

void CDlgExportMeta::OnEndTimeChange()
{
    acceptOrRestoreEnd();
}

void CDlgExportMeta::acceptOrRestoreEnd()
{
    // Say 10:00:30 was accepted for a 10:00:00 start and the user picks 09:59:00: the check fails,
    // and the pickers go back to 10:00:30.
    if (IsMetaSpanValid(SpanStart(), SpanEnd())) {
        updateSpanInfo();
        m_acceptedEnd = SpanEnd();
    } else {
        setEnd(m_acceptedEnd);
    }
}

void CDlgExportMeta::OnBrowse()
{
    const QString chosen = BrowseFolder(pickFolder, m_folder, Gui(u"SAVEMETA"), this);
    if (chosen.isEmpty())
        return;
    ShowFolder(m_folder, chosen);
    m_settings.SaveMetaFolder(chosen);
}

void CDlgExportMeta::OnStart()
{
    // One export at a time: a second START while a job runs does nothing.
    if (Busy())
        return;
    const QString name = m_name->text().trimmed();
    if (!IsMetaFileName(name)) {
        ShowMessage(Message(u"ENTERFILENAME"), Gui(u"SAVEMETA"), MB_OK, this);
        m_name->setFocus();
        return;
    }
    if (m_span.seconds->text().toInt() <= 0) {
        ShowMessage(Message(u"METAERROR"), Gui(u"SAVEMETA"), MB_OK, this);
        return;
    }

    // Everything the worker needs, copied now.
    MetaExportJob job;
    job.format = m_kml->isChecked() ? MetaFormatKind::Kml : MetaFormatKind::Csv;
    job.recording = m_source.recording;
    job.indexSettings = m_source.indexSettings;
    job.spanStart = SpanStart();
    job.spanEnd = SpanEnd();
    job.intervalSeconds = IntervalSeconds();
    job.dateFormat = m_settings.dateFormat;
    job.useMile = m_settings.useMile;
    // The format decides the suffix: the name trip gives trip.kml or trip.csv in the shown folder.
    job.outputPath = QDir(m_folder->text())
                         .filePath(name + (job.format == MetaFormatKind::Kml ? QStringLiteral(".kml")
                                                                             : QStringLiteral(".csv")));
    // The language texts are looked up here, on the calling thread, and travel with the job.
    job.texts = MetaTexts::FromLanguage();

    // Taken before the job is moved away in the next line.
    const int seconds = int(MetaSpanSeconds(job.spanStart, job.spanEnd));
    StartJob(std::move(job), exporter, seconds);
}

void CDlgExportMeta::onExportResult(const MetaExportOutcome& outcome)
{
    // A recording of the span that could not be read is told in the
    // user's words; other failures by their reason.
    const auto failure = [](const MetaExportOutcome& o) {
        return o.unreadRecording.isEmpty() ? o.error
                                           : Message(u"RECORDINGREADFAIL") + QLatin1Char('\n') + o.unreadRecording;
    };
    m_lastOutcome = outcome;
    // Relies on the KML codes lying together, from done to failed; any other code gets the CSV
    // caption.
    const bool kml = outcome.code >= kMetaKmlDone && outcome.code <= kMetaKmlFailed;
    const QString caption = kml ? Gui(u"KMLCONVERT") : Gui(u"SAVECSVFILE");
    // The lambda holds outcome, caption and failure by reference, so it can only run while this
    // method is still active. The first argument tells a cancelled export from a finished or
    // failed one.
    EndJob(outcome.code == kMetaKmlCancelled || outcome.code == kMetaCsvCancelled, [&] {
        QString text;
        switch (outcome.code) {
        case kMetaKmlDone: text = Message(u"KMLOK") + QLatin1Char('\n') + outcome.path; break;
        case kMetaKmlCancelled: text = Message(u"KMLCANCEL"); break;
        case kMetaKmlFailed:
            // A span without data gets its own message; the reason is added only for other
            // failures.
            text = outcome.noData ? Message(u"KMLNODATA")
                                  : Message(u"KMLFAIL") + QLatin1Char('\n') + failure(outcome);
            break;
        case kMetaCsvDone: text = Message(u"CSVOK") + QLatin1Char('\n') + outcome.path; break;
        case kMetaCsvCancelled: text = Message(u"CSVCANCEL"); break;
        case kMetaCsvFailed:
            text = outcome.noData ? Message(u"CSVNODATA")
                                  : Message(u"CSVFAIL") + QLatin1Char('\n') + failure(outcome);
            break;
        // A code of neither format leaves text empty, and no message is shown.
        default: break;
        }
        if (!text.isEmpty())
            ShowMessage(text, caption, MB_OK, this);
        // Only a finished KML is opened, after its message. The last test is needed because
        // calling an unset std::function throws.
        if (outcome.code == kMetaKmlDone && m_openAfter->isChecked() && openFile)
            openFile(outcome.path);
    });
}

}  // namespace tl
