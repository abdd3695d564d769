// calendarlook [--card DIR] [--minutes N] [--quit-after MS]
// Shows the calendar search window on a sample card: the card (generated into
// a temporary folder unless --card names one) is opened as a folder, its
// latest recorded day is picked and the first recorded minute of that day is
// selected, as a user would. What the window asks to play is printed.
#include "common/LangText.h"
#include "common/SystemTime.h"
#include "player/control/HXCalendar.h"
#include "player/core/SkinStore.h"
#include "player/shell/DlgCalendar.h"
#include "tools/samplecard/SampleCard.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Takes the player's place behind the calendar window: what the window asks for is printed, and
// nothing is played or closed.
class PrintingHost : public tl::CalendarSearchHost {
public:
    void GotoDayTime(const tl::RttDayTable&, tl::SYSTEMTIME t, std::uint8_t kindMask,
                     std::uint64_t recordingKey) override
    {
        // The key is cast because std::uint64_t is not the same type on every platform, while %llu
        // takes exactly unsigned long long.
        std::printf("play %04d-%02d-%02d %02d:%02d:%02d kinds 0x%02X recording %llu\n", t.wYear, t.wMonth, t.wDay,
                    t.wHour, t.wMinute, t.wSecond, kindMask, static_cast<unsigned long long>(recordingKey));
        // Output to a pipe or file is buffered, so each line is flushed to be seen while the
        // window is still open.
        std::fflush(stdout);
    }
    void CloseOpenedData() override
    {
        std::printf("close data\n");
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString cardDir;
    int minutes = 5, quitAfter = 0;
    for (int i = 0; i < args.size(); ++i) {
        // An option that needs a value but comes last matches no branch below and ends in the
        // usage text.
        const bool more = i + 1 < args.size();
        if (args[i] == QLatin1String("--card") && more) {
            cardDir = args[++i];
        } else if (args[i] == QLatin1String("--minutes") && more) {
            // Text that is no number reads as 0 and becomes 1 minute; 500 becomes 120.
            minutes = std::clamp(args[++i].toInt(), 1, 120);
        } else if (args[i] == QLatin1String("--quit-after") && more) {
            quitAfter = args[++i].toInt();
        } else {
            std::fprintf(stderr, "usage: calendarlook [--card DIR] [--minutes N] [--quit-after MS]\n");
            return 2;
        }
    }

    // Declared before the dialog so that it is destroyed after it: the generated card's folder is
    // removed only when main returns.
    QTemporaryDir temp;
    if (cardDir.isEmpty()) {
        tl::samplecard::SampleCardOptions o;
        o.outDir = temp.filePath(QStringLiteral("card"));
        // The default of 5 minutes gives 300 seconds; two small frames a second keep even a long
        // card little.
        o.durationSeconds = minutes * 60;
        o.fps = 2;
        o.width = 160;
        o.height = 120;
        const auto card = tl::samplecard::WriteSampleCard(o);
        if (!card.ok) {
            std::fprintf(stderr, "calendarlook: %s\n", qPrintable(card.error));
            return 1;
        }
        cardDir = o.outDir;
    }

    tl::LoadLanguageFile(0, tl::LangProgram::Player, QCoreApplication::applicationDirPath());
    tl::CSkinStore skins;
    skins.LoadDescription(QCoreApplication::applicationDirPath() + QStringLiteral("/Tracklens.dsc"));
    // The dialog is given pointers to the host and the skins, so both are made before it and
    // outlive it.
    PrintingHost host;
    tl::CDlgCalendar dialog(&host, &skins);
    dialog.OpenFolder(cardDir + QLatin1Char('/'));

    // The day is one number, year * 10000 + month * 100 + day: 20240315 splits into 2024, 3 and
    // 15. With 0 or less there is no day to pick, and the window just stays open.
    const int latest = dialog.LatestDay();
    if (latest > 0) {
        const int day = latest % 100;
        dialog.Calendar().SetSelectedDay(day);
        dialog.OnCalendarDay(latest / 10000, latest / 100 % 100, day);
        // Read only after the day has been chosen, as the search below is for that day's minutes.
        const tl::RttDayTable& table = dialog.Table().DayTable();
        bool picked = false;
        // Hours and minutes are searched in time order, and picked ends both loops at the first
        // minute with a flag set.
        for (int h = 0; h < 24 && !picked; ++h)
            for (int m = 0; m < 60 && !picked; ++m)
                if (table.flags[0][h][m] != 0) {
                    // The hour is chosen before the minute, in the order a user would click them.
                    dialog.Table().OnRecBarHour(h);
                    dialog.Table().OnRecBarMinute(m);
                    picked = true;
                }
    }
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);
    // Without --quit-after this runs until the window is closed.
    return app.exec();
}
