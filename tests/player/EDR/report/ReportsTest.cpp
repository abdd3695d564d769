// The daily and zoom-graph reports: what their pages draw where (the
// figures of the sample-card generator's day), the chart's columns, the
// grade polygons, the blank page below ten records, the pages printed to PDF
// and read back with poppler (one A4 portrait page, the figures at their
// places), and the two report windows on the shared print preview.
#include "player/EDR/gui/DlgPrintDaily.h"
#include "player/EDR/gui/DlgPrintZoom.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "player/EDR/EDADatabase.h"
#include "player/EDR/report/DailyReport.h"
#include "player/EDR/report/ZoomReport.h"
#include "player/core/DrawHelpers.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"
#include "tests/player/EDR/DrivingFixture.h"
#include "tests/player/export/print/PrintSupport.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tl {
namespace {

// Every test here reads the English texts.
class English : public ::testing::Environment {
public:
    void SetUp() override { LoadLanguageFile(0, LangProgram::Player, QStringLiteral(TL_LANG_DIR)); }
};
[[maybe_unused]] const auto* const kEnglish = ::testing::AddGlobalTestEnvironment(new English);

constexpr double kPtX = 595.2756 / 900.0;   // points of an A4 sheet per page unit
constexpr double kPtY = 841.8898 / 1270.0;
const SYSTEMTIME kNow = MakeSystemTime(2026, 12, 18, 9, 5, 7);

// The generated day loaded and analysed with the default settings.
class DayDatabase {
public:
    DayDatabase()
    {
        db.SetSettings(&settings);
        db.Reset();
        db.currentSlot = 0;
        for (const QString& f : test::GeneratedDay().files)
            EXPECT_TRUE(db.LoadDrvFile(f)) << qPrintable(db.lastError());
        db.DeriveAccel();
        db.Analyze();
    }
    ViewerSettingsValues settings;
    CEDADatabase db;
};

DayDatabase& Day()
{
    static DayDatabase day;
    return day;
}

ReportDrawing DayDrawing(const EDRSettings& settings, int useMile = 0)
{
    static const DailyChartData chart = TakeDailyChart(Day().db);
    DailyReportOptions o;
    o.useMile = useMile;
    o.now = kNow;
    return BuildDailyReport(Day().db.result, &chart, settings, o, DailyReportLabels::Load());
}

QString One(const ReportDrawing& d, int x, int y)
{
    const auto texts = d.textsAt(x, y);
    EXPECT_EQ(texts.size(), 1u) << x << "," << y;
    return texts.empty() ? QString() : texts[0];
}

QByteArray PrintDaily(const EDAResult& result, const DailyChartData* chart, const EDRSettings& settings)
{
    PrintDocument document;
    document.name = DailyReportDocumentName();
    document.drawPage = [&](QPainter& painter, int, QSize target) {
        DrawDailyReport(painter, target, QImage(), result, chart, settings, 0, 1);
    };
    QByteArray pdf;
    EXPECT_TRUE(PrintToPdf(document, &pdf).ok);
    return pdf;
}

QString Save(const test::TempDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.file(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

const test::PdfWord* Word(const std::vector<test::PdfWord>& words, const QString& text, double nearYPt = -1)
{
    const test::PdfWord* best = nullptr;
    for (const auto& w : words)
        if (w.text.startsWith(text) && (!best || (nearYPt >= 0 && std::abs(w.yMin - nearYPt) < std::abs(best->yMin - nearYPt))))
            best = &w;
    return best;
}

// (pdftotext joins a figure and its unit into one word: words are found by
// their start.)
// A word drawn with its top at page y lies between that top and the cell's
// bottom.
void ExpectRow(const test::PdfWord* w, int y, int cell, const char* what)
{
    ASSERT_NE(w, nullptr) << what;
    EXPECT_GE(w->yMin, y * kPtY - 1) << what;
    EXPECT_LE(w->yMax, (y + cell) * kPtY + 1) << what;
}

// ---- the daily report's page --------------------------------------------------

TEST(DailyReport, FiguresOfTheDayAtTheirPlaces)
{
    const EDRSettings settings;
    EDAResult r = Day().db.result;
    const EDAJudgement j = JudgeForReport(r, settings);
    const ReportDrawing d = DayDrawing(settings);
    ASSERT_FALSE(d.blank);

    EXPECT_EQ(One(d, 185, 61), "2024/03/15 00:00 ~ 2024/03/15 23:59");
    EXPECT_EQ(One(d, 185, 123), r.vehicleIdText());
    EXPECT_EQ(One(d, 185, 154), QString::asprintf("%.02f Km ", r.distance * double(0.001f)));
    EXPECT_EQ(One(d, 560, 154), "23:59:10");
    EXPECT_EQ(One(d, 815, 75), QString::number(r.totalScore));
    EXPECT_EQ(One(d, 815, 150), EDAScoreLetter(r.totalScore, settings));
    EXPECT_EQ(One(d, 650, 1232), "2026.12.18 09:05:07");

    // The table: value, points and letter of a criterion; score rows with
    // their letters; counts and durations.
    struct Row {
        int y;
        QString value;
        EDACriterion c;
    };
    const Row rows[] = {
        {635, QString::asprintf("%.02f", double(j.startRate)), EDACriterion::start},
        {759, QString::asprintf("%.02f", double(j.overSpeedDurationPct)), EDACriterion::overSpeedDuration},
        {790, QString::number(r.topSpeed), EDACriterion::topSpeed},
        {945, QString::asprintf("%.02f", double(j.accelRate)), EDACriterion::accel},
        {1131, QString::asprintf("%.02f", double(j.idlingRate)), EDACriterion::idling},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(One(d, 665, row.y), row.value) << row.y;
        EXPECT_EQ(One(d, 745, row.y), QString::number(j.point(row.c))) << row.y;
        EXPECT_EQ(One(d, 787, row.y), GetGradeLetter(j.grade(row.c))) << row.y;
    }
    for (const auto& [y, score] : {std::pair{883, r.safetyScore}, {1162, r.economyScore}, {1193, r.totalScore}}) {
        EXPECT_EQ(One(d, 665, y), QString::number(score));
        EXPECT_EQ(One(d, 735, y), EDAScoreLetter(score, settings));
    }
    EXPECT_EQ(One(d, 855, 635), QString::number(r.suddenStartCount));
    EXPECT_EQ(One(d, 855, 1131), QString::number(r.idlingCount));
    EXPECT_EQ(One(d, 805, 759), FormatSecondsText(r.overSpeedSeconds));
    EXPECT_EQ(One(d, 670, 800), "km/h");

    // The chart: a driver band a driver, its id written in it.
    ASSERT_EQ(d.fills.size(), 3u);
    EXPECT_EQ(d.fills[0].rect.left(), 60);
    EXPECT_EQ(d.fills[0].colour, QColor(180, 180, 180));
    EXPECT_EQ(One(d, 65, 225), "D-0001 KIM M");
}

TEST(DailyReport, WeightZeroAndMiles)
{
    EDRSettings settings;
    settings.POINTWEIGHT_SKLAXON = 0;
    settings.POINTWEIGHT_EIDLING = 0;
    const ReportDrawing d = DayDrawing(settings, 1);
    const EDAResult& r = Day().db.result;
    for (const int y : {852, 1131}) {
        EXPECT_EQ(One(d, 742, y), " - ");
        EXPECT_EQ(One(d, 785, y), "-");
        EXPECT_TRUE(d.textsAt(745, y).empty());
        EXPECT_FALSE(One(d, 665, y).isEmpty());  // the value is still shown
    }
    // Miles: distance, speeds (truncated), units and the scale's top label.
    EXPECT_EQ(One(d, 185, 154), QString::asprintf("%.02f Mile ", r.distance * double(0.001f) * 0.621371192237334));
    EXPECT_EQ(One(d, 665, 790), QString::number(int(r.topSpeed * 0.621371192237334)));
    EXPECT_EQ(One(d, 670, 831), "MPH");
    EXPECT_EQ(One(d, 57, 243), "62");  // GRID_SPEED 100 km/h
}

TEST(DailyReport, DistanceWithTheSinglePrecisionFactor)
{
    struct Case {
        int metres;
        int useMile;
        const char* daily;
        const char* zoom;
    };
    const Case cases[] = {
        {12345, 0, "12.35 Km ", "12.35 km"},
        {12345, 1, "7.67 Mile ", "7.67 Mile"},
        {0, 0, "0.00 Km ", "0.00 km"},
        {-1, 0, "4294967.50 Km ", "4294967.50 km"},  // taken as unsigned
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DailyReportDistance(c.metres, c.useMile), QLatin1String(c.daily)) << c.metres;
        EXPECT_EQ(ZoomReportDistance(c.metres, c.useMile), QLatin1String(c.zoom)) << c.metres;
    }
}

// The polygons: a corner per criterion at grade x 22 units from (201, cy),
// the first straight up, then clockwise; a weight of 0 counts as grade 5.
TEST(DailyReport, GradePolygonVertices)
{
    EDRSettings settings;
    EDAJudgement j;
    j.grades.fill(1);
    j.grades[std::size_t(EDACriterion::start)] = 5;
    j.grades[std::size_t(EDACriterion::accel)] = 4;
    j.grades[std::size_t(EDACriterion::overEco)] = 3;
    settings.POINTWEIGHT_SKLAXON = 0;
    const auto safety = SafetyPolygonGrades(j, settings);
    EXPECT_EQ(safety, (std::array<int, 8>{5, 4, 1, 1, 1, 1, 1, 5}));
    const auto economy = EconomyPolygonGrades(j, settings);
    EXPECT_EQ(economy, (std::array<int, 8>{5, 4, 1, 3, 1, 1, 1, 1}));
    const auto p = GradeGraphPoints(768, safety);
    // Coordinates are truncated: cos 4.712385 is a hair below 0.
    EXPECT_EQ(p[0], QPoint(200, 658));  // grade 5 straight up
    EXPECT_EQ(p[1], QPoint(263, 705));  // grade 4 up right: 88 x 0.7071 = 62.2
    EXPECT_EQ(p[2], QPoint(223, 768));  // grade 1 right
    EXPECT_EQ(p[4], QPoint(201, 789));  // grade 1 down
    EXPECT_EQ(p[6], QPoint(179, 768));  // grade 1 left
    EXPECT_EQ(p[7], QPoint(123, 690));  // grade 5 up left

    const ReportDrawing d = DayDrawing(EDRSettings());
    ASSERT_EQ(d.polygons.size(), 2u);
    EDAResult r = Day().db.result;
    const EDAJudgement dayJudgement = JudgeForReport(r, EDRSettings());
    EXPECT_EQ(d.polygons[0], GradeGraphPoints(768, SafetyPolygonGrades(dayJudgement, EDRSettings())));
    EXPECT_EQ(d.polygons[1], GradeGraphPoints(1047, EconomyPolygonGrades(dayJudgement, EDRSettings())));
}

TEST(DailyReport, FewerThanTenRecordsDrawNothing)
{
    EDAResult r = Day().db.result;
    DailyReportOptions o;
    r.recordCount = 9;
    EXPECT_TRUE(BuildDailyReport(r, nullptr, EDRSettings(), o, DailyReportLabels::Load()).blank);
    r.recordCount = 10;
    const ReportDrawing ten = BuildDailyReport(r, nullptr, EDRSettings(), o, DailyReportLabels::Load());
    EXPECT_FALSE(ten.blank);
    EXPECT_TRUE(ten.lines.empty());  // no chart before a result is handed in

    if (!test::HavePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    test::TempDir tmp;
    r.recordCount = 9;
    const QString pdf = Save(tmp, "nine.pdf", PrintDaily(r, nullptr, EDRSettings()));
    EXPECT_EQ(test::PdfInfo(pdf, "Pages"), "1");
    EXPECT_TRUE(test::PdfWords(pdf).empty());
    const QImage page = test::PdfPicture(pdf, 30);
    ASSERT_FALSE(page.isNull());
    for (int y = 0; y < page.height(); y += 3)
        for (int x = 0; x < page.width(); x += 3)
            ASSERT_EQ(qGray(page.pixel(x, y)), 255) << x << "," << y;
}

// The chart over one hour: 0.225 units a second, so records of one column
// merge into their maxima and a record two columns on leaves a gap.
TEST(DailyReport, ChartColumnsGapsAndHourLabels)
{
    DailyChartData c;
    c.hoursSpanned = 1;
    c.firstTime = MakeSystemTime(2024, 3, 15, 23, 20, 0);
    const std::uint32_t start = std::uint32_t(SystemTimeToTime(MakeSystemTime(2024, 3, 15, 23, 0, 0)));
    const auto sample = [start](std::uint32_t offset, std::uint16_t speed, std::uint16_t rpm, std::uint8_t fix = 1) {
        return DailyChartSample{start + offset, speed, std::uint16_t(speed / 2), rpm, fix, 0};
    };
    // Columns: 0-4 s -> 60, 5-8 s -> 61, 9-13 s -> 62, 18 s -> 64 (a gap).
    c.samples = {sample(0, 10, 1000), sample(1, 50, 1000), sample(6, 20, 1500), sample(7, 100, 3000, 0),
                 sample(9, 110, 3100), sample(18, 30, 900)};
    EDRSettings s;  // GRID_SPEED 100, GRID_RPM 3000, SPEED 100 and RPM 3000 in group 0 unless changed
    s.checkGroups[0].SPEED = 100;
    s.checkGroups[0].RPM = 3000;
    DailyReportOptions o;
    ReportDrawing d;
    BuildDailyChart(d, c, s, o, DailyReportLabels::Load());

    std::vector<ReportLine> curve, rpm;
    for (const ReportLine& l : d.lines) {
        if (l.pen == ReportPen::Curve)
            curve.push_back(l);
        else if (l.pen == ReportPen::Rpm)
            rpm.push_back(l);
    }
    // A column's point is the maximum of the records since the last one
    // drawn, taken at the first record of the column: 60 at 0 s (10 km/h,
    // 1000 r/min), 61 at 6 s (50 of 1 s and 20; 1500), 62 at 9 s (110: the
    // record of 7 s has no fix and adds nothing in GPS mode; 3100). Column 62
    // is above both limits: a mark of each at the column before. Nothing
    // joins 62 to 64.
    const int sb = 399;
    ASSERT_EQ(curve.size(), 4u);
    EXPECT_EQ(curve[0].from, QPoint(60, sb - 156 * 10 / 100));
    EXPECT_EQ(curve[0].to, QPoint(61, sb - 156 * 50 / 100));
    EXPECT_EQ(curve[1].to, QPoint(62, sb - 156 * 110 / 100));  // above the plot: not clamped
    EXPECT_EQ(curve[2].from, QPoint(61, 400));                  // the over-speed mark
    EXPECT_EQ(curve[2].to, QPoint(61, 408));
    EXPECT_EQ(curve[3].from, QPoint(61, 576));                  // the over-RPM mark
    EXPECT_EQ(curve[3].to, QPoint(61, 584));
    ASSERT_EQ(rpm.size(), 2u);
    EXPECT_EQ(rpm[0].to, QPoint(61, 575 - 156 * 1500 / 3000));
    EXPECT_EQ(rpm[1].to, QPoint(62, 575 - 156 * 3100 / 3000));
    // Hour labels of one hour across midnight.
    EXPECT_EQ(d.textsAt(55, 584), std::vector<QString>{"23"});
    EXPECT_EQ(d.textsAt(865, 584), std::vector<QString>{"0"});

    // Pulse speed: the record without a fix counts.
    o.speedDisplay = 0;
    ReportDrawing pulse;
    BuildDailyChart(pulse, c, s, o, DailyReportLabels::Load());
    const auto first = std::find_if(pulse.lines.begin(), pulse.lines.end(),
                                    [](const ReportLine& l) { return l.pen == ReportPen::Curve; });
    ASSERT_NE(first, pulse.lines.end());
    EXPECT_EQ(first->to, QPoint(61, sb - 156 * 25 / 100));

    // A scale of 0 draws no curve and does not divide by it.
    s.GRID_SPEED = 0;
    s.GRID_RPM = 0;
    ReportDrawing flat;
    BuildDailyChart(flat, c, s, DailyReportOptions(), DailyReportLabels::Load());
    for (const ReportLine& l : flat.lines)
        EXPECT_NE(l.pen, ReportPen::Rpm);
}

// A result counting more records than the database holds (a load under way)
// gives a chart of the records there are.
TEST(DailyReport, ChartSnapshotStopsAtTheRecords)
{
    CEDADatabase db;
    db.records = test::Records(test::Steady(30, 50, 1500, 5000));
    db.result.recordCount = 86400;
    db.result.driverCount = 25;
    const DailyChartData c = TakeDailyChart(db);
    EXPECT_EQ(c.samples.size(), 30u);
    EXPECT_EQ(c.drivers.size(), db.driverSlots.size());
    EXPECT_EQ(c.samples[29].time, 5029u);
}

TEST(DailyReport, PrintedPageOfTheDay)
{
    if (!test::HavePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    test::TempDir tmp;
    const DailyChartData chart = TakeDailyChart(Day().db);
    const QString pdf = Save(tmp, "day.pdf", PrintDaily(Day().db.result, &chart, EDRSettings()));
    EXPECT_EQ(test::PdfInfo(pdf, "Pages"), "1");
    EXPECT_TRUE(test::PdfInfo(pdf, "Page size").contains("(A4)"));
    EXPECT_EQ(test::PdfInfo(pdf, "Page rot"), "0");
    EXPECT_EQ(test::PdfInfo(pdf, "Title"), DailyReportDocumentName());

    EDAResult r = Day().db.result;
    JudgeForReport(r, EDRSettings());
    const auto words = test::PdfWords(pdf);
    // The total score and its letter, centred at x 815.
    const auto* total = Word(words, QString::number(r.totalScore), 75 * kPtY);
    ExpectRow(total, 75, 60, "total score");
    if (total) {
        EXPECT_NEAR((total->xMin + total->xMax) / 2, 815 * kPtX, 2);
    }
    ExpectRow(Word(words, EDAScoreLetter(r.totalScore, EDRSettings()), 150 * kPtY), 150, 60, "letter");
    // The distance from x 185.
    const auto* distance = Word(words, QString::asprintf("%.02f", r.distance * double(0.001f)));
    ExpectRow(distance, 154, 28, "distance");
    if (distance) {
        EXPECT_NEAR(distance->xMin, 185 * kPtX, 2);
    }
    // The safety score ends at x 665 in its row.
    const auto* safety = Word(words, QString::number(r.safetyScore), 883 * kPtY);
    ExpectRow(safety, 883, 22, "safety score");
    if (safety) {
        EXPECT_NEAR(safety->xMax, 665 * kPtX, 2);
    }
    // A label of the form from the language file.
    EXPECT_NE(Word(words, GetLangText(u"GUI", u"RPT_ITEM")), nullptr);
}

// ---- the zoom-graph report ----------------------------------------------------

TEST(ZoomReport, TableOfTheDrive)
{
    EDAResult r;
    r.recordCount = 120;
    r.overSpeedSeconds = 59;
    r.overSpeedCount = 2;
    r.distance = 12345;
    r.topSpeed = 95;
    r.averageSpeed = 40;
    r.driverSlots[0].driverId[0] = u'K';
    r.vehicleId[0] = u'V';
    QImage capture(20, 10, QImage::Format_RGB32);
    const ReportDrawing d = BuildZoomReport(r, capture, EDRSettings(), 0, kNow);
    EXPECT_EQ(One(d, 850, 670), "00:00:59 ( 49% )");
    EXPECT_EQ(One(d, 850, 640), "2 ( 2.00/Hour )");  // under an hour: the raw count
    EXPECT_EQ(One(d, 400, 670), "12.35 km");
    EXPECT_EQ(One(d, 400, 700), "95 km/h");
    EXPECT_EQ(One(d, 400, 640), "00:02:00");
    EXPECT_EQ(One(d, 400, 610), "K");
    EXPECT_EQ(One(d, 220, 55), "V");
    EXPECT_EQ(One(d, 650, 1232), "2026.12.18 09:05:07");
    EXPECT_EQ(d.pictureRect, QRect(20, 100, 860, 500));
    const ReportDrawing miles = BuildZoomReport(r, capture, EDRSettings(), 1, kNow);
    EXPECT_EQ(One(miles, 400, 700), "59.03 MPH");

    // Without a drive: the picture and the time only.
    const ReportDrawing empty = BuildZoomReport(EDAResult(), capture, EDRSettings(), 0, kNow);
    ASSERT_EQ(empty.texts.size(), 1u);
    EXPECT_EQ(empty.texts[0].y, 1232);
}

TEST(ZoomReport, PrintedPage)
{
    if (!test::HavePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    test::TempDir tmp;
    QImage capture(200, 100, QImage::Format_RGB32);
    capture.fill(QColor(0, 0, 220));
    const EDAResult result = Day().db.result;
    PrintDocument document;
    document.name = ZoomReportDocumentName();
    document.drawPage = [&](QPainter& painter, int, QSize target) {
        DrawZoomReport(painter, target, QImage(), result, capture, EDRSettings(), 0);
    };
    QByteArray bytes;
    ASSERT_TRUE(PrintToPdf(document, &bytes).ok);
    const QString pdf = Save(tmp, "zoom.pdf", bytes);
    EXPECT_EQ(test::PdfInfo(pdf, "Pages"), "1");
    EXPECT_TRUE(test::PdfInfo(pdf, "Page size").contains("(A4)"));
    EXPECT_EQ(test::PdfInfo(pdf, "Title"), ZoomReportDocumentName());
    const auto words = test::PdfWords(pdf);
    const auto* km = Word(words, ZoomReportDistance(result.distance, 0).section(' ', 0, 0));
    ExpectRow(km, 670, 22, "distance");
    if (km) {
        EXPECT_NEAR(km->xMax, 400 * kPtX, 2);
    }
    // The picture fills its rectangle.
    const QImage page = test::PdfPicture(pdf, 50);
    const double perUnit = page.width() / 900.0;
    EXPECT_GT(qBlue(page.pixel(int(450 * perUnit), int(350 * perUnit))), 180);
    EXPECT_EQ(qGray(page.pixel(int(450 * perUnit), int(90 * perUnit))), 255);
}

// ---- the report windows --------------------------------------------------------

class TestDaily : public CDlgPrintDaily {
public:
    using CDlgPrintDaily::CDlgPrintDaily;
    QString pdfAnswer;

protected:
    QString AskPdfFile() override { return pdfAnswer; }
};

TEST(ReportWindows, DailyWindowLayoutAndItsSheetIsThePrintedPage)
{
    ViewerSettingsValues settings;
    TestDaily dialog(&settings, nullptr);
    dialog.SetAnalysisResult(Day().db);
    EXPECT_EQ(dialog.Result().recordCount, 86350);
    EXPECT_EQ(dialog.windowTitle(), GetLangText(u"GUI", u"PRINTDAILY"));
    dialog.resize(640, 900);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* print = dialog.findChild<QPushButton*>(QStringLiteral("ctl1337"));
    auto* setup = dialog.findChild<QPushButton*>(QStringLiteral("ctl1338"));
    ASSERT_TRUE(print && setup);
    EXPECT_EQ(print->geometry(), QRect(640 - 82, 900 - 27, 80, 25));
    EXPECT_EQ(setup->geometry(), QRect(2, 900 - 27, 120, 25));
    EXPECT_EQ(setup->text(), GetLangText(u"GUI", u"SETTINGS"));
    EXPECT_EQ(dialog.Page(0)->geometry(), QRect(0, 0, 640, 870));
    dialog.resize(700, 950);
    QCoreApplication::processEvents();
    EXPECT_EQ(print->geometry(), QRect(700 - 82, 950 - 27, 80, 25));
    EXPECT_EQ(dialog.Page(0)->geometry(), QRect(0, 0, 700, 920));

    // The sheet on screen is the page the printer gets, stretched alike.
    const QImage shown = dialog.Page(0)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage drawn(shown.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter p(&drawn);
        dialog.DrawPage(p, drawn.size());
    }
    // The printing time may tick between the two: compare above it.
    EXPECT_EQ(shown.copy(0, 0, shown.width(), shown.height() * 1200 / 1270),
              drawn.copy(0, 0, drawn.width(), drawn.height() * 1200 / 1270));
}

TEST(ReportWindows, DailyWindowPrintsToPdfAndReportsTheOutcome)
{
    if (!test::HavePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    test::TempDir tmp;
    ViewerSettingsValues settings;
    TestDaily dialog(&settings, nullptr);
    dialog.SetAnalysisResult(Day().db);
    dialog.Printer().setOutputFormat(QPrinter::PdfFormat);
    dialog.Printer().setOutputFileName(QString());
    // Without a printer the page stays and PRINT says where it goes, once;
    // no file chosen: nothing printed, nothing more said.
    {
        MessageRecorder boxes;
        dialog.OnPrint();
        if (!dialog.HasInstalledPrinter()) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, GetLangText(u"Message", u"CHECKPRINTER"));
            EXPECT_EQ(boxes.shown[0].title, GetLangText(u"GUI", u"PRINT"));
        }
    }
    const QString pdf = tmp.file("daily.pdf");
    dialog.pdfAnswer = pdf;
    {
        MessageRecorder boxes;
        dialog.OnPrint();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, GetLangText(u"Message", u"PRINTOK"));
        EXPECT_EQ(boxes.shown[0].title, GetLangText(u"GUI", u"PRINT"));
    }
    EXPECT_EQ(test::PdfInfo(pdf, "Pages"), "1");
    EXPECT_TRUE(test::PdfInfo(pdf, "Page size").contains("(A4)"));
    EXPECT_EQ(test::PdfInfo(pdf, "Title"), GetLangText(u"GUI", u"EDA"));
    EDAResult r = Day().db.result;
    JudgeForReport(r, settings.edr);
    EXPECT_NE(Word(test::PdfWords(pdf), QString::number(r.totalScore), 75 * kPtY), nullptr);

    // A file that cannot be written: PRINTERROR.
    dialog.Printer().setOutputFileName(tmp.file("no/folder/x.pdf"));
    MessageRecorder boxes;
    dialog.OnPrint();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, GetLangText(u"Message", u"PRINTERROR"));
}

TEST(ReportWindows, PlacementOnTheMonitor)
{
    // x = 10, y = 10, height = 1000 - 50 - 10, width = 20 x (940 / 29) - 10.
    EXPECT_EQ(ReportWindowRect(QRect(0, 0, 1600, 1000)), QRect(10, 10, 630, 940));
    // The width subtracts x as the rule has it: 20 x (964 / 29) - 110.
    EXPECT_EQ(ReportWindowRect(QRect(100, 50, 1280, 1024)), QRect(110, 60, 550, 964));
}

TEST(ReportWindows, ZoomWindowKeepsThePictureOfItsPrint)
{
    ViewerSettingsValues settings;
    CDlgPrintZoom dialog(Day().db, &settings, nullptr);
    QImage capture(100, 50, QImage::Format_RGB32);
    capture.fill(Qt::green);
    dialog.ShowReport(capture, QRect(0, 0, 1600, 1000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.Capture(), capture);
    EXPECT_EQ(dialog.windowTitle(), GetLangText(u"ToolTip", u"ZOOM"));
    const QImage shown = dialog.Page(0)->grab().toImage();
    const QSize s = shown.size();
    EXPECT_EQ(QColor(shown.pixel(s.width() / 2, s.height() * 350 / 1270)), QColor(Qt::green));
}

// A language chosen while the report windows are hidden reaches them when
// they are shown next, as it reaches their pages: the title, the buttons,
// the message boxes' caption and the printed document's name.
TEST(ReportWindows, ShownInTheLanguageLoadedNow)
{
    ViewerSettingsValues settings;
    CDlgPrintDaily daily(&settings, nullptr);
    CDlgPrintZoom zoom(Day().db, &settings, nullptr);
    daily.SetAnalysisResult(Day().db);
    const QString englishTitle = daily.windowTitle();

    struct Korean {
        Korean() { LoadLanguageFile(1, LangProgram::Player, QStringLiteral(TL_LANG_DIR)); }
        ~Korean() { LoadLanguageFile(0, LangProgram::Player, QStringLiteral(TL_LANG_DIR)); }
    };
    const Korean korean;
    ASSERT_NE(GetLangText(u"GUI", u"PRINTDAILY"), englishTitle);
    daily.ShowReport(QRect(0, 0, 1600, 1000));
    zoom.ShowReport(QImage(), QRect(0, 0, 1600, 1000));
    EXPECT_EQ(daily.windowTitle(), GetLangText(u"GUI", u"PRINTDAILY"));
    EXPECT_EQ(zoom.windowTitle(), GetLangText(u"ToolTip", u"ZOOM"));
    EXPECT_EQ(daily.Document().name, GetLangText(u"GUI", u"EDA"));
    EXPECT_EQ(zoom.Document().name, GetLangText(u"GUI", u"EDR"));
    for (const PrintPreviewDialog* dialog : std::initializer_list<const PrintPreviewDialog*>{&daily, &zoom}) {
        EXPECT_EQ(dialog->PrintButton()->text(), GetLangText(u"GUI", u"PRINT"));
        EXPECT_EQ(dialog->SetupButton()->text(), GetLangText(u"GUI", u"SETTINGS"));
    }
    // The message boxes too: the page-less print of a file that cannot be written.
    daily.Printer().setOutputFormat(QPrinter::PdfFormat);
    test::TempDir tmp;
    daily.Printer().setOutputFileName(tmp.file("no/folder/x.pdf"));
    MessageRecorder boxes;
    daily.OnPrint();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, GetLangText(u"GUI", u"PRINT"));
    daily.hide();
    zoom.hide();
}

}  // namespace
}  // namespace tl
