/*
 * Lays out the one-page daily report of a drive as plain lists of texts, lines, frames, fills and
 * polygons. TakeDailyChart copies the chart's input out of the database, BuildDailyReport judges
 * the result and fills a ReportDrawing, with BuildDailyChart adding the chart, and DrawDailyReport
 * supplies options, labels and fonts and has the drawing rendered over the form image. Building
 * needs neither painter nor database. Positions are fixed coordinates on the form, so table rows,
 * labels and chart parts have to be moved together.
 */
#include "player/EDR/report/DailyReport.h"

#include "common/LangText.h"
#include "player/EDR/DayGraphRules.h"
#include "player/EDR/EDADatabase.h"
#include "player/core/DrawHelpers.h"
#include "player/core/TimeHelpers.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tl {
namespace {

constexpr double kMile = 0.621371192237334;

// The chart's rectangle and its parts.
constexpr int kL = 20, kT = 220, kR = 880, kB = 600;
// The plots run from x = 60 to 870, which leaves 810 pixels for the hours.
constexpr int kX0 = kL + 40, kX1 = kR - 10, kW = kX1 - kX0;
constexpr int kST = kT + 23;
// The 50 pixels taken off are the driver band (20), the two strips (10 each) and the gap between
// the plots (10). What is left, 585 - 223 - 50 = 312, is halved, so both plots are 156 high: speed
// from 243 to 399, RPM from 419 to 575.
constexpr int kSB = (kT + 23) + ((kB - 15) - (kT + 3) - 50) / 2;
constexpr int kSH = kSB - kST;
constexpr int kRT = kSB + 20;
constexpr int kRB = kB - 25;
constexpr int kRH = kRB - kRT;

ReportText Text(int x, int y, QString text, ReportFontId font, ReportAlign align = ReportAlign::Left)
{
    return ReportText{x, y, std::move(text), font, align};
}

// Whole km/h, or truncated miles per hour.
int SpeedShown(int kmh, int useMile)
{
    if (useMile != 1)
        return kmh;
    // 100 km/h give 62.14 and show as 62.
    return int(std::uint32_t(double(std::uint32_t(kmh)) * kMile));
}

// The column of a second: the first record's clock hour is X0.
double ColumnOf(std::int64_t seconds, std::int64_t start, double perSecond)
{
    // With three hours on the chart an hour is 270 pixels and a second 0.075, so a record 5400
    // seconds after the start lies at 60 + 405 = 465.
    return double(seconds - start) * perSecond + kX0;
}

}  // namespace

DailyReportLabels DailyReportLabels::Load()
{
    // A missing key shows as itself.
    const auto gui = [](const char16_t* key) {
        const QString k = QString::fromUtf16(key);
        return GetLangText(u"GUI", k, k);
    };
    DailyReportLabels l;
    l.title = gui(u"EDA");
    l.period = gui(u"RPT_PERIOD");
    l.vehicle = gui(u"VEHICLEID");
    l.distance = gui(u"DISTANCE");
    l.drivingTime = gui(u"DRIVEPERIOD");
    l.driver = gui(u"RPT_DRIVER");
    l.remarks = gui(u"RPT_REMARKS");
    l.item = gui(u"RPT_ITEM");
    l.value = gui(u"RPT_VALUE");
    l.points = gui(u"RPT_POINTS");
    l.grade = gui(u"RPT_GRADE");
    l.count = gui(u"RPT_COUNT");
    l.safety = gui(u"SAFETY");
    l.economy = gui(u"RPT_ECONOMY");
    l.total = gui(u"TOTALSCORE");
    const QString start = gui(u"SDNSTART");
    const QString accel = gui(u"ACCEL");
    const QString brake = gui(u"BRAKE");
    // The order is that of the table: 0 to 7 safety criteria, 8 their score, 9 to 16 economy
    // criteria, 17 their score, 18 the total. BuildDailyReport finds a name by its index alone, so
    // an entry put in or moved here shifts the names against their values.
    l.rows = {
        start,
        accel,
        brake,
        gui(u"OVERSPEED"),
        gui(u"RPT_OVERSPEEDTIME"),
        gui(u"TOPSPEED"),
        gui(u"AVERAGESPEED"),
        gui(u"RPT_HORN"),
        gui(u"RPT_SAFETYSCORE"),
        start,
        accel,
        brake,
        gui(u"OVERECOSPEED"),
        gui(u"RPT_OVERECOTIME"),
        gui(u"OVERRPM"),
        gui(u"RPT_OVERRPMTIME"),
        gui(u"IDLING"),
        gui(u"RPT_ECONOMYSCORE"),
        l.total,
    };
    l.speed = gui(u"SPEED");
    l.rpm = gui(u"RPM");
    l.overSpeed = gui(u"OVERSPEED");
    l.overRpm = gui(u"OVERRPM");
    l.time = gui(u"TIME");
    return l;
}

