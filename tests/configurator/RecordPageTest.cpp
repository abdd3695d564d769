// The record page in the real main dialog: the frame-rate list, the faults
// of the loader, the record-type enables, the calculator, the edition rules
// of the saver and the untouched load and save.
#include "configurator/ConfiguratorApp.h"
#include "configurator/ConfiguratorDlg.h"
#include "configurator/pages/DlgSetHWKva.h"
#include "configurator/pages/DlgSetHWRec.h"
#include "configurator/pages/DlgSetHWTav.h"
#include "configurator/pages/DlgSetHWUsr.h"

#include "common/MessageBox.h"
#include "common/Profile.h"
#include "tests/configurator/ConfiguratorRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {


// Opened without text mode, so "\r\n" reaches the byte comparisons unchanged. The marker
// "<missing>" keeps a file that cannot be opened from passing as an empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class RecordPageTest : public tl::test::ConfiguratorRun {
protected:
    // Stays void because ASSERT_TRUE leaves the function with a plain return. A page that is
    // absent or of another class gives a null rec(), which is reported here before a test goes on
    // to use it.
    void start(int vender)
    {
        Start(vender);
        ASSERT_TRUE(rec());
    }
    // Looked up anew on each call and not stored, so EditionKeys can start several dialogs in one
    // test without holding a page of an earlier one.
    tl::CDlgSetHWRec* rec() { return dynamic_cast<tl::CDlgSetHWRec*>(m_dlg->page(tl::PAGE_RECORD)); }
    template <class T>
    T* control(const char* name)
    {
        return Control<T>(rec(), name);
    }
    QString shown(const char* name) { return control<QComboBox>(name)->currentText(); }
    // The user picks an item of a list.
    void pick(const char* name, int data)
    {
        auto* list = control<QComboBox>(name);
        // Searched by the item's data, not by its text or position: resolution 6, for instance, is
        // a stored value and not the seventh line of the list.
        const int index = list->findData(data);
        ASSERT_GE(index, 0) << name << " " << data;
        // Setting the index alone does not make a QComboBox emit activated, which it keeps for
        // choices by the user. The helper therefore emits it by hand, after the index is set, so a
        // handler already sees the new item.
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    // The name is the same in each call, so a test that needs two files at once has to write the
    // second under another path, as EditionKeys does.
    QString write(const QByteArray& text) { return m_card.write("card/config/setting.ini", text); }
    // Reads through the section RECORD. A key that is not in the file comes back as -9999, which
    // EditionKeys uses to tell an unwritten key from a written one.
    int savedInt(const QString& path, const char* key) { return SavedInt(path, "RECORD", key); }
};

TEST_F(RecordPageTest, FrameRateFollowsTheResolution)
{
    start(0);
    pick("CH0_RESOLUTION", 1);
    pick("CH0_NORMALFPS", 30);
    // The list for 6 ends at 15, so the chosen 30 has no item left and the selection drops to the
    // highest remaining rate.
    pick("CH0_RESOLUTION", 6);
    EXPECT_EQ(shown("CH0_NORMALFPS"), QString("15"));
    EXPECT_EQ(control<QComboBox>("CH0_NORMALFPS")->findData(30), -1);
    // Going back brings the item 30 into the list again (1, 2, 3, 4, 5, 10, 15, 30 make eight),
    // but the selection stays at 15: the earlier choice is not remembered.
    pick("CH0_RESOLUTION", 1);
    EXPECT_EQ(shown("CH0_NORMALFPS"), QString("15"));
    EXPECT_EQ(control<QComboBox>("CH0_NORMALFPS")->count(), 8);
}

