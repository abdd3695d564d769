/*
 * Paints the pictures of a skin pack with QPainter, so the art comes from code and not from image
 * files. DrawPicture sends a manifest entry by its kind to one painter, which allocates an image
 * of the entry's full size, fills the ground and then draws cell by cell or by art name. Icons are
 * given in unit coordinates and go through Pen, which maps them to a box and brackets the
 * painter's state. A null QImage is the sign of failure, for instance for an art name that the
 * chosen painter does not know.
 */
#include "SkinArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace tl::skinpack {

namespace {

// Palette.
const QColor kBand(26, 43, 71);        // title band of the tool strip and list windows
const QColor kBandHover(45, 80, 128);
const QColor kBandPressed(16, 28, 48);
// Also the ground that is painted under cells, so it shows where rounded corners leave pixels
// free.
const QColor kPanel(29, 34, 42);
const QColor kCell(42, 48, 58);
const QColor kCellBorder(59, 67, 80);
const QColor kPressed(26, 30, 37);
const QColor kHover(47, 74, 104);
const QColor kHoverBorder(90, 162, 234);
const QColor kAccent(75, 163, 240);
const QColor kDisabled(35, 39, 45);
const QColor kDisabledBorder(46, 51, 59);
const QColor kInk(211, 216, 224);
// Doubles as the mark of a disabled cell: DrawIcon compares its ink with this value to grey the
// record icons. A disabled ink of another colour would leave them red.
const QColor kInkDim(91, 97, 107);
const QColor kRecord(226, 72, 72);

// The order here does not fix the place of a cell in the strip; the states array in
// DrawButtonStrip does.
enum class State { Normal, Pressed, Hover, Disabled };

// An icon drawn in unit coordinates (0..1) inside a square box.
class Pen {
public:
    // Changes the shared painter until the destructor runs. Strokes use the painter's current pen,
    // so while a second Pen is alive on the same painter, lines drawn through the first take the
    // second's colour as well; fills use the colour of the object they are called on.
    Pen(QPainter& p, const QRectF& box, const QColor& colour) : m_p(p), m_box(box), m_colour(colour)
    {
        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing, true);
        // The stroke grows with the icon but never gets thinner than 1.2: a box 22 wide gives 2.0,
        // and below 13.2 the minimum applies.
        QPen pen(colour, std::max(1.2, box.width() / 11.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
    }
    // Pairs with the save in the constructor. Painter states form a stack, so Pens on one painter
    // must end in reverse order of their creation, which block scope ensures.
    ~Pen() { m_p.restore(); }
    // A copy would call restore a second time for a single save, so copying is ruled out.
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

    // Maps a unit point to painter coordinates: in a box with left 10 and width 20, x = 0.5
    // becomes 20. Values outside 0..1 are not clipped and land outside the box.
    QPointF P(double x, double y) const
    {
        return {m_box.left() + x * m_box.width(), m_box.top() + y * m_box.height()};
    }
    // Lengths scale by the width alone. Circles therefore stay round in a box that is not square,
    // while their centres still follow both sides.
    double S(double v) const { return v * m_box.width(); }
    void Line(double x1, double y1, double x2, double y2) { m_p.drawLine(P(x1, y1), P(x2, y2)); }
    // Joins the points in the given order. The outline is stroked even when filled is set, so a
    // filled shape reaches half a stroke width beyond its points.
    void Poly(std::initializer_list<std::pair<double, double>> pts, bool closed, bool filled = false)
    {
        QPainterPath path;
        bool first = true;
        for (auto [x, y] : pts) {
            // A fresh QPainterPath starts at (0, 0); without the moveTo the first edge would run
            // from the image's corner.
            if (first)
                path.moveTo(P(x, y));
            else
                path.lineTo(P(x, y));
            first = false;
        }
        if (closed)
            path.closeSubpath();
        if (filled)
            m_p.fillPath(path, m_colour);
        m_p.drawPath(path);
    }
    // Built from two mapped corners, so unlike Circle it stretches with a box that is not square.
    void Rect(double x, double y, double w, double h, bool filled = false)
    {
        const QRectF r(P(x, y), P(x + w, y + h));
        if (filled)
            m_p.fillRect(r, m_colour);
        m_p.drawRect(r);
    }
    void Circle(double cx, double cy, double r, bool filled = false)
    {
        // drawEllipse fills with the current brush, so the brush is set for this one call and
        // cleared again below. Left in place, it would also fill the outlines that Poly and Rect
        // draw later.
        if (filled)
            m_p.setBrush(m_colour);
        m_p.drawEllipse(P(cx, cy), S(r), S(r));
        m_p.setBrush(Qt::NoBrush);
    }
    // Angles are in degrees, counted from three o'clock, positive running counter-clockwise. Qt
    // takes sixteenths of a degree, hence the factor: a start of -50 with a span of 100 becomes
    // -800 and 1600, a bow open to the left.
    void Arc(double cx, double cy, double r, double startDeg, double spanDeg)
    {
        const QRectF r2(P(cx - r, cy - r), P(cx + r, cy + r));
        m_p.drawArc(r2, int(startDeg * 16), int(spanDeg * 16));
    }
    // The stroke adds to the small radius: in a box 22 wide the radius is 0.99 plus half of a 2.0
    // stroke, about 2 in total.
    void Dot(double cx, double cy) { Circle(cx, cy, 0.045, true); }

private:
    // Borrowed: the painter must outlive this object, as the destructor still calls it.
    QPainter& m_p;
    QRectF m_box;
    QColor m_colour;
};

void DrawMagnifier(Pen& d, double cx, double cy, double r)
{
    d.Circle(cx, cy, r);
    // The handle starts 0.72 r away on both axes, which is about 1.02 r along the diagonal, so it
    // touches the rim without entering the lens. With the centre at 0.42 and r = 0.24 it ends at
    // 0.84, inside the box.
    d.Line(cx + r * 0.72, cy + r * 0.72, cx + r * 1.75, cy + r * 1.75);
}

void DrawSdCard(Pen& d)
{
    // The step from (0.62, 0.1) to (0.76, 0.24) is the card's cut corner; the short lines below
    // are its contacts.
    d.Poly({{0.28, 0.1}, {0.62, 0.1}, {0.76, 0.24}, {0.76, 0.9}, {0.28, 0.9}}, true);
    for (double x : {0.4, 0.5, 0.6})
        d.Line(x, 0.2, x, 0.32);
}

void DrawPrinter(Pen& d)
{
    d.Rect(0.3, 0.12, 0.4, 0.22);
    d.Rect(0.12, 0.34, 0.76, 0.34);
    // The lower sheet starts at 0.56, above the body's bottom edge at 0.68, so it seems to come
    // out of the printer.
    d.Rect(0.3, 0.56, 0.4, 0.3);
    d.Dot(0.77, 0.44);
}

void DrawCamera(Pen& d)
{
    d.Poly({{0.1, 0.3}, {0.33, 0.3}, {0.4, 0.18}, {0.6, 0.18}, {0.67, 0.3}, {0.9, 0.3}, {0.9, 0.82}, {0.1, 0.82}},
           true);
    d.Circle(0.5, 0.55, 0.16);
}

void DrawMap(Pen& d)
{
    d.Poly({{0.1, 0.22}, {0.36, 0.12}, {0.64, 0.22}, {0.9, 0.12}, {0.9, 0.78}, {0.64, 0.88}, {0.36, 0.78},
            {0.1, 0.88}},
           true);
    // The folds run between the points where the outline bends, at x = 0.36 and 0.64; move the two
    // together.
    d.Line(0.36, 0.12, 0.36, 0.78);
    d.Line(0.64, 0.22, 0.64, 0.88);
}

void DrawList(Pen& d)
{
    for (double y : {0.25, 0.5, 0.75}) {
        d.Dot(0.18, y);
        d.Line(0.32, y, 0.86, y);
    }
}

void DrawPin(Pen& d)
{
    d.Poly({{0.38, 0.12}, {0.62, 0.12}, {0.58, 0.45}, {0.72, 0.58}, {0.28, 0.58}, {0.42, 0.45}}, true);
    d.Line(0.5, 0.58, 0.5, 0.9);
}

void DrawGear(Pen& d)
{
    d.Circle(0.5, 0.5, 0.22);
    d.Circle(0.5, 0.5, 0.08);
    // Eight teeth, 45 degrees apart. They start at 0.24, just outside the rim at 0.22, and end at
    // 0.38.
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        d.Line(0.5 + 0.24 * std::cos(a), 0.5 + 0.24 * std::sin(a), 0.5 + 0.38 * std::cos(a),
               0.5 + 0.38 * std::sin(a));
    }
}

void DrawDrive(Pen& d)
{
    d.Rect(0.12, 0.55, 0.76, 0.3);
    d.Dot(0.75, 0.7);
}

// The icons of the buttons, by the manifest's drawing names.
bool DrawIcon(QPainter& p, const QString& name, const QRectF& box, const QColor& ink, const QColor& accent)
{
    // Lives for the whole function, so a branch that needs a second colour stacks another Pen on
    // top of it.
    Pen d(p, box, ink);
    if (name == QLatin1String("sdcard")) {
        DrawSdCard(d);
    } else if (name == QLatin1String("folder")) {
        d.Poly({{0.1, 0.22}, {0.4, 0.22}, {0.48, 0.32}, {0.9, 0.32}, {0.9, 0.82}, {0.1, 0.82}}, true);
    } else if (name == QLatin1String("closedata")) {
        // The same outline as the folder icon, with a cross inside it.
        d.Poly({{0.1, 0.22}, {0.4, 0.22}, {0.48, 0.32}, {0.9, 0.32}, {0.9, 0.82}, {0.1, 0.82}}, true);
        d.Line(0.38, 0.46, 0.62, 0.7);
        d.Line(0.62, 0.46, 0.38, 0.7);
    } else if (name == QLatin1String("eject")) {
        d.Poly({{0.5, 0.16}, {0.84, 0.56}, {0.16, 0.56}}, true);
        d.Line(0.16, 0.78, 0.84, 0.78);
    } else if (name == QLatin1String("list")) {
        DrawList(d);
    } else if (name == QLatin1String("info")) {
        d.Circle(0.5, 0.5, 0.38);
        d.Dot(0.5, 0.3);
        d.Line(0.5, 0.44, 0.5, 0.72);
    } else if (name == QLatin1String("map") || name == QLatin1String("edrmap")) {
        DrawMap(d);
    } else if (name == QLatin1String("search")) {
        DrawMagnifier(d, 0.42, 0.42, 0.24);
    } else if (name == QLatin1String("zoom")) {
        DrawMagnifier(d, 0.42, 0.42, 0.24);
        d.Line(0.3, 0.42, 0.54, 0.42);
        d.Line(0.42, 0.3, 0.42, 0.54);
    } else if (name == QLatin1String("privacy")) {
        d.Rect(0.12, 0.2, 0.76, 0.6);
        Pen fill(p, box, accent);
        // A chequerboard of 3 rows by 4 columns: squares with an even r + c are filled, so columns
        // 0 and 2 in the outer rows and 1 and 3 in the middle one. The last column ends at 0.16 +
        // 3 * 0.17 + 0.1 = 0.77, inside the frame's edge at 0.88.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                if ((r + c) % 2 == 0)
                    fill.Rect(0.16 + c * 0.17, 0.25 + r * 0.17, 0.1, 0.1, true);
    } else if (name == QLatin1String("camera") || name == QLatin1String("snapshot")) {
        DrawCamera(d);
    } else if (name == QLatin1String("film")) {
        d.Rect(0.16, 0.12, 0.68, 0.76);
        d.Line(0.3, 0.12, 0.3, 0.88);
        d.Line(0.7, 0.12, 0.7, 0.88);
        for (double y : {0.28, 0.5, 0.72}) {
            d.Dot(0.23, y);
            d.Dot(0.77, y);
        }
    } else if (name == QLatin1String("printer") || name == QLatin1String("print")) {
        DrawPrinter(d);
    } else if (name == QLatin1String("meta")) {
        d.Poly({{0.24, 0.1}, {0.62, 0.1}, {0.78, 0.26}, {0.78, 0.9}, {0.24, 0.9}}, true);
        for (double y : {0.42, 0.58, 0.74})
            d.Line(0.34, y, 0.68, y);
    } else if (name == QLatin1String("backup")) {
        DrawDrive(d);
        d.Line(0.5, 0.1, 0.5, 0.44);
        d.Poly({{0.36, 0.3}, {0.5, 0.44}, {0.64, 0.3}}, false);
    } else if (name == QLatin1String("backupview")) {
        DrawDrive(d);
        d.Poly({{0.4, 0.1}, {0.64, 0.27}, {0.4, 0.44}}, true, true);
    } else if (name == QLatin1String("initsd")) {
        DrawSdCard(d);
        // Three quarters of a circle: from the top, counter-clockwise through left and bottom, to
        // the right.
        d.Arc(0.52, 0.62, 0.14, 90, 270);
    } else if (name == QLatin1String("settings")) {
        DrawGear(d);
    } else if (name == QLatin1String("configurator")) {
        for (int i = 0; i < 3; ++i) {
            const double x = 0.25 + i * 0.25;
            d.Line(x, 0.14, x, 0.86);
            // The knob is centred on its slider line, and each one sits 0.2 lower than the one to
            // its left: tops at 0.25, 0.45 and 0.65.
            d.Rect(x - 0.07, 0.25 + i * 0.2, 0.14, 0.12, true);
        }
    } else if (name == QLatin1String("analysis")) {
        // A speed curve over a time axis.
        d.Line(0.14, 0.84, 0.86, 0.84);
        d.Line(0.14, 0.16, 0.14, 0.84);
        d.Poly({{0.2, 0.72}, {0.34, 0.46}, {0.48, 0.56}, {0.62, 0.3}, {0.8, 0.38}}, false);
    } else if (name == QLatin1String("about")) {
        d.Circle(0.5, 0.5, 0.38);
        // The arc of the question mark starts at -60 degrees, at about (0.56, 0.48), which is
        // where the next line takes over to lead down to the stem's end. Changing the radius or
        // the start angle would break the join.
        d.Arc(0.5, 0.38, 0.12, -60, 240);
        d.Line(0.56, 0.48, 0.5, 0.56);
        d.Dot(0.5, 0.7);
    } else if (name == QLatin1String("minimize")) {
        d.Line(0.25, 0.72, 0.75, 0.72);
    } else if (name == QLatin1String("maximize")) {
        d.Rect(0.24, 0.24, 0.52, 0.52);
    } else if (name == QLatin1String("restore")) {
        d.Rect(0.2, 0.38, 0.42, 0.42);
        // Just the part of the rear window that the front one does not hide: it starts on the
        // front's top edge at (0.38, 0.38) and ends on its right edge at (0.62, 0.62).
        d.Poly({{0.38, 0.38}, {0.38, 0.2}, {0.8, 0.2}, {0.8, 0.62}, {0.62, 0.62}}, false);
    } else if (name == QLatin1String("exit")) {
        d.Line(0.26, 0.26, 0.74, 0.74);
        d.Line(0.74, 0.26, 0.26, 0.74);
    } else if (name == QLatin1String("defaultframe")) {
        d.Rect(0.2, 0.2, 0.6, 0.6);
        d.Line(0.2, 0.45, 0.8, 0.45);
        d.Line(0.5, 0.45, 0.5, 0.8);
    } else if (name == QLatin1String("stepback")) {
        d.Line(0.24, 0.26, 0.24, 0.74);
        // Mirror image of stepfwd about x = 0.5: the bar at 0.24 against 0.76, the tip at 0.38
        // against 0.62.
        d.Poly({{0.74, 0.26}, {0.38, 0.5}, {0.74, 0.74}}, true, true);
    } else if (name == QLatin1String("playback")) {
        d.Poly({{0.7, 0.24}, {0.3, 0.5}, {0.7, 0.76}}, true, true);
    } else if (name == QLatin1String("pause")) {
        d.Rect(0.32, 0.26, 0.1, 0.48, true);
        d.Rect(0.58, 0.26, 0.1, 0.48, true);
    } else if (name == QLatin1String("play")) {
        d.Poly({{0.3, 0.24}, {0.7, 0.5}, {0.3, 0.76}}, true, true);
    } else if (name == QLatin1String("stepfwd")) {
        d.Line(0.76, 0.26, 0.76, 0.74);
        d.Poly({{0.26, 0.26}, {0.62, 0.5}, {0.26, 0.74}}, true, true);
    } else if (name == QLatin1String("recstart")) {
        // The function is not told the cell's state, so the dim ink stands in for it: a disabled
        // button gets a grey mark instead of a red one.
        Pen red(p, box, ink == kInkDim ? kInkDim : kRecord);
        red.Circle(0.5, 0.5, 0.22, true);
        d.Circle(0.5, 0.5, 0.34);
    } else if (name == QLatin1String("recstop")) {
        Pen red(p, box, ink == kInkDim ? kInkDim : kRecord);
        red.Rect(0.32, 0.32, 0.36, 0.36, true);
        d.Circle(0.5, 0.5, 0.38);
    } else if (name == QLatin1String("trglist")) {
        DrawList(d);
        Pen bolt(p, box, accent);
        bolt.Poly({{0.9, 0.08}, {0.7, 0.42}, {0.86, 0.42}, {0.66, 0.8}}, false);
    } else if (name == QLatin1String("pin")) {
        DrawPin(d);
    } else {
        // An unknown name is an error for the whole strip: the callers then drop the image they
        // have begun.
        return false;
    }
    return true;
}

void FillCell(QPainter& p, const QRect& cell, const QColor& fill, const QColor& border, int radius)
{
    p.save();
    // Square cells are drawn without antialiasing, so their pixels keep the exact fill colour.
    // DrawLayoutGrid needs this, since a blended edge would no longer match the picker's
    // transparent colour.
    p.setRenderHint(QPainter::Antialiasing, radius > 0);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // Puts the middle of the 1-wide border on pixel centres: a cell from 0 to 20 gives a frame
    // from 0.5 to 19.5, whose stroke covers the outermost pixels exactly and stays within the
    // cell.
    const QRectF r = QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5);
    if (radius > 0)
        p.drawRoundedRect(r, radius, radius);
    else
        p.drawRect(r);
    p.restore();
}

