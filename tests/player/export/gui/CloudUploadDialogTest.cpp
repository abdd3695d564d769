// The claim-form upload dialog against a real FTP server on 127.0.0.1: a
// clip exported by the video export dialog reaches the server byte for byte
// through its Upload button, the mail hand-off follows; the form's checks,
// the login failure and the form's storing on Close.
#include "player/export/gui/DlgCloudUpload.h"
#include "player/export/gui/DlgSaveAVI.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"
#include "tests/player/export/upload/FtpTestServer.h"
#include "tests/support/TempCard.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace tl {
namespace {

using test::FtpTestServer;

// Tests an upload dialog end to end: first an export dialog makes a clip and opens the upload
// dialog through its runUpload hook, then a second test drives the upload dialog alone through
// refused input, a rejected login and closing. The fixture's settings object carries folders,
// server and account to the dialogs, and each test adds the port once its server runs. Results are
// read from outside the dialogs: files in the server's folder, the mail folder, the recorded
// message boxes and the settings read back. Uploads go on after the click returns, so WaitIdle
// must come before any check of their result.
#define SKIP_WITHOUT_FTP_SERVER()                                                                   \
    if (const QString missing = FtpTestServer::MissingReason(); !missing.isEmpty())                 \
    GTEST_SKIP() << "No FTP server to test against: " << qPrintable(missing)

// Finds a control by its object name, "ctl" followed by the id. The result is null when no
// QLineEdit has that name, and the callers here use it unchecked, so an id must belong to a line
// edit; date, time and text controls are looked up separately.
QLineEdit* Edit(QWidget& dlg, int id)
{
    return dlg.findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id));
}

// Gives the form enough to pass the check for empty fields. The registration number holds a slash
// and a space on purpose, so the tests can see where it is rewritten and where it stays as typed.
// The company is not set here.
void FillForm(CDlgCloudUpload& dlg)
{
    const std::pair<int, const char*> fields[] = {
        {CDlgCloudUpload::kNameFirst, "Mina"},         {CDlgCloudUpload::kNameLast, "Park"},
        {CDlgCloudUpload::kPolicyNumber, "P-100"},     {CDlgCloudUpload::kContactNumber, "010-1234"},
        {CDlgCloudUpload::kEmail, "mina@example.org"}, {CDlgCloudUpload::kRegistrationNumber, "12/AB 34"},
    };
    for (const auto& [id, text] : fields)
        Edit(dlg, id)->setText(QString::fromUtf8(text));
}

// One 10-second recording of one 160 x 120 camera.
const test::TempCard& SharedCard()
{
    // Written on the first call and kept until the program ends, so later callers share one card
    // and must not change its files. A failed write shows in result.ok, which the caller has to
    // check before using recordings.
    static const std::unique_ptr<test::TempCard> card = [] {
        samplecard::SampleCardOptions o;
        o.durationSeconds = o.recordingSeconds = 10;
        o.channels = 1;
        o.fps = 10;
        o.width = 160;
        o.height = 120;
        return test::WriteTempCard(o);
    }();
    return *card;
}

// GoogleTest builds a new fixture for each test, so folders, settings and recorded boxes start
// empty. uploadPort stays unset here because the port is known only after a test has started its
// server.
struct UploadFixture : ::testing::Test {
    void SetUp() override
    {
        // The path does not exist, so no language file installed on the machine can change the
        // texts compared below.
        LoadLanguageFile(0, LangProgram::Player, QStringLiteral("/nonexistent"));
        settings.aviFolder = out.path();
        settings.uploadServer = QStringLiteral("127.0.0.1");
        settings.uploadUser = QLatin1String(FtpTestServer::kUser);
        settings.uploadPassword = QLatin1String(FtpTestServer::kPassword);
        settings.smtpServer = QStringLiteral("smtp.example.org");
        settings.smtpLogin = QStringLiteral("notice@example.org");
        settings.smtpPassword = QStringLiteral("Mail-Secret-1");
    }
    // qWaitFor keeps handling events while it polls, which lets the dialog receive the news that
    // its work has ended. It gives false after 60 seconds, so callers wrap it in ASSERT_TRUE.
    bool WaitIdle(const CDlgCloudUpload& dlg) { return QTest::qWaitFor([&] { return !dlg.Busy(); }, 60000); }

    test::TempDir out;     // the video export folder
    test::TempDir root;    // the server's folder
    test::TempDir mail;    // the mail folder
    CViewerSettings settings;
    MessageRecorder boxes;
};