DailyChartData TakeDailyChart(const CEDADatabase& db)
{
    DailyChartData c;
    c.hoursSpanned = db.hoursSpanned;
    c.firstTime = db.result.firstTime;
    // A result that counts more records than the database holds (a load
    // under way) is cut to the records there are.
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(0, db.result.recordCount)), db.records.size());
    c.samples.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const DB_DRV_FrameInfo& r = db.records[i];
        c.samples.push_back({r.time(), r.gpsSpeed(), r.pulseSpeed(), r.rpm(), r.gpsFix(), r.checkGroup()});
    }
    // A negative count gives no drivers, and a count above the number of slots cannot index past
    // them.
    const int drivers = std::clamp(db.result.driverCount, 0, int(db.driverSlots.size()));
    for (int k = 0; k < drivers; ++k) {
        const EDADriverSlot& s = db.driverSlots[std::size_t(k)];
        c.drivers.push_back({s.driverIdText().left(kEDAKeptIdUnits), s.firstTime, s.lastTime});
    }
    return c;
}

QString DailyReportDistance(int metres, int useMile)
{
    // The single-precision 0.001, applied in double precision: 12345 m give
    // 12.345000586 and so "12.35".
    const double km = double(std::uint32_t(metres)) * double(0.001f);
    // The same 12345 m read "7.67 Mile " here.
    if (useMile == 1)
        return QString::asprintf("%.02f Mile ", km * kMile);
    return QString::asprintf("%.02f Km ", km);
}

EDAJudgement JudgeForReport(EDAResult& result, const EDRSettings& settings)
{
    // Evaluate gets the result by a reference it may write through. The caller's original stays as
    // it was because BuildDailyReport takes its result by value.
    EDAJudgement j;
    j.Evaluate(result, settings);
    return j;
}

std::array<int, 8> SafetyPolygonGrades(const EDAJudgement& j, const EDRSettings& s)
{
    using C = EDACriterion;
    // A criterion of weight 0 is not asked for its grade but set to 5, so its corner stays put
    // whatever the drive was like. The table prints dashes for the same criterion.
    const auto g = [&j](C c, int weight) { return weight == 0 ? 5 : j.grade(c); };
    // The order has to follow table rows 0 to 7, whose names carry the corner numbers 1 to 8.
    return {g(C::start, s.POINTWEIGHT_SSTART),        g(C::accel, s.POINTWEIGHT_SACCEL),
            g(C::brake, s.POINTWEIGHT_SBRAKE),        g(C::overSpeed, s.POINTWEIGHT_OVERSPEED),
            g(C::overSpeedDuration, s.POINTWEIGHT_OVERSPEEDDUR), g(C::topSpeed, s.POINTWEIGHT_STOPSPEED),
            g(C::averageSpeed, s.POINTWEIGHT_SAVGSPEED), g(C::klaxon, s.POINTWEIGHT_SKLAXON)};
}

std::array<int, 8> EconomyPolygonGrades(const EDAJudgement& j, const EDRSettings& s)
{
    using C = EDACriterion;
    // Start, acceleration and braking use the same grades as the safety polygon but the economy
    // weights, so one of them can be fixed at 5 here and graded there.
    const auto g = [&j](C c, int weight) { return weight == 0 ? 5 : j.grade(c); };
    // In the order of table rows 9 to 16, again numbered 1 to 8.
    return {g(C::start, s.POINTWEIGHT_ESTART),       g(C::accel, s.POINTWEIGHT_EACCEL),
            g(C::brake, s.POINTWEIGHT_EBRAKE),       g(C::overEco, s.POINTWEIGHT_EECOSPEED),
            g(C::overEcoDuration, s.POINTWEIGHT_EECOSPEEDDUR), g(C::overRpm, s.POINTWEIGHT_EOVERRPM),
            g(C::overRpmDuration, s.POINTWEIGHT_ERPMDUR), g(C::idling, s.POINTWEIGHT_EIDLING)};
}

