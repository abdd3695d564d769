/*
 * Tests the window that lists recordings in tabs and asks a host to open them. A test puts paths
 * into the lists, calls a fill to sort them and build the rows, and then shows a tab. Filling
 * opens nothing; opening comes from changing the tab, picking a row or stepping with
 * PlayAdjacentFile, and the fake host records each request. Closing the window drops the rows but
 * keeps the paths, while ClearLists drops both and leaves no current tab. The last test uses the
 * host that passes requests on to a frame as messages.
 */
#include "ShellFakes.h"

#include "common/LangText.h"
#include "common/Profile.h"
#include "common/UserMessage.h"
#include "player/control/HXButton.h"
#include "player/control/HXListBox.h"
#include "player/control/HXMemo.h"
#include "tests/support/TempDir.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tl;
using tl::test::FakeListHost;

// Pads the number to ten digits: folder normal/a/b, number 3 and time 20240315_100000 give
// /card/media/normal/a/b/0000000003_20240315_100000_001.mdt.
QString Rec(const char* folder, int number, const char* time)
{
    return QStringLiteral("/card/media/%1/%2_%3_001.mdt")
        .arg(QString::fromLatin1(folder))
        .arg(number, 10, 10, QChar(u'0'))
        .arg(QString::fromLatin1(time));
}

// The list is constructed with the host, so host is declared first: it is built before the list
// and destroyed after it.
struct ListFixture : ::testing::Test {
    FakeListHost host;
    CDlgSDList list{host, test::BuiltSkins()};

    void FillCard()
    {
        list.ClearLists();
        // The paths are given out of order (3, 1, 2), so the sorting done by the fill can be seen.
        // Number and time rise together, so either key yields the same order.
        list.normalPaths = {Rec("normal/a/b", 3, "20240315_100000"), Rec("normal/a/b", 1, "20240315_090000"),
                            Rec("normal/a/b", 2, "20240315_093000")};
        list.eventPaths = {Rec("event/a/b", 5, "20240315_110000"), Rec("event/a/b", 4, "20240315_091500")};
        // A failed ASSERT returns only from this helper, not from the test that called it.
        ASSERT_EQ(list.FillNormalList(), 3);
        ASSERT_EQ(list.FillEventList(), 2);
    }
};

TEST_F(ListFixture, FillsSortedRowsAndOpensRowZeroOnlyWhenTheTabChanges)
{
    // Set before the rows are filled; format 2 turns 20240315 into 15.03.2024.
    host.options.dateFormat = 2;
    FillCard();
    EXPECT_TRUE(host.opened.isEmpty());  // filling opens nothing
    // The fill sorts the path list itself, so row n and path n belong together.
    EXPECT_EQ(list.normalPaths[0], Rec("normal/a/b", 1, "20240315_090000"));
    EXPECT_EQ(list.ListBox(kTabNormal)->item(0)->text(), QStringLiteral(" 1,  15.03.2024 09:00:00"));
    // The value is the zero-based index: row 2 holds recording number 3 but carries 2.
    EXPECT_EQ(list.ListBox(kTabNormal)->GetItemValue0(2), 2u);

    list.ShowNormalList();
    EXPECT_EQ(host.opened, QStringList{list.normalPaths[0]});
    EXPECT_EQ(list.CurrentTab(), kTabNormal);
    EXPECT_TRUE(list.TabButton(kTabNormal)->IsSelected());
    EXPECT_FALSE(list.TrgListButton()->isHidden());

    // The tab already shown is not reopened.
    list.ShowNormalList();
    EXPECT_EQ(host.opened.size(), 1);

    list.ShowEventList();
    ASSERT_EQ(host.opened.size(), 2);
    // Event 4 was given second but sorts to row 0, so it is the one opened.
    EXPECT_EQ(host.opened[1], Rec("event/a/b", 4, "20240315_091500"));
    EXPECT_TRUE(list.TrgListButton()->isHidden());
    EXPECT_EQ(list.CurrentPaths(), list.eventPaths);
    EXPECT_GE(host.eventListHidden, 1);  // an event recording hides the event list

    // A row the user picks opens at once.
    list.ListBox(kTabEvent)->setCurrentRow(1);
    EXPECT_EQ(host.opened.last(), list.eventPaths[1]);
}

