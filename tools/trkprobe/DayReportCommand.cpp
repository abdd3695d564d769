// trkprobe dayreport [--speed-display 0|1] FILE.drv... --pdf OUT.pdf: the
// driving logs loaded and analysed as `trkprobe drv` does (default settings),
// and the daily report of the result drawn by the player's report page and
// printed by its print job into a PDF file, on the report form of the skin
// pack beside the program (a plain page without it), in the viewer's
// language.
#include "tools/trkprobe/Probe.h"

#include "common/LangText.h"
#include "player/EDR/EDADatabase.h"
#include "player/EDR/EDAJudgement.h"
#include "player/EDR/report/DailyReport.h"
#include "player/core/BmpCtrl.h"
#include "player/core/SkinStore.h"
#include "player/core/ViewerSettings.h"
#include "player/export/print/PrintJob.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace tl::trkprobe {

CommandResult RunDayReport(const QStringList& args)
{
    CommandResult result;
    ViewerSettingsValues settings;  // a command-line user has no settings file
    QStringList files;
    QString out;
    for (int i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--speed-display") && hasValue &&
            (args[i + 1] == QLatin1String("0") || args[i + 1] == QLatin1String("1"))) {
            settings.speedDisplay = args[++i].toInt();
        } else if (args[i] == QLatin1String("--pdf") && hasValue) {
            out = args[++i];
        } else if (args[i].startsWith(QLatin1String("--"))) {
            result.exitCode = 2;
            return result;
        } else {
            files << args[i];
        }
    }
    if (files.isEmpty() || out.isEmpty()) {
        result.exitCode = 2;
        return result;
    }

    CViewerSettings viewer;
    viewer.Load();
    LoadLanguageFile(viewer.language, LangProgram::Player, QCoreApplication::applicationDirPath());

    QJsonObject& r = result.report;
    CEDADatabase db;
    if (LoadDrvFiles(files, settings, db, "dayreport") != 0) {
        r[QStringLiteral("error")] = QStringLiteral("the driving logs could not be read");
        result.exitCode = 1;
        return result;
    }

    CSkinStore skins;
    skins.LoadDescription(QCoreApplication::applicationDirPath() + QStringLiteral("/Tracklens.dsc"));
    CBmpCtrl form;
    skins.LoadBitmap(52, form);

    EDAResult analysed = db.result;
    const DailyChartData chart = TakeDailyChart(db);
    PrintDocument document;
    document.name = DailyReportDocumentName();
    document.drawPage = [&](QPainter& painter, int, QSize target) {
        DrawDailyReport(painter, target, form.bitmap, analysed, &chart, settings.edr, settings.useMile,
                        settings.speedDisplay);
    };
    result.exitCode = 1;
    if (!PrintToPdfFile(document, out, r))
        return result;
    JudgeForReport(analysed, settings.edr);
    r[QStringLiteral("out")] = out;
    r[QStringLiteral("pages")] = document.pageCount;
    r[QStringLiteral("form")] = !form.bitmap.isNull();
    r[QStringLiteral("recordCount")] = analysed.recordCount;
    r[QStringLiteral("distance")] = DailyReportDistance(analysed.distance, settings.useMile).trimmed();
    r[QStringLiteral("totalScore")] = analysed.totalScore;
    r[QStringLiteral("letters")] = ScoreLetters(analysed, settings.edr);
    result.exitCode = 0;
    return result;
}

}  // namespace tl::trkprobe
