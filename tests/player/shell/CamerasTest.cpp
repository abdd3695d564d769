// The started player on a generated four-camera card: every camera can be
// chosen from the pane's menu and shows its own picture at the navigator's
// time, a paused keyboard jump shows the target's picture, and the card's
// names and a backup set's mask reach the windows. Pictures are checked
// against the generator's own test picture (camera number and time drawn in).
#include "common/Folders.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "player/control/DlgEventList.h"
#include "player/core/DrawHelpers.h"
#include "player/core/TimeHelpers.h"
#include "player/core/PanelRecorder.h"
#include "player/core/gui/PanelPane.h"
#include "player/shell/DlgPaneType.h"
#include "player/shell/FileListWiring.h"
#include "player/shell/MainFrame.h"
#include "player/shell/PanelSearch.h"
#include "player/shell/PlayerEngines.h"
#include "player/shell/TracklensApp.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"
#include "tools/samplecard/VideoEncoder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>

namespace tl {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFps = 10;

// One recording of 12 s from four cameras, written once for the program.
const samplecard::SampleCardResult& Card(const QString& out)
{
    static samplecard::SampleCardResult card = [&out] {
        samplecard::SampleCardOptions o;
        o.outDir = out;
        o.durationSeconds = 12;
        o.recordingSeconds = 12;
        o.channels = 4;
        o.fps = kFps;
        o.width = kWidth;
        o.height = kHeight;
        return samplecard::WriteSampleCard(o);
    }();
    return card;
}

test::TempDir& CardDir()
{
    static test::TempDir dir;
    return dir;
}

// The folders a player reads and writes, redirected before the application
// object (its settings find their file when they are made) and put back after.
struct PlayerFolders {
    PlayerFolders()
    {
        SetFolderOverride(Folder::UserConfig, dir.file(QStringLiteral("config")));
        SetFolderOverride(Folder::Documents, dir.file(QStringLiteral("documents")));
        SetFolderOverride(Folder::Program, QStringLiteral(TL_BIN_DIR));
        SetFolderOverride(Folder::Temp, dir.file(QStringLiteral("temp")));
    }
    ~PlayerFolders()
    {
        SetFolderOverride(Folder::UserConfig, {});
        SetFolderOverride(Folder::Documents, {});
        SetFolderOverride(Folder::Program, {});
        SetFolderOverride(Folder::Temp, {});
    }
    test::TempDir dir;
};

struct PlayerOnCard : PlayerFolders {
    PlayerOnCard()
    {
        cardDir = CardDir().file(QStringLiteral("card"));
        const samplecard::SampleCardResult& card = Card(cardDir);
        ok = card.ok;
        if (!ok)
            return;
        t0 = card.recordings.front().startWallSeconds * 1000;
        app.screenAreas = [] { return std::pair{QRect(0, 0, 1600, 1000), QRect(0, 0, 1600, 960)}; };
        ok = app.InitInstance({cardDir});
        QElapsedTimer t;
        t.start();
        while (ok && (!engines() || engines()->Navigator().Index().Count() == 0) && t.elapsed() < 10000)
            QApplication::processEvents();
        ok = ok && engines() && engines()->Navigator().Loaded();
    }
    CMainFrame& frame() { return *app.MainFrame(); }
    PlayerEngines* engines() { return app.MainFrame() ? dynamic_cast<PlayerEngines*>(&frame().PanelSearch().Engines()) : nullptr; }
    CPaneVideo* shownPane() { return frame().PanelPane().PaneAt(frame().PanelPane().SelectedPosition()); }
    std::int64_t clockMs() { return engines()->Navigator().CurrentFrameMs(); }
    // The pane's menu, as the right button shows it, and one of its commands.
    void choose(int command)
    {
        QMenu menu;
        shownPane()->BuildMenu(menu);
        for (QAction* a : menu.findChildren<QAction*>()) {
            if (a->data().toInt() == command && !a->menu()) {
                shownPane()->OnCommand(command);
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << command;
    }
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&frame(), &press);
    }
    // Runs the event loop until done() holds; false after timeoutMs.
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > timeoutMs)
                return false;
            QApplication::processEvents();
        }
        return true;
    }
    // Until the shown pane has composed what it took and holds no picture
    // dropped while a pass drew (taken after that pass, on the event loop).
    void settle()
    {
        const PaneEngine& engine = shownPane()->Engine();
        EXPECT_TRUE(waitUntil([&engine] {
            return engine.RenderState() == PaneRenderState::Idle && !engine.PictureDropped();
        })) << "the pane's picture did not settle";
    }

    QString cardDir;
    MessageRecorder boxes;
    CTracklensApp app;
    bool ok = false;
    std::int64_t t0 = 0;
};

