/*
 * Draws the controls' small pictures in code and keeps each result for the life of the process. A
 * request looks in a map first; on a miss, a switch on the number picks the drawing function, and
 * the new image is stored before a reference to it is returned. Pictures that don't fill their
 * rectangle start from a canvas of the key colour, which a second map holds replaced by real
 * transparency. One mutex guards both maps, so the keyed lookup has to fetch the plain picture
 * before it takes the lock itself.
 */
#include "ControlBitmaps.h"

#include <QMutex>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <iterator>
#include <map>

namespace tl {

namespace {

QImage Blank(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kTransparentKey);
    return img;
}

// A vertical gradient with a dark top and bottom row.
QImage Gradient(QRgb from, QRgb to)
{
    QImage img(1, 23, QImage::Format_RGB32);
    img.setPixel(0, 0, 0xFF303030);
    img.setPixel(0, 22, 0xFF272727);
    const QColor a(from), b(to);
    for (int y = 1; y < 22; ++y) {
        // Rows 1 to 21 carry the blend: y = 1 gives t = 0 (exactly `from`), y = 11 gives 0.5 and y
        // = 21 gives 1 (exactly `to`).
        const double t = (y - 1) / 20.0;
        img.setPixelColor(0, y, QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                                                 float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                                 float(a.blueF() + (b.blueF() - a.blueF()) * t)));
    }
    return img;
}

// The arrows of the lamps, seven corners each in an 18 x 16 cell.
struct ArrowShape {
    int kind;
    QPoint corners[7];
};
constexpr ArrowShape kArrows[] = {
    {182, {{2, 8}, {9, 2}, {9, 5}, {16, 5}, {16, 11}, {9, 11}, {9, 14}}},  // left arrow
    {184, {{16, 8}, {9, 2}, {9, 5}, {2, 5}, {2, 11}, {9, 11}, {9, 14}}},  // right arrow
    {183, {{9, 15}, {3, 8}, {6, 8}, {6, 1}, {12, 1}, {12, 8}, {15, 8}}},  // downward arrow (reverse)
};

// One 18 x 16 lamp cell at x0: `shape` in `colour` over the key colour.
void DrawLamp(QPainter& p, int x0, int kind, const QColor& colour)
{
    p.save();
    p.translate(x0, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath path;
    const auto arrow = std::find_if(std::begin(kArrows), std::end(kArrows),
                                    [kind](const ArrowShape& a) { return a.kind == kind; });
    if (arrow != std::end(kArrows)) {
        path.moveTo(arrow->corners[0]);
        for (std::size_t i = 1; i < std::size(arrow->corners); ++i)
            path.lineTo(arrow->corners[i]);
        path.closeSubpath();
    } else {  // brake bar
        path.addRoundedRect(QRectF(1, 5, 16, 6), 2, 2);
    }
    p.drawPath(path);
    p.restore();
}

// Two cells side by side: the dim lamp at x = 0 and the lit one at x = 18. At width 38 the last
// two columns keep the key colour.
QImage Lamp(int number, int width, const QColor& on)
{
    QImage img = Blank(width, 16);
    QPainter p(&img);
    // Smoothed edges would mix the lamp colour with magenta, and such pixels no longer equal the
    // key, so they would stay visible as a fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawLamp(p, 0, number, QColor(0x50, 0x4A, 0x4A));
    DrawLamp(p, 18, number, on);
    return img;
}

QImage AlarmBoxes()
{
    QImage img = Blank(130, 16);
    QPainter p(&img);
    p.setPen(QColor(0x3C, 0x32, 0x32));
    p.setBrush(QColor(0xA0, 0x96, 0x96));
    // With a pen, drawRect covers one pixel more than the given size: the boxes take columns 0 to
    // 64 and 65 to 129 and all 16 rows, filling the picture exactly.
    p.drawRect(0, 0, 64, 15);
    p.setBrush(QColor(0xFF, 0x7A, 0x3C));
    p.drawRect(65, 0, 64, 15);
    return img;
}

QImage Track()
{
    QImage img = Blank(60, 13);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x28, 0x28, 0x32));
    // Without a pen the size is exact, so this covers rows 5 to 8 and the lighter line below takes
    // row 9.
    p.drawRect(3, 5, 54, 4);
    p.setBrush(QColor(0x96, 0x96, 0xA0));
    p.drawRect(3, 9, 54, 1);
    return img;
}

