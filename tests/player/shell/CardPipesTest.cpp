// Every place where the player reads a file of a card, and what each does
// with a named pipe there: it must read it as a missing file and return at
// once. Opening a pipe for reading waits for a writer, which froze the
// player for good.
#include "common/Profile.h"
#include "player/control/HXMemo.h"
#include "player/core/IndexFileReader.h"
#include "player/core/MediaDataReader.h"
#include "player/core/MediaWalker.h"
#include "player/core/MosaicRegions.h"
#include "player/core/RecordTimeTableReader.h"
#include "player/core/RecordingLookup.h"
#include "player/shell/CardInfo.h"
#include "player/shell/RecordingRows.h"
#include "tests/support/NamedPipe.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace tl {
namespace {

struct Card {
    QString root;
    QStringList mdt, mdx;  // as the generator wrote them, intact or not
    // The memo and its mask lie in the card's backup folder, while maskIni lies beside the first
    // recording; the mask reader goes through both .ini files.
    QString memo, memoIni, maskIni;
};

// The fields are not zero-padded; the text serves only for comparing one read with another.
QString TimeText(const SYSTEMTIME& t)
{
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
        .arg(t.wYear).arg(t.wMonth).arg(t.wDay).arg(t.wHour).arg(t.wMinute).arg(t.wSecond).arg(t.wMilliseconds);
}

// Puts every title into one string, so a change in any of them shows up as a different result.
QString TitlesText(const CardTitles& t)
{
    QStringList parts{QString::number(t.preEventSeconds)};
    for (const QString& s : t.cameras)
        parts << s;
    for (const QString& s : t.alarmIn)
        parts << s;
    for (const QString& s : t.alarmOut)
        parts << s;
    for (const QString& s : t.signal)
        parts << s;
    return parts.join(u'|');
}

// Drops the folder from each path and joins the file name to the row's text. The rows are made
// from a copy, so the caller's list cannot change.
QString RowsText(const QStringList& paths, int displayTime)
{
    QStringList copy = paths;
    QStringList out;
    for (const RecordingRow& r : MakeRecordingRows(copy, RowOptions{0, displayTime}))
        out << r.path.mid(r.path.lastIndexOf(u'/') + 1) + r.text;
    return out.join(u';');
}

// The readers, one per place that opens a card file, each with what it made
// of the card.
struct CardReader {
    const char* what;
    std::function<QString(const Card&)> read;
};

// The order matters: ReadAll returns its results in this order, and the end of the test looks up
// the version at index 1 and the name-time rows at index 2. A new reader belongs at the end, or
// those indexes must move with it.
const std::vector<CardReader>& CardReaders()
{
    static const std::vector<CardReader> readers{
        {"card titles (config/setting.ini)", [](const Card& c) { return TitlesText(ReadCardTitles(c.root)); }},
        {"recorder version (device_info/version.ini)", [](const Card& c) { return ReadRecorderVersion(c.root); }},
        {"recording list rows (name times, headers of untimed names)",
         [](const Card& c) {
             // The lists are built anew on every read, so a file that was moved away or replaced
             // by a pipe also passes through the folder scan, not just through the row headers.
             const CardRecordings lists = BuildRecordingLists(c.root);
             return RowsText(lists.normal, 0) + u'#' + RowsText(lists.event, 0);
         }},
        {"recording list rows (header times)",
         [](const Card& c) {
             const CardRecordings lists = BuildRecordingLists(c.root);
             return RowsText(lists.normal, 1) + u'#' + RowsText(lists.event, 1);
         }},
        {"row header time",
         [](const Card& c) {
             QStringList out;
             for (const QString& mdt : c.mdt)
                 out << TimeText(ReadIndexEndTime(mdt));
             return out.join(u';');
         }},
        {"index start time",
         [](const Card& c) {
             QStringList out;
             for (const QString& mdt : c.mdt)
                 out << TimeText(ReadIndexStartTime(mdt));
             return out.join(u';');
         }},
        {"calendar day (media/DAY/*.rtt)",
         [](const Card& c) {
             // Zeroed first because the whole table is hashed whether or not the day could be
             // read. Without that, bytes left untouched by a failed read could differ between two
             // runs that should match.
             RttDayTable table{};
             // The same day as the card's start time in SetUpTestSuite; the two have to change
             // together.
             ReadRttDay(c.root, 2024, 3, 15, table);
             return QString::fromLatin1(QCryptographicHash::hash(
                 QByteArrayView(reinterpret_cast<const char*>(&table), sizeof table), QCryptographicHash::Sha1).toHex());
         }},
        {"frame index (.mdx)",
         [](const Card& c) {
             QStringList out;
             for (const QString& mdx : c.mdx) {
                 // A fresh reader for each file, so the state and record count of one index cannot
                 // carry over to the next.
                 IndexFileReader reader;
                 reader.Open(mdx);
                 out << QStringLiteral("%1/%2").arg(int(reader.GetState())).arg(reader.RecordCount());
             }
             return out.join(u';');
         }},
        {"media data (.mdt)",
         [](const Card& c) {
             QStringList out;
             for (const QString& mdt : c.mdt) {
                 MediaDataReader reader;
                 out << QString::number(reader.Open(mdt));
             }
             return out.join(u';');
         }},
        {"media walk (index rebuild, .mdt)",
         [](const Card& c) {
             QStringList out;
             for (const QString& mdt : c.mdt) {
                 const WalkResult walk = WalkMediaFile(mdt);
                 out << QStringLiteral("%1/%2").arg(walk.usable).arg(walk.records.size());
             }
             return out.join(u';');
         }},
        {"memo of a backed-up recording",
         [](const Card& c) {
             CHXMemo memo;
             return QString::number(memo.LoadMemoFile(c.memo));
         }},
        {"privacy mask beside a memo or a recording (.ini)",
         [](const Card& c) {
             QStringList out;
             for (const QString& ini : {c.memoIni, c.maskIni}) {
                 MosaicRegions mask{};
                 out << QString::number(GetPrivateProfileStruct(u"GUI", u"MOSAIC", &mask, sizeof mask, ini));
             }
             return out.join(u';');
         }},
    };
    return readers;
}

// One result per reader, at the reader's own index, which lets two runs be compared entry by
// entry.
QStringList ReadAll(const Card& card)
{
    QStringList out;
    for (const CardReader& r : CardReaders())
        out << r.read(card);
    return out;
}

class CardPipes : public testing::Test {
protected:
    // Runs once before the suite's tests, so the card is generated a single time and the test has
    // to put back whatever it moves.
    static void SetUpTestSuite()
    {
        s_dir = new test::TempDir;
        samplecard::SampleCardOptions o;
        o.outDir = s_dir->file(QStringLiteral("card"));
        // Two ten-second recordings, 09:59:50 to 10:00:00 and 10:00:00 to 10:00:10, so the card
        // crosses a full hour.
        o.start = QStringLiteral("2024-03-15 09:59:50");
        o.durationSeconds = 20;
        o.recordingSeconds = 10;
        o.channels = 1;
        o.fps = 2;
        o.width = 64;
        o.height = 48;
        const auto written = samplecard::WriteSampleCard(o);
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        s_card = new Card;
        s_card->root = o.outDir;
        for (const auto& rec : written.recordings) {
            s_card->mdt << rec.mdtPath;
            // A recording may come without an index file; an empty path would only make the index
            // reader open nothing.
            if (!rec.mdxPath.isEmpty())
                s_card->mdx << rec.mdxPath;
        }
        // Fatal, since front() is called on this list further down and must not meet an empty one.
        ASSERT_FALSE(s_card->mdt.isEmpty());
        const QString memoText = QStringLiteral("Trip\r\nmemo\r\n");
        // The bytes FF FE mark UTF-16 in little-endian order, and utf16() supplies the text in the
        // machine's own order. The 12 characters take 24 bytes, 26 with the mark.
        QByteArray memo("\xFF\xFE", 2);
        memo.append(reinterpret_cast<const char*>(memoText.utf16()), memoText.size() * 2);
        s_card->memo = s_dir->write(QStringLiteral("card/backup/0001.txt"), memo);
        s_card->memoIni = s_dir->write(QStringLiteral("card/backup/0001.ini"), "[GUI]\r\nMOSAIC=00\r\n");
        const QString mdt = s_card->mdt.front();
        // Cuts the four characters of the extension, so a recording x.mdt gets its mask as x.ini
        // in the same folder.
        s_card->maskIni = mdt.left(mdt.size() - 4) + QStringLiteral(".ini");
        QFile mask(s_card->maskIni);
        ASSERT_TRUE(mask.open(QIODevice::WriteOnly));
        mask.write("[GUI]\r\nMOSAIC=00\r\n");
    }
    // Also fits a setup that stopped early: s_card is then still null, and deleting null does
    // nothing.
    static void TearDownTestSuite()
    {
        delete s_card;
        delete s_dir;
        s_card = nullptr;
        s_dir = nullptr;
    }