// Mean difference per colour value in the corner where the generator draws
// the camera number, the date and the time.
double TextCornerDiff(const QImage& a, const QImage& b)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 220; ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            n += 3;
        }
    }
    return sum / n;
}

// The pane's decoded picture is camera `channel` at time ms: closer to the
// generator's picture of that camera and time than to the neighbouring frames
// or to another camera at that time.
void ExpectPicture(CPaneVideo& pane, int channel, std::int64_t t0, std::int64_t ms)
{
    const QImage shown = pane.Engine().CopyPicture();
    ASSERT_FALSE(shown.isNull()) << "camera " << channel + 1 << " shows nothing";
    ASSERT_EQ(shown.size(), QSize(kWidth, kHeight));
    const auto drawn = [t0](int c, std::int64_t at) {
        return samplecard::DrawTestPicture(c, kWidth, kHeight, at, (at - t0) * kFps / 1000);
    };
    const double own = TextCornerDiff(shown, drawn(channel, ms));
    EXPECT_LT(own, 8.0) << "camera " << channel + 1 << " at +" << ms - t0;
    for (const double other : {TextCornerDiff(shown, drawn(channel, ms - 100)),
                               TextCornerDiff(shown, drawn(channel, ms + 100)),
                               TextCornerDiff(shown, drawn((channel + 1) % 4, ms))})
        EXPECT_LT(own, other) << "camera " << channel + 1 << " at +" << ms - t0;
}

TEST(Cameras, EachCameraChosenFromThePaneMenuShowsItsPictureAtTheClocksTime)
{
    PlayerOnCard p;
    ASSERT_TRUE(p.ok);
    PlayerEngines& engines = *p.engines();
    // Paused a little into the recording.
    engines.GotoVideo(MsToSystemTime(p.t0 + 2450), 0, 0);
    p.settle();
    const std::int64_t at = p.clockMs();
    ASSERT_GT(at, p.t0);
    ASSERT_EQ(p.shownPane()->Engine().Channel(), 0);
    ExpectPicture(*p.shownPane(), 0, p.t0, at);

    for (int camera : {2, 3, 1, 0}) {
        p.choose(kCmdCamera1 + camera);
        ASSERT_EQ(p.shownPane()->Engine().Channel(), camera);
        EXPECT_TRUE(p.shownPane()->isVisible());
        EXPECT_EQ(p.shownPane()->size(), p.frame().PanelPane().size());  // one pane fills the panel
        p.settle();
        EXPECT_EQ(p.clockMs(), at);  // channel 0 keeps the clock
        ExpectPicture(*p.shownPane(), camera, p.t0, at);
    }
    // The choice is kept as the pane positions: camera 4 where camera 1 was.
    p.choose(kCmdCamera1 + 3);
    EXPECT_EQ(p.app.Settings().paneChannel[3], 0);
    EXPECT_EQ(p.app.Settings().paneChannel[0], 1);
    EXPECT_EQ(GetPrivateProfileInt(u"GUI", u"POSCHANNEL3", -1, p.app.Settings().settingsFile), 0);

    // Frame steps and play: the camera follows the navigator's frames.
    p.key(Qt::Key_Right);
    p.key(Qt::Key_Right);
    p.settle();
    EXPECT_EQ(p.clockMs(), at + 200);
    ExpectPicture(*p.shownPane(), 3, p.t0, p.clockMs());
    p.key(Qt::Key_Left);
    p.settle();
    ExpectPicture(*p.shownPane(), 3, p.t0, p.clockMs());

    p.frame().PanelSearch().OnPlayForward();
    EXPECT_TRUE(p.waitUntil([&p, at] { return p.clockMs() > at + 300; })) << "the clock did not run";
    p.frame().Pause();
    p.settle();
    EXPECT_GT(p.clockMs(), at + 300);
    ExpectPicture(*p.shownPane(), 3, p.t0, p.clockMs());
    // The frame count of the pane's camera.
    EXPECT_EQ(static_cast<PaneHost&>(p.frame()).ChannelFrameCount(3), 12 * kFps);
}

