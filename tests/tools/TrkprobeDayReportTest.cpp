// trkprobe dayreport on the day of driving logs samplecard writes: one A4
// portrait page whose text holds the day's total score, letters and distance
// as trkprobe drv gives them, at their places on the page; bad calls fail
// cleanly.
#include "tests/player/export/print/PrintSupport.h"
#include "tests/tools/DrivingDaySupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPtX = 595.2756 / 900.0;  // points of an A4 sheet per page unit
constexpr double kPtY = 841.8898 / 1270.0;

class TrkprobeDayReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!tl::test::HavePoppler())
            GTEST_SKIP() << "poppler-utils not installed";
        ASSERT_TRUE(logs.error.empty()) << logs.error;
        ASSERT_EQ(files.size(), 24);
    }
    static QJsonObject Run(const char* command, QStringList args, int exitCode = 0)
    {
        return tl::test::RunTrkprobe(command, std::move(args), exitCode);
    }

    const tl::test::DrivingDayCard& logs = tl::test::SharedDrivingDay();
    const QStringList& files = logs.files;  // the 24 logs of the day
    tl::test::TempDir tmp;
};

// The word starting with text nearest to page row y.
const tl::test::PdfWord* Near(const std::vector<tl::test::PdfWord>& words, const QString& text, int y)
{
    const tl::test::PdfWord* best = nullptr;
    for (const auto& w : words)
        if (w.text.startsWith(text) &&
            (!best || std::abs(w.yMin - y * kPtY) < std::abs(best->yMin - y * kPtY)))
            best = &w;
    return best;
}

TEST_F(TrkprobeDayReport, OnePageWithTheDaysScoresLettersAndDistance)
{
    for (const QString& display : {QStringLiteral("1"), QStringLiteral("0")}) {
        SCOPED_TRACE(qPrintable(display));
        const QJsonObject drv = Run("drv", QStringList{"--speed-display", display} + files);
        const QString pdf = tmp.file(QStringLiteral("day%1.pdf").arg(display));
        const QJsonObject r =
            Run("dayreport", QStringList{"--speed-display", display} + files + QStringList{"--pdf", pdf});
        EXPECT_EQ(r["pages"].toInt(), 1);
        EXPECT_TRUE(r["form"].toBool());  // the skin pack's form beside the program
        EXPECT_EQ(r["recordCount"].toInt(), drv["recordCount"].toInt());
        EXPECT_EQ(r["totalScore"].toInt(), drv["totalScore"].toInt());
        EXPECT_EQ(r["letters"].toObject(), drv["letters"].toObject());

        EXPECT_EQ(tl::test::PdfInfo(pdf, "Pages"), "1");
        EXPECT_TRUE(tl::test::PdfInfo(pdf, "Page size").contains("(A4)"));
        EXPECT_EQ(tl::test::PdfInfo(pdf, "Page rot"), "0");
        const auto words = tl::test::PdfWords(pdf);

        // The total score and its letter in the box at the top right.
        const auto* total = Near(words, QString::number(drv["totalScore"].toInt()), 75);
        ASSERT_NE(total, nullptr);
        EXPECT_NEAR((total->xMin + total->xMax) / 2, 815 * kPtX, 2);
        EXPECT_NEAR(total->yMin, 75 * kPtY, 15);
        const QJsonObject letters = drv["letters"].toObject();
        const auto* letter = Near(words, letters["total"].toString(), 150);
        ASSERT_NE(letter, nullptr);
        EXPECT_NEAR((letter->xMin + letter->xMax) / 2, 815 * kPtX, 2);
        EXPECT_NEAR(letter->yMin, 150 * kPtY, 15);
        // The three scores' letters end at x 735 in their rows.
        for (const auto& [key, y] : {std::pair{"safety", 883}, {"economy", 1162}, {"total", 1193}}) {
            const auto* w = Near(words, letters[QLatin1String(key)].toString(), y);
            ASSERT_NE(w, nullptr) << key;
            EXPECT_NEAR(w->xMax, 735 * kPtX, 2) << key;
            EXPECT_NEAR(w->yMin, y * kPtY, 8) << key;
        }
        // The distance in km with the single-precision 0.001, from x 185.
        const QString km = QString::asprintf("%.02f", drv["distance"].toInt() * double(0.001f));
        EXPECT_EQ(r["distance"].toString(), km + QStringLiteral(" Km"));
        const auto* distance = Near(words, km, 154);
        ASSERT_NE(distance, nullptr);
        EXPECT_NEAR(distance->xMin, 185 * kPtX, 2);
        EXPECT_NEAR(distance->yMin, 154 * kPtY, 8);
    }
}

// One record with an impossible time in an hour's log leaves the report as
// the day's own: no page of hour labels, no larger file.
TEST_F(TrkprobeDayReport, AGlitchedRecordLeavesTheReportToTheDay)
{
    const QString clean = tmp.file(QStringLiteral("clean.pdf"));
    Run("dayreport", files + QStringList{"--pdf", clean});
    for (const int at : {0, 1800, 3599}) {
        SCOPED_TRACE(at);
        QStringList day = files;
        day[9] = tl::test::GlitchedCopy(files[9], tmp.file(QStringLiteral("%1/").arg(at) + QFileInfo(files[9]).fileName()),
                                        at, 0xFFFFFFFFu);
        const QString pdf = tmp.file(QStringLiteral("glitched%1.pdf").arg(at));
        EXPECT_EQ(Run("dayreport", day + QStringList{"--pdf", pdf})["recordCount"].toInt(), 86349);
        EXPECT_LT(QFileInfo(pdf).size(), QFileInfo(clean).size() * 11 / 10);
        // The same words on the page: 25 hour labels under the graph, not thousands.
        EXPECT_EQ(tl::test::PdfWords(pdf).size(), tl::test::PdfWords(clean).size());
    }
}

TEST_F(TrkprobeDayReport, BadCallsAndUnreadableLogs)
{
    const QString pdf = tmp.file(QStringLiteral("x.pdf"));
    Run("dayreport", {files[0]}, 2);                                       // no --pdf
    Run("dayreport", {"--pdf", pdf}, 2);                                     // no log
    Run("dayreport", {"--speed-display", "2", files[0], "--pdf", pdf}, 2);  // no such display
    QFile junk(tmp.file(QStringLiteral("junk.drv")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a driving log");
    junk.close();
    const QJsonObject r = Run("dayreport", {junk.fileName(), "--pdf", pdf}, 1);
    EXPECT_FALSE(r["error"].toString().isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    // A folder that does not exist: nothing written, the reason told.
    const QJsonObject w = Run("dayreport", {files[0], "--pdf", tmp.file(QStringLiteral("no/such/x.pdf"))}, 1);
    EXPECT_TRUE(w["error"].toString().contains(QStringLiteral("cannot write")));
}

}  // namespace
