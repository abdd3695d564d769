// The video export dialog (span pickers, checks, the export on its worker
// with the progress bar, the result boxes, cancel), the still export dialog
// and its picture, and the privacy mask editor with what it stores.
#include "player/export/gui/DlgSaveAVI.h"
#include "player/export/gui/DlgSaveJPG.h"
#include "player/export/gui/DlgSetPrivacy.h"
#include "player/export/gui/ExportOverlayBoxes.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "player/control/HXPrivateRgn.h"
#include "player/core/DrawHelpers.h"
#include "player/core/ViewerSettings.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempCard.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tl {
namespace {

// Works the export and privacy dialogs by setting their widgets and calling their slots, then
// checks the files, settings and message boxes that result. The video tests share one recording
// and a fixture that prepares the source; the dialog's exporter hook lets them replace the real
// export to force a result or hold it until cancelled. The still tests compare rendered pictures
// pixel by pixel with the mask applied separately. The privacy tests follow a mask from grid
// clicks through the working copy to the settings and their file, where nothing may change before
// OK. FilesIn lists hidden files too, so a leftover with a dot name would also fail the exact
// comparisons.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// One 40-second recording of one 160 x 120 camera at 10 frames a second.
const test::TempCard& SharedCard()
{
    // Written once and shared by the tests of this program. Forty seconds leave room for a full
    // 30-second span from 5 s in, and for one cut short near the end.
    static const std::unique_ptr<test::TempCard> card = [] {
        samplecard::SampleCardOptions o;
        o.start = QStringLiteral("2024-03-15 10:00:00");
        o.durationSeconds = o.recordingSeconds = 40;
        o.channels = 1;
        o.fps = 10;
        o.width = 160;
        o.height = 120;
        return test::WriteTempCard(o);
    }();
    return *card;
}

// Prepares a source that starts inside the shared recording. firstMs is the recording's start cut
// to a whole second, and the tests measure spans from it. A test may move source.start before it
// builds its dialog.
struct AviFixture : ::testing::Test {
    void SetUp() override
    {
        LoadLanguageFile(0, LangProgram::Player, QStringLiteral("/nonexistent"));
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on
        // recordings[0] and on the opened index.
        ASSERT_TRUE(SharedCard().result.ok);
        settings.aviFolder = out.path();
        CInfoFrameIdx index(FrameIndexSettings{});
        source.recording = SharedCard().result.recordings[0].mdtPath;
        ASSERT_EQ(index.OpenIndex(source.recording), 1);
        firstMs = index.StartMs() / 1000 * 1000;
        source.lastFrameMs = index.EndMs();
        // The odd 480 ms show that the dialog cuts the start to a whole second: the first test
        // expects 5000 from 5480.
        source.start = MsToSystemTime(firstMs + 5480);  // 5 s in, between frames
        source.indexSettings.recordingList = {source.recording};
    }
    static bool WaitIdle(const CDlgSaveAVI& dlg)
    {
        // Handles events while waiting, so progress and the end of the export can reach the
        // dialog; false after 60 seconds.
        return QTest::qWaitFor([&] { return !dlg.Busy(); }, 60000);
    }

