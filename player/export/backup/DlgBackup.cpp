/*
 * Collects a time span, ids, a memo and a category from the user and runs them as one backup job
 * on the base class's worker. The constructor builds the widgets before it fills them, since
 * initValues writes into what build made. OnStart copies the fields into a BackupJob, so the
 * writer never has to read a control from the worker. The outcome comes back to onBackupResult,
 * which updates the category list and tells the user. UpdateSpanSeconds holds the end of the span
 * in range whenever one of the end fields changes.
 */
#include "player/export/backup/DlgBackup.h"

#include "common/LangText.h"
#include "player/export/DialogHelpers.h"
#include "common/MessageBox.h"
#include "player/core/TargetFolder.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tl {

using namespace dialogs;

namespace {

QString Title()
{
    return GetLangText(u"ToolTip", u"BACKUP", QStringLiteral("BACKUP"));
}

// In milliseconds, as initValues adds it to a millisecond time; UpdateSpanSeconds works in seconds
// and divides it to 3600.
constexpr std::int64_t kMaxSpanMs = 3600000;

}  // namespace

CDlgBackup::CDlgBackup(CViewerSettings& settings, const BackupSource& source, QWidget* parent)
    : CWorkerDialog(msg::WM_USER_BACKUP_RESULT, parent), m_settings(settings), m_source(source)
{
    setObjectName(QStringLiteral("DlgBackup"));
    pickFolder = dialogs::AnyFolderPicker(this);
    // This runs on the worker, so it captures nothing of the dialog and works from the job alone.
    writer = [](const BackupJob& job, const std::atomic<bool>& cancel, const std::function<void(int)>& progress) {
        return RunBackup(job, cancel, progress);
    };
    build();
    initValues();
    OnJobResult<BackupOutcome>([this](const BackupOutcome& outcome) { onBackupResult(outcome); });
}

// The worker is ended here because a base class destructor runs only after the members of this
// class, writer among them, are gone.
CDlgBackup::~CDlgBackup()
{
    // A running backup stops before the next record, removes its set and is
    // joined here.
    EndWorker();
}