// A stored 30 frames at FHD shows and saves 15, as the list would make it;
// a ratio beyond the slider shows the slider's own value; the driving log's
// overwrite follows OVERWRITE.
TEST_F(RecordPageTest, LoaderClampsWhatTheControlsCannotHold)
{
    start(0);
    // Each value here is one the page must change: 30 is not offered at resolution 6, 10 lies
    // beyond the slider's end at 7, quality 9 has no item, and the driving log's 1 disagrees with
    // OVERWRITE=0.
    const QString path = write("[RECORD]\r\nCH0_RESOLUTION=6\r\nCH0_NORMALFPS=30\r\nSD_NORMAL_RATIO=10\r\n"
                               "OVERWRITE=0\r\nSD_DRIVING_OVERWRITE=1\r\nCH0_QUALITY=9\r\n");
    rec()->LoadSetting(path);
    EXPECT_EQ(shown("CH0_NORMALFPS"), QString("15"));
    EXPECT_EQ(control<QSlider>("SD_NORMAL_RATIO")->value(), 7);
    // The slider counts in tenths: 7 gives 70 % for the normal share and the remaining 30 % for
    // the events. The texts follow the clamped 7, not the stored 10.
    EXPECT_EQ(control<QLineEdit>("NORMALSHARE")->text(), QString("70 %"));
    EXPECT_EQ(control<QLineEdit>("EVENTSHARE")->text(), QString("30 %"));
    // A stored value without an item selects the first entry instead of leaving the list with no
    // selection, so the save below writes 0.
    EXPECT_EQ(control<QComboBox>("CH0_QUALITY")->currentIndex(), 0);
    // Saved over the file it was loaded from, so the old out-of-range numbers would still be there
    // if a key were not rewritten.
    rec()->SaveSetting(path);
    EXPECT_EQ(savedInt(path, "CH0_NORMALFPS"), 15);
    EXPECT_EQ(savedInt(path, "SD_NORMAL_RATIO"), 7);
    EXPECT_EQ(savedInt(path, "SD_DRIVING_OVERWRITE"), 0);
    EXPECT_EQ(savedInt(path, "CH0_QUALITY"), 0);

    // The slider moved by the user shows its shares.
    control<QSlider>("SD_NORMAL_RATIO")->setValue(3);
    EXPECT_EQ(control<QLineEdit>("NORMALSHARE")->text(), QString("30 %"));
    EXPECT_EQ(control<QLineEdit>("EVENTSHARE")->text(), QString("70 %"));
}

TEST_F(RecordPageTest, RecordTypeAndAudioEnables)
{
    // Edition 11 is the one in which EditionKeys expects the panic box to be visible; the clicks
    // on it and on its label further down need it.
    start(11);
    const QString path = write("[RECORD]\r\nRECORDTYPE=3\r\nCH0_AUDIO=1\r\nSD_DRIVING_ENABLE=0\r\n");
    rec()->LoadSetting(path);
    // Type 3 opens the share slider and the event times and closes the parking box.
    EXPECT_TRUE(control<QSlider>("SD_NORMAL_RATIO")->isEnabled());
    EXPECT_FALSE(control<QCheckBox>("PARKING_MODE_ENABLE")->isEnabled());
    EXPECT_TRUE(control<QComboBox>("EVTREC_PRE")->isEnabled());
    // Audio is on in this file, so it is the record type that disables the panic box. The volume
    // list asks only for audio and stays enabled.
    EXPECT_FALSE(control<QCheckBox>("RECORD_AUD_BYPANIC")->isEnabled());
    EXPECT_FALSE(control<QComboBox>("SD_DRIVING_MAXSIZE")->isEnabled());
    EXPECT_TRUE(control<QComboBox>("RECORD_AUD_VOL")->isEnabled());

    // Type 2 keeps the event times but closes the slider together with its share text.
    pick("RECORDTYPE", 2);
    EXPECT_FALSE(control<QSlider>("SD_NORMAL_RATIO")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>("NORMALSHARE")->isEnabled());
    EXPECT_FALSE(control<QCheckBox>("PARKING_MODE_ENABLE")->isEnabled());
    EXPECT_TRUE(control<QComboBox>("EVTREC_POST")->isEnabled());

    pick("RECORDTYPE", 1);
    EXPECT_TRUE(control<QCheckBox>("PARKING_MODE_ENABLE")->isEnabled());
    EXPECT_FALSE(control<QComboBox>("EVTREC_PRE")->isEnabled());
    // Type 1 with audio on is the combination that opens the panic box.
    EXPECT_TRUE(control<QCheckBox>("RECORD_AUD_BYPANIC")->isEnabled());
    // The panic label toggles its box.
    QTest::mouseClick(control<QLabel>("PANICLABEL"), Qt::LeftButton);
    EXPECT_TRUE(control<QCheckBox>("RECORD_AUD_BYPANIC")->isChecked());

    // The file stored CH0_AUDIO=1, so one click unticks it. The type is still 1, which shows that
    // lost audio alone disables the panic box, and the volume list with it.
    QTest::mouseClick(control<QCheckBox>("CH0_AUDIO"), Qt::LeftButton);
    EXPECT_FALSE(control<QCheckBox>("CH0_AUDIO")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("RECORD_AUD_BYPANIC")->isEnabled());
    EXPECT_FALSE(control<QComboBox>("RECORD_AUD_VOL")->isEnabled());
    // Stored as 0, so this click ticks the box and opens the size list that was disabled after
    // loading.
    QTest::mouseClick(control<QCheckBox>("SD_DRIVING_ENABLE"), Qt::LeftButton);
    EXPECT_TRUE(control<QComboBox>("SD_DRIVING_MAXSIZE")->isEnabled());
}