    test::TempDir out;
    CViewerSettings settings;
    VideoExportSource source;
    std::int64_t firstMs = 0;
    MessageRecorder boxes;
};

TEST_F(AviFixture, OpensWithThirtySecondsCappedAtTheLastFrame)
{
    {
        CDlgSaveAVI dlg(settings, source);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("SAVEAVI"));
        EXPECT_EQ(SystemTimeToMs(dlg.SpanStart()), firstMs + 5000);
        // The end second is part of the span and runs to its last millisecond: 5000 + 30000 - 1 =
        // 34999, so seconds 5 to 34 make 30.
        EXPECT_EQ(SystemTimeToMs(dlg.SpanEnd()), firstMs + 34999);
        EXPECT_EQ(dlg.SecondsEdit()->text(), QStringLiteral("30"));
        EXPECT_FALSE(dlg.AudioBox()->isChecked());
        EXPECT_FALSE(dlg.CancelButton()->isEnabled());
        EXPECT_EQ(dlg.FolderEdit()->text(), out.path());
        const SYSTEMTIME s = dlg.SpanStart();
        // The proposed name comes from the span's start with two digits for each part after the
        // year: 10:00:05 on 15 March 2024 gives "20240315_100005".
        EXPECT_EQ(dlg.NameEdit()->text(), QString::asprintf("%d%.2d%.2d_%.2d%.2d%.2d", s.wYear, s.wMonth, s.wDay,
                                                            s.wHour, s.wMinute, s.wSecond));

        // Past the last frame or before the start: put back.
        const QTime end = dlg.EndTimeEdit()->time();
        // From second 34, adding 10 gives 44, past the 40-second recording. Taking off 31 gives 3,
        // before the start at 5. Taking off 29 gives 5, the start's own second, which is allowed
        // and counts as 1.
        dlg.EndTimeEdit()->setTime(end.addSecs(10));
        EXPECT_EQ(dlg.EndTimeEdit()->time(), end);
        dlg.EndTimeEdit()->setTime(end.addSecs(-31));
        EXPECT_EQ(dlg.EndTimeEdit()->time(), end);
        dlg.EndTimeEdit()->setTime(end.addSecs(-29));
        EXPECT_EQ(dlg.SecondsEdit()->text(), QStringLiteral("1"));
    }
    // Near the end of the recording the span ends with its last frame.
    source.start = MsToSystemTime(source.lastFrameMs - 10000);
    CDlgSaveAVI dlg(settings, source);
    // Compared in whole seconds. With a last frame at, say, 39.9 s the start 10 s earlier is cut
    // to 29 and the end is 39; both count, which makes 11.
    EXPECT_EQ(SystemTimeToTime(dlg.SpanEnd()), source.lastFrameMs / 1000);
    EXPECT_EQ(dlg.SecondsEdit()->text(), QStringLiteral("11"));
}

TEST_F(AviFixture, ExportWritesTheFileWithProgressThreaded)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
        GTEST_SKIP() << "ffprobe not installed";
    CDlgSaveAVI dlg(settings, source);
    // 30 - 25 leaves 5 seconds, the source of the numbers below: a progress maximum of 5, and 50
    // frames at 10 a second.
    dlg.EndTimeEdit()->setTime(dlg.EndTimeEdit()->time().addSecs(-25));  // 5 seconds
    dlg.AudioBox()->setChecked(true);
    dlg.OverlayBoxes()->Box(kOverlayDateTime)->setChecked(true);
    // Must exist before the start to catch the values as they pass; the bar's value after the
    // export would show just the last one.
    QSignalSpy progress(dlg.ProgressBar(), &QProgressBar::valueChanged);
    dlg.OnStart();
    EXPECT_TRUE(dlg.Busy());
    EXPECT_TRUE(dlg.CancelButton()->isEnabled());
    EXPECT_FALSE(dlg.CloseButton()->isEnabled());
    // Checked before any waiting, so this is the state that OnStart itself sets up.
    EXPECT_EQ(dlg.PercentLabel()->text(), QStringLiteral("0 %"));
    ASSERT_TRUE(WaitIdle(dlg));
    EXPECT_EQ(dlg.ProgressBar()->maximum(), 5);
    bool reachedEnd = false;
    for (const auto& args : progress)
        reachedEnd = reachedEnd || args.at(0).toInt() == 5;
    EXPECT_TRUE(reachedEnd);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown.back().text.startsWith(QStringLiteral("AVIOK"))) << qPrintable(boxes.shown.back().text);
    const QString name = dlg.NameEdit()->text() + QStringLiteral(".mp4");
    // The exact list shows that the export left its finished file and nothing else, not even a
    // hidden one.
    EXPECT_EQ(FilesIn(out.path()), QStringList{name});
    EXPECT_EQ(dlg.LastOutcome().videoFrames, 50);
    EXPECT_GT(dlg.LastOutcome().audioBlocks, 0);
    // The choices stay for the next opening.
    EXPECT_EQ(settings.aviWorkValue, int(kOverlayDateTime));
    // Built on the same settings object, so it shows that the ticks are taken from there.
    CDlgSaveAVI again(settings, source);
    EXPECT_TRUE(again.OverlayBoxes()->Box(kOverlayDateTime)->isChecked());
    EXPECT_FALSE(again.OverlayBoxes()->Box(kOverlayMosaic)->isChecked());
}