TEST(Cameras, APausedKeyboardJumpShowsTheTargetsPicture)
{
    PlayerOnCard p;
    ASSERT_TRUE(p.ok);
    p.engines()->GotoVideo(MsToSystemTime(p.t0 + 6000), 0, 0);
    // Each jump lands on the first frame less than a second before its
    // target, so four jumps drift back about 4 s: start far enough in that the
    // jumps back stay inside the recording (one before its first second is
    // refused and moves nothing).
    p.settle();
    struct Case {
        int camera;
        Qt::KeyboardModifiers mods;
        int key;
    };
    // Alt: 5 s, Ctrl: 30 s (past the end: refused), Shift: 60 s.
    for (const Case c : {Case{0, Qt::AltModifier, Qt::Key_Right}, Case{0, Qt::AltModifier, Qt::Key_Left},
                         Case{2, Qt::AltModifier, Qt::Key_Right}, Case{2, Qt::AltModifier, Qt::Key_Left}}) {
        if (p.shownPane()->Engine().Channel() != c.camera)
            p.choose(kCmdCamera1 + c.camera);
        p.settle();
        const std::int64_t before = p.clockMs();
        p.key(c.key, c.mods);
        p.settle();
        const std::int64_t after = p.clockMs();
        EXPECT_NE(after, before);
        EXPECT_NEAR(double(after - before), c.key == Qt::Key_Right ? 5000.0 : -5000.0, 1000.0);
        // A picture for every jump, and the one of the new time: jumps land
        // on predicted frames (key frames are whole seconds only).
        ExpectPicture(*p.shownPane(), c.camera, p.t0, after);
    }
}

// A frame that reaches the pane while its renderer draws is dropped; while
// playing, the next frame would replace it. Paused before that, the pane
// takes the dropped picture: it shows the clock's frame, not the one before.
// The test holds the pane's pass itself (its render thread stopped), so the
// frames of the play all find the renderer drawing.
TEST(Cameras, PausedAfterAFrameWasDroppedThePaneShowsTheClocksFrame)
{
    PlayerOnCard p;
    ASSERT_TRUE(p.ok);
    p.engines()->GotoVideo(MsToSystemTime(p.t0 + 2450), 0, 0);
    for (int camera : {0, 2}) {
        SCOPED_TRACE(camera);
        if (p.shownPane()->Engine().Channel() != camera)
            p.choose(kCmdCamera1 + camera);
        p.settle();
        const std::int64_t before = p.clockMs();
        PaneEngine& engine = p.shownPane()->Engine();
        engine.Stop();  // the pane's next frame starts it again
        engine.RequestRedraw();
        ASSERT_TRUE(engine.BeginPass());
        p.frame().PanelSearch().OnPlayForward();
        const bool dropped =
            p.waitUntil([&] { return engine.PictureDropped() && p.clockMs() > before; });
        engine.EndPass({});
        p.frame().Pause();  // before the next frame could replace the dropped one
        ASSERT_TRUE(dropped) << "no frame reached the pane while it drew";
        p.settle();
        ExpectPicture(*p.shownPane(), camera, p.t0, p.clockMs());
    }
}