QImage Knob()
{
    QImage img(7, 20, QImage::Format_RGB32);
    img.fill(QColor(0xD2, 0xD2, 0xD2));
    QPainter p(&img);
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    p.drawLine(0, 0, 6, 0);
    p.drawLine(0, 0, 0, 19);
    p.setPen(QColor(0x64, 0x64, 0x64));
    // The dark edges start one pixel in, leaving the top-right and bottom-left corners to the
    // light edges.
    p.drawLine(6, 1, 6, 19);
    p.drawLine(1, 19, 6, 19);
    return img;
}

QImage Mark()
{
    QImage img(2, 12, QImage::Format_RGB32);
    img.fill(QColor(0xFA, 0xAA, 0x00));
    return img;
}

// 50 x 50 checkerboard of 2 x 2 squares, orange from the top-left corner,
// alternating with the transparent key.
QImage Hatch()
{
    QImage img = Blank(50, 50);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            if (((x / 2) + (y / 2)) % 2 == 0)
                img.setPixel(x, y, 0xFFFF8040);
        }
    }
    return img;
}

QImage Make(int number)
{
    switch (number) {
    case 132: return Track();
    case 133: return Knob();
    case 134: return Mark();
    case 174: return Gradient(0xFF707070, 0xFF565656);
    case 175: return Gradient(0xFF656565, 0xFF626262);
    case 181: return Lamp(181, 38, QColor(0xFF, 0x30, 0x30));
    case 182: return Lamp(182, 36, QColor(0x40, 0xFF, 0x60));
    case 183: return Lamp(183, 36, QColor(0xFF, 0xFF, 0xFF));
    case 184: return Lamp(184, 36, QColor(0x40, 0xFF, 0x60));
    case 185: return AlarmBoxes();
    case 188: return Hatch();
    default: return {};
    }
}

// Guards lookup and insertion in both maps. Callers read the returned images after it is released,
// which relies on entries never being changed or erased.
QMutex g_mutex;
// Node-based, so the references handed out stay valid.
std::map<int, QImage> g_plain;
std::map<int, QImage> g_keyed;

}  // namespace

QImage KeyOutMagenta(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        // The non-const scanLine detaches the copy, so the caller's image keeps its pixels even
        // when no format conversion was needed.
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Alpha is forced to opaque for the comparison only: 0x00FF00FF matches as well as
            // 0xFFFF00FF, while pixels of other colours keep their own alpha.
            if ((line[x] | 0xFF000000) == kTransparentKey)
                line[x] = 0;
        }
    }
    return out;
}

// Drawing happens under the lock, so two threads can't make the same picture twice. An unknown
// number is stored too, as a null image.
const QImage& ControlBitmap(int number)
{
    QMutexLocker lock(&g_mutex);
    auto it = g_plain.find(number);
    if (it == g_plain.end())
        it = g_plain.emplace(number, Make(number)).first;
    return it->second;
}

const QImage& KeyedControlBitmap(int number)
{
    // This call locks g_mutex and releases it again. Moving it below the next line would deadlock,
    // because a QMutex is not recursive.
    const QImage& plain = ControlBitmap(number);
    QMutexLocker lock(&g_mutex);
    auto it = g_keyed.find(number);
    if (it == g_keyed.end())
        it = g_keyed.emplace(number, plain.isNull() ? QImage() : KeyOutMagenta(plain)).first;
    return it->second;
}

}  // namespace tl