TEST_F(AviFixture, ResultsAndChecksShowTheirMessages)
{
    CDlgSaveAVI dlg(settings, source);
    // A blank name and one with a slash, which would point into another folder, are both refused
    // before any export starts.
    for (const char* name : {"   ", "a/b"}) {
        dlg.NameEdit()->setText(QString::fromLatin1(name));
        dlg.OnStart();
        EXPECT_FALSE(dlg.Busy());
        EXPECT_EQ(boxes.shown.back().text, QStringLiteral("ENTERFILENAME"));
    }
    dlg.NameEdit()->setText(QStringLiteral("clip"));
    const struct {
        int code;
        const char* text;
    } cases[] = {{kAviError, "AVIERROR"}, {kAviCancel, "AVICANCEL"}, {kAviOutOfSpace, "AVIOUTOFSPACE"},
                 {kAviOk, "AVIOK"}};
    for (const auto& c : cases) {
        // Returns the wanted code at once and writes no file, so running out of space can be
        // tested without filling a disk. The audio box is not ticked in this test, hence channel
        // 0.
        dlg.exporter = [&](const VideoExportJob& job, const std::atomic<bool>&, const std::function<void(int)>&) {
            EXPECT_TRUE(job.outputPath.endsWith(QStringLiteral("/clip.mp4")));
            EXPECT_EQ(job.audioChannel, 0);
            VideoExportOutcome o;
            o.code = c.code;
            return o;
        };
        dlg.OnStart();
        // The wait must end before the next pass, because the lambda refers to this pass's c and
        // the next pass replaces the exporter.
        ASSERT_TRUE(WaitIdle(dlg));
        EXPECT_TRUE(boxes.shown.back().text.startsWith(QString::fromLatin1(c.text))) << c.text;
        EXPECT_EQ(boxes.shown.back().title, QStringLiteral("SAVEAVI"));
    }
}

TEST_F(AviFixture, CancelStopsTheExportAndLeavesNoFileThreaded)
{
    CDlgSaveAVI dlg(settings, source);
    dlg.exporter = [](const VideoExportJob& job, const std::atomic<bool>& cancel,
                      const std::function<void(int)>& progress) {
        // Held until CANCEL is pressed, then the real export sees it.
        progress(1);
        while (!cancel.load())
            QThread::msleep(5);
        // The flag is already set when the real export starts, so its own handling of a cancel
        // gives the result code and leaves the folder empty.
        return RunVideoExport(job, cancel, progress);
    };
    dlg.OnStart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.ProgressBar()->value() == 1; }, 10000));
    QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(dlg));
    EXPECT_EQ(dlg.LastOutcome().code, kAviCancel);
    EXPECT_EQ(boxes.shown.back().text, QStringLiteral("AVICANCEL"));
    EXPECT_EQ(FilesIn(out.path()), QStringList());
    // Escape does not close the dialog.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), 0);
}

// ---- still export ----------------------------------------------------------

QImage Pattern(int w, int h)
{
    // Each channel follows the position, so neighbouring pixels differ and a mosaic over them
    // shows as a change; a plain picture would hide it.
    QImage image(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor((x * 5) % 256, (y * 3) % 256, (x + y) % 256));
    return image;
}