TEST_F(RecordPageTest, CalculatorShowsTheEstimate)
{
    start(0);
    // The resolution comes first because it decides which rates the list offers; 15 is the highest
    // one at 6.
    pick("CH0_RESOLUTION", 6);
    pick("CH0_QUALITY", 2);
    pick("CH0_NORMALFPS", 15);
    control<QCheckBox>("CH0_AUDIO")->setChecked(true);
    pick("DISKSIZE", 64);
    // The estimate is read after a press of the button. These inputs give the same 31.2 as the row
    // {2, 2, 15, true, 64} of the DataUsageHours test, where the resolution is a list position and
    // not the stored value 6.
    QTest::mouseClick(control<QPushButton>("CALC"), Qt::LeftButton);
    EXPECT_EQ(control<QLabel>("CALCRESULT")->text(), QString("CALCABOUT 31.2 HOURS"));
}

// Which edition writes the audio volume and the panic audio key; a key not
// written keeps its line.
TEST_F(RecordPageTest, EditionKeys)
{
    struct Case {
        int vender;
        bool volume, panic;
    } cases[] = {{0, true, false}, {11, true, true}, {22, false, false}, {5, false, false}};
    for (const Case& c : cases) {
        // Each turn starts a dialog of its own, so the one before has to go first. The first turn
        // calls this before a dialog has been started, and gtest calls it once more after the
        // test, so TearDown has to bear both.
        TearDown();
        start(c.vender);
        // 7 and 5 are values the page does not keep: after loading, the list stands at 1 and the
        // box is ticked. A 1 in the saved file therefore proves that the key was written, a 7 or 5
        // that its line was left alone.
        const QString path = write("[RECORD]\r\nRECORD_AUD_VOL=7\r\nRECORD_AUD_BYPANIC=5\r\n");
        // An empty second file shows the other half of the rule: a key the edition does not write
        // must not be added either.
        const QString fresh = m_card.write("card/other/setting.ini", "");
        rec()->LoadSetting(path);
        EXPECT_EQ(shown("RECORD_AUD_VOL"), QString("1 REDUCEDGAIN")) << c.vender;
        rec()->SaveSetting(path);
        // The page was loaded from the first file, so the fresh one receives the control values of
        // that load and no defaults.
        rec()->SaveSetting(fresh);
        EXPECT_EQ(savedInt(path, "RECORD_AUD_VOL"), c.volume ? 1 : 7) << c.vender;
        EXPECT_EQ(savedInt(path, "RECORD_AUD_BYPANIC"), c.panic ? 1 : 5) << c.vender;
        EXPECT_EQ(savedInt(fresh, "RECORD_AUD_VOL"), c.volume ? 1 : -9999) << c.vender;
        EXPECT_EQ(savedInt(fresh, "RECORD_AUD_BYPANIC"), c.panic ? 1 : -9999) << c.vender;
        // isVisibleTo answers whether the control would show if the page did, so the check does
        // not depend on which tab is open.
        EXPECT_EQ(control<QCheckBox>("RECORD_AUD_BYPANIC")->isVisibleTo(rec()), c.vender == 11) << c.vender;
        // Visible and written are separate rules: edition 5 shows the volume list but does not
        // save its value.
        EXPECT_EQ(control<QComboBox>("RECORD_AUD_VOL")->isVisibleTo(rec()), c.vender != 22) << c.vender;
    }
}