void CDlgBackup::build()
{
    setWindowTitle(Title());
    // The boxes are never shown by this code, but their checked state is what OnStart turns into
    // the camera mask.
    for (int c = 0; c < 8; ++c) {
        m_cams[c] = Named(new QCheckBox(QStringLiteral("CAM%1").arg(c + 1), this), kCam1 + c);
        m_cams[c]->setVisible(false);
        m_cams[c]->setEnabled(false);
    }

    m_span = MakeSpanRows(this, {1006, 1010, kStartDate, kStartTime, kEndDate, kEndTime, kSeconds, 1210},
                          m_settings.dateFormat, false, 80);

    m_vehicle = Named(new QLineEdit(this), kVehicle);
    m_driver = Named(new QLineEdit(this), kDriver);
    m_memoTitle = Named(new QLineEdit(this), kMemoTitle);
    // The limit stops typing; a text set by code stays whole.
    m_memoTitle->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^.{0,%1}$").arg(kMemoTitleLimit)), this));
    m_memo = Named(new QPlainTextEdit(this), kMemo);
    m_memo->setTabChangesFocus(true);
    // Room for four lines of text, with 12 pixels over.
    m_memo->setFixedHeight(m_memo->fontMetrics().lineSpacing() * 4 + 12);
    // A plain text edit takes no validator, so the text is cut after the change. The first 115
    // characters are kept: one typed in the middle of a full memo pushes out the last one.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_memo->toPlainText();
        if (text.size() <= kMemoLimit)
            return;
        // setPlainText would raise textChanged and enter this handler again. It also puts the
        // cursor at the start, hence the move to the end afterwards.
        const QSignalBlocker block(m_memo);
        m_memo->setPlainText(text.left(kMemoLimit));
        m_memo->moveCursor(QTextCursor::End);
    });
    const FolderPicker picker = MakeFolderPicker(this, kFolder, kBrowse);
    m_folder = picker.folder;
    m_browse = picker.browse;
    m_folder->setMinimumWidth(380);
    m_type = Named(new QComboBox(this), kAccidentType);
    m_type->setEditable(true);
    // Enter in the box must not add the typed text to the list; a new name joins it in
    // onBackupResult, once its category has been created.
    m_type->setInsertPolicy(QComboBox::NoInsert);

    auto* fields = new QGridLayout;
    int row = 0;
    // A field without an extra widget spans columns 1 and 2, so its right edge lines up with the
    // browse button of the folder row.
    auto addRow = [&](int labelId, const char16_t* key, QWidget* field, QWidget* extra = nullptr) {
        fields->addWidget(Named(new QLabel(Gui(key), this), labelId), row, 0);
        fields->addWidget(field, row, 1, 1, extra ? 1 : 2);
        if (extra)
            fields->addWidget(extra, row, 2);
        ++row;
    };
    addRow(1004, u"VEHICLEID", m_vehicle);
    addRow(1011, u"DRIVERID", m_driver);
    addRow(1008, u"MEMOTITLE", m_memoTitle);
    addRow(1007, u"MEMOCONTENT", m_memo);
    addRow(1005, u"BACKUPFOLDER", m_folder, m_browse);
    addRow(1009, u"ACCIDENTTYPE", m_type);
    fields->setColumnStretch(1, 1);

    m_progress = Named(new QProgressBar(this), kProgress);
    m_start = Named(new QPushButton(Gui(u"START"), this), kStart);
    m_cancelButton = Named(new QPushButton(Gui(u"CANCEL"), this), kCancel);
    m_close = Named(new QPushButton(Gui(u"CLOSE"), this), kClose);
    QHBoxLayout* buttons = ButtonRow({m_start, m_cancelButton, m_close});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_span.layout);
    layout->addLayout(fields);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, &CDlgBackup::OnBrowseFolder);
    connect(m_start, &QPushButton::clicked, this, &CDlgBackup::OnStart);
    connect(m_cancelButton, &QPushButton::clicked, this, &CDlgBackup::OnCancelBackup);
    // Named with its class, the call runs QDialog's own reject and no override of it.
    connect(m_close, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(m_span.endDate, &QDateEdit::dateChanged, this, &CDlgBackup::UpdateSpanSeconds);
    connect(m_span.endTime, &QTimeEdit::timeChanged, this, &CDlgBackup::UpdateSpanSeconds);
    SetBusyControls(m_cancelButton, m_progress,
                    {m_span.endDate, m_span.endTime, m_vehicle, m_driver, m_memo, m_memoTitle, m_browse, m_type, m_start,
                     m_close});
}

void CDlgBackup::initValues()
{
    // Every camera the recording has is backed up (the boxes stay hidden).
    for (int c = 0; c < 8; ++c)
        m_cams[c]->setChecked(c < std::max(1, m_source.channels));

    // The span works in whole seconds, so the fraction of the frame's time is dropped first.
    SYSTEMTIME s = m_source.start;
    s.wMilliseconds = 0;
    const std::int64_t startMs = SystemTimeToTime(s) * 1000;
    const SYSTEMTIME first = MsToSystemTime(startMs);
    const SYSTEMTIME last = MsToSystemTime(startMs + kMaxSpanMs);
    // Both end seconds count: 10:00:00 to 10:00:59 is shown as 60 seconds.
    const SYSTEMTIME end = MsToSystemTime(startMs + 59000);
    // The date passed last is that of the latest possible end: with a start at 23:30:00 it is
    // already the next day.
    ShowSpan(m_span, first, end, DateOf(last));
    UpdateSpanSeconds();

    m_vehicle->setText(m_source.vehicleId.isEmpty() ? QStringLiteral("Vheicle ID") : m_source.vehicleId);
    m_driver->setText(m_source.driverId.isEmpty() ? QStringLiteral("Driver ID") : m_source.driverId);

    // The saved folder, or this visit the default one when it cannot be used.
    const QString folder = UsableFolder(m_settings, m_settings.backupFolder, QStringLiteral("BACKUP"), true);
    m_folder->setText(folder);
    m_folder->setToolTip(folder);
    // Must come after the folder is set, because the categories are read from the folder field.
    fillAccidentTypes();
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_cancelButton->setEnabled(false);
}

// In a folder without categories the box stays empty, and the user has to type a name that OnStart
// will accept.
void CDlgBackup::fillAccidentTypes()
{
    m_type->clear();
    m_type->addItems(BackupCategories(m_folder->text()));
    if (m_type->count() > 0)
        m_type->setCurrentIndex(0);
}

