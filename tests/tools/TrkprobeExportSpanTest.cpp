// trkprobe export of a span: the video export as the player's dialog runs
// it, from the recording named on through the recordings after it on the
// card, read back with ffprobe.
#include "tests/support/FullDisk.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include "common/LangText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace {

using tl::test::RunProgram;

// The program is looked for in the folder of the test binary, so both must be built into the same
// place. applicationDirPath needs a live QCoreApplication, so call this from running tests and not
// from a static initialiser.
QString Trkprobe()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/trkprobe");
}

// Two 60-second recordings of one 160 x 120 camera at 10 frames a second.
struct Card {
    // The paths in result point into this folder, so the two are kept in one object and share one
    // lifetime.
    tl::test::TempDir dir;
    tl::samplecard::SampleCardResult result;
};

// Writes the card on the first call and hands the same one to later callers, because making it is
// slow work to repeat per test. Tests must only read it; one that damages recordings has to write
// its own card, as the last test here does. A failed write is not noticed here: SetUp checks
// result.ok.
const Card& SharedCard()
{
    static const std::unique_ptr<Card> card = [] {
        auto c = std::make_unique<Card>();
        tl::samplecard::SampleCardOptions o;
        o.outDir = c->dir.file(QStringLiteral("card"));
        o.start = QStringLiteral("2024-03-15 10:00:00");
        // 120 seconds cut every 60 give two recordings, from 10:00:00 and from 10:01:00, with 600
        // frames each at 10 frames a second. The spans and counts expected below rest on these
        // numbers.
        o.durationSeconds = 120;
        o.recordingSeconds = 60;
        o.channels = 1;
        o.fps = 10;
        o.width = 160;
        o.height = 120;
        c->result = tl::samplecard::WriteSampleCard(o);
        return c;
    }();
    return *card;
}

// "video frames,video seconds,audio codec" as ffprobe finds them.
struct Probed {
    // These defaults stay when ffprobe finds no such stream or gives no JSON, so an unreadable
    // file shows as 0 frames and an empty audio name.
    int frames = 0;
    double seconds = 0;
    QString audio;
};

// Runs ffprobe and picks the figures out of its JSON. The exit status is not looked at; a failed
// run leaves the defaults, so a caller that expects no sound should check the frame count too.
// With -count_frames ffprobe reads the stream through and counts what it decodes instead of
// relying on the container's header.
Probed Probe(const QString& file)
{
    Probed p;
    const auto r = RunProgram({QStandardPaths::findExecutable(QStringLiteral("ffprobe")), "-v", "error",
                               "-count_frames", "-show_streams", "-of", "json", file},
                              {.timeoutMs = 120000});
    for (const auto v : QJsonDocument::fromJson(r.out).object()[QStringLiteral("streams")].toArray()) {
        const QJsonObject s = v.toObject();
        if (s[QStringLiteral("codec_type")].toString() == QLatin1String("video")) {
            p.frames = s[QStringLiteral("nb_read_frames")].toString().toInt();
            p.seconds = s[QStringLiteral("duration")].toString().toDouble();
        } else if (s[QStringLiteral("codec_type")].toString() == QLatin1String("audio")) {
            p.audio = s[QStringLiteral("codec_name")].toString();
        }
    }
    return p;
}

class TrkprobeExportSpan : public ::testing::Test {
protected:
    // The skip comes before the first use of SharedCard, so a machine without ffprobe doesn't
    // generate the card for nothing. The size is asserted before recordings[0] is read, and a
    // fatal failure here keeps the test body from running.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            GTEST_SKIP() << "ffprobe not installed";
        ASSERT_TRUE(SharedCard().result.ok) << qPrintable(SharedCard().result.error);
        ASSERT_EQ(SharedCard().result.recordings.size(), 2u);
        mdt = SharedCard().result.recordings[0].mdtPath;
    }
    // Builds an export call that starts at the card's first recording; more is appended after the
    // output name, so an empty list gives the export of the whole recording.
    QStringList Command(const QString& out, const QStringList& more) const
    {
        return QStringList{Trkprobe(), QStringLiteral("export"), mdt, QStringLiteral("--mp4"), out} + more;
    }
    // Each test gets a new fixture and with it its own folder, which lets a test expect exact file
    // names or an empty folder.
    tl::test::TempDir tmp;
    QString mdt;
};