// One cell of a push button strip.
bool DrawButtonCell(QPainter& p, const QRect& cell, State state, const ManifestEntry& e)
{
    // A height of exactly 16 still counts as small. Small cells take the band's colours and no
    // rounding, and at rest their border equals the fill, so no frame shows.
    const bool small = cell.height() <= 16;  // the window buttons sit on the title band
    QColor fill, border, ink;
    switch (state) {
    case State::Normal:
        fill = small ? kBand : kCell;
        border = small ? kBand : kCellBorder;
        ink = kInk;
        break;
    case State::Pressed:
        fill = small ? kBandPressed : kPressed;
        border = kHoverBorder;
        ink = Qt::white;
        break;
    case State::Hover:
        fill = small ? kBandHover : kHover;
        border = kHoverBorder;
        ink = Qt::white;
        break;
    case State::Disabled:
        fill = small ? kBand : kDisabled;
        border = small ? kBand : kDisabledBorder;
        ink = kInkDim;
        break;
    }
    // Overrides the hover fill chosen above, so it has to come after the switch: the small exit
    // button turns red under the mouse.
    if (e.art == QLatin1String("exit") && state == State::Hover && small)
        fill = QColor(176, 52, 52);
    // The rounded cell drawn next leaves its corners free; they must show the panel.
    p.fillRect(cell, kPanel);
    FillCell(p, cell, fill, border, small ? 0 : 3);
    if (e.art == QLatin1String("tab"))
        return true;  // a text button: the control draws its caption
    // A pressed cell moves its drawing one pixel right and down, so that it seems to sink.
    const int offset = state == State::Pressed ? 1 : 0;
    if (e.art == QLatin1String("speed")) {
        // The caption sits at the left; a small chevron on the right says
        // that the button opens a list.
        const double h = cell.height();
        // In a cell 20 high the box is 16 wide, starts 18 left of the last column and 2 below the
        // top.
        const QRectF box(cell.right() - h * 0.9 + offset, cell.top() + h * 0.1 + offset, h * 0.8, h * 0.8);
        Pen d(p, box, state == State::Disabled ? kInkDim : kAccent);
        d.Poly({{0.3, 0.4}, {0.5, 0.6}, {0.7, 0.4}}, false);
        return true;
    }
    // Based on the shorter side, so the icon box stays square and is centred: a cell of 40 x 32
    // gives 23.04, with 8.48 free on the left. Small cells have no room to spare and use the full
    // side.
    const double side = std::min(cell.width(), cell.height()) * (small ? 1.0 : 0.72);
    const QRectF box(cell.left() + (cell.width() - side) / 2 + offset, cell.top() + (cell.height() - side) / 2 + offset,
                     side, side);
    // The accent is dimmed along with the ink, otherwise parts drawn in it would still look active
    // on a disabled button.
    return DrawIcon(p, e.art, box, ink, state == State::Disabled ? kInkDim : kAccent);
}