ReportDrawing BuildDailyReport(EDAResult r, const DailyChartData* chart, const EDRSettings& s,
                               const DailyReportOptions& o, const DailyReportLabels& labels)
{
    ReportDrawing d;
    // With too few records the drawing goes back without an entry and before its blank flag is
    // cleared.
    if (std::uint32_t(r.recordCount) < std::uint32_t(kDailyReportMinRecords))
        return d;
    d.blank = false;
    // Judging comes before the header and the table, because it is handed r itself and the scores
    // printed below are read from r.
    const EDAJudgement j = JudgeForReport(r, s);
    auto& t = d.texts;
    using F = ReportFontId;
    using A = ReportAlign;

    // The form's labels.
    t.push_back(Text(450, 18, labels.title, F::F28, A::Centre));
    t.push_back(Text(40, 68, labels.period, F::Label));
    t.push_back(Text(40, 130, labels.vehicle, F::Label));
    t.push_back(Text(40, 161, labels.distance, F::Label));
    t.push_back(Text(40, 190, labels.driver, F::Label));
    t.push_back(Text(420, 161, labels.drivingTime, F::Label));
    t.push_back(Text(420, 190, labels.remarks, F::Label));
    t.push_back(Text(815, 46, labels.total, F::Label, A::Centre));
    t.push_back(Text(25, 620, labels.safety, F::F20));
    t.push_back(Text(25, 920, labels.economy, F::F20));
    t.push_back(Text(340, 615, labels.item, F::Label));
    t.push_back(Text(665, 615, labels.value, F::Label, A::Right));
    t.push_back(Text(745, 615, labels.points, F::Label, A::Right));
    t.push_back(Text(792, 615, labels.grade, F::Label, A::Right));
    t.push_back(Text(855, 615, labels.count, F::Label, A::Right));
    // The criteria carry the numbers of their polygon corners.
    for (int row = 0; row < 19; ++row) {
        // Row 2 gets 3, row 9 gets 1 and row 16 gets 8. Rows 8, 17 and 18 are scores without a
        // corner; they get 0 and show the bare name.
        const int n = row < 8 ? row + 1 : row >= 9 && row < 17 ? row - 8 : 0;
        const QString& name = labels.rows[std::size_t(row)];
        t.push_back(Text(338, 635 + 31 * row + 4, n != 0 ? QStringLiteral("%1  %2").arg(n).arg(name) : name, F::Label));
    }
    // The polygons' corners carry the numbers of their rows.
    for (const int cy : {768, 1047}) {
        for (int k = 0; k < 8; ++k) {
            // The angle starts at three quarters of a turn and grows by an eighth. As y runs
            // downwards, corner 1 is at the top and the numbers go clockwise. For the centre at
            // 768 corner 1 lands at x = 200 (200.9995 cut off) and y = 650 - 7 = 643.
            const double a = 4.712385 + k * 0.7853975;
            t.push_back(Text(int(201 + 118 * std::cos(a)), int(cy + 118 * std::sin(a)) - 7, QString::number(k + 1),
                             F::F13, A::Centre));
        }
    }

    // Header.
    const SYSTEMTIME& f = r.firstTime;
    const SYSTEMTIME& l = r.lastTime;
    t.push_back(Text(185, 61,
                     QString::asprintf("%04d/%02d/%02d %02d:%02d %c %04d/%02d/%02d %02d:%02d", f.wYear, f.wMonth, f.wDay,
                                       f.wHour, f.wMinute, '~', l.wYear, l.wMonth, l.wDay, l.wHour, l.wMinute),
                     F::F28));
    t.push_back(Text(185, 123, r.vehicleIdText().left(kEDAKeptIdUnits), F::F28));
    t.push_back(Text(185, 154, DailyReportDistance(r.distance, o.useMile), F::F28));
    // A record stands for one second, so the number of records serves as the driving time.
    t.push_back(Text(560, 154, FormatSecondsText(r.recordCount), F::F28));
    t.push_back(Text(185, 183, QStringLiteral(" - "), F::F28));
    t.push_back(Text(560, 183, QStringLiteral(" - "), F::F28));

    // The judgement table.
    using C = EDACriterion;
    // One line of the table. y is written out but has to equal 635 + 31 * index, as the name
    // labels are placed by that formula, 4 pixels lower: index 18 gives 1193. Score rows use only
    // y, value, kind and score; their criterion and weight are fillers.
    struct Row {
        int y;
        QString value;
        int kind;  // 0 criterion, 1 score
        C criterion;
        int weight;
        int score;
    };
    const auto rate = [](float v) { return QString::asprintf("%.02f", double(v)); };
    const auto num = [](int v) { return QString::asprintf("%d", v); };
    const Row rows[] = {
        {635, rate(j.startRate), 0, C::start, s.POINTWEIGHT_SSTART, 0},
        {666, rate(j.accelRate), 0, C::accel, s.POINTWEIGHT_SACCEL, 0},
        {697, rate(j.brakeRate), 0, C::brake, s.POINTWEIGHT_SBRAKE, 0},
        {728, rate(j.overSpeedRate), 0, C::overSpeed, s.POINTWEIGHT_OVERSPEED, 0},
        {759, rate(j.overSpeedDurationPct), 0, C::overSpeedDuration, s.POINTWEIGHT_OVERSPEEDDUR, 0},
        {790, num(SpeedShown(r.topSpeed, o.useMile)), 0, C::topSpeed, s.POINTWEIGHT_STOPSPEED, 0},
        {821, num(SpeedShown(r.averageSpeed, o.useMile)), 0, C::averageSpeed, s.POINTWEIGHT_SAVGSPEED, 0},
        {852, rate(j.klaxonRate), 0, C::klaxon, s.POINTWEIGHT_SKLAXON, 0},
        {883, num(r.safetyScore), 1, C::accel, 0, r.safetyScore},
        {914, rate(j.startRate), 0, C::start, s.POINTWEIGHT_ESTART, 0},
        {945, rate(j.accelRate), 0, C::accel, s.POINTWEIGHT_EACCEL, 0},
        {976, rate(j.brakeRate), 0, C::brake, s.POINTWEIGHT_EBRAKE, 0},
        {1007, rate(j.overEcoRate), 0, C::overEco, s.POINTWEIGHT_EECOSPEED, 0},
        {1038, rate(j.overEcoDurationPct), 0, C::overEcoDuration, s.POINTWEIGHT_EECOSPEEDDUR, 0},
        {1069, rate(j.overRpmRate), 0, C::overRpm, s.POINTWEIGHT_EOVERRPM, 0},
        {1100, rate(j.overRpmDurationPct), 0, C::overRpmDuration, s.POINTWEIGHT_ERPMDUR, 0},
        {1131, rate(j.idlingRate), 0, C::idling, s.POINTWEIGHT_EIDLING, 0},
        {1162, num(r.economyScore), 1, C::accel, 0, r.economyScore},
        {1193, num(r.totalScore), 1, C::accel, 0, r.totalScore},
    };
    for (const Row& row : rows) {
        t.push_back(Text(665, row.y, row.value, F::F22, A::Right));
        // The kind has to be tested before the weight: score rows carry weight 0 and would
        // otherwise show dashes in place of their letter.
        if (row.kind == 1) {
            t.push_back(Text(735, row.y, EDAScoreLetter(row.score, s), F::F22, A::Right));
        } else if (row.weight == 0) {
            t.push_back(Text(742, row.y, QStringLiteral(" - "), F::F22, A::Right));
            t.push_back(Text(785, row.y, QStringLiteral("-"), F::F22, A::Right));
        } else {
            t.push_back(Text(745, row.y, num(j.point(row.criterion)), F::F22, A::Right));
            t.push_back(Text(787, row.y, GetGradeLetter(j.grade(row.criterion)), F::F22, A::Right));
        }
    }

    // Printing time.
    const SYSTEMTIME& n = o.now;
    t.push_back(Text(650, 1232,
                     QString::asprintf("%d.%02d.%02d %02d:%02d:%02d", n.wYear, n.wMonth, n.wDay, n.wHour, n.wMinute,
                                       n.wSecond),
                     F::F22));

    // Without chart data just the chart is left out; the header, table and polygons do not depend
    // on it.
    if (chart)
        BuildDailyChart(d, *chart, s, o, labels);

    // The centres 768 and 1047 are those the corner numbers were placed around above.
    d.polygons.push_back(GradeGraphPoints(768, SafetyPolygonGrades(j, s)));
    d.polygons.push_back(GradeGraphPoints(1047, EconomyPolygonGrades(j, s)));

    // The total score box.
    t.push_back(Text(815, 75, num(r.totalScore), F::F60, A::Centre));
    t.push_back(Text(815, 150, EDAScoreLetter(r.totalScore, s), F::F60, A::Centre));

    // Counts and durations.
    const std::pair<int, int> counts[] = {
        {635, r.suddenStartCount}, {666, r.suddenAccelCount}, {697, r.suddenBrakeCount},
        {728, r.overSpeedCount},   {852, r.klaxonCount},      {914, r.suddenStartCount},
        {945, r.suddenAccelCount}, {976, r.suddenBrakeCount}, {1007, r.overEcoCount},
        {1069, r.overRpmCount},    {1131, r.idlingCount},
    };
    for (const auto& [y, count] : counts)
        t.push_back(Text(855, y, num(count), F::F22, A::Right));
    t.push_back(Text(805, 759, FormatSecondsText(r.overSpeedSeconds), F::F20));
    t.push_back(Text(805, 1038, FormatSecondsText(r.overEcoSeconds), F::F20));
    t.push_back(Text(805, 1100, FormatSecondsText(r.overRpmSeconds), F::F20));

    // Units.
    const QString unit = o.useMile == 1 ? QStringLiteral("MPH") : QStringLiteral("km/h");
    // Beside the top and average speed values, which stand at 790 and 821 and end at x = 665.
    t.push_back(Text(670, 800, unit, F::F13));
    t.push_back(Text(670, 831, unit, F::F13));
    return d;
}

