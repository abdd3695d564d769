/*
 * Takes a claim from the filled-in form to the uploaded videos and the result message. OnSend
 * checks the form, writes the copies with their side lines and starts the FTP client; from then on
 * the client's signals drive the dialog, until onFinished unlocks it and, after a complete upload,
 * hands the mail data over. m_busy ties the steps together: while it is set, OnSend, OnClose and
 * the window's close button do nothing, so a running transfer is left through Cancel. The caller
 * has to fill sourcePaths, baseName and sizeText before the dialog is shown.
 */
#include "player/export/gui/DlgCloudUpload.h"

#include "common/MessageBox.h"
#include "player/core/Log.h"
#include "player/core/ViewerSettings.h"
#include "player/export/DialogHelpers.h"
#include "player/export/upload/ClaimForm.h"
#include "player/export/upload/MailHandoff.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tl {

namespace {

using dialogs::ButtonRow;
using dialogs::Named;

// The seven form edits' texts, in the order of m_fields (and of the viewer
// settings' form keys).
QString ClaimFormFields::*const kFormFields[7] = {
    &ClaimFormFields::nameFirst,     &ClaimFormFields::nameLast,
    &ClaimFormFields::company,       &ClaimFormFields::policyNumber,
    &ClaimFormFields::contactNumber, &ClaimFormFields::email,
    &ClaimFormFields::registrationNumber,
};

}  // namespace

// The mail paths start at their defaults but are public, so a caller can replace them: mailProgram
// up to the first show, mailFolder until an upload completes. The settings are kept by reference
// and have to outlive the dialog.
CDlgCloudUpload::CDlgCloudUpload(CViewerSettings& settings, QWidget* parent)
    : QDialog(parent), mailFolder(DefaultMailFolder()), mailProgram(DefaultMailProgramPath()), m_settings(settings)
{
    build();
    // Shows which slot the client has begun and with which file. The "/2" is fixed text: a send
    // with slot 1 alone still shows 1/2.
    connect(&m_client, &CFtpUpload::slotStarted, this, [this](int slot, const QString& path) {
        m_channel->setText(QStringLiteral("%1/2").arg(slot));
        m_avi->setText(QDir::toNativeSeparators(path));
    });
    connect(&m_client, &CFtpUpload::progress, m_progress, &QProgressBar::setValue);
    connect(&m_client, &CFtpUpload::finished, this, &CDlgCloudUpload::onFinished);
}

CDlgCloudUpload::~CDlgCloudUpload() = default;

// Creates the widgets, then loads the stored form and unlocks the dialog. The closing
// setBusy(false) touches the fields, date, notes and buttons through their pointers, so it has to
// stay after their creation.
void CDlgCloudUpload::build()
{
    setWindowTitle(QStringLiteral("Upload avi to Quelvix cloud server"));
    auto* form = new QGridLayout;
    auto label = [&](const char* text, int row, int column) {
        form->addWidget(new QLabel(QString::fromUtf8(text), this), row, column);
    };
    // An index means the same field in this list, in the grid below and in kFormFields: 5 is the
    // e-mail in all three. A new order in one place has to be made in the others too, or a text
    // lands under the wrong field.
    const int ids[7] = {kNameFirst, kNameLast, kCompany, kPolicyNumber, kContactNumber, kEmail, kRegistrationNumber};
    for (int i = 0; i < 7; ++i)
        m_fields[std::size_t(i)] = Named(new QLineEdit(this), ids[i]);
    label("Name *", 0, 0);
    auto* names = new QGridLayout;
    names->addWidget(m_fields[0], 0, 0);
    names->addWidget(m_fields[1], 0, 1);
    names->addWidget(new QLabel(QStringLiteral("First"), this), 1, 0);
    names->addWidget(new QLabel(QStringLiteral("Last"), this), 1, 1);
    form->addLayout(names, 0, 1, 1, 3);
    label("Company", 1, 0);
    form->addWidget(m_fields[2], 1, 1, 1, 3);
    label("Policy Number *", 2, 0);
    form->addWidget(m_fields[3], 2, 1);
    label("Contact Number *", 2, 2);
    form->addWidget(m_fields[4], 2, 3);
    label("Email", 3, 0);
    form->addWidget(m_fields[5], 3, 1);
    label("Registration Number *", 3, 2);
    form->addWidget(m_fields[6], 3, 3);
    label("Accident Date *", 4, 0);
    m_date = Named(new QDateEdit(QDate::currentDate(), this), kAccidentDate);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addWidget(m_date, 4, 1);
    label("Notes", 5, 0);
    m_notes = Named(new QPlainTextEdit(this), kNotes);
    // Without this, Tab would type a tab character into the notes instead of moving to the next
    // control.
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 4 + 12);
    form->addWidget(m_notes, 5, 1, 1, 3);

    m_avi = Named(new QLineEdit(this), kAvi);
    m_size = Named(new QLineEdit(this), kSize);
    m_channel = Named(new QLineEdit(this), kChannel);
    for (QLineEdit* e : {m_avi, m_size, m_channel})
        e->setReadOnly(true);
    m_channel->setMaximumWidth(m_channel->fontMetrics().horizontalAdvance(QStringLiteral("00/00")) + 16);
    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("Avi"), this));
    file->addWidget(m_avi, 1);
    file->addWidget(new QLabel(QStringLiteral("size"), this));
    file->addWidget(m_size);
    file->addWidget(new QLabel(QStringLiteral("ch"), this));
    file->addWidget(m_channel);

    m_progress = Named(new QProgressBar(this), kProgress);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    m_send = Named(new QPushButton(QStringLiteral("Send"), this), kSend);
    m_cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), kCancel);
    m_close = Named(new QPushButton(QStringLiteral("Close"), this), kClose);
    QHBoxLayout* buttons = ButtonRow({m_send, m_cancel, m_close});
    connect(m_send, &QPushButton::clicked, this, &CDlgCloudUpload::OnSend);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgCloudUpload::OnCancelUpload);
    connect(m_close, &QPushButton::clicked, this, &CDlgCloudUpload::OnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(file);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    setMinimumWidth(560);

    // The stored texts come back, while the date starts at today and the notes start empty, since
    // OnClose stores neither.
    for (int i = 0; i < 7; ++i)
        m_fields[std::size_t(i)]->setText(m_settings.*kFormFields[i]);
    setBusy(false);
}