// The span takes the 60 seconds of the first recording and 30 of the second, so 90 x 10 = 900
// frames are expected.
TEST_F(TrkprobeExportSpan, NinetySecondsAcrossTwoRecordings)
{
    const QString out = tmp.file(QStringLiteral("span.mp4"));
    const auto r = RunProgram(Command(out, {QStringLiteral("--seconds"), QStringLiteral("90")}), {.timeoutMs = 300000});
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    const QJsonObject report = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(report[QStringLiteral("recordings")].toInt(), 2);
    EXPECT_EQ(report[QStringLiteral("frameRate")].toInt(), 10);
    EXPECT_EQ(report[QStringLiteral("audioChannel")].toInt(), 0);
    EXPECT_EQ(report[QStringLiteral("out")].toString(), out);
    const Probed p = Probe(out);
    EXPECT_NEAR(p.seconds, 90.0, 0.2);
    EXPECT_NEAR(p.frames, 900, 1);
    // The count against the span may be one frame off, but the program's own report must match the
    // frames in the file exactly.
    EXPECT_EQ(report[QStringLiteral("videoFrames")].toInt(), p.frames);
    EXPECT_EQ(p.audio, QStringLiteral("aac"));
}

TEST_F(TrkprobeExportSpan, OptionsChooseTheSpanAndTheSound)
{
    // From a given second, without sound; a second export of the same name
    // gets a new one.
    const QString out = tmp.file(QStringLiteral("part.mp4"));
    // Both rounds ask for the same path, so the order of the names matters: the first round
    // creates part.mp4, and the second finds it there and must write part-1.mp4 beside it.
    for (const char* expected : {"part.mp4", "part-1.mp4"}) {
        const auto r = RunProgram(Command(out, {QStringLiteral("--from"), QStringLiteral("2024-03-15 10:00:55"),
                                                QStringLiteral("--seconds"), QStringLiteral("10"),
                                                QStringLiteral("--no-audio")}));
        ASSERT_EQ(r.exitCode, 0) << r.describe();
        const QJsonObject report = QJsonDocument::fromJson(r.out).object();
        EXPECT_EQ(report[QStringLiteral("firstFrame")].toString(), QStringLiteral("2024-03-15 10:00:55"));
        // 10 seconds from 10:00:55 are 5 from each recording, which gives two recordings and 100
        // frames.
        EXPECT_EQ(report[QStringLiteral("recordings")].toInt(), 2);
        // The file is probed under the name reported, not under out, which in the second round is
        // still the first round's file.
        const QString written = report[QStringLiteral("out")].toString();
        EXPECT_EQ(QFileInfo(written).fileName(), QString::fromLatin1(expected));
        const Probed p = Probe(written);
        EXPECT_NEAR(p.frames, 100, 1);
        EXPECT_TRUE(p.audio.isEmpty());
    }
    // Without --seconds: 30 seconds, no further than the recording's last frame.
    const auto tail = RunProgram(Command(tmp.file(QStringLiteral("tail.mp4")),
                                         {QStringLiteral("--from"), QStringLiteral("2024-03-15 10:00:50")}));
    ASSERT_EQ(tail.exitCode, 0) << tail.describe();
    // From 10:00:50 the recording has 10 seconds left, so the default of 30 is cut to 10 even
    // though a second recording follows on the card.
    EXPECT_EQ(QJsonDocument::fromJson(tail.out).object()[QStringLiteral("spanSeconds")].toInt(), 10);

    // Bad calls and a span with nothing to export.
    EXPECT_EQ(RunProgram(Command(out, {QStringLiteral("--from"), QStringLiteral("10:00")})).exitCode, 2);
    // A time without its date and a span of zero seconds are errors of the call, with status 2; a
    // valid call that cannot deliver ends with 1.
    EXPECT_EQ(RunProgram(Command(out, {QStringLiteral("--seconds"), QStringLiteral("0")})).exitCode, 2);
    // The card ends at 10:02:00, so a start at 11:00:00 is well formed but has no frame behind it.
    const auto none = RunProgram(Command(tmp.file(QStringLiteral("none.mp4")),
                                         {QStringLiteral("--from"), QStringLiteral("2024-03-15 11:00:00")}));
    EXPECT_EQ(none.exitCode, 1) << none.describe();
    EXPECT_EQ(QJsonDocument::fromJson(none.out).object()[QStringLiteral("code")].toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("none.mp4"))));
}