// An empty file gets every key in the saver's order with the loader's
// defaults; a full file comes back byte for byte.
TEST_F(RecordPageTest, SaverOrderAndUntouchedRoundTrip)
{
    // Edition 11 writes both the volume and the panic key, so its files hold the complete set of
    // keys.
    start(11);
    const QString empty = write("");
    rec()->LoadSetting(empty);
    rec()->SaveSetting(empty);
    // A missing volume gives 2, whereas the unknown 7 in EditionKeys falls to 1: absent and
    // unusable values take different ways.
    EXPECT_EQ(readFile(empty), QByteArray("[RECORD]\r\nCH0_NORMALFPS=10\r\nCH0_RESOLUTION=0\r\nCH0_QUALITY=0\r\n"
                                          "RECORDTYPE=1\r\nEVTREC_PRE=10\r\nEVTREC_POST=10\r\nOVERWRITE=1\r\n"
                                          "CH0_AUDIO=0\r\nRECORD_AUD_BYPANIC=0\r\nRECORD_AUD_VOL=2\r\n"
                                          "SD_DRIVING_ENABLE=1\r\nSD_DRIVING_MAXSIZE=280\r\n"
                                          "SD_DRIVING_OVERWRITE=1\r\nSD_NORMAL_RATIO=5\r\nPARKING_MODE_ENABLE=0\r\n"));
    // The values all differ from the defaults above, so a key that was not loaded would show up.
    // Resolution stands before frame rate, the reverse of the saver's order, so lines must be
    // replaced in place. Type 3 disables the parking and panic boxes, yet their ticks must
    // survive. The rate fits the resolution and both overwrite keys agree, so the loader has
    // nothing to correct.
    const QByteArray full("[RECORD]\r\nCH0_RESOLUTION=6\r\nCH0_NORMALFPS=15\r\nCH0_QUALITY=2\r\nRECORDTYPE=3\r\n"
                          "EVTREC_PRE=5\r\nEVTREC_POST=20\r\nOVERWRITE=0\r\nCH0_AUDIO=1\r\nRECORD_AUD_BYPANIC=1\r\n"
                          "RECORD_AUD_VOL=3\r\nSD_DRIVING_ENABLE=0\r\nSD_DRIVING_MAXSIZE=1200\r\n"
                          "SD_DRIVING_OVERWRITE=0\r\nSD_NORMAL_RATIO=3\r\nPARKING_MODE_ENABLE=1\r\n");
    const QString path = write(full);
    rec()->LoadSetting(path);
    rec()->SaveSetting(path);
    EXPECT_EQ(readFile(path), full);
}

