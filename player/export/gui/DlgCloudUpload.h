// The claim-form upload dialog: the accident claim form, the copies of the
// exported videos with their side lines, and their upload to the FTP server
// of the viewer settings, with a progress bar and Cancel. The transfer is
// CFtpUpload's state machine on the event loop: the dialog only starts it,
// cancels it and reports its outcome; it stays responsive throughout. After
// a complete upload the mail program gets its hand-off file and notice.
//
// Opened modally by the video export dialog's Upload button.
#pragma once

#include "player/export/upload/FtpUpload.h"

#include <QDialog>

#include <array>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tl {

class CViewerSettings;
struct ClaimForm;

class CDlgCloudUpload : public QDialog {
    Q_OBJECT
public:
    enum : int {
        kNameFirst = 1134,
        kNameLast = 1135,
        kCompany = 1136,
        kPolicyNumber = 1137,
        kContactNumber = 1138,
        kEmail = 1139,
        kRegistrationNumber = 1140,
        kAccidentDate = 1533,
        kNotes = 1439,
        kAvi = 1144,
        kSize = 1145,
        kChannel = 1164,
        kProgress = 1002,
        kSend = 1000,
        kCancel = 1003,
        kClose = 1269,
    };

    explicit CDlgCloudUpload(CViewerSettings& settings, QWidget* parent = nullptr);
    ~CDlgCloudUpload() override;

    // Handed over before the dialog runs: the exported videos of slots 1
    // and 2 (index 0 and 1; empty = none), the export's base name and the
    // size text.
    std::array<QString, 4> sourcePaths;
    QString baseName;
    QString sizeText;
    // Where hxemail.ini goes ("Quelvix/Mailhop" in the documents folder).
    QString mailFolder;
    // The mail program started when the dialog first opens, unless one runs.
    QString mailProgram;

    int DoModal() { return exec(); }
    void OnSend();
    void OnCancelUpload();
    void OnClose();

    bool Busy() const { return m_busy; }
    CFtpUpload& Client() { return m_client; }
    // The copies made by the last Send (slot 1 and 2; empty when none).
    const std::array<QString, 2>& CopyPaths() const { return m_copyPaths; }
    const UploadOutcome& LastOutcome() const { return m_lastOutcome; }

signals:
    void uploadFinished(const tl::UploadOutcome& outcome);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    ClaimForm readForm() const;
    void setBusy(bool busy);
    void onFinished(const UploadOutcome& outcome);
    void message(const QString& text);

    CViewerSettings& m_settings;
    CFtpUpload m_client;
    bool m_busy = false;
    bool m_initialised = false;
    std::array<QString, 2> m_copyPaths;
    UploadOutcome m_lastOutcome;

    std::array<QLineEdit*, 7> m_fields{};
    QDateEdit* m_date = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLineEdit* m_avi = nullptr;
    QLineEdit* m_size = nullptr;
    QLineEdit* m_channel = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace tl
