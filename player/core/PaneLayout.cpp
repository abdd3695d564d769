/*
 * Works out where a pane's picture goes and which texts are drawn over it, without touching a
 * window. GetFitRect gives the unzoomed rectangle that CanZoomAt and CalcZoomRect build on, while
 * the click, origin and offset live in the caller's PaneZoom. The click must be stored before
 * either runs, and each CalcZoomRect reads what the previous one left. PaneOverlayLayout turns one
 * frame record and the loaded PaneTexts into a draw list, and CollectDroppedRecordings turns
 * dropped paths into recording paths.
 */
#include "player/core/PaneLayout.h"

#include "common/LangText.h"
#include "common/Text.h"
#include "player/core/FrameRecordStore.h"
#include "player/core/TextHelpers.h"

#include <QFileInfo>

#include <algorithm>

namespace tl {

QRect GetFitRect(int displayMode, int pictureWidth, int pictureHeight, int clientWidth, int clientHeight)
{
    // Zero sizes would divide by zero below.
    if (pictureWidth <= 0 || pictureHeight <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return {};
    // A 704 x 240 picture is wider than 2 * 240, so its aspect becomes 704 / 480 = 1.47; exactly
    // 2:1 still counts as full height.
    double aspect;
    if (displayMode == kDisplayTv)
        aspect = 1.3333333334;
    else if (pictureWidth > 2 * pictureHeight)
        aspect = double(pictureWidth) / (2.0 * pictureHeight);  // half-height recordings
    else
        aspect = double(pictureWidth) / pictureHeight;
    // A pane wider than the aspect gets bars at the sides, otherwise above and below. A 1280 x 720
    // picture in a 1000 x 600 pane compares 1.67 with 1.78, so it is 1000 wide and int(562.5) =
    // 562 high, starting at 300 - 281 = 19.
    if (double(clientWidth) / clientHeight >= aspect) {
        const int width = int(aspect * clientHeight);
        return QRect(clientWidth / 2 - width / 2, 0, width, clientHeight);
    }
    const int height = int(clientWidth / aspect);
    return QRect(0, clientHeight / 2 - height / 2, clientWidth, height);
}

bool CanZoomAt(const PaneGeometry& g, const PaneZoom& zoom, int factor, bool idle)
{
    if (idle)
        return false;
    if (g.displayMode == kDisplayFit)
        return true;
    const QRect fit = GetFitRect(g.displayMode, g.pictureWidth, g.pictureHeight, g.clientWidth, g.clientHeight);
    // Widened before multiplying, so a large factor cannot overflow int.
    const long long zw = (long long)fit.width() * factor;
    const long long zh = (long long)fit.height() * factor;
    // ex is the pane width the zoomed picture leaves free, half on each side. With a pane of 1000,
    // a fit width of 300 and factor 2 it is 400, so clicks from 200 to 800 pass. At zero or less
    // the picture spans the pane and the horizontal test is skipped.
    const long long ex = g.clientWidth - zw;
    if (ex > 0 && (zoom.click().x() < ex / 2 || zoom.click().x() > ex / 2 + zw))
        return false;
    const long long ey = g.clientHeight - zh;
    if (ey > 0 && (zoom.click().y() < ey / 2 || zoom.click().y() > ey / 2 + zh))
        return false;
    return true;
}

namespace {

struct Axis {
    int pos;     // where the zoomed picture starts
    int size;    // zoomed size
};

// One direction of the zoom: click, origin and offset of the record, the
// client size and (display modes 0 and 1) the fit rectangle's position and size.
Axis zoomAxis(int click, int& origin, int& offset, int previous, int factor, int client, bool fitMode,
              int fitPos, int fitSize)
{
    // q is the clicked point measured in the picture at the new factor, and r the start that puts
    // it in the middle of the pane. The screen distance is divided by the previous factor because
    // the click was made at that scale; offset corrects for the last clamp. Neither factor may be
    // zero.
    const int q = ((click - origin) / previous + offset) * factor;
    const int r = client / 2 - q;
    // The stored origin stays the unclamped r, so each clamp below must leave (r - drawn start) /
    // factor in offset, or the next click would be read at the wrong place.
    origin = r;
    offset = 0;
    int x = r;
    if (fitMode) {
        const int zoomed = client * factor;
        // In a pane of 800, a click at 100 going from factor 1 to 2 gives r = 200; x is pinned to
        // 0 and offset becomes 100. Another click at 100 then resolves to (100 - 200) / 2 + 100 =
        // 50, the point really under it.
        if (x > 0) {
            offset = r / factor;
            x = 0;
        }
        if (x < client - zoomed) {
            x = client - zoomed;
            offset = (r - x) / factor;
        }
        return {x, zoomed};
    }
    const int zoomed = fitSize * factor;
    // While the picture was smaller than the pane, the click distance included the margin before
    // it, so the picture starts d after r. The clamps below set the final start themselves and
    // therefore clear d.
    int d = fitSize * previous < client ? fitPos * factor : 0;
    if (x > 0) {
        offset = r / factor;
        x = 0;
        d = 0;
    }
    if (x < client - zoomed) {
        x = client - zoomed;
        offset = (r - x) / factor;
        d = 0;
    }
    // The clamp above has just pushed a picture smaller than the pane to the far edge; taking back
    // half the free space centres it.
    if (client > zoomed) {
        d = 0;
        x -= (client - zoomed) / 2;
        offset = (r - x) / factor;
    }
    // Pane 1000, fit size 600 at 200, click 400, factor 1 to 4: r = -1100 and d = 800, so x = -300
    // and offset = -200. The clicked picture point, 200 * 4 = 800, lands at 500.
    if (d != 0) {
        x += d;
        offset -= d / factor;
        if (x > 0) {
            offset = r / factor;
            x = 0;
        }
    }
    return {x, zoomed};
}

}  // namespace

void CalcZoomRect(const PaneGeometry& g, PaneZoom& zoom, int factor)
{
    auto& v = zoom.v;
    // The old factor is saved before it is overwritten, since zoomAxis needs it to read the click.
    v[1] = v[0];
    v[0] = factor;
    const int previous = v[1] > 0 ? v[1] : 1;
    const bool fitMode = g.displayMode == kDisplayFit;
    // In display mode 2 the picture fills the pane and zoomAxis ignores the fit rectangle, so an
    // empty one will do.
    const QRect fit = fitMode ? QRect()
                              : GetFitRect(g.displayMode, g.pictureWidth, g.pictureHeight, g.clientWidth,
                                           g.clientHeight);
    const Axis h = zoomAxis(v[2], v[4], v[6], previous, factor, g.clientWidth, fitMode, fit.x(), fit.width());
    const Axis vert = zoomAxis(v[3], v[5], v[7], previous, factor, g.clientHeight, fitMode, fit.y(), fit.height());
    // The vertical pair is kept as bottom edge and negated height, which PaneZoom::rect adds to
    // get the top: start -100 and size 900 are stored as 800 and -900.
    v[8] = h.pos;
    v[9] = vert.pos + vert.size;
    v[10] = h.size;
    v[11] = -vert.size;
}

QString ResolutionText(int width, int height, bool debugMode)
{
    QString text;
    // The exact sizes must come before the ranges, because 1920 x 1080 would also pass the D1
    // test, and D1 before HD1 for the same reason. A size that matches nothing gets no name.
    if (width == 1920 && (height == 1080 || height == 1088))
        text = QStringLiteral(" - FHD");
    else if (width == 1280 && height == 720)
        text = QStringLiteral(" - 720p");
    else if (width == 640 && height == 480)
        text = QStringLiteral(" - VGA");
    else if (width == 320 && height == 240)
        text = QStringLiteral(" - QVGA");
    else if (width >= 704 && height >= 480)
        text = QStringLiteral(" - D1");
    else if (width >= 704 && height >= 240)
        text = QStringLiteral(" - HD1");
    else if (width == 352 && height >= 240)
        text = QStringLiteral(" - CIF");
    if (debugMode)
        text += FormatC(" Original : %d X %d ", width, height);
    return text;
}

int StepColorValue(int value, int step)
{
    return std::clamp(value + step, -50, 50);
}

PaneTexts PaneTexts::Load()
{
    PaneTexts t;
    t.kmh = GetLangText(u"GUI", u"KMPH", QStringLiteral("KMPH"));
    t.mph = GetLangText(u"GUI", u"MPH", QStringLiteral("MPH"));
    t.brightness = GetLangText(u"PullDownMenu", u"BRIGHTNESS", QStringLiteral("BRIGHTNESS"));
    t.contrast = GetLangText(u"PullDownMenu", u"CONTRAST", QStringLiteral("CONTRAST"));
    // Event names carry their separator, which PaneEventLine relies on when it cuts the last two
    // characters.
    auto name = [](const QString& text) { return text + QStringLiteral(", "); };
    t.panic = name(GetLangText(u"GUI", u"PANIC", QStringLiteral("PANIC")));
    t.alarm = name(GetLangText(u"GUI", u"ALARM", QStringLiteral("ALARM")));
    t.signal = name(GetLangText(u"GUI", u"SIGNAL", QStringLiteral("SIGNAL")));
    t.speedOver = name(GetLangText(u"GUI", u"SPEEDOVER", QStringLiteral("SPEEDOVER")));
    t.parkMode = name(GetLangText(u"GUI", u"PARKMODE", QStringLiteral("PARKMODE")));
    t.turn = name(GetLangText(u"GUI", u"TURN", QStringLiteral("TURN")));
    t.turnLeft = name(GetLangText(u"GUI", u"TURNLEFT", QStringLiteral("TURNLEFT")));
    t.turnRight = name(GetLangText(u"GUI", u"TURNRIGHT", QStringLiteral("TURNRIGHT")));
    t.accel = name(GetLangText(u"GUI", u"ACCEL", QStringLiteral("ACCEL")));
    t.brake = name(GetLangText(u"GUI", u"BRAKE", QStringLiteral("BRAKE")));
    t.shock = name(GetLangText(u"GUI", u"SHOCK", QStringLiteral("SHOCK")));
    t.contDrive = name(GetLangText(u"GUI", u"CONTDRV", QStringLiteral("CONTDRV")));
    t.speedOver2 = GetLangText(u"GUI", u"SPEEDOVER", QStringLiteral("SPEEDOVER")) + QStringLiteral("2, ");
    return t;
}

QString PaneSpeedText(const MediaFrameInfo& record, int speedDisplay, int useMile, const PaneTexts& texts)
{
    const QString& unit = useMile ? texts.mph : texts.kmh;
    // Without a GPS status the stored GPS speed is ignored and zero is shown.
    if (speedDisplay != 0 && record.gpsStatus == 0)
        return QStringLiteral("0 ") + unit;
    const int v = speedDisplay != 0 ? record.gpsSpeed : record.speed;
    if (useMile)
        return FormatC("%3.01f ", v * kKmToMile) + unit;
    return FormatC("%3d ", v) + unit;
}

QString PaneEventLine(const MediaFrameInfo& record, const PaneTexts& texts)
{
    const unsigned bits = record.eventBits;
    QString line;
    auto add = [&](unsigned bit, const QString& name) {
        if (bits & bit)
            line += name;
    };
    add(0x0400, texts.panic);
    add(0x0800, texts.parkMode);
    add(0x2000, texts.contDrive);
    // Below recorder type 3 this bit means a turn in general; from type 3 on it means left, with
    // 0x4000 for right.
    add(0x0008, record.recorderType < 3 ? texts.turn : texts.turnLeft);
    add(0x4000, texts.turnRight);
    add(0x0010, texts.accel);
    add(0x0020, texts.brake);
    add(0x0040, texts.shock);
    add(0x0002, texts.alarm);
    add(0x0004, texts.signal);
    add(0x0100, texts.speedOver);
    add(0x1000, texts.speedOver2);
    // Drops the separator after the last name: bits 0x0030 give "ACCEL, BRAKE" with the default
    // texts.
    if (!line.isEmpty())
        line.chop(2);
    return line;
}

DrawList PaneOverlayLayout(const PaneOverlayInput& in, const PaneTexts& texts)
{
    using A = PositionedText::Align;
    using F = PositionedText::Font;
    DrawList list;
    auto add = [&list](int x, int y, A align, QString text, F font = F::Text) {
        PositionedText t;
        t.x = x;
        t.y = y;
        t.align = align;
        t.anchor = PositionedText::Anchor::Baseline;
        t.font = font;
        t.text = std::move(text);
        list.push_back(std::move(t));
    };
    const int W = in.width;
    const int H = in.height;
    const MediaFrameInfo& r = in.record;

    QString title = in.cameraTitle + in.resolutionText;
    if (in.debugMode)
        title += FormatC(" Current : %d X %d", in.drawnSize.width(), in.drawnSize.height());
    add(5, 15, A::Left, title, F::Title);
    add(W - 5, H - 5, A::Right, FormatC("%d / %d", int(in.frameNumber), in.channelFrames));
    if (in.debugMode) {
        const SYSTEMTIME& c = in.clockTime;
        add(5, H - 20, A::Left,
            FormatC("%.4d.%.2d.%.2d %.2d:%.2d:%.2d.%.2d (MTS)", c.wYear, c.wMonth, c.wDay, c.wHour, c.wMinute,
                    c.wSecond, c.wMilliseconds / 10));
        add(5, H - 35, A::Left,
            FormatC("%d KB", int(r.dataSize >> 10)) +
                (r.frameType == 2 ? QStringLiteral(" [I-Frame]") : QStringLiteral(" [P-Frame]")));
    }
    // Debug mode puts two more lines at H - 20 and H - 35, so the sensor rows move up by 30 to
    // stay clear of them.
    const int zRow = in.debugMode ? H - 50 : H - 20;
    const int yRow = in.debugMode ? H - 65 : H - 35;
    const int xRow = in.debugMode ? H - 80 : H - 50;
    add(5, zRow, A::Left, QStringLiteral("Z :"));
    add(5, yRow, A::Left, QStringLiteral("Y :"));
    add(5, xRow, A::Left, QStringLiteral("X :"));
    // The raw values are thousandths; a raw Z of 1000 reads 0.000 because 1.0 is taken off.
    add(in.valueColumn, zRow, A::Right, FormatC("%.03f", r.gZ * 0.001 - 1.0));
    add(in.valueColumn, yRow, A::Right, FormatC("%.03f", r.gY * 0.001));
    add(in.valueColumn, xRow, A::Right, FormatC("%.03f", r.gX * 0.001));
    if (in.debugMode && r.recorderType >= 4) {
        add(in.secondValueColumn, zRow, A::Right, FormatC("%.03f", r.gZ2 * 0.001));
        add(in.secondValueColumn, yRow, A::Right, FormatC("%.03f", r.gY2 * 0.001));
        add(in.secondValueColumn, xRow, A::Right, FormatC("%.03f", r.gX2 * 0.001));
    }
    add(W - 5, H - 20, A::Right, PaneSpeedText(r, in.speedDisplay, in.useMile, texts));
    if (in.zoomFactor > 1)
        add(5, 30, A::Left, FormatC("%dx", in.zoomFactor));
    add(W - 5, 15, A::Right,
        r.orderFlag == 1   ? QStringLiteral("PRE")
        : r.orderFlag == 2 ? QStringLiteral("POST")
                           : QStringLiteral("NOR"));
    add(W - 5, 30, A::Right, PaneEventLine(r, texts));
    // Brightness and contrast have fixed rows, so contrast stays at 60 even when brightness is
    // hidden.
    if (in.brightnessShown)
        add(W - 5, 45, A::Right, QStringLiteral("%1 : %2").arg(texts.brightness).arg(in.brightness));
    if (in.contrastShown)
        add(W - 5, 60, A::Right, QStringLiteral("%1 : %2").arg(texts.contrast).arg(in.contrast));
    add(5, H - 5, A::Left,
        FormatDateTimeText(MsToSystemTime(RecordTimeMs(r)), true, in.dateFormat,
                           in.timeFormat));
    return list;
}

DroppedRecordings CollectDroppedRecordings(const QStringList& dropped,
                                           const std::function<QString(const QString&)>& findFile)
{
    DroppedRecordings out;
    for (const QString& path : dropped) {
        // The extension is compared in lower case, but the rest of the path keeps its case:
        // "A.MDX" is looked up as "A.mdt".
        const QString ext = path.right(4).toLower();
        const QString media = path.left(path.size() - 4) + QStringLiteral(".mdt");
        if (ext == QLatin1String(".mdt")) {
            out.paths << path;
        } else if (ext == QLatin1String(".mdd")) {
            // An ".mdd" without a media file on disk still yields the derived name, so the drop is
            // not lost silently.
            const QString found = findFile ? findFile(media) : QString();
            out.paths << (found.isEmpty() ? media : found);
        } else if (ext == QLatin1String(".mdx")) {
            const QString found = findFile ? findFile(media) : QString();
            // Dropping both files of a recording would list it twice; an ".mdx" is left out if its
            // media file was collected earlier in the list. One without a media file adds nothing
            // and does not count as unsupported.
            if (!found.isEmpty() && !out.paths.contains(found, Qt::CaseInsensitive))
                out.paths << found;
        } else {
            out.unsupported = true;
        }
    }
    return out;
}

QString FindDroppedFile(const QString& path)
{
    // The exact name wins; the folder is searched only when it is not a file.
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    return FindFileNoCase(info.absolutePath(), info.fileName());
}

}  // namespace tl