TEST_F(TrkprobeExportSpan, AFullDiskIsOutOfSpaceAndLeavesNoFile)
{
    QString output;
    const int status = tl::test::RunProgramWithFileSizeLimit(
        50000, tmp.path(), Command(tmp.file(QStringLiteral("full.mp4")), {QStringLiteral("--seconds"), QStringLiteral("60")}),
        &output, true);
    EXPECT_EQ(status, 1) << qPrintable(output);
    // Other text may come before the report in the captured output, so parsing starts at the first
    // brace.
    const QJsonObject report = QJsonDocument::fromJson(output.mid(output.indexOf(u'{')).toUtf8()).object();
    EXPECT_TRUE(report[QStringLiteral("outOfSpace")].toBool()) << qPrintable(output);
    EXPECT_EQ(report[QStringLiteral("code")].toInt(), 3);
    // Hidden files are listed as well, so a partial file left under a dot name would also fail the
    // test.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(TrkprobeExportSpan, FrameSavesTheStillAsTheStillExportDoes)
{
    const QString png = tmp.file(QStringLiteral("f.png"));
    const auto r = RunProgram({Trkprobe(), QStringLiteral("frame"), mdt, QStringLiteral("--index"),
                               QStringLiteral("15"), QStringLiteral("--out"), png, QStringLiteral("--still"),
                               tmp.path()});
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    const QString still = QJsonDocument::fromJson(r.out).object()[QStringLiteral("still")].toString();
    // Frame 15 at 10 frames a second lies 1.5 seconds in, so the name carries the second 10:00:01.
    EXPECT_EQ(QFileInfo(still).fileName(), QStringLiteral("20240315_100001_1.jpg"));
    const QImage jpeg(still);
    // An image that failed to load has size 0 x 0, so this also proves that the still can be
    // decoded.
    EXPECT_EQ(jpeg.size(), QSize(160, 120));
}

TEST_F(TrkprobeExportSpan, FramesStillStampsTheRecordingsIdsInTheLanguagesWords)
{
    // The ids to expect are read from the recording through the index command, so the stamp is
    // compared with what the program itself finds there. An empty vehicle id would make the
    // comparison below hollow, hence the assertion.
    const auto index = RunProgram({Trkprobe(), QStringLiteral("index"), mdt});
    ASSERT_EQ(index.exitCode, 0) << index.describe();
    const QJsonObject ids = QJsonDocument::fromJson(index.out).object();
    const QString vehicle = ids[QStringLiteral("vehicleId")].toString();
    const QString driver = ids[QStringLiteral("driverId")].toString();
    ASSERT_FALSE(vehicle.isEmpty());
    ASSERT_EQ(driver, QStringLiteral("D-0001 KIM MINJUN"));

    tl::test::TempDir stills;
    const auto r = RunProgram({Trkprobe(), QStringLiteral("frame"), mdt, QStringLiteral("--index"),
                               QStringLiteral("15"), QStringLiteral("--out"), stills.file(QStringLiteral("f.png")),
                               QStringLiteral("--still"), stills.path()});
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    const QJsonObject report = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(report[QStringLiteral("languageFile")].toString(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/zodirovulang_en.ini"));
    QStringList stamp;
    for (const auto line : report[QStringLiteral("stamp")].toArray())
        stamp << line.toString();
    const QString lines = stamp.join(u'|');

    // The identity lines: the English words, then the recording's ids.
    tl::LoadLanguageFile(0, tl::LangProgram::Player, QCoreApplication::applicationDirPath());
    const QString vehicleWord = tl::GetLangText(u"GUI", u"VEHICLEID");
    const QString driverWord = tl::GetLangText(u"GUI", u"USERID");
    const QString speedWord = tl::GetLangText(u"GUI", u"KMPH");
    // The language texts are shared by the whole process. The three words are held in strings by
    // now, so loading from a folder that isn't there keeps later tests from depending on the texts
    // loaded here.
    tl::LoadLanguageFile(0, tl::LangProgram::Player, QStringLiteral("/nonexistent"));
    // If the lookup had only handed back its key, the expected line would contain the key as well
    // and a stamp full of keys could pass.
    ASSERT_NE(vehicleWord, QStringLiteral("VEHICLEID"));
    EXPECT_TRUE(stamp.contains(vehicleWord + QStringLiteral(" : ") + vehicle)) << lines.toStdString();
    EXPECT_TRUE(stamp.contains(driverWord + QStringLiteral(" : ") + driver)) << lines.toStdString();
    // The other words of the stamp are words too: no key left in it.
    EXPECT_TRUE(stamp.contains(speedWord)) << lines.toStdString();
    // The match is case-sensitive and looks for parts of a line: COURSE_ catches keys such as
    // COURSE_E and COURSE_NW with one entry.
    for (const QString& line : stamp)
        for (const char* key : {"VEHICLEID", "USERID", "KMPH", "MPH", "COURSE_"})
            EXPECT_FALSE(line.contains(QLatin1String(key))) << line.toStdString();

    // The saved still is the picture those lines were drawn into.
    const QString still = report[QStringLiteral("still")].toString();
    EXPECT_EQ(QFileInfo(still).fileName(), QStringLiteral("20240315_100001_1.jpg"));
    EXPECT_EQ(QImage(still).size(), QSize(160, 120));
}

TEST_F(TrkprobeExportSpan, TheWholeRecordingFormTakesChannelZerosSoundAndTheLanguageTexts)
{
    // A fresh machine: no viewer settings anywhere.
    tl::test::TempDir home;
    // The child keeps the rest of the environment, such as the search path, and only the two
    // variables that lead to a user's settings point into the empty folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
    // The empty list exports the whole recording and the other a span of 5 seconds; both forms
    // must choose the same sound and language file.
    for (const QStringList& more : {QStringList{}, QStringList{QStringLiteral("--seconds"), QStringLiteral("5")}}) {
        SCOPED_TRACE(more.isEmpty() ? "whole recording" : "span");
        // The two rounds need different names. With one name the second export would be renamed,
        // and Probe(out) would read the first round's file again.
        const QString out = tmp.file(more.isEmpty() ? QStringLiteral("whole.mp4") : QStringLiteral("span5.mp4"));
        const auto r = RunProgram(Command(out, more), {.timeoutMs = 300000, .environment = env});
        ASSERT_EQ(r.exitCode, 0) << r.describe();
        const QJsonObject report = QJsonDocument::fromJson(r.out).object();
        EXPECT_EQ(report[QStringLiteral("audioChannel")].toInt(), 0);
        EXPECT_EQ(Probe(out).audio, QStringLiteral("aac"));
        // The stamp's words come from the English file beside the program,
        // whose texts are words, not keys.
        const QString language = report[QStringLiteral("languageFile")].toString();
        EXPECT_EQ(language, QCoreApplication::applicationDirPath() + QStringLiteral("/zodirovulang_en.ini"));
        tl::LoadLanguageFile(0, tl::LangProgram::Player, QCoreApplication::applicationDirPath());
        for (const char16_t* key : {u"COURSE_E", u"COURSE_NW", u"KMPH", u"VEHICLEID", u"USERID"}) {
            const QString text = tl::GetLangText(u"GUI", key);
            EXPECT_FALSE(text.isEmpty()) << QString::fromUtf16(key).toStdString();
            EXPECT_NE(text, QString::fromUtf16(key));
        }
        // Undone at the end of each round, which is why the load above stands inside the loop.
        tl::LoadLanguageFile(0, tl::LangProgram::Player, QStringLiteral("/nonexistent"));
    }
}

// This test empties files, so it writes its own small card instead of using the shared one. It
// doesn't need ffprobe either and so stays outside the fixture that skips without it.
TEST(TrkprobeSpanJobs, AListedRecordingThatCannotBeReadFailsTheExportsAndLeavesNoFile)
{
    // Three recordings of twenty seconds; the second is listed but its
    // files have lost their bytes (as on a card pulled mid-write).
    tl::test::TempDir dir;
    tl::samplecard::SampleCardOptions o;
    o.outDir = dir.file(QStringLiteral("card"));
    o.start = QStringLiteral("2024-03-15 10:00:00");
    o.durationSeconds = 60;
    o.recordingSeconds = 20;
    o.channels = 1;
    o.fps = 5;
    o.width = 64;
    o.height = 48;
    const auto card = tl::samplecard::WriteSampleCard(o);
    ASSERT_TRUE(card.ok) << qPrintable(card.error);
    ASSERT_EQ(card.recordings.size(), 3u);
    const auto& lost = card.recordings[1];
    // Cutting the files to zero bytes keeps their names in the folder, so the recording is still
    // listed but has nothing to read.
    for (const QString& path : {lost.mdtPath, lost.mdxPath})
        ASSERT_TRUE(QFile::resize(path, 0));
    const QString first = card.recordings[0].mdtPath;

    tl::test::TempDir out;
    // 50 seconds from 10:00:00 reach into the third recording, with the lost one, 10:00:20 to
    // 10:00:40, in the middle. The export has to fail and name that file, not close the gap
    // silently.
    const auto video = RunProgram({Trkprobe(), QStringLiteral("export"), first, QStringLiteral("--mp4"),
                                   out.file(QStringLiteral("v.mp4")), QStringLiteral("--seconds"), QStringLiteral("50")},
                                  {.timeoutMs = 300000});
    EXPECT_EQ(video.exitCode, 1) << video.describe();
    EXPECT_TRUE(QJsonDocument::fromJson(video.out).object()[QStringLiteral("error")].toString().contains(
        QFileInfo(lost.mdtPath).fileName()))
        << video.describe();
    const auto meta = RunProgram({Trkprobe(), QStringLiteral("meta"), first, QStringLiteral("--seconds"),
                                  QStringLiteral("50"), QStringLiteral("--csv"), out.file(QStringLiteral("m.csv")),
                                  QStringLiteral("--kml"), out.file(QStringLiteral("m.kml"))});
    EXPECT_EQ(meta.exitCode, 1) << meta.describe();
    const QJsonObject metaReport = QJsonDocument::fromJson(meta.out).object();
    for (const char* format : {"csv", "kml"})
        EXPECT_FALSE(metaReport[QLatin1String(format)].toObject()[QStringLiteral("done")].toBool()) << format;
    // One look at the folder covers the video, the CSV and the KML. It must come before the next
    // export, which does write a file there.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // A span that ends before the lost recording is whole.
    const auto before = RunProgram({Trkprobe(), QStringLiteral("export"), first, QStringLiteral("--mp4"),
                                    out.file(QStringLiteral("ok.mp4")), QStringLiteral("--seconds"), QStringLiteral("10")},
                                   {.timeoutMs = 300000});
    // 10 seconds end inside the first recording's 20, so the damaged one is not needed and must
    // not spoil the export.
    EXPECT_EQ(before.exitCode, 0) << before.describe();
}

}  // namespace