    static test::TempDir* s_dir;
    static Card* s_card;
};

test::TempDir* CardPipes::s_dir = nullptr;
Card* CardPipes::s_card = nullptr;

// Takes each file of the card in turn: moves it away, notes what the readers make of its absence,
// puts a pipe in its place and expects the same results without a wait. The file then returns
// before the next one is taken.
TEST_F(CardPipes, EveryCardFileAsANamedPipeReadsAsMissingAndNothingWaits)
{
    const Card& card = *s_card;
    QStringList files;
    // The names are gathered before anything moves, as the loop below changes the very folders
    // this walks. Sorting them gives every run the same order.
    for (QDirIterator it(card.root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    files.sort();
    // A pipe named like a recording but with no time in its name: the list
    // would read its header.
    const QString untimed = QFileInfo(card.mdt.front()).path() + QStringLiteral("/clip.mdt");
    files << untimed;
    // Guards against a walk that finds next to nothing, which would let the loop pass without
    // testing much.
    ASSERT_GE(files.size(), 10);

    const QStringList intact = ReadAll(card);
    // A folder outside the card, so the file set aside does not turn up in the card's own
    // recording lists. One name is enough because only one file is away at a time.
    test::TempDir aside;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString kept = aside.file(QStringLiteral("kept"));
        // False only for the untimed clip, which was never on the card; it has nothing to set
        // aside and nothing to bring back.
        const bool exists = QFileInfo::exists(file);
        if (exists) {
            ASSERT_TRUE(QFile::rename(file, kept));
        }
        const QStringList missing = ReadAll(card);
        ASSERT_TRUE(test::MakeNamedPipe(file));
        QStringList piped;
        EXPECT_TRUE(test::ReturnsWithoutWaiting([&] { piped = ReadAll(card); }, {file}))
            << "a reader waited on the pipe";
        // Fatal, because the loop below indexes both lists; if the reading had not finished, piped
        // could still be empty.
        ASSERT_EQ(piped.size(), missing.size());
        for (std::size_t i = 0; i < CardReaders().size(); ++i)
            EXPECT_EQ(piped[qsizetype(i)].toStdString(), missing[qsizetype(i)].toStdString()) << CardReaders()[i].what;
        // The pipe has to go first: QFile::rename does not overwrite an existing target, so the
        // real file could not return.
        ASSERT_TRUE(QFile::remove(file));
        if (exists) {
            ASSERT_TRUE(QFile::rename(kept, file));
        }
    }
    // Everything back in place reads as before.
    EXPECT_EQ(ReadAll(card), intact);
    // And the card's files were really read: a missing file changes something.
    EXPECT_FALSE(intact[1].isEmpty());
    EXPECT_TRUE(intact[2].contains(QStringLiteral(".mdt"))) << intact[2].toStdString();
}

}  // namespace
}  // namespace tl