TEST_F(UploadFixture, ExportedClipReachesTheServerAndTheMailHandoffFollows)
{
    // A clip exported by the video export dialog. (Not a thread-checked
    // test: the FTP server is a child process, and ThreadSanitizer cannot
    // follow a process that forks while the export's worker lives; the
    // export's threads are checked by the export dialog's own tests.)
    const samplecard::SampleCardResult& card = SharedCard().result;
    ASSERT_TRUE(card.ok) << qPrintable(card.error);
    VideoExportSource source;
    source.recording = card.recordings[0].mdtPath;
    // The index is opened just to learn the recording's time range, from which the source's start
    // and last frame are set.
    CInfoFrameIdx index(FrameIndexSettings{});
    ASSERT_EQ(index.OpenIndex(source.recording), 1);
    source.lastFrameMs = index.EndMs();
    // Drops the milliseconds and goes one second further, so the start is a whole second inside
    // the recording: 7250 ms becomes 7000, then 8000.
    source.start = MsToSystemTime(index.StartMs() / 1000 * 1000 + 1000);
    source.indexSettings.recordingList = {source.recording};
    CDlgSaveAVI exportDlg(settings, source);
    // isHidden() asks for the button's own hidden state. isVisible() would be false in any case,
    // as the export dialog is never shown.
    EXPECT_TRUE(exportDlg.UploadButton()->isHidden());
    exportDlg.OnStart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exportDlg.Busy(); }, 60000));
    ASSERT_EQ(exportDlg.LastOutcome().code, kAviOk);
    const QString clip = exportDlg.LastOutcome().path;
    QFile clipFile(clip);
    ASSERT_TRUE(clipFile.open(QIODevice::ReadOnly));
    const QByteArray clipBytes = clipFile.readAll();
    // Forgets the box of the export itself, so the box checked at the end must come from the
    // upload.
    boxes.shown.clear();

    // Placed after the export, so that part is still tested on a machine without a server.
    SKIP_WITHOUT_FTP_SERVER();
    FtpTestServer server(root.path());
    ASSERT_NE(server.port(), 0);
    settings.uploadPort = server.port();
    bool ran = false;
    // Stands in for running the dialog and works it directly. It is called within the button's
    // click, so the captured locals are still alive. A failed ASSERT in here leaves just the
    // lambda; the test goes on after the click.
    exportDlg.runUpload = [&](CDlgCloudUpload& dlg) {
        ran = true;
        // Must be set before sending, so that the hand-off file lands in the temporary folder.
        dlg.mailFolder = mail.path();
        dlg.show();
        EXPECT_EQ(dlg.sourcePaths[0], clip);
        EXPECT_TRUE(dlg.sourcePaths[1].isEmpty());
        // The size counts a megabyte as 1,000,000 bytes, with one decimal: 1,340,000 bytes read
        // "1.3 Mb".
        EXPECT_EQ(Edit(dlg, CDlgCloudUpload::kSize)->text(),
                  QString::asprintf("%0.1f Mb", double(clipBytes.size()) * 0.000001));
        FillForm(dlg);
        dlg.findChild<QDateEdit*>(QStringLiteral("ctl1533"))->setDate(QDate(2024, 3, 15));
        dlg.findChild<QPlainTextEdit*>(QStringLiteral("ctl1439"))->setPlainText(QStringLiteral("at the light"));
        QPushButton* send = dlg.findChild<QPushButton*>(QStringLiteral("ctl1000"));
        QPushButton* cancel = dlg.findChild<QPushButton*>(QStringLiteral("ctl1003"));
        EXPECT_FALSE(cancel->isEnabled());
        send->click();
        // The click returns while the upload is still running, and the two buttons have swapped
        // their enabled states by then.
        EXPECT_TRUE(dlg.Busy());
        EXPECT_TRUE(cancel->isEnabled());
        EXPECT_FALSE(send->isEnabled());
        ASSERT_TRUE(WaitIdle(dlg));
        EXPECT_EQ(dlg.LastOutcome().result, UploadResult::Completed);
        EXPECT_EQ(Edit(dlg, CDlgCloudUpload::kChannel)->text(), QStringLiteral("1/2"));

        // The copy carries the safe registration number and a random suffix,
        // holds the clip's bytes, and so does the server's file.
        const QString copy = dlg.CopyPaths()[0];
        const QString copyName = QFileInfo(copy).fileName();
        // The slash and the space both turn into hyphens: "12/AB 34" becomes "12-AB-34".
        EXPECT_TRUE(copyName.startsWith(exportDlg.NameEdit()->text() + QStringLiteral("_12-AB-34_")))
            << qPrintable(copyName);
        EXPECT_TRUE(copyName.endsWith(QStringLiteral("_ch1.mp4")));
        QFile stored(QDir(root.path()).filePath(copyName));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), clipBytes);
        // completeBaseName() cuts just the last suffix, so the text file shares the copy's name,
        // random part included: "..._ch1.mp4" goes with "..._ch1.txt".
        const QString sideName = QFileInfo(copy).completeBaseName() + QStringLiteral(".txt");
        QFile side(QDir(root.path()).filePath(sideName));
        ASSERT_TRUE(side.open(QIODevice::ReadOnly));
        // One line of comma-separated values. The registration number is as typed here, not as in
        // the file name, and the date is day, month, year without leading zeros.
        EXPECT_EQ(side.readAll(), QByteArray("Mina,Park,,P-100,010-1234,mina@example.org,12/AB 34,15,3,2024,at the light,ch1"));

        // The mail hand-off: owner-only, the copy's link.
        const QString ini = QDir(mail.path()).filePath(QStringLiteral("hxemail.ini"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
        // The mask 0777 removes the file type bits and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ProfileFile f;
        ASSERT_TRUE(f.load(ini));
        EXPECT_EQ(f.readString(u"CONTENTS", u"MsgLine2"),
                  QStringLiteral("File : <a href=\"http://127.0.0.1/%1\">http://127.0.0.1/%1</a><br />").arg(copyName));
        // One clip gives one link line, so the line after it is empty.
        EXPECT_EQ(f.readString(u"CONTENTS", u"MsgLine3"), QString());
        EXPECT_EQ(f.readString(u"ACCOUNT", u"Recipient1"), QStringLiteral("mina@example.org"));
        // The dialog shows no secret.
        for (QLineEdit* e : dlg.findChildren<QLineEdit*>())
            EXPECT_FALSE(e->text().contains(QLatin1String(FtpTestServer::kPassword)));
    };
    exportDlg.UploadButton()->click();
    EXPECT_TRUE(ran);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text, QStringLiteral("Upload has been completed."));
}

