/*
 * Drives the code that opens recordings from a card, from chosen files or from prepared paths, and
 * checks what reaches the frame, the list and the list's host. Each opener gets a frame that
 * counts its calls and a real CDlgSDList whose host notes the files it is asked to open, so a test
 * can follow one open from the closing of old data to the first recording. Message boxes land in a
 * recorder instead of on screen. Separate tests check the arithmetic that places the lists beside
 * the frame, and the two volume choosers over folders that stand for mounted cards.
 */
#include "ShellFakes.h"

#include "player/shell/DlgOpenSD.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace tl;
using tl::test::FakeListHost;

// The frame as the openers see it; the chooser is the real one over a fake
// volume provider, or answers with a set folder.
struct FakeFrame : CardOpeningFrame {
    // Resets only the card path, version and source kind. The counters run on through a whole
    // test, so expected counts add up over successive opens, and titles and deviceInfoRoot keep
    // their last value.
    void CloseData() override
    {
        ++closes;
        cardPath.clear();
        version.clear();
        sourceKind = 0;
    }
    // An empty chooserFolder plays the cancelled dialog and returns before anything is touched.
    // Otherwise it fills the list's normal and event paths itself, because the opener expects the
    // chooser to have done so by the time it returns true.
    bool RunCardChooser() override
    {
        ++choosers;
        if (chooserFolder.isEmpty())
            return false;
        cardPath = chooserFolder;
        const CardRecordings lists = BuildRecordingLists(chooserFolder);
        list->normalPaths = lists.normal;
        list->eventPaths = lists.event;
        return true;
    }
    QString CardPath() const override { return cardPath; }
    void SetDeviceInfoRoot(const QString& root) override { deviceInfoRoot = root; }
    void SetRecorderVersion(const QString& v) override { version = v; }
    void SetCardTitles(const CardTitles& t) override { titles = t; }
    void SetSourceKind(int kind) override { sourceKind = kind; }
    void SendDataLoaded() override { ++dataLoaded; }
    QStringList AskRecordingFiles() override { return files; }
    void PlaceRecordingList() override { ++placed; }
    void SetEventSearchRange() override { ++ranges; }

    // Borrowed, and null until OpenFixture's constructor sets it; RunCardChooser dereferences it
    // without a check.
    CDlgSDList* list = nullptr;
    QString chooserFolder;
    QStringList files;
    QString cardPath;
    QString deviceInfoRoot;
    QString version;
    CardTitles titles;
    int sourceKind = 0;
    int closes = 0;
    int choosers = 0;
    int dataLoaded = 0;
    int placed = 0;
    int ranges = 0;
};

struct OpenFixture : ::testing::Test {
    FakeListHost host;
    CDlgSDList list{host, test::BuiltSkins()};
    FakeFrame frame;
    MessageRecorder messages;
    OpenFixture() { frame.list = &list; }
};

// Generates the card on first use and shares it for the rest of the run, so tests must not change
// its files. The folder object is declared before the path, which keeps the folder alive at least
// as long as the path that points into it.
const QString& SampleCardDir()
{
    static test::TempDir dir;
    static const QString root = [] {
        samplecard::SampleCardOptions o;
        o.outDir = dir.file(QStringLiteral("card"));
        // 120 seconds cut into 30-second recordings gives more than one file, which the step to
        // normalPaths[1] in the continuous-play check depends on.
        o.durationSeconds = 120;
        o.recordingSeconds = 30;
        o.channels = 1;
        o.fps = 2;
        o.width = 160;
        o.height = 120;
        const auto r = samplecard::WriteSampleCard(o);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which this lambda,
        // returning a QString, does not allow.
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return o.outDir;
    }();
    return root;
}