TEST(StillExport, MasksExactlyTheMaskedCells)
{
    const QImage picture = Pattern(720, 480);
    MosaicRegions mask;
    // A row's bit number is its column, so this masks columns 5 and 31 of row 3. Each camera has
    // 32 rows in turn, and camera 1 comes first.
    mask.rows[3] = (1u << 5) | (1u << 31);
    mask.rows[31] = 1u;
    mask.rows[32 + 3] = 0xFFFFFFFFu;  // camera 2: not camera 1's
    StillExportJob job;
    job.picture = picture;
    // The job holds just a pointer, so the mask must live until the last RenderStill that uses it.
    job.context.mask = &mask;
    job.items = kOverlayMosaic;
    const QImage image = RenderStill(job);
    ASSERT_EQ(image.size(), picture.size());
    // The reference is made by masking a copy directly with the first 32 rows, without the still
    // export. RenderStill has to match it in every pixel.
    QImage expected = picture.convertToFormat(QImage::Format_RGB888);
    ApplyMosaicToImage(expected, mask.rows);
    int changed = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 720; ++x) {
            // MosaicCell takes the column first and then the row, the reverse of rows[row] and its
            // bit. The three cells are the three bits set above.
            const bool masked = MosaicCell(5, 3, 720, 480).contains(x, y) ||
                                MosaicCell(31, 3, 720, 480).contains(x, y) ||
                                MosaicCell(0, 31, 720, 480).contains(x, y);
            ASSERT_EQ(image.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
            if (!masked) {
                ASSERT_EQ(image.pixel(x, y), picture.pixel(x, y)) << x << "," << y;
            }
            changed += image.pixel(x, y) != picture.pixel(x, y);
        }
    }
    // A cell here is 22 or 23 by 15 pixels, so at least 330. The limit of 300 allows for pixels
    // that happen to keep their colour under the mosaic.
    EXPECT_GT(changed, 3 * 300);
    // Without the mosaic ticked, or with an empty mask, nothing changes.
    job.items = 0;
    // QImage's comparison also needs the same format, so the result is first brought back to that
    // of Pattern.
    EXPECT_EQ(RenderStill(job).convertToFormat(QImage::Format_BGR888), picture);
    const MosaicRegions empty;
    job.items = kOverlayMosaic;
    job.context.mask = &empty;
    EXPECT_EQ(RenderStill(job).convertToFormat(QImage::Format_BGR888), picture);
}

TEST(StillExport, DialogSavesNumberedFilesAndSaysWhenItFails)
{
    LoadLanguageFile(0, LangProgram::Player, QStringLiteral("/nonexistent"));
    MessageRecorder boxes;
    test::TempDir out;
    CViewerSettings settings;
    settings.jpgFolder = out.path();
    StillExportSource source;
    source.picture = Pattern(320, 240);
    // The 300 ms do not appear in the proposed name, which ends with second 07.
    source.time = MakeSystemTime(2024, 3, 15, 10, 0, 7, 300);
    CDlgSaveJPG dlg(settings, source);
    EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("20240315_100007"));
    dlg.OverlayBoxes()->Box(kOverlayMosaic)->setChecked(true);
    dlg.OnStart();
    dlg.OnStart();  // the same name again: a new file beside it
    // The second save gets "-1" after the name and leaves the first file in place. It is listed
    // first because a hyphen sorts before the dot of ".jpg".
    EXPECT_EQ(FilesIn(out.path()),
              (QStringList{QStringLiteral("20240315_100007_1-1.jpg"), QStringLiteral("20240315_100007_1.jpg")}));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("JPGSAVED")));
    const QImage saved(out.file(QStringLiteral("20240315_100007_1.jpg")));
    // JPEG loses detail, so the size is compared and not the pixels.
    EXPECT_EQ(saved.size(), QSize(320, 240));
    EXPECT_EQ(settings.jpgWorkValue, int(kOverlayMosaic));
    EXPECT_EQ(settings.aviWorkValue, 0);  // the video export's choices are apart

    // The folder went away: the failure is said, not "saved".
    QDir(out.path()).removeRecursively();
    dlg.OnStart();
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_TRUE(boxes.shown[2].text.startsWith(QStringLiteral("JPGERROR"))) << qPrintable(boxes.shown[2].text);
    EXPECT_FALSE(dlg.LastOutcome().ok);

    // No picture on the pane: a black one.
    StillExportJob blank;
    EXPECT_EQ(RenderStill(blank).size(), QSize(kStillBlankWidth, kStillBlankHeight));
}