// A dialog gets a show event each time it is shown, so m_initialised keeps the set-up to the first
// one. The size text is filled in here and not in build, because the caller sets sizeText after
// the constructor has run.
void CDlgCloudUpload::showEvent(QShowEvent* e)
{
    if (!m_initialised) {
        m_initialised = true;
        m_size->setText(sizeText);
        // The mail program runs from the first upload dialog until the
        // player's window closes (which tells it CLOSE).
        if (StartMailProgram(mailProgram))
            TL_WRITE_LOG("[CDlgCloudUpload] started the mail program %s", qUtf8Printable(mailProgram));
    }
    QDialog::showEvent(e);
}

// Takes the texts exactly as typed, without trimming. OnSend uses the result for the check and the
// side lines, and onFinished reads the form again for the mail.
ClaimForm CDlgCloudUpload::readForm() const
{
    ClaimForm f;
    for (std::size_t i = 0; i < 7; ++i)
        f.*kFormFields[i] = m_fields[i]->text();
    f.accidentDate = m_date->date();
    f.notes = m_notes->toPlainText();
    return f;
}

void CDlgCloudUpload::message(const QString& text)
{
    ShowMessage(text, QStringLiteral("Tracklens"), MB_OK, this);
}

// Locks the form for a transfer or frees it again; Cancel works the other way round. Since the
// fields stay locked while the client runs, onFinished can read the form anew and still get the
// values that were sent.
void CDlgCloudUpload::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget* w : std::initializer_list<QWidget*>{m_send, m_close, m_date, m_notes})
        w->setEnabled(!busy);
    for (QLineEdit* e : m_fields)
        e->setEnabled(!busy);
    m_cancel->setEnabled(busy);
}

// Checks first, writes files second, connects last: a refused form returns before a copy is made
// or the dialog is locked.
void CDlgCloudUpload::OnSend()
{
    if (m_busy)
        return;
    const ClaimForm form = readForm();
    switch (CheckClaimForm(form)) {
    case ClaimFormCheck::EmptyFields: message(QStringLiteral("Please check empty fields.")); return;
    case ClaimFormCheck::LineBreak:
        message(QStringLiteral("Names and form fields cannot hold line breaks."));
        return;
    case ClaimFormCheck::Ok: break;
    }
    // The base name comes from the caller and is not part of the form, so CheckClaimForm has not
    // seen it.
    if (HasLineBreak(baseName)) {
        message(QStringLiteral("Names and form fields cannot hold line breaks."));
        return;
    }
    // Made once before the loop, so both copies of a send carry the same suffix.
    const QString suffix = MakeUploadSuffix(form.registrationNumber);
    std::vector<UploadSlot> uploadSlots;
    // Forgets the copies of an earlier Send, so that CopyPaths() describes this one.
    m_copyPaths = {};
    // Slot n reads index n - 1, and an empty source is skipped without renumbering: with just the
    // second path set, slot 2 alone is queued. Indexes 2 and 3 of sourcePaths are not read here.
    for (int slot = 1; slot <= 2; ++slot) {
        const QString& source = sourcePaths[std::size_t(slot - 1)];
        if (source.isEmpty())
            continue;
        const UploadCopyPaths paths =
            MakeUploadCopyPaths(m_settings.aviFolder, SafeNamePart(baseName), suffix, slot, source);
        QString error;
        if (!WriteUploadCopy(source, paths, UploadSideLine(form, slot), &error))
            TL_WRITE_LOG("Cannot make the upload copy %s: %s", qUtf8Printable(paths.copy), qUtf8Printable(error));
        m_copyPaths[std::size_t(slot - 1)] = paths.copy;
        uploadSlots.push_back({slot, paths.copy, paths.side});
    }
    FtpAccount account;
    account.host = m_settings.uploadServer;
    account.port = m_settings.uploadPort;
    account.user = m_settings.uploadUser;
    account.password = m_settings.uploadPassword;
    // Set before Start, not after it: an outcome signalled from inside Start would otherwise be
    // followed by the lock, and the dialog would stay locked with no transfer running.
    setBusy(true);
    if (!m_client.Start(account, uploadSlots)) {
        message(QStringLiteral("Failed to connect to the server."));
        setBusy(false);
    }
}

