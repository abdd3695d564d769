/*
 * Draws the event report: a form page with comment box, camera pictures and lines for department
 * and name, and a second page for map and graph. RenderReport picks the page. Each page routine
 * saves the painter, has MapSheet lay a grid of tenths of a millimetre over the device, draws
 * through helpers that take millimetres, and restores the painter. Comment lines are broken by
 * font metrics in that same grid, not in device pixels. ComposeReportPicture prepares a camera's
 * picture at a fixed pixel size before it is placed in its cell.
 */
#include "player/export/print/ReportPage.h"

#include "common/LangText.h"
#include "player/core/DrawHelpers.h"
#include "player/core/SharedFonts.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>

#include <bit>

namespace tl {
namespace {

// Pages are drawn in tenths of a millimetre: fonts of whole pixel sizes then
// measure finely enough to cut comment lines the same way at any size.
constexpr double kUnit = 10.0;

// The point (15, 35) in millimetres becomes (150, 350) in page units.
QPointF Mm(double x, double y)
{
    return {x * kUnit, y * kUnit};
}

QRectF MmRect(const QRectF& mm)
{
    return {mm.x() * kUnit, mm.y() * kUnit, mm.width() * kUnit, mm.height() * kUnit};
}

bool HaveFonts()
{
    // Fonts need a GUI application. With a core application, or with none, the cast gives null and
    // the page is drawn without text.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The sheet onto the whole device: one logical unit is a tenth of a
// millimetre on screen and on paper.
void MapSheet(QPainter& painter, QSize target)
{
    // The window is 2100 x 2970 units whatever the device. On a target of 1050 x 1485 one device
    // pixel then covers two units, or 0.2 mm.
    painter.setWindow(0, 0, int(kPaperWidthMm * kUnit), int(kPaperHeightMm * kUnit));
    painter.setViewport(0, 0, target.width(), target.height());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setBackgroundMode(Qt::TransparentMode);
    QPen pen(Qt::black);
    pen.setWidth(0);  // one device pixel
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
}

// A text whose top-left corner is at (x, y) millimetres.
void TextAt(QPainter& painter, double x, double y, const QString& text)
{
    if (text.isEmpty() || !HaveFonts())
        return;
    // drawText places the baseline, so the ascent is added to make y the top of the text.
    const QFontMetricsF metrics(painter.font());
    painter.drawText(QPointF(x * kUnit, y * kUnit + metrics.ascent()), text);
}

void LineMm(QPainter& painter, double x1, double y1, double x2, double y2)
{
    painter.drawLine(QLineF(Mm(x1, y1), Mm(x2, y2)));
}

// Millimetres of a text in the painter's font.
TextWidth WidthIn(const QFont& font)
{
    // The font is sized in page units, so an advance of 250 means 25 mm.
    return [metrics = QFontMetricsF(font)](const QString& text) { return metrics.horizontalAdvance(text) / kUnit; };
}

}  // namespace

ReportTexts ReportTexts::Load()
{
    auto gui = [](const char* key) {
        const QString k = QLatin1String(key);
        return GetLangText(u"GUI", k, k);
    };
    // The values fill the struct by position, so their order must match the order of its members.
    return {gui("EXAMPLES"), gui("COMMENT"), gui("DEPARTMENT"), gui("NAME"), gui("EVENTREPORT")};
}

int ReportPageCount(const ReportContent& content)
{
    // Map and graph share the second page, so asking for both still gives 2.
    return content.mapPage || content.graphPage ? 2 : 1;
}

QRectF ReportPictureCell(int index, int count)
{
    if (count <= 1)
        return {15, 93, 180, 120};
    // The grids start at (15, 93) and fit in the same 180 x 120 block, which ends at 213, above
    // the box drawn at 215. Picture 3 of 4 goes to (105, 153); picture 4 of 6 goes to (75, 133).
    if (count <= 4)
        return {15.0 + 90 * (index % 2), 93.0 + 60 * (index / 2), 90, 60};
    return {15.0 + 60 * (index % 3), 93.0 + 40 * (index / 3), 60, 40};
}

QImage ComposeReportPicture(const QImage& picture, int camera, const ReportContent& content)
{
    QImage out(kReportPictureWidth, kReportPictureHeight, QImage::Format_BGR888);
    out.fill(Qt::black);
    if (!picture.isNull()) {
        // This painter ends with the block, before the mosaic steps below change the image's
        // pixels.
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(out.rect(), picture);
    }
    // The masks work on the scaled picture and come before the title, so the mosaic does not blur
    // the title.
    if (content.mosaic)
        ApplyMosaicToImage(out, MosaicRowsOf(content.mask, camera));
    if (content.backupMosaic && content.backupMaskInForce)
        ApplyMosaicToImage(out, MosaicRowsOf(content.backupMask, camera));
    const QString title = camera >= 0 && camera < 8 ? content.cameraTitles[std::size_t(camera)] : QString();
    if (!title.isEmpty() && HaveFonts()) {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(content.overlayFont);
        painter.setPen(QColor(0, 255, 0));
        painter.drawText(QPointF(5, 5 + QFontMetricsF(content.overlayFont).ascent()), title);
    }
    return out;
}

QString ClipTextToWidth(const QString& text, double x, double limit, const TextWidth& width)
{
    // The limit itself is already too far: from x 15 with limit 95, a text of exactly 80 is cut.
    if (x + width(text) < limit)
        return text;
    // Shortens by one UTF-16 unit at a time from the full length, so the first part that fits is
    // the longest.
    for (qsizetype n = text.size() - 1; n > 0; --n) {
        if (text[n].isLowSurrogate() && text[n - 1].isHighSurrogate())
            continue;  // would cut a character in two
        const QString part = text.left(n);
        if (x + width(part) < limit)
            return part;
    }
    return {};
}

QStringList ReportCommentLines(const QString& text, double x, double limit, const TextWidth& width, int maxLines)
{
    QStringList printed;
    if (text.isEmpty())
        return printed;
    QString normalised = text;
    // Without this, splitting at LF would leave a CR at the end of each line of CR LF text.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = normalised.split(u'\n');
    for (const QString& line : lines) {
        QString rest = line;
        // The body runs at least once, so an empty line in the comment still takes up one printed
        // line.
        do {
            // The maximum counts printed lines over the whole comment; text beyond it is dropped.
            if (printed.size() >= maxLines)
                return printed;
            QString part = ClipTextToWidth(rest, x, limit, width);
            // Taking at least one character also keeps the loop going forward: with an empty part,
            // rest would not get shorter.
            if (part.isEmpty() && !rest.isEmpty())
                part = rest.left(rest[0].isHighSurrogate() && rest.size() > 1 ? 2 : 1);  // nothing fits: one character a line
            printed.append(part);
            rest = rest.mid(part.size());
        } while (!rest.isEmpty());
    }
    return printed;
}

// The face is looked up at the first call and kept for later ones.
QFont ReportFont(bool bold)
{
    // The Hangul face of the status texts rather than the display face:
    // NanumGothic's spaces are lost in a PDF file (its words run together
    // when the text is copied or searched), NanumBarunGothic's are kept.
    static const QString face =
        HaveFonts() ? StatusFace(QFontDatabase::families(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family())
                    : QStringLiteral("HCR Dotum");
    QFont font(face);
    // Gives 60 or 50 page units, which is 6 mm or 5 mm under the mapping of MapSheet.
    font.setPixelSize(int((bold ? 6 : 5) * kUnit));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Hinting fits glyphs to device pixels, which could change widths and so the places where
    // comment lines break.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QStringList ReportPrintedComment(const QString& text)
{
    // The limit is (210 - 20) / 2 = 95, so a line is narrower than 80 mm. Both halves of the
    // comment box use this width, wherever their text is drawn.
    return ReportCommentLines(text, 15, (kPaperWidthMm - 20) / 2, WidthIn(ReportFont(false)));
}

void RenderReportPage(QPainter& painter, QSize target, const ReportContent& content, const ReportTexts& texts)
{
    painter.save();
    MapSheet(painter, target);
    // With the paper 210 wide, right is 195 and middle is 105.
    const double right = kPaperWidthMm - 15;     // R
    const double middle = (right - 15) / 2 + 15;  // M

    const QFont bold = ReportFont(true);
    const QFont normal = ReportFont(false);
    painter.setFont(bold);
    TextAt(painter, 15, 25, texts.examples);
    LineMm(painter, 15, 35, right, 35);
    TextAt(painter, 15, 38, texts.comment);

    painter.drawRect(MmRect({15, 45, right - 15, 45}));
    LineMm(painter, middle, 45, middle, 90);
    painter.drawRect(MmRect({15, 215, right - 15, 50}));
    LineMm(painter, middle, 215, middle, 265);
    LineMm(painter, 15, 223, right, 223);

    painter.setFont(normal);
    LineMm(painter, 15, 275, 85, 275);
    TextAt(painter, 15, 269, texts.department);
    LineMm(painter, middle, 275, middle + 70, 275);
    TextAt(painter, middle, 269, texts.name);

    TextAt(painter, 45, 25, content.title.isEmpty() ? texts.eventReport : content.title);

    auto comment = [&](const QString& text, double x) {
        // Seven lines step from y 47 to 77, so the last ends near 82, inside the box that closes
        // at 90.
        double y = 47;
        for (const QString& line : ReportPrintedComment(text)) {
            TextAt(painter, x, y, line);
            y += 5;
        }
    };
    comment(content.comment, 18);
    // This is x 110. A line under 80 mm ends before 190, inside the right edge at 195.
    comment(content.secondComment, 15 + (kPaperWidthMm - 20) / 2);

    const int count = std::popcount(unsigned(content.cameraMask & 0xFF));
    // Counts drawn pictures, not cameras, so the cells fill without gaps. A mask of 0x05 puts
    // cameras 0 and 2 into cells 0 and 1 of the two-column grid.
    int index = 0;
    for (int camera = 0; camera < 8; ++camera) {
        if (!(content.cameraMask & (1u << camera)))
            continue;
        const QImage picture = ComposeReportPicture(content.pictures[std::size_t(camera)], camera, content);
        painter.drawImage(MmRect(ReportPictureCell(index++, count)), picture);
    }
    painter.restore();
}

void RenderPicturePage(QPainter& painter, QSize target, const ReportContent& content)
{
    painter.save();
    MapSheet(painter, target);
    if (content.mapPage && !content.mapPicture.isNull())
        painter.drawImage(MmRect({15, 15, 180, 120}), content.mapPicture);
    // The place depends on whether the map was asked for, not on whether it has a picture. A
    // missing map picture leaves its space empty and the graph stays at 145.
    if (content.graphPage && !content.graphPicture.isNull())
        painter.drawImage(MmRect({15, content.mapPage ? 145.0 : 15.0, 180, 120}), content.graphPicture);
    painter.restore();
}

void RenderReport(QPainter& painter, int page, QSize target, const ReportContent& content, const ReportTexts& texts)
{
    if (page == 0)
        RenderReportPage(painter, target, content, texts);
    else
        RenderPicturePage(painter, target, content);
}

}  // namespace tl
