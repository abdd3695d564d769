// The hand-off to the sibling mail program after a complete upload: the
// account and the notice go into "hxemail.ini" in the mail folder, written
// whole and readable by the owner only (it holds the mail password), and
// the program is told through a local socket. When no mail program listens
// nothing happens.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace tl {

struct MailHandoff {
    QString smtpServer;
    int smtpPort = 0;
    int smtpSecurity = 0;
    QString smtpLogin;
    QString smtpPassword;
    QString recipient;           // the form's e-mail field as it stands
    QString registrationNumber;
    QString uploadServer;        // host of the upload server: the copies' web links
    std::array<QString, 4> copyNames;  // file names without folder; empty = none
};

inline constexpr char kMailSenderName[] = "Quelvix-VQ8";
inline constexpr char kMailBrandSite[] = "https://quelvix.example";

// The mail folder: "Quelvix/Mailhop" in the user's documents folder, empty
// when there is no documents folder. Not created here.
QString DefaultMailFolder();

QString MailHandoffPath(const QString& mailFolder);

// Writes the keys into path (other keys of an existing file stay). The
// folder is not created. False with the reason when the file cannot be written.
bool WriteMailHandoff(const QString& path, const MailHandoff& values, QString* error = nullptr);

// The notices to the mail program (one line each).
inline constexpr char kMailNoticeSend[] = "SENDMAIL\n";
inline constexpr char kMailNoticeClose[] = "CLOSE\n";

// The mail program's local socket: "hxmailhop.sock" in $XDG_RUNTIME_DIR, or
// in our private temporary folder.
QString MailProgramSocketPath();
void SetMailProgramSocketPath(const QString& path);  // tests; empty restores the default

// Sends one notice without waiting; nobody listening is no error.
void NotifyMailProgram(const QByteArray& notice);

// The mail program: "Mailhop" in this program's own folder (never the
// working folder, where anyone's file could stand).
QString DefaultMailProgramPath();

// Starts the mail program at programPath, detached, unless one already
// listens on its socket. True when it was started; a program that is not
// there or cannot run starts nothing (no error: the notice then reaches no
// one, as when none listens).
bool StartMailProgram(const QString& programPath);

}  // namespace tl