TEST_F(RecordPageTest, PasswordEditIsCheckedOnLeaving)
{
    start(0);
    tl::MessageRecorder boxes;
    auto* edit = control<QLineEdit>("CONFIGPASSWORD");
    // The edit is hidden in this edition, but its check still has to work.
    EXPECT_FALSE(edit->isVisibleTo(rec()));
    edit->setText("999");
    // A hidden edit cannot get or lose the real focus, so the event is sent by hand. sendEvent
    // handles it before returning and does not take ownership, which is why one event on the stack
    // serves twice.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(edit, &out);
    EXPECT_TRUE(edit->text().isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    edit->setText("1234");
    QCoreApplication::sendEvent(edit, &out);
    // 1234 is accepted without a box, so the count below stays at the one raised for 999.
    EXPECT_EQ(rec()->ConfigPasswordText(), QString("1234"));
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// The latent pages, shown on their own as the tab switch would show them.
TEST_F(RecordPageTest, NetworkServiceRangeChecks)
{
    start(0);
    auto* tav = dynamic_cast<tl::CDlgSetHWTav*>(m_dlg->page(tl::PAGE_NETSERVICE));
    ASSERT_TRUE(tav);
    tav->show();
    tl::MessageRecorder boxes;
    auto* interval = tav->findChild<QLineEdit*>("INTERVALEDIT");
    auto* retry = tav->findChild<QLineEdit*>("HEALTHRETRYEDIT");
    ASSERT_TRUE(interval && retry);
    // 61 is rejected at its second digit; 60 stays.
    QTest::keyClicks(interval, "61");
    // The 6 alone is within the range, so only the second digit raises a box, and the edit is
    // emptied. The next keys therefore start from nothing.
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(interval->text().isEmpty());
    QTest::keyClicks(interval, "60");
    EXPECT_EQ(interval->text(), QString("60"));
    // 1 and 12 lie below the lowest accepted value, 100, but raise no box while typing; otherwise
    // no number could be entered. Only the fourth digit passes the upper limit.
    QTest::keyClicks(retry, "1201");
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(retry->text().isEmpty());

    // Leaving an empty interval: one box, the edit keeps nothing, and the
    // box taking the focus does not run the check again.
    interval->clear();
    QFocusEvent out(QEvent::FocusOut);
    boxes.shown.clear();
    QCoreApplication::sendEvent(interval, &out);
    EXPECT_EQ(boxes.shown.size(), 1u);
    // 99 is no fault while it is being entered. Leaving the edit applies the lower limit, which
    // refuses it, empties the edit and adds the second box.
    retry->setText("99");
    QCoreApplication::sendEvent(retry, &out);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(retry->text().isEmpty());
    retry->setText("100");
    QCoreApplication::sendEvent(retry, &out);
    EXPECT_EQ(boxes.shown.size(), 2u);
    // Closing: no focus check.
    m_dlg->ClosingFlag = 1;
    // An empty interval raised a box above. With the flag set, the same step must stay silent.
    interval->clear();
    QCoreApplication::sendEvent(interval, &out);
    EXPECT_EQ(boxes.shown.size(), 2u);
    m_dlg->ClosingFlag = 0;

    // Image count.
    for (int i : {0, 5, 19})
        QTest::mouseClick(tav->findChild<QCheckBox*>(QString("IMAGE%1").arg(i)), Qt::LeftButton);
    // The second click unticks IMAGE5, so of the three ticked boxes two are counted.
    QTest::mouseClick(tav->findChild<QCheckBox*>("IMAGE5"), Qt::LeftButton);
    EXPECT_EQ(tav->findChild<QLabel*>("IMAGECOUNTLABEL")->text(), QString("IMAGECOUNT : 2"));
}

TEST_F(RecordPageTest, EmailPageChecks)
{
    start(0);
    auto* kva = dynamic_cast<tl::CDlgSetHWKva*>(m_dlg->page(tl::PAGE_EMAIL));
    ASSERT_TRUE(kva);
    tl::MessageRecorder boxes;
    auto* email = kva->findChild<QLineEdit*>("KVAEMAIL");
    auto* admin = kva->findChild<QLineEdit*>("KVAADMINPASSWD");
    QFocusEvent out(QEvent::FocusOut);
    // Nothing follows the "@", so the address is refused and the edit emptied.
    email->setText("x@");
    QCoreApplication::sendEvent(email, &out);
    EXPECT_TRUE(email->text().isEmpty());
    email->setText("a@@");
    QCoreApplication::sendEvent(email, &out);
    EXPECT_EQ(email->text(), QString("a@@"));
    // Still the box of "x@": "a@@" has a character on both sides of its first "@" and passes.
    EXPECT_EQ(boxes.shown.size(), 1u);
    // While closing the address is skipped, the administrator password is not.
    m_dlg->ClosingFlag = 1;
    // "@x" would be refused with the dialog open, so its staying in the edit shows that the check
    // was skipped.
    email->setText("@x");
    QCoreApplication::sendEvent(email, &out);
    EXPECT_EQ(email->text(), QString("@x"));
    // Six characters, but as a number only 12345, which is below the accepted 100000.
    admin->setText("012345");
    QCoreApplication::sendEvent(admin, &out);
    EXPECT_TRUE(admin->text().isEmpty());
    EXPECT_EQ(boxes.shown.size(), 2u);
    m_dlg->ClosingFlag = 0;
    EXPECT_EQ(kva->findChild<QComboBox*>("KVAPOP3CHECKINTERVAL")->count(), 61);
}

TEST_F(RecordPageTest, UserPageKeepsEachUsersValues)
{
    start(0);
    auto* usr = dynamic_cast<tl::CDlgSetHWUsr*>(m_dlg->page(tl::PAGE_USER));
    ASSERT_TRUE(usr);
    EXPECT_EQ(usr->currentIndex(), 0);
    auto* list = usr->findChild<QComboBox*>("KVAUSERSELUSER");
    auto* email = usr->findChild<QLineEdit*>("KVAUSEREMAIL");
    // Like pick, it sends activated by hand, here with a list position instead of item data.
    auto choose = [&](int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    };
    // Choosing a user has to store the fields of the one being left before the chosen record is
    // shown. User 1 gets an address and a tick here, which is why the check for unticked records
    // further down passes over index 1.
    choose(1);
    email->setText("two@example.com");
    usr->findChild<QCheckBox*>("FIELD30")->setChecked(true);
    choose(2);
    EXPECT_TRUE(email->text().isEmpty());
    EXPECT_FALSE(usr->findChild<QCheckBox*>("FIELD30")->isChecked());
    choose(1);
    EXPECT_EQ(email->text(), QString("two@example.com"));
    EXPECT_TRUE(usr->findChild<QCheckBox*>("FIELD30")->isChecked());
    // A record never stored starts with every box unticked.
    for (int i = 0; i < 5; ++i)
        for (int c : usr->record(i == 1 ? 0 : i).checks)
            EXPECT_EQ(c, 0);

    // The five alarm rows lie on distinct lines.
    QList<int> ys;
    // Strictly growing positions from FIELD6 to FIELD10 mean that no two rows share a line.
    for (int field = 6; field <= 10; ++field)
        ys.append(usr->findChild<QCheckBox*>(QString("FIELD%1").arg(field))->y());
    for (int i = 1; i < 5; ++i)
        EXPECT_GT(ys[i], ys[i - 1]);

    // The password: the shown user's own passes without the range test.
    tl::MessageRecorder boxes;
    auto* password = usr->findChild<QLineEdit*>("KVAUSERPASSWD");
    QFocusEvent out(QEvent::FocusOut);
    // Four characters are not enough: 0999 counts as 999, below the lowest accepted 1000.
    password->setText("0999");
    QCoreApplication::sendEvent(password, &out);
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(boxes.shown.size(), 1u);
    password->setText("1000");
    QCoreApplication::sendEvent(password, &out);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

}  // namespace