// Draws four cells side by side and gives up with a null image as soon as one cell cannot be
// drawn, so no half-finished strip gets out.
QImage DrawButtonStrip(const ManifestEntry& e)
{
    // The constructor leaves the pixels uninitialised, so the fill must come before any drawing.
    QImage image(e.Width(), e.Height(), QImage::Format_RGB32);
    image.fill(kPanel);
    QPainter p(&image);
    // This order is the layout of the strip: index k is the cell's place from the left.
    const State states[4] = {State::Normal, State::Pressed, State::Hover, State::Disabled};
    for (int k = 0; k < 4; ++k) {
        if (!DrawButtonCell(p, QRect(k * e.cellWidth, 0, e.cellWidth, e.cellHeight), states[k], e))
            return {};
    }
    return image;
}

// Check box cells: checked, unchecked, disabled.
QImage DrawCheckBoxStrip(const ManifestEntry& e)
{
    if (e.art != QLatin1String("speaker"))
        return {};
    QImage image(e.Width(), e.Height(), QImage::Format_RGB32);
    image.fill(kPanel);
    QPainter p(&image);
    for (int k = 0; k < 3; ++k) {
        const QRect cell(k * e.cellWidth, 0, e.cellWidth, e.cellHeight);
        // Cells 0 and 1 share the same ground; checked and unchecked differ in the ink and in what
        // stands beside the speaker.
        FillCell(p, cell, k == 2 ? kDisabled : kCell, k == 2 ? kDisabledBorder : kCellBorder, 3);
        const double side = cell.height() * 0.8;
        const QRectF box(cell.left() + (cell.width() - side) / 2, cell.top() + (cell.height() - side) / 2, side,
                         side);
        const QColor ink = k == 0 ? QColor(Qt::white) : (k == 1 ? QColor(154, 161, 171) : kInkDim);
        Pen d(p, box, ink);
        d.Poly({{0.1, 0.38}, {0.28, 0.38}, {0.5, 0.18}, {0.5, 0.82}, {0.28, 0.62}, {0.1, 0.62}}, true, true);
        // Checked shows two sound waves, arcs from -50 to 50 degrees around a point near the
        // speaker's mouth. The other two cells, disabled included, show a cross in the same place.
        if (k == 0) {
            Pen w(p, box, kAccent);
            w.Arc(0.52, 0.5, 0.18, -50, 100);
            w.Arc(0.52, 0.5, 0.34, -50, 100);
        } else {
            d.Line(0.64, 0.36, 0.9, 0.64);
            d.Line(0.9, 0.36, 0.64, 0.64);
        }
    }
    return image;
}

