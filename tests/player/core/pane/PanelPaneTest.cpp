// The pane panel offscreen: layouts, its messages, snapshots and a screen
// recording started and stopped by WM_USER_PANE_CAPTURE.
#include "player/core/gui/PanelPane.h"

#include "common/UserMessage.h"
#include "player/core/ViewerSettings.h"
#include "tests/player/core/AviProbe.h"
#include "tests/player/core/pane/PaneFakes.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>

#include <gtest/gtest.h>

namespace tl {
namespace {

using test::FakeDecoder;
using test::FakeHost;

// The panel keeps the display mode, so the host passes the question on to it. Until make() has set
// the pointer, which includes the time the panel is being constructed, the answer is 0.
class PanelHost : public FakeHost {
public:
    int DisplayMode() const override { return panel ? panel->DisplayMode() : 0; }
    CPanelPane* panel = nullptr;
};

// The panel is declared last and so destroyed first, while the settings, the host and the decoder
// state it uses still exist. Each test calls make() itself, after its changes to the settings, so
// that the panel is constructed with them.
class Panel : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.viewMode = 3;
        settings.aviFolder = dir.file("avi");
        settings.jpgFolder = dir.file("jpg");
        QDir().mkpath(settings.aviFolder);
        QDir().mkpath(settings.jpgFolder);
    }
    void make()
    {
        // Every pane gets its own decoder, but all of them write to one Shared, so its counts are
        // sums over the panes.
        panel = std::make_unique<CPanelPane>(settings, host, QImage(), nullptr, [this](int) {
            return std::make_unique<FakeDecoder>(shared);
        });
        host.panel = panel.get();
        panel->resize(320, 200);
        // With a fixed clock the file names are known beforehand: they start with 20240305_090407.
        // It also makes two captures in a row compete for the same name.
        panel->SetNameClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 4, 7)); });
    }
    // Handles events for the whole time given rather than sleeping, so timers and queued calls in
    // this thread go on running.
    static void spin(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    test::TempDir dir;
    CViewerSettings settings;
    PanelHost host;
    FakeDecoder::Shared shared;
    std::unique_ptr<CPanelPane> panel;
};

TEST_F(Panel, LayoutsShowTheirPanesAndOnlyTheSelectedOneFillsThePanel)
{
    // The index is the position in the panel and the value the channel, so position 0 holds
    // Pane(1) and position 1 holds Pane(0).
    settings.paneChannel = {1, 0, 2, 3, 4, 5, 6, 7, 8};  // channels 0 and 1 swapped
    make();
    panel->show();
    EXPECT_EQ(panel->SavedLayoutType(), 3);
    EXPECT_EQ(panel->LayoutType(), 0);  // the arranging step writes 0 back
    EXPECT_EQ(panel->PaneAt(0), panel->Pane(1));
    EXPECT_EQ(panel->PaneAt(1), panel->Pane(0));
    // isVisibleTo tells whether a pane would be seen if the panel were, so the check does not
    // depend on the state of the window itself.
    for (int p = 0; p < kPanelPaneCount; ++p)
        EXPECT_EQ(panel->PaneAt(p)->isVisibleTo(panel.get()), p < 4) << p;
    // Four panes count as visible, but the selected one takes the whole panel and the one beside
    // it has an empty size.
    EXPECT_EQ(panel->PaneAt(0)->geometry(), QRect(0, 0, 320, 200));
    EXPECT_TRUE(panel->PaneAt(1)->size().isEmpty());

    ASSERT_TRUE(panel->SetLayout(0, 2));
    for (int p = 0; p < kPanelPaneCount; ++p)
        EXPECT_EQ(panel->PaneAt(p)->isVisibleTo(panel.get()), p == 2) << p;
    // Resizing must lay out the panes again, with the selected pane following the panel's new
    // size.
    panel->resize(400, 300);
    EXPECT_EQ(panel->PaneAt(2)->geometry(), QRect(0, 0, 400, 300));

    // Type 9 is stored with its position and changes nothing on screen.
    ASSERT_TRUE(panel->SetLayout(9, 5));
    EXPECT_EQ(panel->LayoutType(), 9);
    EXPECT_EQ(panel->SelectedPosition(), 5);
    EXPECT_TRUE(panel->PaneAt(2)->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->PaneAt(5)->isVisibleTo(panel.get()));

    // A position outside the panel is refused.
    EXPECT_FALSE(panel->SetLayout(0, 9));
    EXPECT_EQ(panel->SelectedPosition(), 5);
}

TEST_F(Panel, MessagesResetAndRedrawThePanes)
{
    make();
    EXPECT_EQ(SendUserMessage(panel.get(), msg::WM_USER_PANES_REDRAW, 2), 0);
    EXPECT_EQ(panel->DisplayMode(), 2);
    EXPECT_EQ(host.DisplayMode(), 2);
    // The count is taken just before the message, so closes made earlier do not matter; the
    // message must then close each pane's decoder exactly once.
    const int closes = shared.closes;
    EXPECT_EQ(SendUserMessage(panel.get(), msg::WM_USER_DATA_CHANGED), 0);
    EXPECT_EQ(shared.closes, closes + kPanelPaneCount);
}