TEST_F(ListFixture, ContinuousPlayStepsThroughTheCurrentTab)
{
    FillCard();
    list.ShowNormalList();
    // Showing the tab opened row 0. That entry is dropped here, but row 0 stays the current row
    // for the steps below.
    host.opened.clear();

    EXPECT_EQ(list.PlayAdjacentFile(true), 0);  // CONTPLAY off
    EXPECT_TRUE(host.opened.isEmpty());

    list.SetContinuousPlay(true);
    EXPECT_EQ(list.PlayAdjacentFile(false), 0);  // before row 0
    EXPECT_EQ(list.PlayAdjacentFile(true), 1);
    EXPECT_EQ(list.PlayAdjacentFile(true), 1);
    EXPECT_EQ(list.PlayAdjacentFile(true), 0);  // past the last row
    // Only the two successful steps opened something; the refused ones at either end did not.
    EXPECT_EQ(host.opened, (QStringList{list.normalPaths[1], list.normalPaths[2]}));
    EXPECT_EQ(host.seeksToEnd, 0);

    // Backward opens the previous row and continues from its end.
    EXPECT_EQ(list.PlayAdjacentFile(false), 1);
    // The refused step past the end left row 2 current, so going back lands on row 1.
    EXPECT_EQ(host.opened.last(), list.normalPaths[1]);
    EXPECT_EQ(host.seeksToEnd, 1);

    // Closing the window empties the rows but keeps the paths.
    QCloseEvent close;
    QCoreApplication::sendEvent(&list, &close);
    EXPECT_EQ(list.ListBox(kTabNormal)->count(), 0);
    // Continuous play is still on, but without rows there is nothing to step to.
    EXPECT_EQ(list.PlayAdjacentFile(true), 0);
    EXPECT_EQ(list.normalPaths.size(), 3);
    EXPECT_EQ(list.CurrentPaths().size(), 3);

    list.ClearLists();
    EXPECT_EQ(list.CurrentTab(), kTabNone);
    EXPECT_TRUE(list.CurrentPaths().isEmpty());
}

TEST_F(ListFixture, AnEmptyTabReturnsZeroAndChangesNothing)
{
    list.ClearLists();
    EXPECT_EQ(list.FillNormalList(), 0);
    EXPECT_EQ(list.AddFile(), 0);
    EXPECT_EQ(list.ListBox(kTabNormal)->count(), 0);
    list.OpenSelectedNormal();  // no row: nothing
    EXPECT_TRUE(host.opened.isEmpty());
}

