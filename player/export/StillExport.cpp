/*
 * Draws one still in memory and writes it out as a JPEG. SaveStill checks the job's name, settles
 * the path and has RenderStill turn the picture, or a black one, into RGB888 with the overlay on
 * it. The job itself is not changed.
 */
#include "player/export/StillExport.h"

#include "common/FileIo.h"
#include "player/core/JpegImage.h"
#include "player/core/SharedFonts.h"
#include "player/export/Mp4Stamp.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

namespace tl {

QImage RenderStill(const StillExportJob& job)
{
    QImage image;
    if (job.picture.isNull()) {
        image = QImage(kStillBlankWidth, kStillBlankHeight, QImage::Format_RGB888);
        image.fill(Qt::black);
    } else {
        image = job.picture.convertToFormat(QImage::Format_RGB888);
    }
    // The texts in the export's font for the picture's height.
    SharedFonts fonts;
    // Without a QGuiApplication the cast gives null and Create is skipped; the font is then asked
    // for all the same.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        fonts.Create();
    const QFont font = fonts.font(StampMetricsFor(image.height()).largeFont ? 19 : 17);
    DrawFrameInfoWithUser(image, font, 0, job.items, job.record, job.context);
    return image;
}

StillExportOutcome SaveStill(const StillExportJob& job)
{
    StillExportOutcome outcome;
    // The name is joined to the folder as text, so a slash in it would lead to another folder.
    if (job.name.isEmpty() || job.name.contains(u'/')) {
        outcome.error = QStringLiteral("no file name");
        return outcome;
    }
    const QString path = UniqueFileName(QDir(job.folder).filePath(job.name + QStringLiteral("_1.jpg")));
    CJpegImage jpeg;
    if (!jpeg.SaveBitmapToFile(RenderStill(job), path)) {
        outcome.error = QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(path));
        return outcome;
    }
    outcome.ok = true;
    outcome.path = path;
    return outcome;
}

}  // namespace tl