TEST_F(UploadFixture, ChecksLoginFailureAndTheStoredForm)
{
    SKIP_WITHOUT_FTP_SERVER();
    FtpTestServer server(root.path());
    ASSERT_NE(server.port(), 0);
    settings.uploadPort = server.port();
    // Lies in the same folder as settings.aviFolder, so a copy made there would show in the
    // listing below. The bytes need not be a real video.
    const QString video = out.write(QStringLiteral("clip.mp4"), QByteArray(3000, 'v'));
    CDlgCloudUpload dlg(settings);
    dlg.mailFolder = mail.path();
    // Set by hand here; in the other test the export dialog supplies the clip's path.
    dlg.sourcePaths[0] = video;
    dlg.baseName = QStringLiteral("clip");

    // Empty required fields: nothing copied, nothing sent.
    dlg.OnSend();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown.back().text, QStringLiteral("Please check empty fields."));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("clip.mp4")});
    EXPECT_FALSE(dlg.Busy());

    // A line break in a field is refused before anything happens.
    FillForm(dlg);
    // On an FTP control connection a line break ends a command, so text after it could be read as
    // a command of its own.
    Edit(dlg, CDlgCloudUpload::kNameLast)->setText(QStringLiteral("Park\r\nDELE x"));
    dlg.OnSend();
    EXPECT_EQ(boxes.shown.back().text, QStringLiteral("Names and form fields cannot hold line breaks."));
    EXPECT_FALSE(dlg.Busy());

    // A wrong password.
    Edit(dlg, CDlgCloudUpload::kNameLast)->setText(QStringLiteral("Park"));
    // Changed after the dialog was built: the login has to use the settings as they are when
    // sending.
    settings.uploadPassword = QStringLiteral("wrong");
    dlg.OnSend();
    // Unlike the two refusals above, this one comes from the server, so the dialog is busy until
    // the answer arrives.
    ASSERT_TRUE(WaitIdle(dlg));
    EXPECT_EQ(boxes.shown.back().text, QStringLiteral("Login or password is incorrect."));
    EXPECT_FALSE(QFile::exists(QDir(mail.path()).filePath(QStringLiteral("hxemail.ini"))));

    // Close stores the form in the viewer settings' file.
    Edit(dlg, CDlgCloudUpload::kCompany)->setText(QStringLiteral("Acme"));
    dlg.OnClose();
    // A second settings object loads from the file, so these values prove what was stored and not
    // just what is in memory.
    CViewerSettings reread;
    reread.Load();
    EXPECT_EQ(reread.nameFirst, QStringLiteral("Mina"));
    EXPECT_EQ(reread.company, QStringLiteral("Acme"));
    EXPECT_EQ(reread.registrationNumber, QStringLiteral("12/AB 34"));
}

}  // namespace
}  // namespace tl
