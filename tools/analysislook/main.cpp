// analysislook [--card DIR] [--day YYYYMMDD] [--cursor X] [--size WxH] [--shot FILE.png] [--quit-after MS]
//              [--zoom SECOND] [--map [SECOND]] [--language N] [--print-out FILE.png] [--report]
// Shows the analysis window's day graph page (result panel, day speed graph,
// day G graph) with its status line on a card's driving logs: the logs of
// one day in the card's "driving" folder (the latest day unless --day names
// one; without --card a generated day) are loaded and analysed as the
// player's loader does, with the viewer settings of the user (language,
// miles, speed source, the analysis settings). --cursor clicks the grids at
// pixel X. The engine's figures are printed, and the record the analysis
// map is given at each cursor change. --shot saves a picture of the window
// once it has painted and quits.
// --zoom opens the zoom graph window around SECOND (HH:MM:SS of the day, or
// seconds after the first record's hour) beside the page; it follows the
// page's cursor and the mouse. --map opens the analysis map with the day's
// route (centred on SECOND when given). --language sets the viewer's
// language for this run (1: Korean). PRINT in the zoom window prints the
// picture's size and, with --print-out, saves it, and shows the zoom-graph
// report window with it. --report shows the daily report window of the day
// as the analysis window's print button does.
#include "common/LangText.h"
#include "common/Text.h"
#include "player/EDR/EDADatabase.h"
#include "player/EDR/EDARules.h"
#include "player/EDR/gui/AnalysisFollowers.h"
#include "player/EDR/gui/DlgMapInfo.h"
#include "player/EDR/gui/DlgPrintDaily.h"
#include "player/EDR/gui/DlgPrintZoom.h"
#include "player/EDR/gui/DlgZoomGraph.h"
#include "player/EDR/gui/WndGraph.h"
#include "player/EDR/gui/WndStatus.h"
#include "player/control/ControlFonts.h"
#include "player/core/BmpCtrl.h"
#include "player/core/SharedFonts.h"
#include "player/core/SkinStore.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"
#include "tools/samplecard/DrivingLogs.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <optional>

namespace {

using namespace tl;

QString TimeText(const SYSTEMTIME& t)
{
    return FormatC("%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

// Prints the record each cursor change hands to the map, and passes the
// changes on to the zoom window and the map when they are open.
class PrintingFollowers : public GraphCursorFollowers {
public:
    PrintingFollowers(const ViewerSettingsValues& s, CDlgZoomGraph* zoom, CDlgMapInfo* map)
        : settings(s), windows(zoom, map)
    {
    }
    bool ZoomGraphVisible() const override { return windows.ZoomGraphVisible(); }
    void SetZoomRecord(const DB_DRV_FrameInfo* r) override { windows.SetZoomRecord(r); }
    void SetMapRecord(const DB_DRV_FrameInfo* r) override
    {
        windows.SetMapRecord(r);
        if (!r) {
            std::printf("cursor: no record\n");
        } else {
            std::printf("cursor: %s speed %d km/h rpm %d\n",
                        qPrintable(TimeText(MsToSystemTime(std::int64_t(r->time()) * 1000))),
                        EDARecordSpeed(*r, SpeedSourceOf(settings.speedDisplay)), int(r->rpm()));
        }
        std::fflush(stdout);
    }
    const ViewerSettingsValues& settings;
    AnalysisFollowers windows;
};

// A second of the loaded day: "HH:MM:SS" of the first record's day, or whole
// seconds after the first record's clock hour. None when it is neither.
std::optional<std::int64_t> DaySecond(const QString& text, const CEDADatabase& db)
{
    const std::int64_t hourStart = DayHourStart(db.result.firstTime);
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2})$"));
    if (const auto m = clock.match(text); m.hasMatch()) {
        SYSTEMTIME t = db.result.firstTime;
        t.wHour = std::uint16_t(m.captured(1).toInt());
        t.wMinute = std::uint16_t(m.captured(2).toInt());
        t.wSecond = std::uint16_t(m.captured(3).toInt());
        t.wMilliseconds = 0;
        if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59)
            return std::nullopt;
        return SystemTimeToTime(t);
    }
    bool ok = false;
    const qlonglong offset = text.toLongLong(&ok);
    if (!ok || offset < 0)
        return std::nullopt;
    return hourStart + offset;
}