TEST_F(OpenFixture, AGeneratedCardOpensOnTheNormalTabWithItsFirstRecording)
{
    frame.chooserFolder = SampleCardDir();
    const int rows = LoadCard(frame, list);
    EXPECT_GT(rows, 0);
    EXPECT_EQ(frame.closes, 1);
    // CloseData sets the kind back to 0, so a 2 here also shows that the kind was set after the
    // old data was closed.
    EXPECT_EQ(frame.sourceKind, 2);
    EXPECT_EQ(frame.dataLoaded, 1);
    EXPECT_EQ(frame.placed, 1);
    EXPECT_EQ(frame.ranges, 1);
    EXPECT_EQ(frame.deviceInfoRoot, SampleCardDir());
    EXPECT_FALSE(frame.version.isEmpty());
    EXPECT_FALSE(frame.version.contains(QStringLiteral("RB7700_")));
    EXPECT_EQ(list.CurrentTab(), kTabNormal);
    ASSERT_EQ(host.opened.size(), 1);
    EXPECT_EQ(host.opened[0], list.normalPaths[0]);
    EXPECT_TRUE(messages.shown.empty());

    // Continuous play moves to the next recording.
    list.SetContinuousPlay(true);
    ASSERT_EQ(list.PlayAdjacentFile(true), 1);
    EXPECT_EQ(host.opened.last(), list.normalPaths[1]);
}

TEST_F(OpenFixture, AnEventOnlyCardOpensTheEventTab)
{
    test::TempDir dir;
    const QStringList events = BuildRecordingLists(SampleCardDir()).event;
    ASSERT_FALSE(events.isEmpty());
    for (const QString& e : events) {
        // Keeps only the file name of each event and puts it under media/event. With nothing under
        // media/normal, LoadCard has to fall back to the event tab.
        const QString target = dir.file(QStringLiteral("media/event/d/h/") + e.mid(e.lastIndexOf(u'/') + 1));
        test::Touch(target);
    }
    frame.chooserFolder = dir.path();
    EXPECT_EQ(LoadCard(frame, list), int(events.size()));
    EXPECT_EQ(list.CurrentTab(), kTabEvent);
    ASSERT_EQ(host.opened.size(), 1);
    EXPECT_EQ(host.opened[0], list.eventPaths[0]);
}

TEST_F(OpenFixture, AnEmptyCardSaysNofileAndACancelledChooserSaysNothing)
{
    test::TempDir dir;
    frame.chooserFolder = dir.path();
    EXPECT_EQ(LoadCard(frame, list), 0);
    // An empty card costs two closes, a cancelled chooser one: the count goes from 0 to 2 here and
    // to 3 after the cancel below. The extra close comes once the chosen card turns out to hold no
    // recordings, and sourceKind is 0 afterwards.
    EXPECT_EQ(frame.closes, 2);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, GetLangText(u"Message", u"NOFILE", QStringLiteral("NOFILE")));
    EXPECT_EQ(messages.shown[0].title, GetLangText(u"ToolTip", u"LOADSD", QStringLiteral("LOADSD")));
    EXPECT_EQ(frame.sourceKind, 0);
    EXPECT_TRUE(host.opened.isEmpty());

    frame.chooserFolder.clear();
    EXPECT_EQ(LoadCard(frame, list), 0);
    EXPECT_EQ(frame.closes, 3);  // closed first, also when cancelled
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(list.CurrentTab(), kTabNone);
}