TEST(Cameras, TheCardsNamesReachThePaneTheInfoBarAndTheEventList)
{
    PlayerOnCard p;
    ASSERT_TRUE(p.ok);
    CMainFrame& frame = p.frame();
    const PaneHost& host = frame;
    EXPECT_EQ(host.CameraTitle(p.shownPane()->Engine().Channel()), QStringLiteral("FRONT"));
    EXPECT_EQ(host.CameraCount(), 4);
    // The camera menu names the cameras as the card does.
    QMenu menu;
    p.shownPane()->BuildMenu(menu);
    QStringList titles;
    for (QAction* a : menu.findChildren<QAction*>())
        if (a->data().toInt() >= kCmdCamera1 && a->data().toInt() < kCmdCamera1 + 8 && !a->menu())
            titles << a->text();
    EXPECT_EQ(titles, QStringList({"FRONT", "REAR", "CABIN", "CARGO"}));
    p.choose(kCmdCamera1 + 2);
    EXPECT_EQ(host.CameraTitle(p.shownPane()->Engine().Channel()), QStringLiteral("CABIN"));

    const InfobarSettings& bar = frame.PanelSearch().InfoBar().Settings();
    EXPECT_EQ(bar.alarmNames[0], QStringLiteral("Door"));
    EXPECT_EQ(bar.alarmNames[1], QString::fromUtf8("\uBE44\uC0C1"));
    EXPECT_EQ(bar.speedDisplay, p.app.Settings().speedDisplay);
    EXPECT_EQ(bar.useMile, p.app.Settings().useMile);
    EXPECT_EQ(frame.preEventTime, 10);

    CFileListWiring& lists = *p.app.FileLists();
    const QString row = lists.List().SelectedEntryText();
    ASSERT_FALSE(row.isEmpty());
    lists.ShowEventList();
    auto* events = qobject_cast<CDlgEventList*>(frame.ToolWindows().eventList.data());
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->Title(), QString(row).replace(row.indexOf(u','), 1, u' '));
}

// The pane's menu opens the layout picker where it was asked for; a cell
// chosen there is stored as the view mode by the tool menu and laid out by
// the frame, the chosen camera staying in view.
TEST(Cameras, ThePaneMenuOpensTheLayoutPicker)
{
    PlayerOnCard p;
    ASSERT_TRUE(p.ok);
    p.choose(kCmdCamera1 + 1);
    CDlgPaneType& picker = p.frame().PaneTypePicker();
    EXPECT_FALSE(picker.isVisible());
    p.shownPane()->Engine().SetClickPoint({40, 30});
    p.choose(kCmdLayoutPicker);
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.pos(), p.shownPane()->mapToGlobal(QPoint(40, 30)));
    EXPECT_EQ(picker.Selection(), p.app.Settings().viewMode - 1);

    // The fourth cell (second row, first column).
    const QSize cells = (picker.size() - QSize(2 * CDlgPaneType::kBorder, 2 * CDlgPaneType::kBorder)) / 3;
    const QPoint cell4(CDlgPaneType::kBorder + cells.width() / 2, CDlgPaneType::kBorder + cells.height() * 3 / 2);
    QMouseEvent press(QEvent::MouseButtonPress, cell4, picker.mapToGlobal(cell4), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&picker, &press);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(p.app.Settings().viewMode, 4);
    EXPECT_EQ(GetPrivateProfileInt(u"GUI", u"VIEWMODE", -1, p.app.Settings().settingsFile), 4);
    EXPECT_EQ(p.frame().PanelPane().SelectedPosition(), 0);
    EXPECT_EQ(p.shownPane()->Engine().Channel(), 1);
    EXPECT_TRUE(p.shownPane()->isVisible());
}