// The driving logs of one day in time order (names "SSSSSSSSSS_YYYYMMDD_HHMMSS.drv").
QStringList DayLogs(const QString& drivingFolder, QString& day)
{
    static const QRegularExpression name(QStringLiteral("^\\d+_(\\d{8})_\\d{6}\\.drv$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QFileInfoList files = QDir(drivingFolder).entryInfoList(QDir::Files, QDir::Name);
    if (day.isEmpty())
        for (const QFileInfo& f : files) {
            const auto m = name.match(f.fileName());
            if (m.hasMatch() && m.captured(1) > day)
                day = m.captured(1);
        }
    QStringList out;
    for (const QFileInfo& f : files) {
        const auto m = name.match(f.fileName());
        if (m.hasMatch() && m.captured(1) == day)
            out << f.filePath();
    }
    return out;
}

int Usage()
{
    std::fprintf(stderr, "usage: analysislook [--card DIR] [--day YYYYMMDD] [--cursor X] [--size WxH] "
                         "[--shot FILE.png] [--quit-after MS] [--zoom SECOND] [--map [SECOND]] [--language N] "
                         "[--print-out FILE.png] [--report]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString cardDir, day, shot, zoomAt, mapAt, printOut;
    bool showMap = false, showReport = false;
    int cursor = -1, quitAfter = 0, language = -1;
    // Wide enough for the result panel's English figures in the interface font.
    QSize size(900, 535);
    for (int i = 0; i < args.size(); ++i) {
        const bool more = i + 1 < args.size();
        const QString& a = args[i];
        if (a == QLatin1String("--card") && more) {
            cardDir = args[++i];
        } else if (a == QLatin1String("--day") && more) {
            day = args[++i];
        } else if (a == QLatin1String("--cursor") && more) {
            cursor = args[++i].toInt();
        } else if (a == QLatin1String("--size") && more) {
            const QStringList wh = args[++i].split(QLatin1Char('x'));
            if (wh.size() != 2 || wh[0].toInt() <= 0 || wh[1].toInt() <= 0)
                return Usage();
            size = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (a == QLatin1String("--shot") && more) {
            shot = args[++i];
        } else if (a == QLatin1String("--quit-after") && more) {
            quitAfter = args[++i].toInt();
        } else if (a == QLatin1String("--zoom") && more) {
            zoomAt = args[++i];
        } else if (a == QLatin1String("--map")) {
            showMap = true;
            if (more && !args[i + 1].startsWith(QLatin1String("--")))
                mapAt = args[++i];
        } else if (a == QLatin1String("--language") && more) {
            language = args[++i].toInt();
        } else if (a == QLatin1String("--report")) {
            showReport = true;
        } else if (a == QLatin1String("--print-out") && more) {
            printOut = args[++i];
        } else {
            return Usage();
        }
    }

    QTemporaryDir temp;
    if (cardDir.isEmpty()) {
        samplecard::DrivingDayOptions o;
        cardDir = temp.filePath(QStringLiteral("card"));
        o.folder = cardDir + QStringLiteral("/driving");
        const samplecard::DrivingDayResult written = samplecard::WriteDrivingDay(o);
        if (!written.ok) {
            std::fprintf(stderr, "analysislook: %s\n", qPrintable(written.error));
            return 1;
        }
    }
    const QString driving = FindFileNoCase(cardDir, QStringLiteral("driving"));
    const QStringList logs = driving.isEmpty() ? QStringList() : DayLogs(driving, day);
    if (logs.isEmpty()) {
        std::fprintf(stderr, "analysislook: no driving logs%s%s in %s\n", day.isEmpty() ? "" : " of ",
                     qPrintable(day), qPrintable(QDir(cardDir).filePath(QStringLiteral("driving"))));
        return 1;
    }

    CViewerSettings settings;
    settings.Load();
    if (language >= 0)
        settings.language = language;
    settings.languageFile = LoadLanguageFile(settings.language, LangProgram::Player,
                                             QCoreApplication::applicationDirPath());
    SharedFonts fonts;
    fonts.Create();
    SetControlFonts(&fonts);

    CEDADatabase db;
    db.SetSettings(&settings);
    // The analysis windows, made hidden as the main frame makes them; the
    // map takes the route of the analysis.
    CDlgZoomGraph zoom(db, &settings);
    CDlgMapInfo map(settings);
    db.SetRouteSink(&map.Route());
    // The report windows on the skin pack's forms, as the main frame makes them.
    CSkinStore skins;
    skins.LoadDescription(QCoreApplication::applicationDirPath() + QStringLiteral("/Tracklens.dsc"));
    CBmpCtrl dailyForm, zoomForm;
    skins.LoadBitmap(52, dailyForm);
    skins.LoadBitmap(53, zoomForm);
    CDlgPrintDaily daily(&settings, &dailyForm);
    CDlgPrintZoom zoomReport(db, &settings, &zoomForm);
    const QRect monitor = QGuiApplication::primaryScreen()->availableGeometry();
    QObject::connect(&zoom.Graph(), &CWndZoomGraph::PrintCaptured, &zoomReport,
                     [&zoomReport, monitor](const QImage& capture) { zoomReport.ShowReport(capture, monitor); });
    QObject::connect(&zoom.Graph(), &CWndZoomGraph::PrintCaptured, [&printOut](const QImage& capture) {
        std::printf("print: %dx%d\n", capture.width(), capture.height());
        if (!printOut.isEmpty())
            std::printf(capture.save(printOut) ? "print saved: %s\n" : "print not saved: %s\n",
                        qPrintable(printOut));
        std::fflush(stdout);
    });
    db.Reset();
    db.currentSlot = 0;
    for (const QString& log : logs)
        if (!db.LoadDrvFile(log))
            std::fprintf(stderr, "analysislook: %s: %s\n", qPrintable(log), qPrintable(db.lastError()));
    db.DeriveAccel();
    db.Analyze();

    const EDAResult& r = db.result;
    std::printf("day %s: %d logs, %d records, %s ~ %s, %d hours\n", qPrintable(day), int(logs.size()),
                r.recordCount, qPrintable(TimeText(r.firstTime)), qPrintable(TimeText(r.lastTime)), db.hoursSpanned);
    std::printf("distance %d m, top %d km/h, average %d km/h; accel %d, brake %d, start %d, over rpm %d (%d s), "
                "over speed %d (%d s), over economy %d (%d s), idling %d\n",
                r.distance, r.topSpeed, r.averageSpeed, r.suddenAccelCount, r.suddenBrakeCount, r.suddenStartCount,
                r.overRpmCount, r.overRpmSeconds, r.overSpeedCount, r.overSpeedSeconds, r.overEcoCount,
                r.overEcoSeconds, r.idlingCount);
    for (int k = 0; k < r.driverCount; ++k)
        std::printf("driver %d: %s %s ~ %s\n", k, qPrintable(r.driverSlots[std::size_t(k)].driverIdText()),
                    qPrintable(TimeText(r.driverSlots[std::size_t(k)].firstTime)),
                    qPrintable(TimeText(r.driverSlots[std::size_t(k)].lastTime)));
    std::fflush(stdout);

    QWidget window;
    window.setWindowTitle(QStringLiteral("analysislook - ") + day);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PrintingFollowers followers(settings, &zoom, &map);
    auto* page = new CWndGraph(db, &settings);
    page->SetFollowers(&followers);
    auto* status = new CWndStatus(db);
    status->setFixedHeight(18);
    layout->addWidget(page, 1);
    layout->addWidget(status);
    QObject::connect(page, &CWndGraph::CursorChanged, status, qOverload<>(&QWidget::update));
    window.resize(size);
    window.move(0, 0);
    window.show();
    page->UpdateFromAnalysis();
    // Beside the page: the zoom window at the top, the map under it.
    const int besideX = size.width() + 20;
    if (!zoomAt.isEmpty()) {
        const std::optional<std::int64_t> second = DaySecond(zoomAt, db);
        if (!second) {
            std::fprintf(stderr, "analysislook: --zoom %s is no second of the day\n", qPrintable(zoomAt));
            return 2;
        }
        zoom.move(besideX, 0);
        OpenZoomGraphAt(zoom, db, *second);
        std::printf("zoom: %s\n", qPrintable(TimeText(db.selectedTime)));
    }
    if (showMap) {
        map.move(besideX, zoomAt.isEmpty() ? 0 : CDlgZoomGraph::kHeight + 60);
        const std::optional<std::int64_t> second = mapAt.isEmpty() ? std::nullopt : DaySecond(mapAt, db);
        if (!mapAt.isEmpty() && !second) {
            std::fprintf(stderr, "analysislook: --map %s is no second of the day\n", qPrintable(mapAt));
            return 2;
        }
        if (second)
            OpenAnalysisMapAt(map, db, *second);
        else
            map.ShowMap();
    }
    if (showReport) {
        daily.SetAnalysisResult(db);
        daily.ShowReport(monitor);
    }
    if (cursor >= 0)
        QTimer::singleShot(0, page, [page, cursor] { page->OnGraphCursor(cursor); });
    if (!shot.isEmpty())
        QTimer::singleShot(300, &window, [&] {
            const bool saved = window.grab().save(shot);
            std::printf(saved ? "shot: %s\n" : "shot not saved: %s\n", qPrintable(shot));
            std::fflush(stdout);
            app.exit(saved ? 0 : 1);
        });
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);
    const int rc = app.exec();
    SetControlFonts(nullptr);
    return rc;
}
