/*
 * Hands a finished upload over to the separate mail program: the account, the notice text and the
 * links to the copies are merged into an ini file, and short notices are sent over a local socket.
 * WriteMailHandoff works on a copy in memory and touches the disk only at its end.
 * NotifyMailProgram and StartMailProgram both take the address from MailProgramSocketPath, so an
 * override set there holds for sending as well as for the probe.
 */
#include "player/export/upload/MailHandoff.h"

#include "common/FileIo.h"
#include "common/Folders.h"
#include "common/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

namespace tl {

namespace {

QString& socketPathOverride()
{
    static QString path;
    return path;
}

}  // namespace

QString DefaultMailFolder()
{
    const QString documents = StandardFolder(Folder::Documents);
    return documents.isEmpty() ? QString() : documents + QStringLiteral("/Quelvix/Mailhop");
}

QString MailHandoffPath(const QString& mailFolder)
{
    return QDir(mailFolder).filePath(QStringLiteral("hxemail.ini"));
}

bool WriteMailHandoff(const QString& path, const MailHandoff& v, QString* error)
{
    ProfileFile file(ValueQuoting::AsGiven);
    if (!file.load(path)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QString login = v.smtpLogin;
    bool ok = true;
    // The write stands before && ok, so a key is still tried after an earlier one failed, while ok
    // stays false once a write has failed.
    auto put = [&](const char16_t* section, const QString& key, const QString& value) {
        ok = file.writeString(QStringView(section), key, value) && ok;
    };
    const char16_t* account = u"ACCOUNT";
    const char16_t* contents = u"CONTENTS";
    put(account, QStringLiteral("SMTPServer"), v.smtpServer);
    put(account, QStringLiteral("SMTPport"), QString::number(v.smtpPort));
    put(account, QStringLiteral("SMTPSecurity"), QString::number(v.smtpSecurity));
    put(account, QStringLiteral("SMTPLogin"), login);
    put(account, QStringLiteral("SMTPPassword"), v.smtpPassword);
    put(account, QStringLiteral("SenderName"), QString::fromLatin1(kMailSenderName));
    put(account, QStringLiteral("SenderEMail"), login);
    put(account, QStringLiteral("ReplyToEMail"), login);
    put(account, QStringLiteral("Recipient1"), v.recipient);
    // load kept the keys of an existing file, so the unused recipients are overwritten too;
    // otherwise addresses from an earlier file would stay.
    for (int i = 2; i <= 5; ++i)
        put(account, QStringLiteral("Recipient%1").arg(i), QString());
    put(contents, QStringLiteral("Subject"),
        QStringLiteral("VQ8 [%1] Evidence upload is completed.").arg(v.registrationNumber));
    put(contents, QStringLiteral("MsgLine1"), QStringLiteral("<html><head></head><body>"));
    // Copy i goes to MsgLine i + 2, so the four names fill MsgLine2 to MsgLine5. An empty name
    // still writes its key, with an empty value, to replace a link from an earlier upload.
    for (int i = 0; i < 4; ++i) {
        QString line;
        if (!v.copyNames[std::size_t(i)].isEmpty()) {
            const QString link = QStringLiteral("http://%1/%2").arg(v.uploadServer, v.copyNames[std::size_t(i)]);
            line = QStringLiteral("File : <a href=\"%1\">%1</a><br />").arg(link);
        }
        put(contents, QStringLiteral("MsgLine%1").arg(i + 2), line);
    }
    put(contents, QStringLiteral("MsgLine6"), QStringLiteral("Registration Number : %1<br />").arg(v.registrationNumber));
    put(contents, QStringLiteral("MsgLine7"),
        QStringLiteral("<a href=\"%1\">%1</a><br />").arg(QString::fromLatin1(kMailBrandSite)));
    put(contents, QStringLiteral("MsgLine8"), QStringLiteral("</body></html>"));
    put(contents, QStringLiteral("MsgLine9"), QString());
    put(contents, QStringLiteral("MsgLine10"), QString());
    if (!ok) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Up to here only memory has changed, so a failed key leaves the file on disk as it was.
    AtomicFile out(path);
    out.setPermissions(0600);
    if (!out.open() || !out.write(file.toBytes()) || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

QString MailProgramSocketPath()
{
    if (!socketPathOverride().isEmpty())
        return socketPathOverride();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = runtime.isEmpty() ? StandardFolder(Folder::Temp) : runtime;
    return folder + QStringLiteral("/hxmailhop.sock");
}

void SetMailProgramSocketPath(const QString& path)
{
    socketPathOverride() = path;
}

void NotifyMailProgram(const QByteArray& notice)
{
    // No parent owns the socket: it deletes itself on disconnect or on error, which needs a
    // running event loop. The lambda holds its own copy of notice because the connection may be
    // reported after this function has returned.
    auto* socket = new QLocalSocket;
    QObject::connect(socket, &QLocalSocket::connected, socket, [socket, notice] {
        socket->write(notice);
        socket->flush();  // goes out now, also when the program is ending
        socket->disconnectFromServer();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Any error ends the notice (nobody listens, or the program went away).
    QObject::connect(socket, &QLocalSocket::errorOccurred, socket, &QObject::deleteLater);
    // Called last, since a local connection or its failure can be signalled inside this very call.
    socket->connectToServer(MailProgramSocketPath());
}

QString DefaultMailProgramPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Mailhop");
}

bool StartMailProgram(const QString& programPath)
{
    // A local socket connects at once or not at all: the wait is no more
    // than a look whether the program is there.
    QLocalSocket probe;
    probe.connectToServer(MailProgramSocketPath());
    if (probe.waitForConnected(100)) {
        probe.disconnectFromServer();
        return false;
    }
    const QFileInfo program(programPath);
    // isFile is asked as well because a folder can carry the execute permission too.
    if (programPath.isEmpty() || !program.isFile() || !program.isExecutable())
        return false;
    // The absolute path keeps a bare name from being searched for in PATH.
    return QProcess::startDetached(program.absoluteFilePath(), {});
}

}  // namespace tl
