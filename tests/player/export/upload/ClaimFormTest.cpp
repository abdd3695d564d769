// The claim form's check, its name suffix and copy names, its side line,
// and the mail hand-off file with its notice.
#include "player/export/upload/ClaimForm.h"
#include "player/export/upload/MailHandoff.h"

#include "common/Profile.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tl {
namespace {

// A form that passes the check, built anew on each call, so a test can spoil one field without
// touching the next case. The registration number has a space and a letter outside ASCII on
// purpose, which the suffix and the UTF-8 side file must both cope with.
ClaimForm FullForm()
{
    ClaimForm f;
    f.nameFirst = QStringLiteral("Mina");
    f.nameLast = QStringLiteral("Park");
    f.company = QStringLiteral("Acme");
    f.policyNumber = QStringLiteral("P-100");
    f.contactNumber = QStringLiteral("010-1234");
    f.email = QStringLiteral("mina@example.org");
    f.registrationNumber = QStringLiteral("12가 3456");
    // Day and month are single digits and differ, so the side line's 5,3,2024 shows day before
    // month and no padding zeros.
    f.accidentDate = QDate(2024, 3, 5);
    f.notes = QStringLiteral("rear-ended at the light");
    return f;
}

TEST(ClaimForm, RequiredFieldsAndLineBreaks)
{
    EXPECT_EQ(CheckClaimForm(FullForm()), ClaimFormCheck::Ok);
    // Company, e-mail and notes may all be empty at once.
    ClaimForm optional = FullForm();
    optional.company.clear();
    optional.email.clear();
    optional.notes.clear();
    EXPECT_EQ(CheckClaimForm(optional), ClaimFormCheck::Ok);
    // Pointers to members let one loop empty each required field in turn. The form is rebuilt
    // every time, so exactly one field is empty and the result can only come from that one.
    for (QString ClaimForm::*field : {&ClaimForm::nameFirst, &ClaimForm::nameLast, &ClaimForm::policyNumber,
                                      &ClaimForm::contactNumber, &ClaimForm::registrationNumber}) {
        ClaimForm f = FullForm();
        f.*field = QString();
        EXPECT_EQ(CheckClaimForm(f), ClaimFormCheck::EmptyFields);
    }
    // A carriage return or a line feed alone is refused just like the pair. Company and e-mail are
    // in the list because a field that may be empty must still be one line when it is filled.
    for (const char* bad : {"a\r\nDELE x", "a\nb", "a\rb"}) {
        for (QString ClaimForm::*field : {&ClaimForm::nameFirst, &ClaimForm::company, &ClaimForm::email,
                                          &ClaimForm::registrationNumber}) {
            ClaimForm f = FullForm();
            f.*field = QString::fromUtf8(bad);
            EXPECT_EQ(CheckClaimForm(f), ClaimFormCheck::LineBreak) << bad;
        }
    }
    // The notes go only into the side file's text.
    ClaimForm notes = FullForm();
    notes.notes = QStringLiteral("two\nlines");
    EXPECT_EQ(CheckClaimForm(notes), ClaimFormCheck::Ok);
}

TEST(ClaimForm, SuffixIsRandomAndTheRegistrationNumberSafe)
{
    // The space of the number becomes a dash while the letter outside ASCII stays. Ten hex digits
    // follow.
    const QRegularExpression shape(QStringLiteral("^_12가-3456_[0-9a-f]{10}$"));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString s = MakeUploadSuffix(QStringLiteral("12가 3456"));
        EXPECT_TRUE(shape.match(s).hasMatch()) << qPrintable(s);
        // The set swallows repeats, so its size equals the number of calls only if all suffixes
        // differ. With 40 random bits a repeat among 20 is too rare to upset the test.
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 20);  // not seeded by the clock: no repeats within a second
    // Replacement is one for one: the two dots and the slash in front become three dashes, and no
    // run is merged. Letters, digits, underscore and dash stay, so no path separator or dot is
    // left in the name.
    EXPECT_EQ(SafeNamePart(QStringLiteral("../a/b\\c.d e_f-9")), QStringLiteral("---a-b-c-d-e_f-9"));

    // The suffix brings its own leading underscore, so it is joined straight to the name. The copy
    // and its side file differ only in the extension, which keeps the pair together.
    const UploadCopyPaths p = MakeUploadCopyPaths(QStringLiteral("/out"), QStringLiteral("20240305_101500"),
                                                  QStringLiteral("_AB12_00000000ff"), 2, QStringLiteral("/x/v.mp4"));
    EXPECT_EQ(p.copy, QStringLiteral("/out/20240305_101500_AB12_00000000ff_ch2.mp4"));
    EXPECT_EQ(p.side, QStringLiteral("/out/20240305_101500_AB12_00000000ff_ch2.txt"));
}

