/*
 * Paints a finished ReportDrawing in one fixed order, form, picture, frames, fills, lines,
 * polygons and then texts, so later layers cover earlier ones. Coordinates stay in page units
 * throughout, and the painter's window and viewport do the scaling to the target. ReportFonts
 * supplies one prepared font per id, sized in the same units, so text scales along with the lines.
 */
#include "player/EDR/report/ReportDraw.h"

#include "player/core/SharedFonts.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

namespace tl {
namespace {

QFont MakeFont(const QString& face, int cell, int weight)
{
    QFont f(face);
    f.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    // The weight is set before this call, since the font itself is passed in to be fitted to the
    // cell height.
    f.setPixelSize(SharedFontPixelSize(f, SharedFontSpec::Face::Dialog, cell));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QPen PenOf(ReportPen pen)
{
    switch (pen) {
    case ReportPen::Grid: return QPen(QColor(200, 200, 200), 1);
    case ReportPen::FineGrid: return QPen(QColor(230, 230, 230), 1);
    case ReportPen::Curve: return QPen(QColor(255, 0, 0), 1);
    case ReportPen::Rpm: return QPen(QColor(125, 125, 125), 1);
    }
    return {};
}

}  // namespace

std::vector<QString> ReportDrawing::textsAt(int x, int y) const
{
    std::vector<QString> out;
    for (const ReportText& t : texts)
        if (t.x == x && t.y == y)
            out.push_back(t.text);
    return out;
}

ReportFonts::ReportFonts()
{
    // The font database needs a QGuiApplication; without one, or under a plain QCoreApplication,
    // the face is chosen from an empty family list.
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    const QString face = HangulFace(gui ? QFontDatabase::families() : QStringList());
    m_fonts[std::size_t(ReportFontId::F13)] = MakeFont(face, 13, 400);
    m_fonts[std::size_t(ReportFontId::F20)] = MakeFont(face, 20, 700);
    m_fonts[std::size_t(ReportFontId::F22)] = MakeFont(face, 22, 700);
    m_fonts[std::size_t(ReportFontId::F28)] = MakeFont(face, 28, 400);
    m_fonts[std::size_t(ReportFontId::F60)] = MakeFont(face, 60, 700);
    m_fonts[std::size_t(ReportFontId::Label)] = MakeFont(face, 16, 400);
}

void RenderReportDrawing(QPainter& painter, QSize target, const QImage& form, const ReportDrawing& d,
                         const ReportFonts& fonts)
{
    if (d.blank || target.isEmpty())
        return;
    painter.save();
    // The page's units stretched over the target, each axis on its own.
    painter.setWindow(0, 0, kReportPageWidth, kReportPageHeight);
    painter.setViewport(0, 0, target.width(), target.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect page(0, 0, kReportPageWidth, kReportPageHeight);
    if (form.isNull())
        painter.fillRect(page, Qt::white);
    else
        painter.drawImage(page, form);
    if (!d.picture.isNull())
        painter.drawImage(d.pictureRect, d.picture);

    // The white brush makes each frame opaque, so it hides the form and picture beneath it.
    painter.setBrush(Qt::white);
    painter.setPen(PenOf(ReportPen::Grid));
    for (const QRect& r : d.frames)
        painter.drawRect(r);
    for (const ReportFill& f : d.fills)
        painter.fillRect(f.rect, f.colour);
    for (const ReportLine& l : d.lines) {
        painter.setPen(PenOf(l.pen));
        painter.drawLine(l.from, l.to);
    }
    // With the white brush still set, the grade polygons would be painted filled and cover what
    // lies beneath.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 0, 0), 3));
    for (const auto& polygon : d.polygons)
        painter.drawPolygon(polygon.data(), int(polygon.size()));

    painter.setPen(Qt::black);
    for (const ReportText& t : d.texts) {
        painter.setFont(fonts.font(t.font));
        // Each text gets a box far larger than the page whose edge or middle lies at t.x, so
        // alignment alone places it: at x = 400, Right spans -1600 to 400 and Centre -600 to 1400.
        constexpr int kRoom = 2000;
        QRect box;
        int flags = Qt::AlignTop | Qt::TextDontClip;
        switch (t.align) {
        case ReportAlign::Left:
            box = QRect(t.x, t.y, kRoom, kRoom);
            flags |= Qt::AlignLeft;
            break;
        case ReportAlign::Right:
            box = QRect(t.x - kRoom, t.y, kRoom, kRoom);
            flags |= Qt::AlignRight;
            break;
        case ReportAlign::Centre:
            box = QRect(t.x - kRoom / 2, t.y, kRoom, kRoom);
            flags |= Qt::AlignHCenter;
            break;
        }
        painter.drawText(box, flags, t.text);
    }
    painter.restore();
}

}  // namespace tl