// Just passes the wish on. The dialog stays locked until the client reports its outcome to
// onFinished, which also brings the message.
void CDlgCloudUpload::OnCancelUpload()
{
    m_client.Cancel();
}

// Ends a transfer: unlocks the form, hands over the mail data if the upload is complete, shows the
// message and emits uploadFinished last. Whoever receives that signal therefore finds Busy() false
// and LastOutcome() already set.
void CDlgCloudUpload::onFinished(const UploadOutcome& outcome)
{
    m_lastOutcome = outcome;
    setBusy(false);
    m_progress->setValue(0);
    QString text;
    switch (outcome.result) {
    case UploadResult::Completed: {
        MailHandoff mail;
        mail.smtpServer = m_settings.smtpServer;
        mail.smtpPort = m_settings.smtpPort;
        mail.smtpSecurity = m_settings.smtpSecurity;
        mail.smtpLogin = m_settings.smtpLogin;
        mail.smtpPassword = m_settings.smtpPassword;
        const ClaimForm form = readForm();
        mail.recipient = form.email;
        mail.registrationNumber = form.registrationNumber;
        mail.uploadServer = m_settings.uploadServer;
        mail.copyNames = outcome.copyNames;
        QString error;
        // The mail program is notified once the hand-off file is written, so it is not sent to
        // read one that failed. A failure is logged and the user is still told of the completed
        // upload, because the videos have arrived.
        if (WriteMailHandoff(MailHandoffPath(mailFolder), mail, &error))
            NotifyMailProgram(kMailNoticeSend);
        else
            TL_WRITE_LOG("Cannot write the mail hand-off: %s", qUtf8Printable(error));
        text = QStringLiteral("Upload has been completed.");
        break;
    }
    case UploadResult::Canceled: text = QStringLiteral("Upload has been canceled."); break;
    case UploadResult::MissingFile: text = QStringLiteral("File does not exist."); break;
    case UploadResult::TransferError: text = QStringLiteral("File transfer error."); break;
    case UploadResult::ConnectFailed: text = QStringLiteral("Failed to connect to the server."); break;
    case UploadResult::PasswordRefused: text = QStringLiteral("Login or password is incorrect."); break;
    case UploadResult::ReadError: text = QStringLiteral("Error Reading"); break;
    case UploadResult::TimedOut: text = QStringLiteral("The server did not answer in time."); break;
    case UploadResult::ConnectionLost: text = QStringLiteral("The connection to the server was lost."); break;
    case UploadResult::LineBreak: text = QStringLiteral("Names and form fields cannot hold line breaks."); break;
    case UploadResult::LoginRefused: break;  // the server's refusal ends the login quietly
    }
    // An empty text means no message box, which is how LoginRefused stays quiet.
    if (!text.isEmpty())
        message(text);
    emit uploadFinished(outcome);
}

// Stores the seven form texts, checked or not, and ends the dialog. A failed save is logged and
// does not keep the dialog open.
void CDlgCloudUpload::OnClose()
{
    if (m_busy)
        return;
    for (int i = 0; i < 7; ++i)
        m_settings.*kFormFields[i] = m_fields[std::size_t(i)]->text();
    if (!m_settings.SaveUploadForm())
        TL_WRITE_LOG("Cannot store the upload form: %s", qUtf8Printable(m_settings.lastError()));
    QDialog::reject();
}

void CDlgCloudUpload::keyPressEvent(QKeyEvent* e)
{
    // Enter and Escape neither send nor close the form (the Notes edit takes
    // Enter itself).
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        // Accepting the event keeps it from QDialog, where Escape would call reject() directly and
        // so pass by both the busy check and the storing of the form in OnClose.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The close event is refused in both cases. When idle, OnClose ends the dialog itself through
// reject(), so the window's close button stores the form just as the Close button does.
void CDlgCloudUpload::closeEvent(QCloseEvent* e)
{
    if (m_busy) {
        e->ignore();
        return;
    }
    e->ignore();
    OnClose();
}

}  // namespace tl
