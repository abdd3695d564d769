// uploadlook [--clip FILE] [--base NAME] [--server HOST] [--port N] [--user NAME] [--mail-folder DIR]
//            [--language N] [--shot FILE.png]
//
// Opens the claim-form upload dialog as the video export dialog's Upload
// button does, on an exported clip (slot 1), with the user's viewer settings
// (the form, the upload server and login, the SMTP account of section
// Quelvix in zodirovu.ini). The options replace the server, port and user;
// the password comes only from the settings file. Each finished upload
// prints its outcome and copies; --shot saves a picture of the window and quits.
#include "common/LangText.h"
#include "common/WidgetMessageSink.h"
#include "player/core/ViewerSettings.h"
#include "player/export/gui/DlgCloudUpload.h"
#include "player/export/upload/ClaimForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

using namespace tl;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallWidgetMessageSink();
    CViewerSettings settings;
    settings.Load();
    QString clip, base, mailFolder, shot;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == QLatin1String("--clip") && more)
            clip = args[++i];
        else if (a == QLatin1String("--base") && more)
            base = args[++i];
        else if (a == QLatin1String("--server") && more)
            settings.uploadServer = args[++i];
        else if (a == QLatin1String("--port") && more)
            settings.uploadPort = args[++i].toInt();
        else if (a == QLatin1String("--user") && more)
            settings.uploadUser = args[++i];
        else if (a == QLatin1String("--mail-folder") && more)
            mailFolder = args[++i];
        else if (a == QLatin1String("--language") && more)
            settings.language = args[++i].toInt();
        else if (a == QLatin1String("--shot") && more)
            shot = args[++i];
        else {
            std::fprintf(stderr,
                         "usage: uploadlook [--clip FILE] [--base NAME] [--server HOST] [--port N] [--user NAME] "
                         "[--mail-folder DIR] [--language N] [--shot FILE.png]\n");
            return 2;
        }
    }
    LoadLanguageFile(settings.language, LangProgram::Player, QCoreApplication::applicationDirPath());

    CDlgCloudUpload dlg(settings);
    qint64 size = 0;
    if (!clip.isEmpty()) {
        dlg.sourcePaths[0] = QFileInfo(clip).absoluteFilePath();
        size = QFileInfo(clip).size();
        if (base.isEmpty())
            base = QFileInfo(clip).completeBaseName();
    }
    dlg.baseName = base;
    dlg.sizeText = UploadSizeText(size);
    if (!mailFolder.isEmpty())
        dlg.mailFolder = mailFolder;
    QObject::connect(&dlg, &CDlgCloudUpload::uploadFinished, [&](const UploadOutcome& outcome) {
        std::printf("outcome: %d\n", int(outcome.result));
        for (const QString& copy : dlg.CopyPaths())
            if (!copy.isEmpty())
                std::printf("copy: %s\n", qPrintable(copy));
        std::fflush(stdout);
    });
    QObject::connect(&dlg, &QDialog::finished, &app, &QCoreApplication::quit);
    dlg.show();
    if (!shot.isEmpty()) {
        QTimer::singleShot(500, [&] {
            const bool saved = dlg.grab().save(shot);
            std::printf(saved ? "shot: %s\n" : "shot not saved: %s\n", qPrintable(shot));
            app.exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