// Runs the copy on real files: the video must arrive byte for byte, and the side file must hold
// the line alone, in UTF-8, with no line end after it.
TEST(ClaimForm, CopyAndSideLine)
{
    test::TempDir dir;
    const QByteArray video(10000, 'v');
    const QString source = dir.write(QStringLiteral("src.mp4"), video);
    const UploadCopyPaths p = MakeUploadCopyPaths(dir.path(), QStringLiteral("clip"), QStringLiteral("_R_0123456789"),
                                                  1, source);
    ClaimForm f = FullForm();
    // An empty field keeps its place as two commas in a row, so the columns after it do not shift.
    f.company.clear();
    ASSERT_TRUE(WriteUploadCopy(source, p, UploadSideLine(f, 1)));
    EXPECT_EQ(dir.read(QStringLiteral("clip_R_0123456789_ch1.mp4")), video);
    EXPECT_EQ(dir.read(QStringLiteral("clip_R_0123456789_ch1.txt")),
              QStringLiteral("Mina,Park,,P-100,010-1234,mina@example.org,12가 3456,5,3,2024,rear-ended at the light,ch1")
                  .toUtf8());
    QString error;
    // The source is missing while the target pair exists from the copy above. The call must return
    // false and fill in the error text.
    EXPECT_FALSE(WriteUploadCopy(dir.file(QStringLiteral("none.mp4")), p, QStringLiteral("x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ClaimForm, TypedPercentMarkersStayAsTyped)
{
    // What the user types is text: "%1" or "%%" in a field is neither a
    // marker nor an escape, and the fields after it (the channel last) stay.
    const char* typed[] = {"%1", "%9", "%%", "%", "50%1 share", "ACME %9 Ltd", "%10%11", "%L1"};
    for (const char* raw : typed) {
        const QString t = QString::fromUtf8(raw);
        // Every field at once.
        ClaimForm all = FullForm();
        // With the same text in all eight typed fields, a marker filled in by a later value would
        // show up somewhere in the line.
        for (QString* field : {&all.nameFirst, &all.nameLast, &all.company, &all.policyNumber, &all.contactNumber,
                               &all.email, &all.registrationNumber, &all.notes})
            *field = t;
        // Joined from a list and not with arg(), which would treat the typed text as markers and
        // spoil the expected value itself. The order is seven typed fields, day, month, year,
        // notes, channel.
        const QString expected =
            QStringList{t, t, t, t, t, t, t, QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("2024"), t,
                        QStringLiteral("ch2")}
                .join(QLatin1Char(','));
        EXPECT_EQ(UploadSideLine(all, 2), expected) << raw;
        // One field at a time, the others plain.
        const std::initializer_list<QString ClaimForm::*> fields = {
            &ClaimForm::nameFirst,     &ClaimForm::nameLast, &ClaimForm::company,
            &ClaimForm::policyNumber,  &ClaimForm::contactNumber, &ClaimForm::email,
            &ClaimForm::registrationNumber, &ClaimForm::notes};
        for (QString ClaimForm::*field : fields) {
            ClaimForm one = FullForm();
            one.*field = t;
            // Splitting shows damage that moves between fields: twelve parts, the typed text whole
            // in one of them, the date in parts 7 to 9 counted from 0, and the channel last.
            const QStringList parts = UploadSideLine(one, 1).split(QLatin1Char(','));
            ASSERT_EQ(parts.size(), 12) << raw;
            EXPECT_TRUE(parts.contains(t)) << raw;
            EXPECT_EQ(parts.last(), QStringLiteral("ch1")) << raw;
            EXPECT_EQ(parts.mid(7, 3).join(QLatin1Char('.')), QStringLiteral("5.3.2024")) << raw;
        }
        // The export's name typed by the user goes into the copy's name as typed.
        const UploadCopyPaths p = MakeUploadCopyPaths(QStringLiteral("/out"), t, QStringLiteral("_R_0123456789"), 2,
                                                      QStringLiteral("/x/v.mp4"));
        // Put together with plus signs for the same reason, so the typed name is never read as a
        // pattern.
        EXPECT_EQ(p.copy, QStringLiteral("/out/") + t + QStringLiteral("_R_0123456789_ch2.mp4")) << raw;
        EXPECT_EQ(p.side, QStringLiteral("/out/") + t + QStringLiteral("_R_0123456789_ch2.txt")) << raw;
    }
}

// Account and recipient for the hand-off, with no copy names: each case sets its own, and the last
// check leaves them empty.
MailHandoff Mail()
{
    MailHandoff m;
    m.smtpServer = QStringLiteral("smtp.example.org");
    m.smtpPort = 587;
    m.smtpSecurity = 2;
    m.smtpLogin = QStringLiteral("notice@example.org");
    m.smtpPassword = QStringLiteral("Mail-Secret-1");
    m.recipient = QStringLiteral("mina@example.org");
    m.registrationNumber = QStringLiteral("12가 3456");
    m.uploadServer = QStringLiteral("ftp.example.org");
    return m;
}

TEST(MailHandoff, KeysForOneAndSeveralSlotsOwnerOnly)
{
    test::TempDir dir;
    // The file written next must be the one this path names. It starts out readable by everyone,
    // so the later check for 0600 shows that writing narrows the rights of an existing file and
    // not just of a new one.
    const QString path = MailHandoffPath(dir.path());
    // Keys of the mail program's own stay.
    dir.write(QStringLiteral("hxemail.ini"), "[OTHER]\r\nKeep=1\r\n[CONTENTS]\r\nMsgLine3=old\r\n");
    ::chmod(QFile::encodeName(path).constData(), 0644);

    struct Case {
        // Four slots, where an empty name means that no copy was made for that slot.
        std::array<QString, 4> names;
        std::array<QString, 4> lines;  // MsgLine2..5
    };
    const QString link1 = QStringLiteral("http://ftp.example.org/a_ch1.mp4");
    const QString link2 = QStringLiteral("http://ftp.example.org/a_ch2.mp4");
    // The cases write to the same file in turn, so each must also clear what came before: the old
    // MsgLine3 has to be gone after the first case, and the link in MsgLine2 after the third. In
    // that third case the second slot's link stays in MsgLine3 and does not move up.
    const Case cases[] = {
        {{QStringLiteral("a_ch1.mp4")}, {QStringLiteral("File : <a href=\"%1\">%1</a><br />").arg(link1)}},
        {{QStringLiteral("a_ch1.mp4"), QStringLiteral("a_ch2.mp4")},
         {QStringLiteral("File : <a href=\"%1\">%1</a><br />").arg(link1),
          QStringLiteral("File : <a href=\"%1\">%1</a><br />").arg(link2)}},
        {{QString(), QStringLiteral("a_ch2.mp4")},
         {QString(), QStringLiteral("File : <a href=\"%1\">%1</a><br />").arg(link2)}},
    };
    for (const Case& c : cases) {
        MailHandoff m = Mail();
        m.copyNames = c.names;
        QString error;
        ASSERT_TRUE(WriteMailHandoff(path, m, &error)) << qPrintable(error);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask drops the file type bits and keeps the permissions. Owner only, because the
        // file holds the mail password as plain text.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ProfileFile f;
        ASSERT_TRUE(f.load(path));
        EXPECT_EQ(f.readString(u"OTHER", u"Keep"), QStringLiteral("1"));
        EXPECT_EQ(f.readString(u"ACCOUNT", u"SMTPServer"), QStringLiteral("smtp.example.org"));
        EXPECT_EQ(f.readString(u"ACCOUNT", u"SMTPport"), QStringLiteral("587"));
        EXPECT_EQ(f.readString(u"ACCOUNT", u"SMTPSecurity"), QStringLiteral("2"));
        EXPECT_EQ(f.readString(u"ACCOUNT", u"SMTPPassword"), QStringLiteral("Mail-Secret-1"));
        EXPECT_EQ(f.readString(u"ACCOUNT", u"SenderName"), QStringLiteral("Quelvix-VQ8"));
        // The login name serves as both the sender's and the reply address.
        EXPECT_EQ(f.readString(u"ACCOUNT", u"SenderEMail"), QStringLiteral("notice@example.org"));
        EXPECT_EQ(f.readString(u"ACCOUNT", u"ReplyToEMail"), QStringLiteral("notice@example.org"));
        EXPECT_EQ(f.readString(u"ACCOUNT", u"Recipient1"), QStringLiteral("mina@example.org"));
        // Only its presence is checked: one recipient is given, yet the key for the fifth is
        // written too.
        EXPECT_TRUE(f.hasKey(u"ACCOUNT", u"Recipient5"));
        EXPECT_EQ(f.readString(u"CONTENTS", u"Subject"), QStringLiteral("VQ8 [12가 3456] Evidence upload is completed."));
        EXPECT_EQ(f.readString(u"CONTENTS", u"MsgLine1"), QStringLiteral("<html><head></head><body>"));
        // Slot 0 belongs to MsgLine2, hence i + 2. Slots a case does not name compare with an
        // empty string.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f.readString(u"CONTENTS", QStringLiteral("MsgLine%1").arg(i + 2)), c.lines[std::size_t(i)])
                << i;
        EXPECT_EQ(f.readString(u"CONTENTS", u"MsgLine6"), QStringLiteral("Registration Number : 12가 3456<br />"));
        EXPECT_TRUE(f.readString(u"CONTENTS", u"MsgLine7").startsWith(QStringLiteral("<a href=\"")));
        EXPECT_EQ(f.readString(u"CONTENTS", u"MsgLine8"), QStringLiteral("</body></html>"));
        EXPECT_TRUE(f.hasKey(u"CONTENTS", u"MsgLine10"));
    }
    // An empty e-mail field gives an empty recipient; no folder, no file.
    MailHandoff m = Mail();
    m.recipient.clear();
    ASSERT_TRUE(WriteMailHandoff(path, m));
    ProfileFile f;
    ASSERT_TRUE(f.load(path));
    // The presence check comes first to show that the key was written with an empty value and not
    // left out.
    EXPECT_TRUE(f.hasKey(u"ACCOUNT", u"Recipient1"));
    EXPECT_EQ(f.readString(u"ACCOUNT", u"Recipient1"), QString());
    // The target's folders do not exist. The write has to fail, and the next line looks for the
    // topmost one to show that none was created on the way.
    EXPECT_FALSE(WriteMailHandoff(MailHandoffPath(dir.file(QStringLiteral("no/such"))), m));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("no"))));
}

// Sends the notice twice, first with no listener and then with one. The socket path is set outside
// the test object and would outlive it, so it is emptied again at the end.
TEST(MailHandoff, NoticeReachesAListeningProgramAndIsHarmlessOtherwise)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("mail.sock"));
    SetMailProgramSocketPath(path);
    NotifyMailProgram(kMailNoticeSend);  // nobody listens
    // Runs the event loop for a moment, so trouble that comes up after the call returns still
    // falls inside this test.
    QTest::qWait(50);

    QLocalServer server;
    ASSERT_TRUE(server.listen(path));
    // Declared before the handlers that add to it by reference. The bytes may come in several
    // pieces, so each read is appended.
    QByteArray got;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        QLocalSocket* s = server.nextPendingConnection();
        QObject::connect(s, &QLocalSocket::readyRead, [&got, s] { got += s->readAll(); });
    });
    NotifyMailProgram(kMailNoticeSend);
    // The server lives on this thread and gets nothing unless the event loop runs, which qWaitFor
    // does while it waits. Asking for equality also fails the test if the earlier notice turned up
    // late.
    EXPECT_TRUE(QTest::qWaitFor([&] { return got == QByteArray(kMailNoticeSend); }, 5000)) << got.constData();
    SetMailProgramSocketPath({});
}