// Every layout the pane panel has is offered by the layout picker, the
// single pane too: each cell of the picker's picture draws a layout, and a
// click on it, as a user makes it, lays the panel out in its layout and
// stores it as the view mode.
TEST(Cameras, EveryPaneLayoutIsOfferedByTheLayoutPicker)
{
    PlayerOnCard p;
    ASSERT_TRUE(p.ok);
    CDlgPaneType& picker = p.frame().PaneTypePicker();
    const QImage picture = p.app.paneTypeImage.bitmap.convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    const QSize cell(picture.width() / 3, picture.height() / 3);
    CPanelPane& panel = p.frame().PanelPane();

    std::set<int> reached;
    for (int i = 0; i < 9; ++i) {
        const QPoint corner((i % 3) * cell.width(), (i / 3) * cell.height());
        // Something is drawn on the cell's ground, in its middle.
        const QRgb ground = picture.pixel(corner + QPoint(cell.width() / 8, cell.height() / 8));
        bool drawn = false;
        for (int y = cell.height() / 6; y < cell.height() * 5 / 6 && !drawn; ++y) {
            for (int x = cell.width() / 6; x < cell.width() * 5 / 6 && !drawn; ++x)
                drawn = picture.pixel(corner + QPoint(x, y)) != ground;
        }
        EXPECT_TRUE(drawn) << "cell " << i << " draws no layout";

        p.choose(kCmdLayoutPicker);
        ASSERT_TRUE(picker.isVisible());
        const QPoint at = QPoint(CDlgPaneType::kBorder, CDlgPaneType::kBorder) + corner
                          + QPoint(cell.width() / 2, cell.height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, picker.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&picker, &press);
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        EXPECT_FALSE(picker.isVisible());
        const int layout = p.app.Settings().viewMode;
        reached.insert(layout);
        const auto shown = ShownPanePositions(layout, 0);
        ASSERT_TRUE(shown.has_value()) << "cell " << i << " gives layout " << layout;
        for (int position = 0; position < kPanelPaneCount; ++position)
            EXPECT_EQ(!panel.PaneAt(position)->isHidden(), (*shown)[std::size_t(position)])
                << "cell " << i << ", position " << position;
        // Opened again, the picker marks the chosen cell.
        p.choose(kCmdLayoutPicker);
        EXPECT_EQ(picker.Selection(), i);
        picker.hide();
    }
    EXPECT_EQ(reached, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// Whether the whole picture is already mosaicked: mosaicking every cell
// again changes nothing.
bool FullyMasked(const QImage& picture)
{
    if (picture.isNull())
        return false;
    QImage again = picture.copy();
    std::array<std::uint32_t, 32> all;
    all.fill(0xFFFFFFFFu);
    ApplyMosaicToImage(again, all.data());
    return again == picture;
}

TEST(Cameras, ABackupSetsMaskBesideTheRecordingMasksThePane)
{
    PlayerOnCard p;
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.app.Settings().mosaicBackup, 1);
    // A copy of the recording with the set's settings file beside it: every
    // cell of camera 1 masked.
    const samplecard::WrittenRecording& rec = Card(p.cardDir).recordings.front();
    const QString set = p.dir.file(QStringLiteral("set"));
    QDir().mkpath(set);
    for (const QString& from : {rec.mdtPath, rec.mdxPath})
        ASSERT_TRUE(QFile::copy(from, set + u'/' + QFileInfo(from).fileName()));
    MosaicRegions mask{};
    for (int r = 0; r < 32; ++r)
        mask.rows[r] = 0xFFFFFFFFu;
    ASSERT_TRUE(WritePrivateProfileStruct(u"GUI", u"MOSAIC", &mask, sizeof mask, set + u'/' + rec.title + ".ini"));

    p.settle();
    EXPECT_FALSE(FullyMasked(p.shownPane()->Engine().CopyPicture()));  // the card's own recording: no mask
    p.frame().OpenListedFile(set + u'/' + QFileInfo(rec.mdtPath).fileName(), 0);
    p.settle();
    EXPECT_TRUE(FullyMasked(p.shownPane()->Engine().CopyPicture()));
    // Closed, the set's mask is gone: the card's recording plays unmasked.
    p.frame().CloseData();
    p.engines()->SetSourceKind(2);
    p.frame().OpenListedFile(rec.mdtPath, 0);
    p.settle();
    EXPECT_FALSE(FullyMasked(p.shownPane()->Engine().CopyPicture()));
}

}  // namespace
}  // namespace tl
