// trkprobe report: the event report of a generated card's frame printed to a
// PDF file, read back with poppler's tools: one A4 portrait page holding the
// title, the comment and the frame's picture; bad calls fail cleanly.
#include "tests/tools/SampleCardSupport.h"

#include "tests/player/export/print/PrintSupport.h"
#include "tests/support/RunProgram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tl::test::RunProgram;

// The program is looked for in the folder of the running test executable, so both must be built
// into the same place.
QString Trkprobe()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/trkprobe");
}

class TrkprobeReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test starts with mdt still
        // empty.
        if (!tl::test::HavePoppler())
            GTEST_SKIP() << "poppler-utils not installed";
        // This must hold before recordings[0] is indexed: a card that failed may have no
        // recordings.
        ASSERT_TRUE(tl::test::SharedTinyCard().result.ok);
        mdt = tl::test::SharedTinyCard().result.recordings[0].mdtPath;
    }
    tl::test::TempDir tmp;
    QString mdt;
};

TEST_F(TrkprobeReport, OneA4PageWithTitleCommentAndPicture)
{
    const QString pdf = tmp.file(QStringLiteral("report.pdf"));
    // The title mixes ASCII and Korean, so it has to survive the command line, the JSON and the
    // PDF's text alike.
    const QString title = QString::fromUtf8("Gate 3 급정거");
    const QString comment = QStringLiteral("Stopped hard at the gate.\r\nDriver unhurt.");
    const auto r = RunProgram({Trkprobe(), "report", mdt, "--index", "12", "--pdf", pdf, "--title", title,
                               "--comment", comment});
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o["pages"].toInt(), 1);
    EXPECT_EQ(o["title"].toString(), title);
    // The comment's "\r\n" counts as one line break: two lines, not three.
    EXPECT_EQ(o["commentLines"].toArray().size(), 2);

    EXPECT_EQ(tl::test::PdfInfo(pdf, "Pages"), "1");
    EXPECT_TRUE(tl::test::PdfInfo(pdf, "Page size").contains("(A4)")) << qPrintable(tl::test::PdfInfo(pdf, "Page size"));
    EXPECT_EQ(tl::test::PdfInfo(pdf, "Page rot"), "0");
    const QString text = tl::test::PdfText(pdf);
    for (const QString& want : {title, QStringLiteral("Stopped hard at the gate."), QStringLiteral("Driver unhurt.")})
        EXPECT_TRUE(text.contains(want)) << qPrintable(want) << "\n" << qPrintable(text);

    // The frame's picture fills the cell: not the black of a missing picture.
    const QImage page = tl::test::PdfPicture(pdf, 50);
    ASSERT_FALSE(page.isNull());
    // An A4 page is 210 mm wide, so this is pixels per millimetre and the points below do not
    // depend on the picture's resolution. A page 420 pixels wide gives 2, and x = 20 mm falls on
    // pixel 40.
    const double perMm = page.width() / 210.0;
    int lit = 0, samples = 0;
    // x takes 35 values (20 to 190) and y takes 22 (100 to 205), which makes 770 points; at least
    // 386 of them must be lit.
    for (double x = 20; x < 195; x += 5) {
        for (double y = 100; y < 210; y += 5) {
            ++samples;
            const QRgb p = page.pixel(int(x * perMm), int(y * perMm));
            // The brightest of the three channels decides, so a strongly coloured but dark point
            // counts as lit too.
            lit += std::max({qRed(p), qGreen(p), qBlue(p)}) > 24;
        }
    }
    EXPECT_GT(lit, samples / 2);
}

TEST_F(TrkprobeReport, WithoutATitleTheEventReportWordsAreTheTitle)
{
    const QString pdf = tmp.file(QStringLiteral("untitled.pdf"));
    // The --title option is left out here; the replacement must show both in the JSON and on the
    // page.
    const auto r = RunProgram({Trkprobe(), "report", mdt, "--index", "0", "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object()["title"].toString(), "Event report");
    EXPECT_TRUE(tl::test::PdfText(pdf).contains("Event report"));
}

TEST_F(TrkprobeReport, BadCallsFailWithoutAFile)
{
    // The cases share this path, so a file left by one would also fail those after it.
    const QString pdf = tmp.file(QStringLiteral("r.pdf"));
    struct Case {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{"report", mdt, "--index", "12"}, 2},                       // no output
        {{"report", mdt, "--index", "-1", "--pdf", pdf}, 2},
        {{"report", mdt, "--index", "100000", "--pdf", pdf}, 1},    // no such frame
        {{"report", tmp.file("missing.mdt"), "--index", "0", "--pdf", pdf}, 1},
        {{"report", mdt, "--index", "0", "--pdf", tmp.file("no/folder/r.pdf")}, 1},
    };
    for (const Case& c : cases) {
        const auto r = RunProgram(QStringList{Trkprobe()} + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.describe();
        // Code 1 means the call was well formed but could not be carried out, and the JSON must
        // then say why. Code 2 is a wrong call, for which no JSON is asked.
        if (c.exitCode == 1) {
            EXPECT_FALSE(QJsonDocument::fromJson(r.out).object()["error"].toString().isEmpty()) << r.describe();
        }
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}

}  // namespace
