/*
 * Drives the code prompt and the dialog that sets the viewer password through their own boxes and
 * buttons, while a recorder collects the messages they show. The prompt compares an entry with a
 * code it was given and stays open until that code arrives or the user cancels. The set dialog
 * writes through a CViewerSettings object to a settings file, and a second object then loads that
 * file to show what was really stored. The folder overrides must be in place before the first
 * Load, so they are declared ahead of the settings.
 */
#include "common/Folders.h"
#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "player/core/ViewerSettings.h"
#include "player/shell/DlgPassword.h"
#include "player/shell/DlgSetPassword.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tl {
namespace {

// Points the user folders at a temporary directory for as long as the object lives. The member dir
// is constructed before the constructor body runs, so its paths can be used there. Program stays
// on the real binary directory.
struct PasswordFolders {
    PasswordFolders()
    {
        SetFolderOverride(Folder::UserConfig, dir.file("config"));
        SetFolderOverride(Folder::Documents, dir.file("documents"));
        SetFolderOverride(Folder::Program, QStringLiteral(TL_BIN_DIR));
    }
    ~PasswordFolders()
    {
        // Members are destroyed after this body, so the overrides are reset while dir still
        // exists.
        SetFolderOverride(Folder::UserConfig, {});
        SetFolderOverride(Folder::Documents, {});
        SetFolderOverride(Folder::Program, {});
    }
    test::TempDir dir;
};

// The key also serves as its own fallback text.
QString Msg(const char* key)
{
    const QString k = QString::fromLatin1(key);
    return GetLangText(u"Message", k, k);
}

// Reads the raw text from the file, bypassing CViewerSettings. The fallback "(none)" tells a
// missing entry from a stored "0".
QString StoredPassword(const CViewerSettings& s)
{
    return GetPrivateProfileString(u"GUI", u"VIEWERPASSWD", QStringLiteral("(none)"), s.settingsFile);
}

TEST(PasswordPrompt, AcceptsOnlyTheExpectedCodeAndKeepsAsking)
{
    MessageRecorder boxes;
    CDlgPassword prompt;
    prompt.SetPassword(4321);
    prompt.show();
    EXPECT_TRUE(prompt.windowTitle().isEmpty());
    EXPECT_TRUE(prompt.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(prompt.Entry()->echoMode(), QLineEdit::Password);

    struct Try {
        const char* typed;
        const char* message;
    };
    // Empty reads as 0; a leading zero and five digits are out of range.
    const Try tries[] = {{"", "INVALIDPASSWORD"},    {"0123", "INVALIDPASSWORD"}, {"12345", "INVALIDPASSWORD"},
                         {"999", "INVALIDPASSWORD"}, {"1234", "PASSWORDNOTEQUAL"}, {"9999", "PASSWORDNOTEQUAL"}};
    for (const Try& t : tries) {
        // Emptied for each try, so a size of 1 means exactly one message for this entry.
        boxes.shown.clear();
        prompt.Entry()->setText(QString::fromLatin1(t.typed));
        prompt.OkButton()->click();
        ASSERT_EQ(boxes.shown.size(), 1u) << t.typed;
        EXPECT_EQ(boxes.shown[0].text, Msg(t.message)) << t.typed;
        EXPECT_TRUE(prompt.Entry()->text().isEmpty());
        EXPECT_TRUE(prompt.isVisible());
    }
    // Letters never get into the box.
    QTest::keyClicks(prompt.Entry(), QStringLiteral("4a3b2c1"));
    EXPECT_EQ(prompt.Entry()->text(), QStringLiteral("4321"));
    boxes.shown.clear();
    QTest::keyClick(prompt.Entry(), Qt::Key_Return);  // Enter presses OK
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_FALSE(prompt.isVisible());
}

TEST(PasswordPrompt, EscapeCancels)
{
    // Queued beforehand because AskForCode blocks until its prompt closes; the timer fires inside
    // the prompt's own event loop.
    QTimer::singleShot(0, [] {
        if (auto* prompt = qobject_cast<CDlgPassword*>(QApplication::activeModalWidget()))
            QTest::keyClick(prompt->Entry(), Qt::Key_Escape);
    });
    // The callback accepts any code, so a false result comes from the cancel and not from a
    // refused code.
    EXPECT_FALSE(AskForCode(nullptr, [](int) { return true; }));
}

// One row: the password stored beforehand, the three entries and the outcome. Zero can stand for
// no password because the lowest valid code is 1000. emptiedBox is read only when message is set.
struct SetPasswordCase {
    const char* name;
    int stored;  // 0: none
    const char* oldCode;
    const char* newCode;
    const char* confirm;
    bool accepted;
    int storedAfter;          // the password that checks afterwards, 0 none
    const char* message;      // nullptr: none
    int emptiedBox;           // the box that was emptied, 0 none
};

TEST(SetPassword, Table)
{
    // Leaving both new boxes empty means no password, but leaving just one empty is refused. For
    // the old password, 7531 is in range but wrong and gives INVALIDPASSWORD, while 135 is out of
    // range and gives INVALIDPASSWORDINPUT. The prompt uses INVALIDPASSWORD for the range error
    // instead.
    const SetPasswordCase cases[] = {
        {"set", 0, "", "2468", "2468", true, 2468, nullptr, 0},
        {"nothing typed keeps no password", 0, "", "", "", true, 0, nullptr, 0},
        {"change", 1357, "1357", "2468", "2468", true, 2468, nullptr, 0},
        {"same again", 1357, "1357", "1357", "1357", true, 1357, nullptr, 0},
        {"remove", 1357, "1357", "", "", true, 0, nullptr, 0},
        {"wrong old password", 1357, "7531", "2468", "2468", false, 1357, "INVALIDPASSWORD",
         CDlgSetPassword::kOldCode},
        {"old password out of range", 1357, "135", "", "", false, 1357, "INVALIDPASSWORDINPUT",
         CDlgSetPassword::kOldCode},
        {"mismatch", 0, "", "2468", "2469", false, 0, "PASSWORDMISMATCH", CDlgSetPassword::kConfirmCode},
        {"empty new code", 0, "", "", "2468", false, 0, "INVALIDPASSWORDINPUT", CDlgSetPassword::kNewCode},
        {"empty confirmation", 1357, "1357", "2468", "", false, 1357, "INVALIDPASSWORDINPUT",
         CDlgSetPassword::kConfirmCode},
        {"leading zero", 0, "", "0246", "0246", false, 0, "INVALIDPASSWORDINPUT", CDlgSetPassword::kNewCode},
    };
    for (const SetPasswordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so a password stored by one case can't reach the next.
        PasswordFolders folders;
        MessageRecorder boxes;
        CViewerSettings settings;
        settings.Load();
        if (c.stored) {
            ASSERT_TRUE(settings.SaveViewerPassword(c.stored));
        }
        const QString before = StoredPassword(settings);

        // Built after the password is saved, because the old-password box and label are hidden
        // when none is stored.
        CDlgSetPassword dlg(settings);
        dlg.show();
        EXPECT_EQ(dlg.NoOldPassword(), c.stored == 0);
        EXPECT_EQ(dlg.Box(CDlgSetPassword::kOldCode)->isHidden(), c.stored == 0);
        EXPECT_EQ(dlg.Label(CDlgSetPassword::kOldLabel)->isHidden(), c.stored == 0);
        dlg.Box(CDlgSetPassword::kOldCode)->setText(QString::fromLatin1(c.oldCode));
        dlg.Box(CDlgSetPassword::kNewCode)->setText(QString::fromLatin1(c.newCode));
        dlg.Box(CDlgSetPassword::kConfirmCode)->setText(QString::fromLatin1(c.confirm));
        dlg.OkButton()->click();

        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dlg.isVisible(), !c.accepted);
        if (c.message) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, Msg(c.message));
            EXPECT_TRUE(dlg.Box(c.emptiedBox)->text().isEmpty());
            // A refusal leaves the stored text exactly as it was.
            EXPECT_EQ(StoredPassword(settings), before);
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
        // What the file holds, read back as the next start reads it.
        CViewerSettings reread;
        reread.Load();
        EXPECT_EQ(reread.hasViewerPassword(), c.storedAfter != 0);
        if (c.storedAfter) {
            EXPECT_TRUE(reread.CheckViewerPassword(c.storedAfter));
            // The digits of the password must not appear in the file as typed.
            EXPECT_FALSE(StoredPassword(settings).contains(QString::number(c.storedAfter)));
        } else {
            // Removing 1357 or accepting empty boxes writes "0". A refusal with nothing stored,
            // such as the mismatch row, leaves the earlier text.
            EXPECT_EQ(StoredPassword(settings), c.stored || c.accepted ? QStringLiteral("0") : before);
        }
    }
}