SYSTEMTIME CDlgBackup::SpanStart() const
{
    return SpanStartOf(m_span);
}

SYSTEMTIME CDlgBackup::SpanEnd() const
{
    return SpanEndOf(m_span);
}

void CDlgBackup::UpdateSpanSeconds()
{
    // The end stays within an hour after the start: an end picked outside
    // goes back to the nearest end of that range.
    const std::int64_t start = SystemTimeToTime(SpanStart());
    std::int64_t end = SystemTimeToTime(SpanEnd());
    // With a start at 10:00:00, an end of 11:30:00 becomes 11:00:00 and an end of 09:00:00 becomes
    // 10:00:00, which is a length of 1.
    const std::int64_t clamped = std::clamp<std::int64_t>(end, start, start + kMaxSpanMs / 1000);
    if (clamped != end) {
        SetSpanEnd(m_span, MsToSystemTime(clamped * 1000));
        end = clamped;
    }
    m_span.seconds->setText(QString::number(end - start + 1));
}

void CDlgBackup::OnBrowseFolder()
{
    const QString chosen = BrowseFolder(pickFolder, m_folder, Title(), this);
    if (chosen.isEmpty())
        return;
    m_folder->setText(chosen);
    m_folder->setToolTip(chosen);
    // Saved at once, so the choice is kept even if no backup follows.
    m_settings.SaveBackupFolder(chosen);
}

void CDlgBackup::OnStart()
{
    // OnStart is public and can be called without the button, so a running job is checked for here
    // too.
    if (Busy())
        return;
    const QString type = m_type->currentText();
    // The check is made on the form BackupNamePart gives, while the job carries the text as it was
    // typed.
    if (!ValidCategoryName(BackupNamePart(type))) {
        ShowMessage(Message(u"ENTERACCIDENTTYPE"), Title(), MB_OK, this);
        m_type->setFocus();
        return;
    }
    // Everything the worker needs, copied now.
    BackupJob job;
    job.recording = m_source.recording;
    job.indexSettings = m_source.indexSettings;
    job.spanStart = SpanStart();
    job.spanEnd = SpanEnd();
    job.backupFolder = m_folder->text();
    job.accidentType = type;
    job.vehicleId = m_vehicle->text();
    job.driverId = m_driver->text();
    job.memoTitle = m_memoTitle->text();
    job.memo = m_memo->toPlainText();
    job.mosaic = m_settings.mosaic;
    // CAM1 is the lowest bit: a recording with four channels gives 0x0F. initValues checks at
    // least CAM1, even for a channel count of 0.
    job.cameraMask = 0;
    for (int c = 0; c < 8; ++c)
        if (m_cams[c]->isChecked())
            job.cameraMask |= 1u << c;

    // Worked out before the job is moved into StartJob, as it must not be read after that.
    const int seconds = int(BackupSpanSeconds(job.spanStart, job.spanEnd));
    StartJob(std::move(job), writer, seconds);
}

void CDlgBackup::onBackupResult(const BackupOutcome& outcome)
{
    // Stored first, so LastOutcome is already current while the message box is open.
    m_lastOutcome = outcome;
    // The name comes from the folder that holds the set, so a set in .../Crash/ gives Crash.
    // Without a path the name is derived from the typed text.
    if (outcome.categoryCreated) {
        // The new category joins the list, chosen.
        const QString category = outcome.paths.mdt.isEmpty() ? BackupNamePart(m_type->currentText())
                                                              : QFileInfo(outcome.paths.mdt).dir().dirName();
        if (m_type->findText(category) < 0)
            m_type->addItem(category);
        // Searched again because the item may just have been added; selecting it also replaces the
        // typed text with the listed name.
        m_type->setCurrentIndex(m_type->findText(category));
    }
    // The closure holds the outcome by reference, so it must not be kept for use after this method
    // returns.
    EndJob(outcome.code == kBackupCancelled, [&] {
        QString text;
        switch (outcome.code) {
        case kBackupError:
            text = Message(u"BACKUPERROR");
            if (!outcome.error.isEmpty())
                text += QStringLiteral(" : ") + outcome.error;
            break;
        case kBackupCancelled: text = Message(u"BACKUPCANCEL"); break;
        default: text = Message(u"BACKUPOK"); break;
        }
        ShowMessage(text, Title(), MB_OK, this);
    });
}

}  // namespace tl
