#include "tests/tools/SampleCardSupport.h"

#include "tools/trkprobe/Probe.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace tl;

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
    EXPECT_TRUE(trkprobe::ListOutput({dir.path()}, &code).empty());
    EXPECT_EQ(code, 1);
    trkprobe::ListOutput({}, &code);
    EXPECT_EQ(code, 2);
    trkprobe::ListOutput({dir.path(), QStringLiteral("--bogus")}, &code);
    EXPECT_EQ(code, 2);

    // Single recordings: the FILELIST tab.
    const QString a = dir.write(QStringLiteral("0000000002_20240315_100000_001.mdt"), {});
    const QString b = dir.write(QStringLiteral("0000000001_20240315_090000_001.mdt"), {});
    const auto lines = Lines(trkprobe::ListOutput({a, b}, &code));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["tab"].toString(), QStringLiteral("FILELIST"));
    EXPECT_EQ(lines[0]["name"].toString(), QStringLiteral("0000000001_20240315_090000_001.mdt"));
    EXPECT_EQ(lines[0]["text"].toString(), QStringLiteral(" 1,  2024.03.15 09:00:00"));
}

}  // namespace