// ---- privacy mask ------------------------------------------------------------

struct PrivacyFixture : ::testing::Test {
    // Stores a known mask and an unrelated key, then keeps the file's bytes as the state to
    // compare with. The order matters: before has to be read after both saves.
    void SetUp() override
    {
        LoadLanguageFile(0, LangProgram::Player, QStringLiteral("/nonexistent"));
        // A live file with other keys, and masks for cameras 1 and 5.
        ASSERT_TRUE(settings.SaveAviFolder(QStringLiteral("/data/avi")));
        settings.mosaic.rows[0] = 0x1;
        // Camera 5's rows start at 4 * 32 = 128. Each row gets a different value, so rows that
        // were moved or swapped would be noticed.
        for (int r = 0; r < 32; ++r)
            settings.mosaic.rows[4 * 32 + r] = 0xA5A50000u + std::uint32_t(r);
        ASSERT_TRUE(settings.SaveMosaic());
        before = Bytes();
    }
    // Reads the file anew on each call; an unreadable file gives an empty array.
    QByteArray Bytes() const
    {
        QFile f(settings.settingsFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Clicks the grid's cell (row, column) with a button.
    static void Click(CDlgSetPrivacy& dlg, int row, int column, Qt::MouseButton button = Qt::LeftButton)
    {
        // Aims at the middle of a 22 x 15 cell. The column gives x and the row gives y: row 2,
        // column 7 is the point (165, 37).
        const QPoint p(column * 22 + 11, row * 15 + 7);
        QTest::mousePress(dlg.Grid(), button, {}, p);
        QTest::mouseRelease(dlg.Grid(), button, {}, p);
    }

    CViewerSettings settings;
    QByteArray before;
};

TEST_F(PrivacyFixture, GridCellsAreTwentyTwoByFifteen)
{
    CDlgSetPrivacy dlg(settings, nullptr);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("PRIVACYSET"));
    // 32 columns of 22 make 704 and 32 rows of 15 make 480. CellRects is ordered row by row, so
    // the last cell is 31 * 32 + 31 = 1023, at x = 31 * 22 = 682 and y = 31 * 15 = 465.
    EXPECT_EQ(dlg.Grid()->size(), QSize(704, 480));
    const auto& cells = dlg.Grid()->CellRects();
    ASSERT_EQ(cells.size(), 1024u);
    EXPECT_EQ(cells[0], QRect(0, 0, 22, 15));
    EXPECT_EQ(cells[31 * 32 + 31], QRect(682, 465, 22, 15));
    // The same cells on a 720-pixel-wide picture start every 22 or 23 pixels.
    std::vector<int> steps;
    // 720 / 32 is 22.5, which does not divide into whole pixels. The 31 distances between 32
    // columns must each be 22 or 23, and the last cell must end on pixel 719 so that no strip at
    // the edge stays uncovered.
    for (int c = 1; c < 32; ++c)
        steps.push_back(MosaicCell(c, 0, 720, 480).x() - MosaicCell(c - 1, 0, 720, 480).x());
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 22) + std::count(steps.begin(), steps.end(), 23), 31);
    EXPECT_EQ(MosaicCell(31, 0, 720, 480).right(), 719);
}