TEST(MailHandoff, ProgramStartsOnlyWhenNoneListensAndOnlyWhenItIsThere)
{
    test::TempDir dir;
    const QString socketPath = dir.file(QStringLiteral("mail.sock"));
    SetMailProgramSocketPath(socketPath);
    // A stand-in mail program that leaves a mark when it runs.
    const QString marker = dir.file(QStringLiteral("started"));
    const QString program = dir.file(QStringLiteral("Mailhop"));
    {
        // The inner block closes the script before it is started. Until then the text may sit in a
        // buffer, and Linux refuses to run a file that is open for writing.
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(marker).toUtf8());
    }
    const QString notRunnable = dir.file(QStringLiteral("NotRunnable"));
    // Copied before the program gets its execute right, so the copy has the same content but
    // cannot be run. Swapping this with the next line would make both runnable.
    QFile::copy(program, notRunnable);
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // A missing file, one without the execute right and an empty path are each refused with false,
    // while no listener is there to explain the refusal.
    EXPECT_FALSE(StartMailProgram(dir.file(QStringLiteral("missing"))));
    EXPECT_FALSE(StartMailProgram(notRunnable));
    EXPECT_FALSE(StartMailProgram(QString()));

    {
        // The listener lives only in this block. Its end frees the socket path, and the same
        // program that was just refused can then be started.
        QLocalServer running;  // a mail program already runs
        ASSERT_TRUE(running.listen(socketPath));
        EXPECT_FALSE(StartMailProgram(program));
    }
    EXPECT_TRUE(StartMailProgram(program));
    // The program runs as its own process, so its mark may appear after the call has returned. The
    // wait ends as soon as the file exists, or fails after five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000));
    SetMailProgramSocketPath({});
}

}  // namespace
}  // namespace tl