TEST_F(OpenFixture, ChosenFilesKeepTheirCaseAndTheEarliestOpens)
{
    // Given out of time order, with the earliest (09:00:00) in the middle and its extension in
    // capitals. Opening it first proves the sorting, and the unchanged .MDT proves that paths are
    // not folded to lower case, which would miss the file on a case-sensitive file system.
    frame.files = {QStringLiteral("/Rec/B/0000000003_20240315_100000_001.mdt"),
                   QStringLiteral("/Rec/A/0000000001_20240315_090000_001.MDT"),
                   QStringLiteral("/Rec/A/0000000002_20240315_093000_001.mdt")};
    EXPECT_EQ(LoadFiles(frame, list), 3);
    EXPECT_EQ(list.CurrentTab(), kTabFileList);
    ASSERT_FALSE(host.opened.isEmpty());
    EXPECT_EQ(host.opened[0], QStringLiteral("/Rec/A/0000000001_20240315_090000_001.MDT"));
    EXPECT_EQ(frame.ranges, 1);

    // Prepared files (drop, command line): the range is not set.
    list.ClearLists();
    list.fileListPaths = {QStringLiteral("/x/0000000009_20240315_090000_001.mdt")};
    EXPECT_EQ(OpenPreparedFiles(frame, list), 1);
    EXPECT_EQ(frame.ranges, 1);
    EXPECT_EQ(host.opened.last(), QStringLiteral("/x/0000000009_20240315_090000_001.mdt"));

    // An empty prepared list is reported with a box, whereas the cancelled file dialog at the end
    // stays silent; the message count therefore stops at 1.
    list.ClearLists();
    EXPECT_EQ(OpenPreparedFiles(frame, list), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, GetLangText(u"ToolTip", u"LOADFILE", QStringLiteral("LOADFILE")));

    frame.files.clear();  // the file dialog cancelled
    EXPECT_EQ(LoadFiles(frame, list), 0);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(ListPlacement, BesideTheFrameWhereTheMonitorHasRoom)
{
    const MonitorRect m{0, 0, 1920, 1080};
    // Rectangles are left, top, right, bottom, and every case asks for a list 300 wide on a
    // 1920-wide monitor. In the second case the list takes 1400 to 1700; an event list after it
    // would end at 2000, so it goes left of the frame at 400 - 300 = 100. In the narrow case 1920
    // - 1650 leaves 270, which becomes the width of both lists.
    struct Case {
        const char* what;
        MonitorRect frame;
        int listX, listWidth, eventX;
    };
    const Case cases[] = {
        // Room on the right: the list against the frame, the event list against the list.
        {"room on the right", {100, 50, 1100, 750}, 1100, 300, 1400},
        // Room for the list only: the event list on the frame's other side.
        {"room for one", {400, 0, 1400, 600}, 1400, 300, 100},
        // Room on the left only: both there, the event list outermost.
        {"at the right edge", {800, 0, 1800, 600}, 500, 300, 200},
        // Less room than a list: narrowed into what is left on the right.
        {"narrow room", {0, 0, 1650, 600}, 1650, 270, 1650},
        // No room anywhere: pushed to end at the monitor's edge, over the frame.
        {"full width", {0, 0, 1920, 600}, 1620, 300, 1620},
    };
    for (const Case& c : cases) {
        const ListPlacement p = PlaceListsBeside(c.frame, 300, m);
        const int h = c.frame.bottom - c.frame.top;
        EXPECT_EQ(p.list, QRect(c.listX, c.frame.top, c.listWidth, h)) << c.what;
        EXPECT_EQ(p.eventList, QRect(c.eventX, c.frame.top, c.listWidth, h)) << c.what;
        // The boxes keep 4 pixels free at each side, 48 above and 44 below. For the first case the
        // height is 750 - 50 = 700, so they are 292 wide and 608 high.
        EXPECT_EQ(p.listBoxes, QRect(4, 48, c.listWidth - 8, h - 92)) << c.what;
    }
    // The frame's centre decides the monitor.
    CMonitorList monitors([] { return std::vector<MonitorRect>{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}; });
    // The centre, 2300, lies on the second monitor, where the list fits to the right of 2600. In
    // the next line the centre is 1700 on the first monitor: only 20 pixels remain right of 1900,
    // so the list goes left to 1500 - 300 = 1200 instead of spilling onto the neighbour.
    EXPECT_EQ(PlaceListBeside({2000, 0, 2600, 600}, 300, monitors).list.left(), 2600);
    EXPECT_EQ(PlaceListBeside({1500, 0, 1900, 600}, 300, monitors).list.left(), 1200);
}

// ---- the choosers ---------------------------------------------------------

VolumeInfo Removable(const QString& mount, const QString& label)
{
    VolumeInfo v;
    v.mountPoint = mount;
    v.label = label;
    v.kind = VolumeKind::Removable;
    v.ready = true;
    // The cast comes before the shift because 4 << 30 does not fit in a 32-bit int. These 4 GiB
    // total and 2 GiB free are what the drive button shows as (2.00GB/4.00GB).
    v.bytesTotal = qint64(4) << 30;
    v.bytesFree = qint64(2) << 30;
    return v;
}

// Two cards, e and f, in that order, so index 0 in a chooser is e and index 1 is f. Each holds one
// normal recording and no event, which fixes the list sizes expected after a card is opened. The
// choosers write their result to this cardPath, not to the frame's.
struct ChooserFixture : OpenFixture {
    test::TempDir dir;
    FakeVolumeProvider volumes;
    QString cardPath;
    ChooserFixture()
    {
        for (const char* name : {"e", "f"}) {
            const QString m = dir.file(QString::fromLatin1(name));
            test::Touch(m + QStringLiteral("/media/normal/d/h/0000000001_20240315_090000_001.mdt"));
            volumes.volumes.push_back(Removable(m, QStringLiteral("TRKVL")));
        }
    }
};

TEST_F(ChooserFixture, TickingChoosesOneCardAndTheButtonHandsItOver)
{
    CDlgOpenSD chooser(volumes, cardPath, list);
    chooser.BuildCardList();
    EXPECT_TRUE(chooser.CardBox(0)->isEnabled());
    EXPECT_TRUE(chooser.CardBox(1)->isEnabled());
    EXPECT_FALSE(chooser.CardBox(2)->isEnabled());
    EXPECT_TRUE(chooser.CardBox(2)->text().isEmpty());

    // Nothing ticked: the message, the dialog stays.
    chooser.OnOpenSDCard();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, GetLangText(u"Message", u"SELECTSDCARD", QStringLiteral("SELECTSDCARD")));
    EXPECT_EQ(chooser.result(), 0);

    // Ticking the second box must clear the first, so at most one card is ever marked.
    chooser.CardBox(0)->click();
    chooser.CardBox(1)->click();
    EXPECT_FALSE(chooser.CardBox(0)->isChecked());
    EXPECT_TRUE(chooser.CardBox(1)->isChecked());
    chooser.CardBox(1)->click();  // unticked: card 2 stays chosen
    EXPECT_FALSE(chooser.CardBox(1)->isChecked());
    EXPECT_EQ(chooser.ChosenPath(), dir.file(QStringLiteral("f")));

    chooser.OnOpenSDCard();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(cardPath, dir.file(QStringLiteral("f")));
    EXPECT_EQ(list.normalPaths.size(), 1);
    EXPECT_TRUE(list.eventPaths.isEmpty());
}