// Check button cells: off, off with hover, on, on with hover. The control
// writes its caption black, or white while hovered, so the resting cells are
// light and the hovered ones dark.
QImage DrawCheckButtonStrip(const ManifestEntry& e)
{
    // The same limit as in DrawButtonCell, so both kinds of small button match on the title band.
    const bool small = e.cellHeight <= 16;
    QImage image(e.Width(), e.Height(), QImage::Format_RGB32);
    image.fill(small ? kBand : kPanel);
    QPainter p(&image);
    // Indexed by cell like inks below: 0 off, 1 off with hover, 2 on, 3 on with hover. From here
    // on, k >= 2 means on.
    const QColor fills[4] = {small ? kBand : QColor(195, 200, 208), small ? kBandHover : QColor(63, 111, 159),
                             small ? QColor(47, 127, 208) : QColor(140, 196, 245),
                             small ? QColor(80, 150, 225) : QColor(47, 127, 208)};
    const QColor inks[4] = {small ? kInk : QColor(58, 64, 74), Qt::white, small ? QColor(Qt::white) : QColor(13, 61, 110),
                            Qt::white};
    for (int k = 0; k < 4; ++k) {
        const QRect cell(k * e.cellWidth, 0, e.cellWidth, e.cellHeight);
        // A small cell uses its fill as border and so shows no frame; a larger one gets the bright
        // border while on.
        FillCell(p, cell, fills[k], small ? fills[k] : (k >= 2 ? kHoverBorder : kCellBorder), small ? 0 : 3);
        if (small) {
            // A small button: the icon fills it.
            if (!DrawIcon(p, e.art, QRectF(cell), inks[k], kAccent))
                return {};
            continue;
        }
        // A lamp left of the caption (the caption is centred just right of
        // the middle): dark while off, lit while on.
        if (e.art != QLatin1String("lamp"))
            return {};
        // The lamp scales with the cell's height but keeps 4 pixels to the left edge: a cell 20
        // high gives a radius of 2.8 and a centre 6.8 from the left.
        const double r = cell.height() * 0.14;
        const QPointF centre(cell.left() + 4 + r, cell.top() + cell.height() / 2.0);
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(k >= 2 ? QColor(13, 61, 110) : QColor(58, 64, 74), 1.2));
        p.setBrush(k >= 2 ? QColor(120, 255, 150) : QColor(70, 76, 86));
        p.drawEllipse(centre, r, r);
        p.restore();
    }
    return image;
}

