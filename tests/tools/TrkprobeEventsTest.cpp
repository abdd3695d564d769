// trkprobe events as a user runs it on a generated card: the rows are
// exactly the rises the generator's drive writes (a hard braking in every
// fourth minute from the first, a shock in every fourth from the third, the
// right indicator, the alarm input, the left indicator with the brake
// light), named with the card's titles and listed by where the recordings lie.
#include "tests/player/export/search/SearchCardSupport.h"
#include "tests/support/RunProgram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace tl;
using test::RunProgram;

using EventsCard = test::SearchCard;

const EventsCard& Card()
{
    static const EventsCard c(4);
    return c;
}

struct Row {
    QString time, events, alarms, signalNames, list;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << r.time.toStdString() << " [" << r.events.toStdString() << "] [" << r.alarms.toStdString() << "] ["
              << r.signalNames.toStdString() << "] " << r.list.toStdString();
}

struct EventsRun {
    int exitCode = -1;
    QString err;
    std::vector<Row> rows;
    std::vector<QJsonObject> objects;
};

EventsRun Events(const QStringList& args)
{
    const auto r = RunProgram(QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/trkprobe"),
                                          QStringLiteral("events")} + args);
    EventsRun run;
    run.exitCode = r.exitCode;
    run.err = QString::fromUtf8(r.err);
    for (const QByteArray& line : r.out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        run.objects.push_back(o);
        run.rows.push_back({o[QStringLiteral("time")].toString(), o[QStringLiteral("events")].toString(),
                            o[QStringLiteral("alarms")].toString(), o[QStringLiteral("signals")].toString(),
                            o[QStringLiteral("list")].toString()});
    }
    return run;
}

struct Titles {
    QString alarm1, left, right, brake;
};
// The card's setting.ini names them; single files get the defaults.
const Titles kCardTitles{"Door", "L-Turn", "R-Turn", "Brake"};
const Titles kDefaultTitles{"Alarm1", "Left", "Right", "Brake"};

// What the drive writes in minute k of the card (recording k).
std::vector<Row> ExpectedRows(int minutes, const QString& list0, const QString& list1, const Titles& n)
{
    std::vector<Row> rows;
    for (int k = 0; k < minutes; ++k) {
        const QString list = k % 2 == 0 ? list0 : list1;
        const QString at = QStringLiteral("2024-03-15 %1:%2:").arg(9 + (58 + k) / 60, 2, 10, QChar(u'0')).arg((58 + k) % 60, 2, 10, QChar(u'0'));
        if (k % 4 == 0)
            rows.push_back({at + "12", "BRAKE", "", n.brake, list});
        rows.push_back({at + "23", "", "", n.right, list});
        if (k % 4 == 2)
            rows.push_back({at + "30", "SHOCK", "", n.right, list});
        rows.push_back({at + "40", "", n.alarm1, "", list});
        rows.push_back({at + "45", "", "", n.left + u',' + n.brake, list});
    }
    return rows;
}