TEST_F(ChooserFixture, AFolderPickedAfterATickWins)
{
    CDlgOpenSD chooser(volumes, cardPath, list);
    // The picker answers with a trailing slash, while the path handed over is expected without
    // one. It names card e although f is ticked, so the result shows which choice counted.
    chooser.SetFolderPicker([this](const QString&, QWidget*) { return dir.file(QStringLiteral("e/")); });
    chooser.BuildCardList();
    chooser.CardBox(1)->click();
    chooser.OnSelectFolder();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(cardPath, dir.file(QStringLiteral("e")));

    // A cancelled picker leaves the chooser open.
    CDlgOpenSD again(volumes, cardPath, list);
    again.SetFolderPicker([](const QString&, QWidget*) { return QString(); });
    again.BuildCardList();
    again.OnSelectFolder();
    EXPECT_EQ(again.result(), 0);
}

TEST_F(ChooserFixture, TheDriveChooserEndsOnlyByAButtonOrTheCloseBox)
{
    // Put in front on purpose: if the chooser offered this volume, e would move to button 1.
    // Button 0 still starts with e's path, so a removable volume labelled USB takes no button.
    volumes.volumes.insert(volumes.volumes.begin(), Removable(dir.file(QStringLiteral("d")), QStringLiteral("USB")));
    CDlgDisconnect chooser(volumes);
    chooser.show();
    EXPECT_TRUE(chooser.DriveButton(0)->isEnabled());
    EXPECT_TRUE(chooser.DriveButton(1)->isEnabled());
    EXPECT_FALSE(chooser.DriveButton(2)->isEnabled());
    EXPECT_TRUE(chooser.DriveButton(0)->text().startsWith(dir.file(QStringLiteral("e"))));
    EXPECT_TRUE(chooser.DriveButton(0)->text().endsWith(QStringLiteral("(2.00GB/4.00GB)")));

    // QDialog normally rejects itself on Escape; this dialog has to swallow the key. sendEvent
    // delivers at once and does not take ownership, so the event can live on the stack.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&chooser, &esc);
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_TRUE(chooser.ChosenDrive().isEmpty());

    chooser.DriveButton(1)->click();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(chooser.ChosenDrive(), dir.file(QStringLiteral("f")));
}

}  // namespace