// Stroke glyphs for the speed picker's numbers, so that the pack does not
// depend on the fonts of the machine that builds it.
void DrawGlyphs(QPainter& p, const QString& text, QPointF origin, double height, const QColor& colour)
{
    // Segments of a seven-segment digit: a b c d e f g.
    static const char* digits[10] = {"abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg",
                                     "abcdfg"};
    // Glyphs are half as wide as they are high, and the advances below are multiples of this width
    // with the gap included. For a height of 10, "x0.5" puts its characters at 0, 7.5, 15.5 and
    // 18.5 from the origin.
    const double w = height * 0.5;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(colour, std::max(1.4, height / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    double x = origin.x();
    const double top = origin.y();
    for (QChar ch : text) {
        // Drawn as a lower-case letter: its strokes begin at 0.4 of the height and end on the
        // digits' base line.
        if (ch == QLatin1Char('x')) {
            p.drawLine(QPointF(x, top + height * 0.4), QPointF(x + w * 0.8, top + height));
            p.drawLine(QPointF(x + w * 0.8, top + height * 0.4), QPointF(x, top + height));
            x += w * 1.5;
        } else if (ch == QLatin1Char('.')) {
            // The brush is needed for this dot alone and is cleared again after it.
            p.setBrush(colour);
            p.drawEllipse(QPointF(x + w * 0.1, top + height), height / 14.0, height / 14.0);
            p.setBrush(Qt::NoBrush);
            x += w * 0.6;
        } else if (ch.isDigit()) {
            // Corner points, not segments: a and b at the top, c and d in the middle, e and f at
            // the bottom, left before right. The letters in the table name segments, so segment
            // 'b' runs from point b to point d.
            const QPointF a(x, top), b(x + w, top), c(x, top + height / 2), d(x + w, top + height / 2),
                e(x, top + height), f(x + w, top + height);
            // digitValue gives 0 to 9 for whatever isDigit accepts, so the index stays inside the
            // table.
            for (const char* s = digits[ch.digitValue()]; *s; ++s) {
                switch (*s) {
                case 'a': p.drawLine(a, b); break;
                case 'b': p.drawLine(b, d); break;
                case 'c': p.drawLine(d, f); break;
                case 'd': p.drawLine(e, f); break;
                case 'e': p.drawLine(c, e); break;
                case 'f': p.drawLine(a, c); break;
                case 'g': p.drawLine(c, d); break;
                }
            }
            x += w * 1.6;
        } else {
            // Other characters draw nothing and leave a blank of one glyph width.
            x += w;
        }
    }
    p.restore();
}

// The speed picker: eight cells from the fastest to the slowest.
QImage DrawSpeedColumn(const ManifestEntry& e)
{
    // The position in this list is the cell's row, and index 5, "x1", is the one highlighted
    // below; reordering the labels means changing that index too.
    static const char* labels[8] = {"x32", "x16", "x8", "x4", "x2", "x1", "x0.5", "x0.1"};
    // The loop and the label table are fixed at eight, so an entry with another cell count is
    // refused rather than drawn in part.
    if (e.art != QLatin1String("speeds") || e.cells != 8)
        return {};
    QImage image(e.Width(), e.Height(), QImage::Format_RGB32);
    image.fill(kPanel);
    QPainter p(&image);
    for (int i = 0; i < 8; ++i) {
        const QRect cell(0, i * e.cellHeight, e.cellWidth, e.cellHeight);
        p.fillRect(cell.adjusted(1, 1, -1, -1), i == 5 ? kHover : kCell);
        p.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), kPanel);
        // Half the cell's height, placed a quarter down, which centres the text: in a cell 20 high
        // it runs from 5 to 15.
        const double h = e.cellHeight * 0.5;
        DrawGlyphs(p, QString::fromLatin1(labels[i]), QPointF(cell.left() + e.cellWidth * 0.28, cell.top() + h * 0.5),
                   h, i == 5 ? QColor(Qt::white) : kInk);
    }
    return image;
}