TEST(TrkprobeEvents, ListsExactlyTheRisesTheGeneratorWrote)
{
    const EventsCard& c = Card();
    ASSERT_TRUE(c.card.ok) << c.card.error.toStdString();
    // Recordings with an event (minutes 0 and 2) are the card's event copies.
    ASSERT_TRUE(c.card.recordings[0].event && !c.card.recordings[1].event);
    const EventsRun run = Events({c.card.recordings[0].copyFolder + QStringLiteral("/../../../..")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.rows, ExpectedRows(4, QStringLiteral("EVENT"), QStringLiteral("NORMAL"), kCardTitles));
    ASSERT_FALSE(run.objects.empty());
    // Numbered from 1; the milliseconds lie in the row's second; the file is the copy searched.
    for (std::size_t i = 0; i < run.objects.size(); ++i) {
        const QJsonObject& o = run.objects[i];
        EXPECT_EQ(o[QStringLiteral("n")].toInt(), int(i) + 1);
        EXPECT_TRUE(o[QStringLiteral("file")].toString().contains(QStringLiteral("/media/") + o[QStringLiteral("list")].toString().toLower() + u'/'));
    }
    EXPECT_EQ(run.objects[0][QStringLiteral("ms")].toInteger() / 1000 % 60, 12);
}

TEST(TrkprobeEvents, TakesTheRangeAndTheMasksGiven)
{
    const EventsCard& c = Card();
    ASSERT_TRUE(c.card.ok);
    const QString card = c.card.recordings[0].copyFolder + QStringLiteral("/../../../..");
    // Braking alone; the range ends with the whole second 09:58:12.
    EventsRun run = Events({card, QStringLiteral("--driving"), QStringLiteral("0x20"), QStringLiteral("--to"),
                      QStringLiteral("2024-03-15 09:58:12")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.rows, (std::vector<Row>{{"2024-03-15 09:58:12", "BRAKE", "", "Brake", "EVENT"}}));
    // From the next second on, the braking of minute 0 is out; minute 4 has none.
    run = Events({card, QStringLiteral("--driving"), QStringLiteral("32"), QStringLiteral("--from"),
                  QStringLiteral("2024-03-15 09:58:13")});
    EXPECT_TRUE(run.rows.empty());
    // Signals alone, 2 minutes: the right and the left indicator each minute.
    run = Events({card, QStringLiteral("--signal"), QStringLiteral("15"), QStringLiteral("--from"),
                  QStringLiteral("2024-03-15 09:59:00"), QStringLiteral("--to"), QStringLiteral("2024-03-15 10:00:59")});
    ASSERT_EQ(run.rows.size(), 4u);
    EXPECT_EQ(run.rows[0], (Row{"2024-03-15 09:59:23", "", "", "R-Turn", "NORMAL"}));
    EXPECT_EQ(run.rows[3], (Row{"2024-03-15 10:00:45", "", "", "L-Turn,Brake", "EVENT"}));
}

TEST(TrkprobeEvents, SearchesFilesGivenAsTheFileList)
{
    const EventsCard& c = Card();
    ASSERT_TRUE(c.card.ok);
    // Given out of order: searched in name-time order.
    const EventsRun run = Events({c.card.recordings[1].mdtPath, c.card.recordings[0].mdtPath});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<Row> all = ExpectedRows(2, QStringLiteral("FILELIST"), QStringLiteral("FILELIST"), kDefaultTitles);
    EXPECT_EQ(run.rows, all);
}

TEST(TrkprobeEvents, RefusesBadCallsAndSaysWhenThereIsNothing)
{
    const EventsCard& c = Card();
    test::TempDir empty;
    const struct {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{}, 2},
        {{c.card.recordings[0].mdtPath, QStringLiteral("--from"), QStringLiteral("2024-02-30 10:00:00")}, 2},
        {{c.card.recordings[0].mdtPath, QStringLiteral("--signal"), QStringLiteral("0x100")}, 2},
        {{c.card.recordings[0].mdtPath, QStringLiteral("--speed"), QStringLiteral("1")}, 2},
        {{empty.path()}, 1},
        // A recording or a card that is not there is no empty result.
        {{empty.file(QStringLiteral("missing_20240315_095800_000.mdt"))}, 1},
        {{empty.file(QStringLiteral("no-such-card"))}, 1},
        {{c.card.recordings[0].mdtPath, empty.file(QStringLiteral("0000000009_20240315_095900_000.mdt"))}, 1},
    };
    for (const auto& k : cases) {
        const EventsRun run = Events(k.args);
        EXPECT_EQ(run.exitCode, k.exitCode) << k.args.join(u' ').toStdString();
        EXPECT_TRUE(run.rows.empty());
        if (k.exitCode == 1 && !k.args.isEmpty() && !QFileInfo::exists(k.args.last())) {
            EXPECT_TRUE(run.err.contains(k.args.last())) << run.err.toStdString();
        }
    }
}

}  // namespace