TEST_F(Panel, SnapshotHasThePanelsSizeAndNeverReplacesAFile)
{
    make();
    panel->show();
    // With no recording running, parameter 0 takes a snapshot and 1 starts a recording.
    SendUserMessage(panel.get(), msg::WM_USER_PANE_CAPTURE, 0);
    const QString first = panel->LastSnapshot();
    EXPECT_EQ(first, dir.file("jpg/20240305_090407_Cap.jpg"));
    QImageReader reader(first);
    EXPECT_EQ(QString::fromLatin1(reader.format()), "jpeg");
    EXPECT_EQ(reader.size(), QSize(320, 200));

    SendUserMessage(panel.get(), msg::WM_USER_PANE_CAPTURE, 0);
    // The clock stands still, so the second snapshot wants the first one's name and gets -1 added
    // instead of overwriting it.
    EXPECT_EQ(panel->LastSnapshot(), dir.file("jpg/20240305_090407_Cap-1.jpg"));
    EXPECT_TRUE(QFile::exists(first));
}

TEST_F(Panel, ASnapshotOnAFullDiskIsNotTaken)
{
    // The small file system is mounted over the snapshot folder and filled before the panel
    // exists. Mounting needs rights that not every machine gives, hence the skip.
    test::SmallTmpfs tmpfs(settings.jpgFolder, 64 * 1024);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    ASSERT_TRUE(test::FillFileSystem(settings.jpgFolder));
    make();
    panel->show();
    SendUserMessage(panel.get(), msg::WM_USER_PANE_CAPTURE, 0);
    EXPECT_TRUE(panel->LastSnapshot().isEmpty()) << qPrintable(panel->LastSnapshot());
    // Hidden files are listed too, so a partly written or temporary file left behind would be
    // noticed.
    EXPECT_EQ(QDir(settings.jpgFolder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(), "filler");
}

TEST_F(Panel, MissingFoldersAreReplacedByMadeOnesBelowTheOutputFolder)
{
    // These paths replace the folders made in SetUp and are not created, so the panel has to find
    // others.
    settings.aviFolder = dir.file("gone/avi");
    settings.jpgFolder = dir.file("gone/jpg");
    make();
    SendUserMessage(panel.get(), msg::WM_USER_PANE_CAPTURE, 0);
    // Checked first because an empty root would turn the expected folders into /AVI and /JPG at
    // the top of the file system.
    ASSERT_FALSE(settings.outputRoot.isEmpty());
    EXPECT_EQ(settings.aviFolder, settings.outputRoot + "/AVI");
    EXPECT_EQ(settings.jpgFolder, settings.outputRoot + "/JPG");
    EXPECT_TRUE(QFileInfo(settings.aviFolder).isDir());
    EXPECT_TRUE(panel->LastSnapshot().startsWith(settings.outputRoot + "/JPG/"));
    EXPECT_TRUE(QFile::exists(panel->LastSnapshot()));
}

TEST_F(Panel, ASecondCaptureRequestStopsTheRecordingWithoutASnapshot)
{
    test::FakeSoundHub hub;
    hub.noDevice = true;  // as on a machine without sound input
    make();
    // The options have to be set before the message that starts the recording.
    panel->SetRecordingOptions([&](PanelRecorderOptions& o) { o.soundSource = hub.factory(); });
    panel->show();
    SendUserMessage(panel.get(), msg::WM_USER_PANE_CAPTURE, 1);
    EXPECT_TRUE(panel->Recording());
    ASSERT_TRUE(panel->Recorder());
    QElapsedTimer t;
    t.start();
    // At least three frames must be written before the stop, since the file is checked for that
    // many at the end. The limit of 10 seconds keeps a stalled recorder from hanging the test.
    while (panel->Recorder()->FramesWritten() < 3 && t.elapsed() < 10000)
        spin(20);
    panel->resize(200, 100);  // the recording keeps its size
    spin(120);
    // The parameter is the one for a snapshot, but while a recording runs the request only ends
    // it.
    SendUserMessage(panel.get(), msg::WM_USER_PANE_CAPTURE, 0);
    EXPECT_FALSE(panel->Recording());
    // Recording() is already false here although the file may still be being finished, so the test
    // waits before it opens the file.
    panel->WaitRecordingClosed();
    EXPECT_TRUE(panel->LastSnapshot().isEmpty());
    EXPECT_TRUE(QDir(settings.jpgFolder).entryList(QDir::Files).isEmpty());

    const QString avi = dir.file("avi/20240305_090407_rec.avi");
    ASSERT_TRUE(QFile::exists(avi));
    const auto probed = test::ProbeFile(avi);
    ASSERT_TRUE(probed.ok) << qPrintable(probed.error);
    const auto* video = probed.stream("video");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, "mjpeg");
    EXPECT_EQ(video->width, 320);
    EXPECT_EQ(video->height, 200);
    EXPECT_GE(video->frames, 3);
}

}  // namespace
}  // namespace tl