TEST(SetPassword, EnterAndEscapeDoNothingAndCancelStoresNothing)
{
    PasswordFolders folders;
    MessageRecorder boxes;
    CViewerSettings settings;
    settings.Load();
    CDlgSetPassword dlg(settings);
    dlg.show();
    // A valid matching pair, so if Enter reached OK the dialog would accept it and close.
    dlg.Box(CDlgSetPassword::kNewCode)->setText(QStringLiteral("2468"));
    dlg.Box(CDlgSetPassword::kConfirmCode)->setText(QStringLiteral("2468"));
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(dlg.Box(CDlgSetPassword::kConfirmCode), Qt::Key(key));
        EXPECT_TRUE(dlg.isVisible()) << key;
    }
    // Typing stops at four digits.
    dlg.Box(CDlgSetPassword::kNewCode)->clear();
    // The x is dropped and 1, 2, 3, 4 fill the box, so the 5 no longer fits.
    QTest::keyClicks(dlg.Box(CDlgSetPassword::kNewCode), QStringLiteral("12x345"));
    EXPECT_EQ(dlg.Box(CDlgSetPassword::kNewCode)->text(), QStringLiteral("1234"));
    dlg.CancelButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // Loaded anew from the file, to show that Cancel wrote nothing.
    CViewerSettings reread;
    reread.Load();
    EXPECT_FALSE(reread.hasViewerPassword());
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace tl