// The pane-layout picker: layouts of 2, 3, 4, 5, 5, 6, 8 and 9 panes, and
// the single pane in the ninth cell.
QImage DrawLayoutGrid(const ManifestEntry& e)
{
    if (e.art != QLatin1String("layouts"))
        return {};
    // Each layout as rectangles on a 12 x 12 board: x, y, w, h.
    using Rects = std::vector<std::array<int, 4>>;
    // Listed in cell order, row by row. The panes of a layout must tile the board without gap or
    // overlap, so their areas add up to 144: the eight-pane one has 9 * 9 + 7 * 9.
    const Rects layouts[9] = {
        {{0, 0, 6, 12}, {6, 0, 6, 12}},
        {{0, 0, 4, 12}, {4, 0, 4, 12}, {8, 0, 4, 12}},
        {{0, 0, 6, 6}, {6, 0, 6, 6}, {0, 6, 6, 6}, {6, 6, 6, 6}},
        {{0, 0, 8, 12}, {8, 0, 4, 3}, {8, 3, 4, 3}, {8, 6, 4, 3}, {8, 9, 4, 3}},
        {{0, 0, 12, 8}, {0, 8, 3, 4}, {3, 8, 3, 4}, {6, 8, 3, 4}, {9, 8, 3, 4}},
        {{0, 0, 8, 8}, {8, 0, 4, 4}, {8, 4, 4, 4}, {0, 8, 4, 4}, {4, 8, 4, 4}, {8, 8, 4, 4}},
        {{0, 0, 9, 9}, {9, 0, 3, 3}, {9, 3, 3, 3}, {9, 6, 3, 3}, {0, 9, 3, 3}, {3, 9, 3, 3}, {6, 9, 3, 3}, {9, 9, 3, 3}},
        {{0, 0, 4, 4}, {4, 0, 4, 4}, {8, 0, 4, 4}, {0, 4, 4, 4}, {4, 4, 4, 4}, {8, 4, 4, 4}, {0, 8, 4, 4}, {4, 8, 4, 4},
         {8, 8, 4, 4}},
        {{0, 0, 12, 12}},
    };
    QImage image(e.Width(), e.Height(), QImage::Format_RGB32);
    image.fill(kPanel);
    QPainter p(&image);
    for (int i = 0; i < 9; ++i) {
        // Index 5, for example, goes to column 2 of row 1.
        const QRect cell((i % 3) * e.cellWidth, (i / 3) * e.cellHeight, e.cellWidth, e.cellHeight);
        // The ground is the picker's transparent colour: the picker's own
        // ground shows through, yellow under the cell of the present layout.
        FillCell(p, cell.adjusted(1, 1, -1, -1), QColor(255, 0, 255), kCellBorder, 0);
        // Leaves a margin of a sixth on each side: a cell 36 wide has a board of 24.
        const QRect board = cell.adjusted(e.cellWidth / 6, e.cellHeight / 6, -e.cellWidth / 6, -e.cellHeight / 6);
        for (const auto& r : layouts[i]) {
            // Both edges are computed from the board's origin instead of adding a rounded width,
            // so neighbours share the same edge whatever the division drops. On a board 26 wide,
            // three columns get edges at 0, 8, 17 and 26.
            const int x0 = board.left() + board.width() * r[0] / 12;
            const int y0 = board.top() + board.height() * r[1] / 12;
            const int x1 = board.left() + board.width() * (r[0] + r[2]) / 12;
            const int y1 = board.top() + board.height() * (r[1] + r[3]) / 12;
            p.fillRect(QRect(x0, y0, x1 - x0, y1 - y0), kAccent.darker(160));
            p.setPen(QPen(kInk, 1));
            // With a 1-wide pen drawRect covers one pixel more than the given size, so the size is
            // reduced to keep the outline inside its pane.
            p.drawRect(QRect(x0, y0, x1 - x0 - 1, y1 - y0 - 1));
        }
    }
    return image;
}

