// trkprobe report FILE.mdt --index N --pdf OUT.pdf [--title TEXT] [--comment TEXT]:
// the event report of channel 0's frame N, drawn by the player's report page
// and print job into a PDF file: the viewer settings' camera title and
// privacy mask (applied, as the title dialog offers by default), the texts of
// the viewer's language.
#include "tools/trkprobe/Probe.h"

#include "common/FileIo.h"
#include "common/LangText.h"
#include "player/core/SharedFonts.h"
#include "player/core/ViewerSettings.h"
#include "player/export/StillExport.h"
#include "player/export/print/PrintJob.h"
#include "player/export/print/ReportPage.h"

#include <QCoreApplication>

namespace tl::trkprobe {

// The PDF is built in memory before anything touches out, so a failed print leaves a file that
// already stands there as it was. On failure the report gains only "error". On success nothing is
// added, and the caller fills in its own fields.
bool PrintToPdfFile(const PrintDocument& document, const QString& out, QJsonObject& report)
{
    QByteArray pdf;
    const PrintResult printed = PrintToPdf(document, &pdf);
    if (!printed.ok) {
        report[QStringLiteral("error")] = printed.error;
        return false;
    }
    QString error;
    if (!WriteFileAtomically(out, pdf, &error)) {
        report[QStringLiteral("error")] = QStringLiteral("cannot write %1: %2").arg(out, error);
        return false;
    }
    return true;
}

// The arguments are checked in full before any file is opened, so a usage error returns 2 with an
// empty report. After that the frame is decoded, the settings and texts are loaded, the page
// content is filled and the PDF is printed, each step relying on the ones before it.
CommandResult RunReport(const QStringList& args)
{
    CommandResult result;
    QString file, out, title, comment;
    // -1 means that no --index was given. The option itself accepts only 0 and up, so the check
    // after the loop can tell the two apart.
    int wanted = -1;
    for (int i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == QLatin1String("--index") && i + 1 < args.size()) {
            wanted = args[++i].toInt(&ok);
            ok = ok && wanted >= 0;
        } else if (args[i] == QLatin1String("--pdf") && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == QLatin1String("--title") && i + 1 < args.size()) {
            title = args[++i];
        } else if (args[i] == QLatin1String("--comment") && i + 1 < args.size()) {
            // An option that comes last without its value matches none of these branches. It
            // starts with "--", so it is not taken for the file either and ends as a usage error,
            // as does a second bare word.
            comment = args[++i];
        } else if (file.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            file = args[i];
        } else {
            ok = false;
        }
        if (!ok) {
            result.exitCode = 2;
            return result;
        }
    }
    if (file.isEmpty() || out.isEmpty() || wanted < 0) {
        result.exitCode = 2;
        return result;
    }

    QJsonObject& r = result.report;
    r[QStringLiteral("file")] = file;
    r[QStringLiteral("index")] = wanted;
    // Failure is the default from here on: the early returns below give 1, and only reaching the
    // end sets 0.
    result.exitCode = 1;
    StillExportSource frame;
    if (!DecodeChannel0Frame(file, wanted, frame, r))
        return result;
    const QImage& picture = frame.picture;

    CViewerSettings settings;
    settings.Load();
    // The language number comes from the settings just loaded, and the texts fetched further down
    // come from this language file, so this order must stay.
    LoadLanguageFile(settings.language, LangProgram::Player, QCoreApplication::applicationDirPath());
    SharedFonts fonts;
    fonts.Create();

    ReportContent content;
    content.title = title;
    content.comment = comment;
    content.cameraMask = 1;
    content.pictures[0] = picture;
    content.cameraTitles[0] = settings.cameraNames[0];
    content.overlayFont = fonts.font(8);
    content.mosaic = true;
    content.mask = settings.mosaic;
    const ReportTexts texts = ReportTexts::Load();

    PrintDocument document;
    document.name = GetLangText(u"GUI", u"DRIVERECORDER", QStringLiteral("DRIVERECORDER"));
    // The count is worked out from the content, which has to be complete by now.
    document.pageCount = ReportPageCount(content);
    // The callback holds content and texts by reference. Both are locals of this function, so the
    // document must not be printed after it returns.
    document.drawPage = [&](QPainter& painter, int page, QSize target) {
        RenderReport(painter, page, target, content, texts);
    };
    if (!PrintToPdfFile(document, out, r))
        return result;
    const QStringList lines = ReportPrintedComment(comment);
    r[QStringLiteral("out")] = out;
    r[QStringLiteral("pages")] = document.pageCount;
    r[QStringLiteral("title")] = title.isEmpty() ? texts.eventReport : title;
    r[QStringLiteral("commentLines")] = QJsonArray::fromStringList(lines);
    result.exitCode = 0;
    return result;
}

}  // namespace tl::trkprobe