TEST(MemoIni, OnlyTheExtensionChanges)
{
    // The extension is matched without regard to case. A name that merely ends in txt, or a dot in
    // a folder name, doesn't count as one, so .ini is appended there. An empty path stays empty.
    const struct {
        const char* memo;
        const char* ini;
    } cases[] = {
        {"/backup/txt_sets/set1.txt", "/backup/txt_sets/set1.ini"},
        {"/backup/a.TXT", "/backup/a.ini"},
        {"/backup/mytxt", "/backup/mytxt.ini"},
        {"/back.txt/memo", "/back.txt/memo.ini"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemoIniPath(QString::fromLatin1(c.memo)), QString::fromLatin1(c.ini)) << c.memo;
}

TEST_F(ListFixture, BackupSetsShowTheMemoAndLoadTheMask)
{
    test::TempDir dir;
    // A folder name holding "txt" must not change the .ini path.
    const QString memo = dir.file(QStringLiteral("txt_sets/set1.txt"));
    // FF FE is the UTF-16 little-endian byte order mark. The text follows as it lies in memory,
    // which assumes a little-endian machine: 14 characters make 28 bytes after the mark.
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = QStringLiteral("Title\nThe memo");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    dir.write(QStringLiteral("txt_sets/set1.txt"), utf16);
    MosaicRegions mask{};
    // One non-zero row tells the loaded mask from a zeroed one.
    mask.rows[5] = 0xF0F0F0F0u;
    ASSERT_TRUE(WritePrivateProfileStruct(u"GUI", u"MOSAIC", &mask, sizeof mask,
                                          dir.file(QStringLiteral("txt_sets/set1.ini"))));

    // Child widgets count as visible only when their window is shown, and the checks below rely on
    // isVisible().
    list.show();
    list.ClearLists();
    // The recording and its memo share index 0 in two parallel lists.
    list.fileListPaths = {dir.file(QStringLiteral("txt_sets/0000000001_20240315_090000_001.mdt"))};
    list.memoPaths = {memo};
    list.memoFlag = 1;
    ASSERT_EQ(list.AddFile(), 1);
    list.ShowFileList();
    EXPECT_EQ(host.masksSet, 1);
    EXPECT_EQ(host.mask, mask);
    EXPECT_EQ(host.memoFlags, std::vector<int>{1});
    EXPECT_TRUE(list.MemoPanel()->isVisible());
    EXPECT_TRUE(list.TabButton(kTabFileList)->isVisible());
    EXPECT_FALSE(list.TabButton(kTabNormal)->isVisible());
    // The lists end 116 pixels higher to make room for the memo.
    EXPECT_EQ(list.ListBox(kTabFileList)->geometry().bottom() + 1, list.height() - 160);

    // Plain files: no memo, the mask left alone.
    list.ClearLists();
    list.fileListPaths = {dir.file(QStringLiteral("0000000001_20240315_090000_001.mdt"))};
    list.memoFlag = 0;
    ASSERT_EQ(list.AddFile(), 1);
    list.ShowFileList();
    // Still 1 from the backup set, so showing plain files did not set a mask again.
    EXPECT_EQ(host.masksSet, 1);
    EXPECT_FALSE(list.MemoPanel()->isVisible());
    list.hide();
}

TEST_F(ListFixture, LanguageChangeAndFrameHost)
{
    EXPECT_EQ(SendUserMessage(&list, msg::WM_USER_LANGUAGE_CHANGED), 0);
    EXPECT_EQ(list.TabButton(kTabNormal)->text(), GetLangText(u"GUI", u"NORMAL", QStringLiteral("NORMAL")));

    // The frame host sends the path by address while the call lasts.
    struct Frame : QObject {
        bool event(QEvent* e) override
        {
            // Null for events that are not user messages; those go on to QObject.
            if (auto* m = AsUserMessage(e)) {
                if (m->message == msg::WM_USER_OPEN_LISTED_FILE) {
                    // wParam holds the address of the sender's string, so the text is copied here,
                    // before the call returns.
                    path = *reinterpret_cast<const QString*>(m->wParam);
                    if (const QString* copy = m->Data<QString>())
                        copyOfPath = *copy;
                    lParam = int(m->lParam);
                }
                return true;
            }
            return QObject::event(e);
        }
        QString path;
        QString copyOfPath;
        // Starts at -1, so the 1 checked below must have come from the message.
        int lParam = -1;
    } frame;
    FrameMessageListHost frameHost(&frame);
    // The path is a temporary and the checks follow without running the event loop, so the message
    // has to be delivered within this call.
    frameHost.OpenListedFile(QStringLiteral("/x/y.mdt"), 1);
    EXPECT_EQ(frame.path, QStringLiteral("/x/y.mdt"));
    EXPECT_EQ(frame.copyOfPath, QStringLiteral("/x/y.mdt"));
    EXPECT_EQ(frame.lParam, 1);
}

}  // namespace