// Appends the chart to d and leaves the entries already in it alone. Speed and RPM share one time
// axis that begins at the full hour of the first record. The curves, the strip marks and the
// driver bands all go through ColumnOf with the same start and scale, and hour labels and grid
// lines use the same hour width, so these have to change together.
void BuildDailyChart(ReportDrawing& d, const DailyChartData& c, const EDRSettings& s, const DailyReportOptions& o,
                     const DailyReportLabels& labels)
{
    using F = ReportFontId;
    using A = ReportAlign;
    auto& t = d.texts;
    // Driver band, speed plot, RPM plot, over-speed strip, over-RPM strip.
    d.frames.push_back(QRect(QPoint(kX0, kT + 3), QPoint(kX1, kST)));
    d.frames.push_back(QRect(QPoint(kX0, kST), QPoint(kX1, kSB)));
    d.frames.push_back(QRect(QPoint(kX0, kRT), QPoint(kX1, kRB)));
    d.frames.push_back(QRect(QPoint(kX0, kSB), QPoint(kX1, kSB + 10)));
    d.frames.push_back(QRect(QPoint(kX0, kRB), QPoint(kX1, kB - 15)));

    // At least one hour, which keeps the division below from being by zero.
    const int hours = std::max(1, c.hoursSpanned);
    const float hourWidth = float(kW) / float(hours);
    // For the labels only. The curves divide km/h by the grid speed in km/h, which gives the same
    // height in either unit.
    const int vmax = SpeedShown(s.GRID_SPEED, o.useMile);
    const int rmax = s.GRID_RPM;

    // One label more than there are hours, so that the right end is marked too. From 22 o'clock
    // over three hours they read 22, 23, 0, 1.
    for (int i = 0; i <= hours; ++i)
        t.push_back(Text(int(float(i) * hourWidth + 55.0f), kB - 16, QString::number((c.firstTime.wHour + i) % 24),
                         F::F13));
    const auto scale = [&t](int top, int bottom, int height, int max) {
        // The quarter is cut to a whole number before it is multiplied: a maximum of 150 is
        // labelled 150, 111, 75, 37 and 0.
        const float q = float(height) / 4.0f;
        t.push_back(Text(kL + 37, top, QString::number(max), F::F13, A::Right));
        t.push_back(Text(kL + 37, int(float(top) + q - 5), QString::number(3 * (max / 4)), F::F13, A::Right));
        t.push_back(Text(kL + 37, int(float(top) + 2 * q - 5), QString::number(max / 2), F::F13, A::Right));
        t.push_back(Text(kL + 37, int(float(top) + 3 * q - 5), QString::number(max / 4), F::F13, A::Right));
        t.push_back(Text(kL + 37, bottom - 10, QStringLiteral("0 "), F::F13, A::Right));
    };
    scale(kST, kSB, kSH, vmax);
    scale(kRT, kRB, kRH, rmax);

    const auto grid = [&d, hours, hourWidth](int top, int bottom, int height) {
        // No line for the right end, where the frame already closes the plot.
        for (int i = 0; i < hours; ++i) {
            const int x = int(float(kX0) + float(i) * hourWidth);
            d.lines.push_back({QPoint(x, top), QPoint(x, bottom), i % 5 == 0 ? ReportPen::Grid : ReportPen::FineGrid});
        }
        for (int k = 0; k <= 20; ++k) {
            // The levels are 7.8 pixels apart and each is cut on its own, so the error does not
            // add up: in the speed plot k = 1 gives 250 and k = 20 exactly 399.
            const int y = int(top + k * height * 0.05);
            d.lines.push_back({QPoint(kX0, y), QPoint(kX1, y), k % 5 == 0 ? ReportPen::Grid : ReportPen::FineGrid});
        }
    };
    grid(kST, kSB, kSH);
    grid(kRT, kRB, kRH);

    t.push_back(Text(kL, kST + 10, labels.speed + (o.useMile == 1 ? QStringLiteral("\n(MPH)") : QStringLiteral("\n(km/h)")),
                     F::F13));
    t.push_back(Text(kL, kRT + 10, labels.rpm + QStringLiteral("\n(r/min)"), F::F13));
    t.push_back(Text(62, kSB - 5, labels.overSpeed, F::F13));
    t.push_back(Text(62, kRB - 5, labels.overRpm, F::F13));
    t.push_back(Text(kL, kB, labels.time, F::F13));

    // The curves: every record of a column merged into its maxima, one
    // segment a column, a gap where records skip a column.
    SYSTEMTIME hourStart = c.firstTime;
    // The axis starts at the full hour to agree with the hour labels. A first record at 08:25 lies
    // 112.5 pixels in when an hour is 270 wide, in column 172.
    hourStart.wMinute = hourStart.wSecond = hourStart.wMilliseconds = 0;
    const std::int64_t start = SystemTimeToMs(hourStart) / 1000;
    const double perSecond = double(hourWidth) / 3600.0;
    const std::uint32_t gridSpeed = std::uint32_t(s.GRID_SPEED);
    const std::uint32_t gridRpm = std::uint32_t(s.GRID_RPM);
    // Both column values lie left of the plot, which begins at 60, so the first record only sets
    // the previous point and draws nothing.
    int lastColumn = -1, prevColumn = 0, prevSpeedY = kSH, prevRpmY = kSH;
    std::uint32_t speedMax = 0, rpmMax = 0, prevSpeedMax = 0, prevRpmMax = 0;
    for (const DailyChartSample& rec : c.samples) {
        const double fx = ColumnOf(std::int64_t(rec.time), start, perSecond);
        // With GPS speed chosen, a record without a fix adds nothing to the maximum; with pulse
        // speed the fix does not matter.
        if (o.speedDisplay != 0) {
            if (rec.gpsFix != 0)
                speedMax = std::max<std::uint32_t>(speedMax, rec.gpsSpeed);
        } else {
            speedMax = std::max<std::uint32_t>(speedMax, rec.pulseSpeed);
        }
        rpmMax = std::max<std::uint32_t>(rpmMax, rec.rpm);
        // A scale of 0 has no curve: it lies on the plot's floor.
        const int ys = gridSpeed == 0 ? kSB : int(std::uint32_t(kSB) - std::uint32_t(kSH) * speedMax / gridSpeed);
        const int x = int(fx);
        // The point of a column is set at its first record, from that record and whatever was
        // gathered since the previous point. Records in columns 60, 60 and 61 with speeds 10, 50
        // and 30 put column 61 at 50.
        if (x == lastColumn)
            continue;
        lastColumn = x;
        // Multiplied before it is divided, as whole numbers would lose the fraction: 3000 of 8000
        // r/min give 468000 / 8000 = 58 and so y = 517.
        const int yr = gridRpm == 0 ? kRB : int(std::uint32_t(kRB) - std::uint32_t(kRH) * rpmMax / gridRpm);
        // Only neighbouring columns are joined. After a jump neither curve nor strip gets a line,
        // and the new column becomes the next starting point.
        if (x == prevColumn + 1) {
            const EDRCheckGroup& group = DayGroupOf(rec.checkGroup, s.checkGroups);
            // The previous maximum counts too, so the fall to 0 is still drawn, while a stretch of
            // zeros leaves no line on the floor.
            if (gridSpeed != 0 && (speedMax != 0 || prevSpeedMax != 0))
                d.lines.push_back({QPoint(prevColumn, prevSpeedY), QPoint(x, ys), ReportPen::Curve});
            // Strictly above the limit of the group that the column's first record names; a speed
            // equal to it leaves no mark. The mark stays a pixel inside the strip at both ends.
            if (std::int64_t(speedMax) > group.SPEED && (o.speedDisplay == 0 || rec.gpsFix != 0))
                d.lines.push_back({QPoint(prevColumn, kSB + 1), QPoint(prevColumn, kSB + 9), ReportPen::Curve});
            if (gridRpm != 0 && (rpmMax != 0 || prevRpmMax != 0))
                d.lines.push_back({QPoint(prevColumn, prevRpmY), QPoint(x, yr), ReportPen::Rpm});
            if (std::int64_t(rpmMax) > group.RPM)
                d.lines.push_back({QPoint(prevColumn, kRB + 1), QPoint(prevColumn, kB - 16), ReportPen::Curve});
        }
        prevSpeedMax = speedMax;
        prevRpmMax = rpmMax;
        // Cleared only after a point is set. Records skipped as being in the same column keep
        // adding to the next point.
        speedMax = rpmMax = 0;
        prevColumn = x;
        prevSpeedY = ys;
        prevRpmY = yr;
    }

    // The drivers' bands.
    static const QColor kBands[] = {QColor(180, 180, 180), QColor(160, 160, 160), QColor(140, 140, 140)};
    for (std::size_t k = 0; k < c.drivers.size(); ++k) {
        const DailyChartDriver& driver = c.drivers[k];
        // Cut to whole columns like the curves, so a band begins exactly where its first record is
        // plotted. Both times in one column give a width of 0, and only the id shows.
        const int x1 = int(ColumnOf(SystemTimeToMs(driver.firstTime) / 1000, start, perSecond));
        const int x2 = int(ColumnOf(SystemTimeToMs(driver.lastTime) / 1000, start, perSecond));
        // Three greys in turn, so that successive drivers differ; the fourth has the first grey
        // again.
        d.fills.push_back({QRect(x1, kT + 3, x2 - x1, kST - (kT + 3)), kBands[k % 3]});
        t.push_back(Text(x1 + 5, kT + 5, driver.id, F::F13));
    }
}

SYSTEMTIME ReportTimeNow()
{
    // Date and time come from one reading of the clock, so midnight cannot fall between them.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate day = now.date();
    const QTime time = now.time();
    return MakeSystemTime(day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second());
}

void DrawDailyReport(QPainter& painter, QSize target, const QImage& form, const EDAResult& result,
                     const DailyChartData* chart, const EDRSettings& settings, int useMile, int speedDisplay)
{
    DailyReportOptions options;
    options.useMile = useMile;
    options.speedDisplay = speedDisplay;
    options.now = ReportTimeNow();
    // The labels are fetched anew at every call. The chart may be null and is passed on as it is.
    const ReportDrawing drawing = BuildDailyReport(result, chart, settings, options, DailyReportLabels::Load());
    RenderReportDrawing(painter, target, form, drawing, ReportFonts());
}

QString DailyReportDocumentName()
{
    // The same key as the report's title, so document and heading carry one name.
    return GetLangText(u"GUI", u"EDA", QStringLiteral("EDA"));
}

}  // namespace tl