// Fills whole rows with one colour; the callback is asked once per row, with y = 0 at the top.
QImage VerticalBands(int w, int h, const std::function<QColor(int)>& colourAt)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const QRgb c = colourAt(y).rgb();
        // Format_RGB32 stores one QRgb per pixel, which is what allows the cast; another format
        // would need other code here.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line, line + w, c);
    }
    return image;
}

// The row-only pictures return early. The others share the image and painter created after them,
// and each branch must fill the image itself before it draws.
QImage DrawPictureArt(const ManifestEntry& e)
{
    const int w = e.Width();
    const int h = e.Height();
    if (e.art == QLatin1String("toolbar")) {
        // The tool strip's background, stretched across: the title band, a
        // hairline, and the darker row of the tool buttons.
        return VerticalBands(w, h, [](int y) {
            // Row limits are fixed pixels, not shares of the height: 0 to 27 band, 28 hairline, 29
            // to 35 dark, and from 36 on the panel colour.
            if (y < 28)
                return kBand;
            if (y == 28)
                return QColor(125, 144, 186);
            return y < 36 ? QColor(24, 28, 35) : QColor(29, 34, 42);
        });
    }
    if (e.art == QLatin1String("bar")) {
        return VerticalBands(w, h, [h](int y) {
            if (y == h - 1)
                return QColor(59, 67, 80);
            // Darkens from 37 at the top by at most 7 steps, since y stays below h: with h = 40,
            // row 38 gives 37 - 304 / 40 = 30. The last row is the border line above.
            const int shade = 37 - (y * 8) / std::max(1, h);
            return QColor(shade, shade + 5, shade + 13);
        });
    }
    if (e.art == QLatin1String("tile"))
        return VerticalBands(w, h, [](int) { return kPanel; });

    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    if (e.art == QLatin1String("title")) {
        // The program's mark on the title band: a lens over a track.
        image.fill(kBand);
        Pen d(p, QRectF(4, 1, h - 2, h - 2), kInk);
        d.Circle(0.5, 0.5, 0.4);
        Pen a(p, QRectF(4, 1, h - 2, h - 2), kAccent);
        a.Circle(0.5, 0.5, 0.18, true);
        p.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap));
        // The mark ends at x = h + 2, so the track starts 4 pixels to its right and stops 6 before
        // the picture's edge.
        p.drawLine(QPointF(h + 6, h * 0.7), QPointF(w - 6, h * 0.7));
        p.setPen(QPen(kInkDim, 2, Qt::DotLine, Qt::RoundCap));
        p.drawLine(QPointF(h + 6, h * 0.35), QPointF(w - 6, h * 0.35));
        return image;
    }
    if (e.art == QLatin1String("toolrow")) {
        image.fill(QColor(24, 28, 35));
        p.setPen(QColor(40, 46, 56));
        p.drawLine(0, 0, w, 0);
        p.drawLine(0, h - 1, w, h - 1);
        return image;
    }
    if (e.art == QLatin1String("idle")) {
        // An idle pane: a quiet lens on black.
        image.fill(Qt::black);
        // The square follows the shorter side and is centred: a 400 x 300 pane gives a side of 210
        // at (95, 45).
        const double side = std::min(w, h) * 0.7;
        const QRectF box((w - side) / 2, (h - side) / 2, side, side);
        Pen ring(p, box, QColor(44, 52, 64));
        ring.Circle(0.5, 0.5, 0.46);
        ring.Circle(0.5, 0.5, 0.3);
        Pen dot(p, box, QColor(40, 86, 130));
        dot.Circle(0.5, 0.5, 0.12, true);
        return image;
    }
    if (e.art == QLatin1String("dailyreport") || e.art == QLatin1String("zoomreport")) {
        // The report forms: lines and boxes at the places the report pages
        // write their labels and figures (in 900 x 1270 page units, scaled
        // to the picture); the words come from the language file.
        image.fill(Qt::white);
        // From here on coordinates and pen widths are in page units, so a picture of 450 x 635
        // halves both. The fill before it does not depend on the scale.
        p.scale(w / 900.0, h / 1270.0);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink(60, 60, 60);
        const QColor rule(175, 175, 175);
        const QColor shade(236, 240, 246);
        p.setPen(QPen(ink, 2));
        p.drawRect(QRect(10, 10, 880, 1250));
        // The zoom form shares the scale and outer frame with the daily one and returns before the
        // rest.
        if (e.art == QLatin1String("zoomreport")) {
            p.fillRect(QRect(12, 40, 876, 52), shade);       // the title band
            p.setPen(QPen(ink, 1));
            p.drawRect(QRect(19, 99, 862, 502));               // the picture's frame
            p.setPen(QPen(rule, 1));
            // Eight lines, the last exactly at 847, which bound seven rows.
            for (int y = 637; y <= 847; y += 30)                // the table's rows
                p.drawLine(15, y, 885, y);
            p.drawLine(440, 637, 440, 850);
            p.drawLine(15, 1225, 885, 1225);
            return image;
        }
        p.fillRect(QRect(12, 12, 876, 40), shade);              // the title band
        p.setPen(QPen(rule, 1));
        for (int y : {118, 149, 180, 211})                       // the header's rows
            p.drawLine(30, y, 730, y);
        p.drawLine(175, 56, 175, 211);
        p.drawLine(410, 150, 410, 211);
        p.drawLine(550, 150, 550, 211);
        p.setPen(QPen(ink, 1.5));
        p.drawRect(QRect(745, 40, 140, 172));                    // the total score
        p.drawLine(745, 66, 885, 66);
        // The judgement table: a header row, 19 rows of 31 units.
        p.fillRect(QRect(326, 614, 559, 18), shade);
        p.setPen(QPen(rule, 1));
        // Twenty lines for 19 rows: the last is at 632 + 31 * 19 = 1221, where the column lines
        // below also end.
        for (int row = 0; row <= 19; ++row)
            p.drawLine(326, 632 + 31 * row, 885, 632 + 31 * row);
        for (int x : {326, 672, 752, 797, 885})
            p.drawLine(x, 614, x, 1221);
        // Rows count from 0, and the shade starts one unit below the row's upper line: row 8
        // begins at 633 + 248 = 881. It is painted after the rules, so the inner column lines do
        // not run through the shaded rows.
        p.fillRect(QRect(327, 633 + 31 * 8, 558, 30), shade);   // safety score
        // Two rows in one block, from 1160 to 1221; it covers the line between them at 1190.
        p.fillRect(QRect(327, 633 + 31 * 17, 558, 61), shade);  // economy and total scores
        // The grade polygons' axes: eight spokes and the rings of grades 1 to 5.
        for (const int cy : {768, 1047}) {
            for (int grade = 1; grade <= 5; ++grade) {
                QPolygonF ring;
                for (int k = 0; k < 8; ++k) {
                    // The sine of the start angle is about -1 and y grows downwards, so corner 0
                    // points straight up; the step of an eighth of a turn then goes clockwise.
                    const double a = 4.712385 + k * 0.7853975;
                    // Rings are 22 units apart, so grade 5 lies at 110, the length of the spokes
                    // below. The polygon reaches x = 311 and stays clear of the table at 326. A
                    // new ring step needs a new spoke length.
                    ring << QPointF(201 + grade * 22 * std::cos(a), cy + grade * 22 * std::sin(a));
                }
                p.setPen(QPen(grade == 5 ? QColor(120, 120, 120) : QColor(205, 205, 205), 1));
                p.drawPolygon(ring);
            }
            p.setPen(QPen(QColor(205, 205, 205), 1));
            for (int k = 0; k < 8; ++k) {
                const double a = 4.712385 + k * 0.7853975;
                p.drawLine(QPointF(201, cy), QPointF(201 + 110 * std::cos(a), cy + 110 * std::sin(a)));
            }
        }
        p.setPen(QPen(ink, 1.5));
        // Drawn late so that the frames lie on top of shading and rules. This one ends at 614 +
        // 300 = 914, the same line on which the next begins.
        p.drawRect(QRect(15, 614, 870, 300));        // the safety half
        p.drawRect(QRect(15, 883 + 31, 870, 279));   // the economy half
        p.setPen(QPen(rule, 1));
        p.drawLine(15, 1225, 885, 1225);
        return image;
    }
    return {};
}

}  // namespace

// The entry point for one manifest entry. The caller should test the result with isNull, as no
// other error is reported.
QImage DrawPicture(const ManifestEntry& e)
{
    switch (e.kind) {
    case Kind::Button:
        return DrawButtonStrip(e);
    case Kind::CheckBox:
        return DrawCheckBoxStrip(e);
    case Kind::CheckButton:
        return DrawCheckButtonStrip(e);
    case Kind::Column:
        return DrawSpeedColumn(e);
    case Kind::Grid:
        return DrawLayoutGrid(e);
    case Kind::Picture:
        return DrawPictureArt(e);
    }
    // Reached for a kind value without a case above. As the switch has no default, a compiler can
    // warn when a new Kind is not handled.
    return {};
}

}  // namespace tl::skinpack