TEST_F(PrivacyFixture, OkStoresTheWholeMaskByteExact)
{
    CDlgSetPrivacy dlg(settings, nullptr);
    dlg.show();
    // The left button masks a cell and the right button clears it. Clearing (0, 0) removes the one
    // bit that SetUp stored for camera 1.
    Click(dlg, 2, 7);
    Click(dlg, 31, 31);
    Click(dlg, 0, 0, Qt::RightButton);  // clears what was stored
    EXPECT_EQ(settings.mosaic.rows[0], 0x1u);  // nothing stored before OK
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // Row 0 stays zero because of the right click, and camera 5's rows must come through an edit
    // of camera 1 unchanged.
    MosaicRegions expected{};
    expected.rows[2] = 1u << 7;
    expected.rows[31] = 1u << 31;
    for (int r = 0; r < 32; ++r)
        expected.rows[4 * 32 + r] = 0xA5A50000u + std::uint32_t(r);
    EXPECT_EQ(settings.mosaic, expected);

    // MOSAIC holds the 1024 bytes (rows little-endian) and their checksum.
    ProfileFile file;
    ASSERT_TRUE(file.load(settings.settingsFile));
    // Takes the mask's bytes as they lie in memory, so it matches the little-endian rows on a
    // machine of that byte order. Row 2, with bit 7 set, begins with the bytes 80 00 00 00.
    QByteArray raw(reinterpret_cast<const char*>(&expected), sizeof expected);
    int sum = 0;
    for (const char b : raw)
        sum += std::uint8_t(b);
    // The low byte of the sum follows the mask: 1025 bytes in all, or 2050 upper-case hex digits
    // in the file.
    raw.append(char(sum & 0xFF));
    EXPECT_EQ(file.readString(u"GUI", u"MOSAIC"), QString::fromLatin1(raw.toHex().toUpper()));
    EXPECT_EQ(file.readString(u"RunParam", u"SAVEAVIFOLDER"), QStringLiteral("/data/avi"));
    // Read back as the player starts.
    CViewerSettings again;
    again.Load();
    EXPECT_EQ(again.mosaic, expected);
    // Only the MOSAIC line changed.
    const QList<QByteArray> a = before.split('\n'), b = Bytes().split('\n');
    // The counts must agree first; with a line added or lost, comparing by position would mean
    // nothing.
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!a[i].startsWith("MOSAIC=")) {
            EXPECT_EQ(a[i], b[i]);
        }
    }
}

TEST_F(PrivacyFixture, CancelAndUnchangedOkLeaveEverythingAsItWas)
{
    // A copy, so that later changes to the settings cannot alter what they are compared with.
    const MosaicRegions stored = settings.mosaic;
    {
        CDlgSetPrivacy dlg(settings, nullptr);
        dlg.OnSelectAll();
        // Select all sets the 32 bits of each row, but just in the working copy and for the camera
        // being edited. Row 17 stands as a sample.
        EXPECT_EQ(dlg.WorkingCopy().rows[17], 0xFFFFFFFFu);
        EXPECT_EQ(dlg.WorkingCopy().rows[32 + 17], 0u);  // camera 2 untouched
        // Neither Escape nor Enter cancels or stores.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QTest::keyClick(&dlg, Qt::Key_Return);
        EXPECT_EQ(dlg.result(), 0);
        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    EXPECT_EQ(settings.mosaic, stored);
    EXPECT_EQ(Bytes(), before);
    {
        CDlgSetPrivacy dlg(settings, nullptr);
        dlg.show();
        // Selecting and then clearing everything, followed by one click on (0, 0), arrives at the
        // mask SetUp stored for camera 1. The dialog has been edited, yet saving must leave the
        // file the same to the byte.
        dlg.OnSelectAll();
        dlg.OnUnselectAll();
        Click(dlg, 0, 0);
        dlg.OnSave();  // the same mask as stored
    }
    EXPECT_EQ(settings.mosaic, stored);
    EXPECT_EQ(Bytes(), before);
}

}  // namespace
}  // namespace tl
