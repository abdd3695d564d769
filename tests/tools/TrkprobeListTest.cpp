/*
 * Checks the rows that trkprobe's list command gives for a whole card, for single recordings and
 * for a card holding named pipes. Most calls go to trkprobe::ListOutput inside the test process,
 * which returns the text and sets an exit code; the pipe test also starts the real program with a
 * time limit. Lines turns either output into one JSON object per row, and the tests compare tab,
 * name, key and text with what the card generator reports. The first test reads a card shared with
 * other tests, while the pipe test writes its own because it replaces files in it.
 */
#include "tests/tools/SampleCardSupport.h"

#include "tools/trkprobe/Probe.h"
#include "tests/support/NamedPipe.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace tl;

// Splits the output at newlines and parses each piece. The empty piece after a final newline is
// skipped. A line that is not valid JSON fails the test but still adds an empty object, so the row
// count stays equal to the number of non-empty lines.
std::vector<QJsonObject> Lines(const std::string& text)
{
    std::vector<QJsonObject> lines;
    for (const QByteArray& line : QByteArray::fromStdString(text).split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        lines.push_back(doc.object());
    }
    return lines;
}

TEST(TrkprobeList, ListsBothTabsOfAGeneratedCardInTimeOrder)
{
    const auto& card = tl::test::SharedTinyCard();
    ASSERT_TRUE(card.result.ok) << qPrintable(card.result.error);
    int code = -1;
    const auto lines = Lines(trkprobe::ListOutput({card.dir.file(QStringLiteral("card")), QStringLiteral("--date-format"), QStringLiteral("2")}, &code));
    EXPECT_EQ(code, 0);
    std::size_t normal = 0, event = 0;
    QString lastKey;
    QString lastTab;
    for (const QJsonObject& l : lines) {
        // Order is checked within a tab only: when the tab changes, the last key is cleared, and
        // since no string sorts before an empty one, the first row of the new tab always passes.
        // Equal keys pass too.
        const QString tab = l["tab"].toString();
        if (tab != lastTab)
            lastKey.clear();
        lastTab = tab;
        (tab == QStringLiteral("NORMAL") ? normal : event) += 1;
        EXPECT_GE(l["key"].toString(), lastKey);  // sorted by name time within a tab
        lastKey = l["key"].toString();
        EXPECT_TRUE(l["name"].toString().endsWith(QStringLiteral(".mdt")));
        EXPECT_TRUE(l["text"].toString().startsWith(u' '));
    }
    // The expected counts come from the generator's own list, so a row that is missing, doubled or
    // put under the wrong tab shows up in one of the two totals.
    std::size_t events = 0;
    for (const auto& rec : card.result.recordings)
        events += rec.event ? 1 : 0;
    EXPECT_EQ(event, events);
    EXPECT_EQ(normal, card.result.recordings.size() - events);
    // Day first: "15.03.2024".
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front()["text"].toString().contains(QStringLiteral("15.03.2024")));
}

TEST(TrkprobeList, AnEmptyFolderAndBadArguments)
{
    tl::test::TempDir dir;
    int code = -1;
    // An empty folder is a proper call with nothing to list and gives 1; no path at all, or an
    // unknown option, is a bad call and gives 2.
    EXPECT_TRUE(trkprobe::ListOutput({dir.path()}, &code).empty());
    EXPECT_EQ(code, 1);
    trkprobe::ListOutput({}, &code);
    EXPECT_EQ(code, 2);
    trkprobe::ListOutput({dir.path(), QStringLiteral("--bogus")}, &code);
    EXPECT_EQ(code, 2);

    // Single recordings: the FILELIST tab.
    const QString a = dir.write(QStringLiteral("0000000002_20240315_100000_001.mdt"), {});
    const QString b = dir.write(QStringLiteral("0000000001_20240315_090000_001.mdt"), {});
    // Both files are empty, so the times in the rows can only come from the names. The later
    // recording is passed first, and the 09:00 one must still come out as row 1. Without
    // --date-format the year stands first.
    const auto lines = Lines(trkprobe::ListOutput({a, b}, &code));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["tab"].toString(), QStringLiteral("FILELIST"));
    EXPECT_EQ(lines[0]["name"].toString(), QStringLiteral("0000000001_20240315_090000_001.mdt"));
    EXPECT_EQ(lines[0]["text"].toString(), QStringLiteral(" 1,  2024.03.15 09:00:00"));
}

TEST(TrkprobeList, NamedPipesOnACardAreNotWaitedOn)
{
    tl::test::TempDir dir;
    const auto written = samplecard::WriteSampleCard(tl::test::TinyCardOptions(dir.file(QStringLiteral("card"))));
    ASSERT_TRUE(written.ok) << qPrintable(written.error);
    const QString card = dir.file(QStringLiteral("card"));
    // The files a list reads, and a pipe named like a recording with no time
    // in its name (its row would come from its header).
    QStringList pipes{card + QStringLiteral("/device_info/version.ini"), card + QStringLiteral("/config/setting.ini")};
    // The regular file has to go first, because a pipe cannot be made under a name that is taken.
    for (const QString& pipe : pipes)
        ASSERT_TRUE(QFile::remove(pipe));
    for (const auto& rec : written.recordings) {
        if (!rec.copyFolder.isEmpty()) {
            pipes << rec.copyFolder + QStringLiteral("/clip.mdt");
            break;
        }
    }
    // Two ini files and one clip.mdt: this also proves that a recording with a copy folder was
    // found, which the uses of pipes[2] below depend on.
    ASSERT_EQ(pipes.size(), 3);
    for (const QString& pipe : pipes)
        ASSERT_TRUE(tl::test::MakeNamedPipe(pipe));

    // As a user runs it: the card lists its recordings and ends, and so does
    // a list of the pipe alone.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/trkprobe");
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // does here. The limit of 30 seconds turns such a hang into a failed check.
    const auto listed = tl::test::RunProgram({program, QStringLiteral("list"), card}, {.timeoutMs = 30000});
    EXPECT_FALSE(listed.timedOut);
    EXPECT_EQ(listed.exitCode, 0) << listed.describe();
    const auto rows = Lines(listed.out.toStdString());
    EXPECT_EQ(rows.size(), written.recordings.size());
    for (const QJsonObject& row : rows)
        EXPECT_NE(row["name"].toString(), QStringLiteral("clip.mdt"));
    // Only the ending matters here, so any exit code from 0 up is accepted.
    const auto alone = tl::test::RunProgram({program, QStringLiteral("list"), pipes[2]}, {.timeoutMs = 30000});
    EXPECT_FALSE(alone.timedOut);
    EXPECT_GE(alone.exitCode, 0) << alone.describe();

    // The same in this process, watched.
    std::string out;
    int code = -1;
    EXPECT_TRUE(tl::test::ReturnsWithoutWaiting([&] { out = trkprobe::ListOutput({pipes[2]}, &code); }, pipes));
}

}  // namespace
