// The event and system pages in the real main dialog: their loaders and
// savers against fixtures (byte for byte), the cross-page speed unit, the
// zone offset, daylight saving, time.ini and the identity files.
#include "configurator/ConfiguratorApp.h"
#include "configurator/ConfiguratorDlg.h"
#include "configurator/pages/DlgSetHWEvt2.h"
#include "configurator/pages/DlgSetHWSys.h"
#include "configurator/pages/TypingLimit.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "common/UnicodeText.h"
#include "tests/configurator/ConfiguratorRun.h"
#include "tests/support/NamedPipe.h"
#include "tools/samplecard/SampleCard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {


QByteArray readFile(const QString& path)
{
    // An unreadable file yields a marker text instead of nothing, so it can't pass for an empty
    // file in a comparison.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString dataFile(const char* name)
{
    // TL_PAGES_DATA has to be a string literal, since it is joined to the slash at compile time.
    return QStringLiteral(TL_PAGES_DATA "/") + QLatin1String(name);
}

// Holds the running dialog and a temporary card, with helpers that reach the two pages under test
// and their controls by name.
class PagesTest : public tl::test::ConfiguratorRun {
protected:
    void SetUp() override
    {
        // Start has to come first, because sys() looks its page up in the dialog.
        Start();
        // A fixed zone and clock replace the PC's own, so results don't depend on where or when
        // the tests run. The clock's 2025-06-07 08:09:10 is what the time file test expects.
        sys()->setZoneRulesSource([] { return tl::ZoneRules{}; });
        sys()->setClock([] { return tl::MakeSystemTime(2025, 6, 7, 8, 9, 10); });
    }
    // The cast gives null when the tab holds some other page type, which the first test checks
    // for.
    tl::CDlgSetHWEvt2* evt() { return dynamic_cast<tl::CDlgSetHWEvt2*>(m_dlg->page(tl::PAGE_EVENT)); }
    tl::CDlgSetHWSys* sys() { return dynamic_cast<tl::CDlgSetHWSys*>(m_dlg->page(tl::PAGE_SYSTEM)); }
    QString shown(QWidget* page, const char* name) { return Control<QComboBox>(page, name)->currentText(); }
    // Copies a fixture into a card folder and loads it as Open does.
    QString loadCopy(const QString& fixture, const QString& at = "card/config/setting.ini")
    {
        // Tests save into this copy, so the fixture itself stays unchanged.
        return LoadText(readFile(fixture), at);
    }
};

TEST_F(PagesTest, DefaultFactoryGivesTheRealPagesInTheirTabs)
{
    ASSERT_TRUE(evt());
    ASSERT_TRUE(sys());
    m_dlg->show();
    // Tab 2 is the event page and tab 3 the system page. The page has to be showing before keys
    // are sent to it.
    m_dlg->tabBar()->setCurrentIndex(2);
    EXPECT_TRUE(evt()->isVisible());
    // Esc and Enter on the page and in its controls close nothing.
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        // Keys go to the page and to an edit in it, since an edit may pass on a key it doesn't
        // use. Return and Enter are different keys in Qt: the main one and the keypad's.
        QTest::keyClick(evt(), Qt::Key(key));
        QTest::keyClick(Control<QLineEdit>(evt(), "SPEED_GPS1"), Qt::Key(key));
    }
    m_dlg->tabBar()->setCurrentIndex(3);
    for (int key : {Qt::Key_Escape, Qt::Key_Return})
        QTest::keyClick(Control<QLineEdit>(sys(), "vehicleid.ini"), Qt::Key(key));
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_TRUE(sys()->isVisible());
    EXPECT_FALSE(evt()->isVisible());
}

TEST_F(PagesTest, SelectComboItemByData)
{
    QComboBox list;
    struct Case {
        // A value that no item carries, such as 15 or -1, selects the first item.
        int value, index;
    } cases[] = {{0, 0}, {5, 1}, {43201, 2}, {15, 0}, {-1, 0}};
    list.addItem("OFF", 0);
    list.addItem("5", 5);
    list.addItem("INF", 43201);
    for (const Case& c : cases) {
        // Starting from item 1 makes the fallback visible; a call that did nothing would leave 1,
        // not 0.
        list.setCurrentIndex(1);
        tl::SelectComboItemByData(&list, c.value);
        EXPECT_EQ(list.currentIndex(), c.index) << c.value;
    }
    QComboBox empty;
    tl::SelectComboItemByData(&empty, 3);
    // With no items there is no first one to fall back on, so the index stays at -1.
    EXPECT_EQ(empty.currentIndex(), -1);
}

TEST_F(PagesTest, UntouchedLoadSaveOfAFullFileIsByteExact)
{
    // A loader and saver that disagree on a key's default, order or spelling would change some
    // byte of this file.
    const QString path = loadCopy(dataFile("setting_full.ini"));
    EXPECT_EQ(shown(evt(), "RECBTN_ALARM0"), QString("INFINIT"));
    EXPECT_EQ(Control<QLineEdit>(evt(), "ALARMIN20_TITLE")->text(), QString::fromUtf8("문 1"));
    EXPECT_EQ(shown(sys(), "TIME_OFFSET_HOUR"), QString("-3"));
    EXPECT_EQ(shown(sys(), "TIME_OFFSET_MINUTE"), QString("30"));
    SaveAll(path);
    EXPECT_EQ(readFile(path), readFile(dataFile("setting_full.ini")));

    // The same through one profile shared by all pages (one read, one write).
    tl::ProfileFile shared;
    // The profile is read once and handed from page to page; toBytes then gives the result without
    // writing the file. A saver that dropped or reordered another page's keys would show up here.
    ASSERT_TRUE(shared.load(path));
    for (int index : {tl::PAGE_DEVICE, tl::PAGE_RECORD, tl::PAGE_EVENT, tl::PAGE_SYSTEM, tl::PAGE_CONNECTIVITY,
                      tl::PAGE_SERVERSERVICE})
        dynamic_cast<tl::CSettingPage*>(m_dlg->page(index))->SaveToProfile(shared, path);
    EXPECT_EQ(shared.toBytes(), readFile(dataFile("setting_full.ini")));
    // Neither companion file was on the card, so an untouched save must not create one.
    EXPECT_FALSE(QFile::exists(m_card.file("card/config/time.ini")));
    EXPECT_FALSE(QFile::exists(m_card.file("card/config/vehicleid.ini")));
}

TEST_F(PagesTest, SparseFileGetsEveryKeyInOrder)
{
    // The keys the file lacks are filled in from what the pages show after loading, and the golden
    // file fixes both their values and their order.
    const QString path = loadCopy(dataFile("setting_sparse.ini"));
    SaveAll(path);
    const QByteArray saved = readFile(path);
    if (qEnvironmentVariableIsSet("TL_WRITE_GOLDEN")) {  // for a reviewed update of the golden file
        // The variable's value is the path to write. The comparison still runs afterwards; if the
        // path is the golden file itself, it compares the saved bytes with themselves.
        QFile out(qEnvironmentVariable("TL_WRITE_GOLDEN"));
        if (out.open(QIODevice::WriteOnly))
            out.write(saved);
    }
    EXPECT_EQ(saved, readFile(dataFile("setting_sparse.golden.ini")));
}

TEST_F(PagesTest, MphFileKeepsItsKmhValues)
{
    const QString path = loadCopy(dataFile("setting_mph.ini"));
    // 100 and 120 km/h show as 62 and 75 mph, and are written back as
    // stored, not as 100 and 121 through the rounded figures.
    EXPECT_EQ(Control<QLineEdit>(evt(), "SPEED_GPS1")->text(), QString("62"));
    EXPECT_EQ(Control<QLineEdit>(evt(), "SPEED_GPS2")->text(), QString("75"));
    // Both limits' unit labels name the file's unit.
    auto unitLabels = [this](const char* unit) {
        // The label is put together from two language texts, so the test builds it the same way
        // and doesn't depend on the language.
        const QString text = tl::CSettingPage::LangText("GUI", unit) + " " + tl::CSettingPage::LangText("GUI", "OVER");
        int n = 0;
        for (const QLabel* label : evt()->findChildren<QLabel*>())
            n += label->text() == text ? 1 : 0;
        // One label for each of the two limits, so 2 for the file's unit and 0 for the other means
        // that both were switched.
        return n;
    };
    EXPECT_EQ(unitLabels("MPH"), 2);
    EXPECT_EQ(unitLabels("KMPH"), 0);
    SaveAll(path);
    EXPECT_EQ(SavedInt(path, "EVENT", "SPEED_GPS1"), 100);
    EXPECT_EQ(SavedInt(path, "EVENT", "SPEED_GPS2"), 120);

    // A second load while the page shows mph starts from the stored value too.
    Load(path);
    // The page still holds the first load's state here, and converting from that instead of from
    // the file could turn 120 into 121.
    EXPECT_EQ(Control<QLineEdit>(evt(), "SPEED_GPS2")->text(), QString("75"));
    SaveAll(path);
    EXPECT_EQ(SavedInt(path, "EVENT", "SPEED_GPS2"), 120);

    // A typed limit is taken in the unit shown; switching units converts
    // what is shown, and km/h -> mph -> km/h brings 100 back.
    auto* edit = Control<QLineEdit>(evt(), "SPEED_GPS2");
    // With the old 75 selected, the typed digits replace it instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, "80");
    auto* unit = Control<QComboBox>(sys(), "PRESENT_SPEED_UNIT");
    unit->setCurrentIndex(0);
    // Setting the index from code doesn't emit activated, which Qt sends on a user's pick, so the
    // test emits it itself.
    emit unit->activated(0);
    // 80 mph is 128.7 km/h, which rounds to 129.
    EXPECT_EQ(edit->text(), QString("129"));
    EXPECT_EQ(unitLabels("KMPH"), 2);
    EXPECT_EQ(Control<QLineEdit>(evt(), "SPEED_GPS1")->text(), QString("100"));
    unit->setCurrentIndex(1);
    // Item 1 is mph. The typed limit goes from 129 to 80 and back to 129, so the extra switches
    // don't move it.
    emit unit->activated(1);
    EXPECT_EQ(Control<QLineEdit>(evt(), "SPEED_GPS1")->text(), QString("62"));
    unit->setCurrentIndex(0);
    emit unit->activated(0);
    EXPECT_EQ(Control<QLineEdit>(evt(), "SPEED_GPS1")->text(), QString("100"));
    SaveAll(path);
    EXPECT_EQ(SavedInt(path, "EVENT", "SPEED_GPS1"), 100);
    // The typed limit is saved as its converted value, while the untouched one beside it keeps the
    // 100 from the file.
    EXPECT_EQ(SavedInt(path, "EVENT", "SPEED_GPS2"), 129);
    EXPECT_EQ(SavedInt(path, "SYSTEM", "PRESENT_SPEED_UNIT"), 0);
}

TEST_F(PagesTest, TimeOffsetIsWrittenBackUnlessPicked)
{
    // The lists can't show some of these: 20 minutes and +14 hours have no item, so the first item
    // appears, and -30 loses its sign. The stored number must survive all the same, which means
    // saving can't simply join the two lists.
    struct Case {
        int stored;
        const char* hour;
        const char* minute;
    } cases[] = {{-210, "-3", "30"}, {345, "+5", "45"}, {-30, "0", "30"}, {20, "0", "00"}, {840, "-12", "00"}};
    for (const Case& c : cases) {
        const QString path = m_card.write("off/config/setting.ini",
                                          QString("[SYSTEM]\r\nTIME_OFFSET=%1\r\n").arg(c.stored).toUtf8());
        Load(path);
        EXPECT_EQ(shown(sys(), "TIME_OFFSET_HOUR"), QString(c.hour)) << c.stored;
        EXPECT_EQ(shown(sys(), "TIME_OFFSET_MINUTE"), QString(c.minute)) << c.stored;
        SaveAll(path);
        EXPECT_EQ(SavedInt(path, "SYSTEM", "TIME_OFFSET"), c.stored);
    }
    // A user's pick is written from the lists.
    const QString path = m_card.file("off/config/setting.ini");
    auto* hour = Control<QComboBox>(sys(), "TIME_OFFSET_HOUR");
    // The hour list starts at -12, so +9 is at index 21.
    hour->setCurrentIndex(9 + 12);
    // The signal marks the offset as picked; from then on the lists are what gets saved.
    emit hour->activated(hour->currentIndex());
    SaveAll(path);
    // 9 * 60 plus the 0 minutes still shown from the last case, whose stored 840 is now given up.
    EXPECT_EQ(SavedInt(path, "SYSTEM", "TIME_OFFSET"), 540);
}

TEST_F(PagesTest, PcTimeSyncTakesTheZoneRules)
{
    const QString path = loadCopy(dataFile("setting_full.ini"));
    // The saved offset is the zone's bias with its sign turned: a bias of 300 for EST is stored as
    // -300, and -345 as 345.
    struct Case {
        const char* tz;
        int offset;
        bool dst;
        const char* start;
        const char* end;
    } cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", -300, true, "03.02.00.02", "11.01.00.02"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 60, true, "03.05.00.02", "10.05.00.03"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 600, true, "10.01.00.02", "04.01.00.03"},
        {"<+0545>-5:45", 345, false, nullptr, nullptr},
        {"NST3:30NDT,M3.2.0,M11.1.0", -210, true, "03.02.00.02", "11.01.00.02"},
    };
    for (const Case& c : cases) {
        const std::optional<tl::ZoneRules> zone = tl::ZoneRulesFromPosixTz(c.tz);
        ASSERT_TRUE(zone) << c.tz;
        // The lambda refers to this pass's zone, so it must be replaced before the next click, as
        // the next pass does.
        sys()->setZoneRulesSource([&] { return *zone; });
        Control<QPushButton>(sys(), "PCTIMESYNC")->click();
        EXPECT_EQ(Control<QCheckBox>(sys(), "DST_ENABLE")->isChecked(), c.dst) << c.tz;
        // The date lists must follow the box even when the button, not the user, changes it.
        EXPECT_EQ(Control<QComboBox>(sys(), "DST_START_MONTH")->isEnabled(), c.dst) << c.tz;
        SaveAll(path);
        EXPECT_EQ(SavedInt(path, "SYSTEM", "TIME_OFFSET"), c.offset) << c.tz;
        EXPECT_EQ(SavedInt(path, "SYSTEM", "DST_ENABLE"), c.dst ? 1 : 0) << c.tz;
        // Without daylight saving there are no dates to expect, so the saved texts are left
        // unchecked.
        if (c.dst) {
            EXPECT_EQ(tl::GetPrivateProfileString(u"SYSTEM", u"DST_START", {}, path), QString(c.start)) << c.tz;
            EXPECT_EQ(tl::GetPrivateProfileString(u"SYSTEM", u"DST_END", {}, path), QString(c.end)) << c.tz;
        }
    }
}

TEST_F(PagesTest, DstRoundTripAndEnabling)
{
    // Daylight saving is off here but the start date is valid, so it has to be shown and kept
    // while its lists are disabled. The end date holds a month 13 and an hour 30, which no list
    // offers.
    const QString path = m_card.write("dst/config/setting.ini",
                                      "[SYSTEM]\r\nDST_ENABLE=0\r\nDST_START=03.05.00.02\r\nDST_END=13.09.08.30\r\n");
    Load(path);
    EXPECT_EQ(shown(sys(), "DST_START_MONTH"), QString("3"));
    EXPECT_EQ(shown(sys(), "DST_START_WEEK"), QString("5"));
    EXPECT_EQ(shown(sys(), "DST_START_DAY"), QString("SUNDAYL"));
    EXPECT_EQ(shown(sys(), "DST_START_HOUR"), QString("2"));
    EXPECT_FALSE(Control<QComboBox>(sys(), "DST_START_MONTH")->isEnabled());
    // Values no item carries show the first item.
    EXPECT_EQ(shown(sys(), "DST_END_MONTH"), QString("1"));
    EXPECT_EQ(shown(sys(), "DST_END_HOUR"), QString("0"));
    // A click goes through the box's own handling, so the lists become usable as they would for a
    // user.
    Control<QCheckBox>(sys(), "DST_ENABLE")->click();
    EXPECT_TRUE(Control<QComboBox>(sys(), "DST_END_DAY")->isEnabled());
    SaveAll(path);
    EXPECT_EQ(tl::GetPrivateProfileString(u"SYSTEM", u"DST_START", {}, path), QString("03.05.00.02"));
    // Unlike the zone offset, a date that can't be shown is not kept: the first items that
    // replaced it are written.
    EXPECT_EQ(tl::GetPrivateProfileString(u"SYSTEM", u"DST_END", {}, path), QString("01.01.00.00"));
    EXPECT_EQ(SavedInt(path, "SYSTEM", "DST_ENABLE"), 1);
}

TEST_F(PagesTest, IdentityFiles)
{
    const QString path = m_card.write("id/config/setting.ini", "[SYSTEM]\r\n");
    const QString longId = QString("ABCDEFGHIJ").repeated(4);  // 40 characters
    // The two ids start from different forms: one past the typing limit with a mark, one short
    // without a mark.
    m_card.write("id/config/vehicleid.ini", tl::EncodeIdentityText(longId));
    m_card.write("id/config/sdid.ini", QByteArray("S\0D\0", 4));  // no byte-order mark
    Load(path);
    auto* vehicle = Control<QLineEdit>(sys(), "vehicleid.ini");
    auto* sd = Control<QLineEdit>(sys(), "sdid.ini");
    EXPECT_EQ(vehicle->text(), longId);
    EXPECT_EQ(sd->text(), QString("SD"));

    // The limit stops typing only: the loaded 40 characters stay, and typing
    // adds nothing while the text is past 30; deleting works.
    vehicle->setFocus();
    // The cursor goes to the end with nothing selected, so typing would add to the text and not
    // replace it.
    vehicle->end(false);
    QTest::keyClicks(vehicle, "X");
    EXPECT_EQ(vehicle->text(), longId) << qPrintable(vehicle->text());
    QTest::keyClick(vehicle, Qt::Key_Backspace);
    EXPECT_EQ(vehicle->text().size(), 39);
    // Text set from code may exceed the limit, so the 40 characters are back for the save below.
    tl::SetEditText(vehicle, longId);

    // Typing stops at 30 characters on a short id.
    sd->setFocus();
    sd->end(false);
    QTest::keyClicks(sd, QString(40, QChar('7')));
    // The loaded SD counts towards the limit, so 28 of the 40 sevens are accepted.
    EXPECT_EQ(sd->text().size(), 30);
    SaveAll(path);
    // Saving must not cut a long id to the typing limit, or opening and saving a card would
    // shorten it.
    EXPECT_EQ(tl::ReadIdentityFile(m_card.file("id/config/vehicleid.ini")), longId);
    EXPECT_EQ(readFile(m_card.file("id/config/vehicleid.ini")).left(2), QByteArray("\xFF\xFE"));
    EXPECT_EQ(tl::ReadIdentityFile(m_card.file("id/config/sdid.ini")).size(), 30);

    // Clearing deletes the files; the next load falls back to device_info.
    vehicle->clear();
    sd->clear();
    SaveAll(path);
    EXPECT_FALSE(QFile::exists(m_card.file("id/config/vehicleid.ini")));
    EXPECT_FALSE(QFile::exists(m_card.file("id/config/sdid.ini")));
    m_card.write("id/device_info/vehicleid.ini", tl::EncodeIdentityText("DEVICE-7"));
    // The fallback covers the vehicle id alone. This file is there to show that the other edit
    // stays empty even when one is present.
    m_card.write("id/device_info/sdid.ini", tl::EncodeIdentityText("never read"));
    Load(path);
    EXPECT_EQ(vehicle->text(), QString("DEVICE-7"));
    EXPECT_EQ(sd->text(), QString());
}

TEST_F(PagesTest, TimeFileBesideTheGivenSettingFile)
{
    const QString loaded = m_card.write("a/config/setting.ini", "[SYSTEM]\r\n");
    m_card.write("a/config/time.ini", "[SET]\r\nLOCALTIME=2024.02.29;23:58:07\r\n");
    // The date is a leap day and the time has two digits in each field, so a slip in splitting the
    // text would show.
    Load(loaded);
    auto* manual = Control<QCheckBox>(sys(), "MANUALTIMESET");
    auto* date = Control<QDateEdit>(sys(), "LOCALTIME_DATE");
    auto* time = Control<QTimeEdit>(sys(), "LOCALTIME_TIME");
    // The file's presence is what ticks the box, and the box enables the pickers.
    EXPECT_TRUE(manual->isChecked());
    EXPECT_TRUE(date->isEnabled());
    EXPECT_EQ(date->date(), QDate(2024, 2, 29));
    EXPECT_EQ(time->time(), QTime(23, 58, 7));

    // Saved elsewhere: time.ini goes beside that setting.ini only.
    const QString target = m_card.write("b/config/setting.ini", "");
    // The page's state came from folder a, but companion files follow the path being saved to, not
    // the one that was loaded.
    SaveAll(target);
    EXPECT_EQ(tl::GetPrivateProfileString(u"SET", u"LOCALTIME", {}, m_card.file("b/config/time.ini")),
              QString("2024.02.29;23:58:07"));
    // The line endings are those the fixtures use, whatever the platform's own are.
    EXPECT_TRUE(readFile(m_card.file("b/config/time.ini")).contains("\r\n"));

    // Without time.ini: the PC's time, unchecked and disabled; a save deletes
    // the file beside its target.
    const QString plain = m_card.write("c/config/setting.ini", "[SYSTEM]\r\n");
    Load(plain);
    EXPECT_FALSE(manual->isChecked());
    EXPECT_FALSE(date->isEnabled());
    EXPECT_FALSE(time->isEnabled());
    // These values come from the clock set in SetUp.
    EXPECT_EQ(date->date(), QDate(2025, 6, 7));
    EXPECT_EQ(time->time(), QTime(8, 9, 10));
    // The time.ini saved into b earlier is still there. Saving with the box unticked has to remove
    // it, or the target would keep an old time.
    SaveAll(target);
    EXPECT_FALSE(QFile::exists(m_card.file("b/config/time.ini")));

    // A malformed LOCALTIME leaves the pickers as they were.
    m_card.write("c/config/time.ini", "[SET]\r\nLOCALTIME=garbage\r\n");
    Load(plain);
    // The box still gets ticked, because the file exists even though its text can't be read. The
    // date stays at the value from the load before.
    EXPECT_TRUE(manual->isChecked());
    EXPECT_EQ(date->date(), QDate(2025, 6, 7));
}

// What the dialog shows: every edit, list and box by name.
QStringList Shown(QWidget* dialog)
{
    // Controls are listed by kind and then in the order Qt finds them, which stays the same for
    // one dialog, so two lists can be compared as text.
    QStringList out;
    for (const QLineEdit* e : dialog->findChildren<QLineEdit*>())
        out << e->objectName() + u'=' + e->text();
    for (const QComboBox* c : dialog->findChildren<QComboBox*>())
        out << c->objectName() + u'=' + c->currentText();
    // This takes in push buttons as well as boxes; a plain button adds a constant 0.
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        out << b->objectName() + u'=' + QString::number(b->isChecked());
    return out;
}

// Every card file the pages read, as a named pipe, loads as if it were not
// there, at once (opening a pipe for reading waits for a writer).
TEST_F(PagesTest, NamedPipesOnTheCardReadAsMissing)
{
    // The settings hold values to lose, so a load that treats the pipe as missing has to differ
    // from a normal one when setting.ini is the file replaced.
    const QString setting = m_card.write("p/config/setting.ini", "[SYSTEM]\r\nGPSTIMESYNC=1\r\n[DEVICE]\r\nCH0_TITLE=Front\r\n");
    const QStringList files{
        setting,
        m_card.write("p/config/time.ini", "[SET]\r\nLOCALTIME=2024.02.29;23:58:07\r\n"),
        m_card.write("p/config/vehicleid.ini", tl::EncodeIdentityText("CAR-1")),
        m_card.write("p/config/sdid.ini", tl::EncodeIdentityText("SD-1")),
        m_card.write("p/device_info/vehicleid.ini", tl::EncodeIdentityText("DEVICE-7")),
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // The content is kept so that the file can be put back; each pass then has a single file
        // missing.
        const QByteArray bytes = readFile(file);
        ASSERT_TRUE(QFile::remove(file));
        Load(setting);
        // The expected state comes from a real load without the file, not from a fixed list, so it
        // stays right when defaults change.
        const QStringList missing = Shown(m_dlg.get());
        ASSERT_TRUE(tl::test::MakeNamedPipe(file));
        // The same load again, now with a pipe in the file's place, has to come back by itself
        // although nothing writes to the pipe.
        EXPECT_TRUE(tl::test::ReturnsWithoutWaiting([&] { Load(setting); }, {file}));
        EXPECT_EQ(Shown(m_dlg.get()).join(u'\n').toStdString(), missing.join(u'\n').toStdString());
        // This matches the vehicle and card id files but not time.ini or setting.ini. Their reader
        // is also called directly, because it can be used without the dialog.
        if (file.endsWith(QLatin1String("id.ini"))) {
            EXPECT_EQ(tl::ReadIdentityFile(file), QString());
        }
        ASSERT_TRUE(QFile::remove(file));
        // The card's write takes a path inside the card, so the card's own path and the slash
        // after it are cut off.
        m_card.write(file.mid(m_card.path().size() + 1), bytes);
    }
}

// A chosen setting.ini too large to be one (a sparse 512 MiB file) is not
// read: the pages show the defaults and the user is told why.
TEST_F(PagesTest, AnOversizedSettingFileIsRefusedAndSaidSo)
{
    // Writing and then removing the file leaves the folder in place, so the first load shows what
    // a plain missing file gives.
    const QString setting = m_card.write("big/config/setting.ini", "[DEVICE]\r\nCH0_TITLE=Front\r\n");
    ASSERT_TRUE(QFile::remove(setting));
    tl::MessageRecorder none;
    Load(setting);
    const QStringList defaults = Shown(m_dlg.get());
    // A missing file is no reason for a message, which sets it apart from the refusal below.
    EXPECT_TRUE(none.shown.empty());

    m_card.write("big/config/setting.ini", "[DEVICE]\r\nCH0_TITLE=Front\r\n");
    QFile f(setting);
    // Growing the file keeps its first lines intact. If they were read, the title Front would
    // appear and the comparison with the defaults would fail.
    ASSERT_TRUE(f.resize(512ll << 20));
    tl::MessageRecorder said;
    Load(setting);
    EXPECT_EQ(Shown(m_dlg.get()).join(u'\n').toStdString(), defaults.join(u'\n').toStdString());
    // The check has to stop the test on failure, since the next lines index the first message.
    ASSERT_EQ(said.shown.size(), 1u);
    // The message starts with a heading line, and the reason follows on the next.
    EXPECT_TRUE(said.shown[0].text.startsWith(QStringLiteral("LOADCONFIGFAIL\n"))) << said.shown[0].text.toStdString();
    EXPECT_TRUE(said.shown[0].text.contains(QStringLiteral("larger than a settings file")));
}

TEST_F(PagesTest, EventPagePowerTypesAndHiddenControlsStillSaved)
{
    const QString path = loadCopy(dataFile("setting_full.ini"));
    evt()->ApplyPowerType(3);
    // A control counts as visible only when its parents are shown too, so the dialog and this tab
    // have to be open before the checks.
    m_dlg->show();
    m_dlg->tabBar()->setCurrentIndex(2);
    EXPECT_TRUE(Control<QComboBox>(evt(), "GSENSOR_ALARM0")->isVisible());
    EXPECT_TRUE(Control<QCheckBox>(evt(), "ALARMIN20_ENABLE")->isVisible());
    // Type 3 shows the sensor and alarm input rows but not the wake-up box, type 4 adds that box,
    // and type 0 hides all the controls named below.
    EXPECT_FALSE(Control<QCheckBox>(evt(), "ALARMIN20_WAKEUP")->isVisible());
    evt()->ApplyPowerType(4);
    EXPECT_TRUE(Control<QCheckBox>(evt(), "ALARMIN20_WAKEUP")->isVisible());
    evt()->ApplyPowerType(0);
    for (const char* name : {"GSENSOR_ALARM0", "ALARMIN20_TYPE", "ALARMOUT0_TITLE", "ALARMIN21_WAKEUP"})
        EXPECT_FALSE(evt()->findChild<QWidget*>(name)->isVisible()) << name;

    // Enabling follows the enable boxes.
    EXPECT_TRUE(Control<QLineEdit>(evt(), "ALARMIN20_TITLE")->isEnabled());
    // In the fixture the first alarm input is on and the second is off. Being enabled is separate
    // from being visible, so this can be checked while the rows are hidden.
    EXPECT_FALSE(Control<QLineEdit>(evt(), "ALARMIN21_TITLE")->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(evt(), "ALARMIN21_WAKEUP")->isEnabled());

    // A title in any script round-trips as \u groups; a stored 15 shows OFF.
    Control<QLineEdit>(evt(), "ALARMIN21_TITLE")->setText(QString::fromUtf8("비상 Ω"));
    // Power type 0 still applies, so the rows are hidden during this save, and their values must
    // reach the file anyway.
    SaveAll(path);
    // Each UTF-16 unit becomes a backslash, u and four hex digits, and even the space is written
    // that way, as 0020.
    EXPECT_EQ(tl::GetPrivateProfileString(u"EVENT", u"ALARMIN21_TITLE", {}, path),
              QString("\\uBE44\\uC0C1\\u0020\\u03A9"));
    // These two values come from the fixture and belong to controls that are hidden at this point.
    EXPECT_EQ(SavedInt(path, "EVENT", "ALARMIN20_ALARM0"), 60);
    EXPECT_EQ(SavedInt(path, "EVENT", "ALARMIN20_WAKEUP"), 1);
    // The list has no item for 15, so the key is written straight into the file and then loaded.
    tl::WritePrivateProfileString(u"EVENT", u"GSENSOR_ALARM0", "15", path);
    Load(path);
    EXPECT_EQ(Control<QLineEdit>(evt(), "ALARMIN21_TITLE")->text(), QString::fromUtf8("비상 Ω"));
    EXPECT_EQ(shown(evt(), "GSENSOR_ALARM0"), QString("OFF"));
}

TEST_F(PagesTest, GpsSyncListFollowsTheLanguage)
{
    auto* list = Control<QComboBox>(sys(), "GPSTIMESYNCVAL");
    // One item for start-up and 24 for the hours.
    ASSERT_EQ(list->count(), 25);
    EXPECT_EQ(list->itemText(0), QString("BOOTON"));
    EXPECT_EQ(list->itemText(1), QString("1 AMDAILY"));
    EXPECT_EQ(list->itemText(13), QString("1 PMDAILY"));
    // The item's data is the hour on a 24-hour clock, whatever its text says, so the saved value
    // doesn't depend on the language.
    EXPECT_EQ(list->itemData(13).toInt(), 13);
    // The language has to be set before the page is built, as its constructor fills the list. That
    // is why a second page is made here.
    m_app->LanguageIndex = 1;
    tl::CDlgSetHWSys other(nullptr);
    EXPECT_EQ(other.findChild<QComboBox*>("GPSTIMESYNCVAL")->itemText(13), QString("13 HOUR"));
}

// The sample card's setting.ini, loaded and saved untouched: only the keys
// these pages add change the file, each listed here.
TEST_F(PagesTest, SampleCardSettingsChangeOnlyByTheSaveRules)
{
    tl::samplecard::SampleCardOptions o;
    o.outDir = m_card.file("sample");
    o.start = QStringLiteral("2024-03-15 09:59:50");
    // Two seconds of one small channel at a low frame rate keep the card quick to make; the test
    // needs its settings, not its video.
    o.durationSeconds = 2;
    o.recordingSeconds = 2;
    o.channels = 1;
    o.fps = 5;
    o.width = 160;
    o.height = 120;
    const tl::samplecard::SampleCardResult result = tl::samplecard::WriteSampleCard(o);
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    const QString path = o.outDir + "/config/setting.ini";
    // Read before the load, because the save overwrites the same file.
    const QByteArray before = readFile(path);
    Load(path);
    SaveAll(path);
    // Splitting at the newline leaves the carriage return on each line, which is why the expected
    // lines end in one.
    const QList<QByteArray> in = before.split('\n');
    const QList<QByteArray> out = readFile(path).split('\n');

    // Lines of the saved file that the sample card did not have.
    QList<QByteArray> added;
    qsizetype i = 0;
    for (const QByteArray& line : out) {
        // Walks both files together: a line that matches the next original line is ticked off, and
        // any other counts as added. With A, C before and A, B, C after, B is added and i ends at
        // 2.
        if (i < in.size() && line == in[i])
            ++i;
        else
            added.append(line);
    }
    // Reaching the end means that the original lines are all still there, unchanged and in order.
    // A changed line would stop i at its place.
    EXPECT_EQ(i, in.size()) << "a line of the sample card changed or went missing";
    const QList<QByteArray> expected = {
        // The device page (CH0_TITLE and POWERTYPE keep their lines).
        "CH0_ENABLE=1\r", "AUDIO_OUT_ENABLE=0\r", "GSCUSTOM=0\r", "ACCSEN=11\r", "ACCSENX=5\r", "ACCSENY=5\r",
        "ACCSENZ=5\r", "THRESHOLD_X=600\r", "THRESHOLD_X_HIGH=900\r", "THRESHOLD_Y=600\r", "THRESHOLD_Y_HIGH=900\r",
        "THRESHOLD_Z=700\r", "THRESHOLD_Z_HIGH=1000\r", "HZ_X=4\r", "HZ_Y=7\r", "HZ_Z=10\r",
        "HARSHACCBRK_THRESHOLD_X=190\r", "HARSHACCBRK_THRESHOLD_X_HIGH=490\r", "HARSHTURN_THRESHOLD_Y=190\r",
        "HARSHTURN_THRESHOLD_Y_HIGH=420\r", "HARSHACCBRK_HZ_X=10\r", "HARSHTURN_HZ_Y=15\r", "GSSPEED=1\r",
        "GS_HIGHIMPACT_ONLY=1\r", "Z_AXIS_USE=0\r", "GSENSOR_T_ECALL_X=0\r", "GSENSOR_T_ECALL_Y=0\r",
        "GSENSOR_T_ECALL_Z=0\r", "POWEROFFDELAY=60\r", "WAKEUP_INTERVAL=0\r", "REGISTER_INTERVAL=60\r",
        "GSENSOR_RECCH=1\r", "GSENSOR_BUZZERON=1\r", "GSENSOR_ALARM0=0\r", "RECBTN_RECCH=1\r",
        "RECBTN_BUZZERON=1\r", "RECBTN_ALARM0=0\r", "SPEED_GPS1_RECCH=0\r", "SPEED_GPS1_BUZZERON=1\r",
        "SPEED_GPS1=100\r", "SPEED_GPS1_MAX_TIME=1\r", "SPEED_GPS1_ALARM0=0\r", "SPEED_GPS2_RECCH=0\r",
        "SPEED_GPS2_BUZZERON=1\r", "SPEED_GPS2=120\r", "SPEED_GPS2_MAX_TIME=1\r", "SPEED_GPS2_ALARM0=0\r",
        "ALARMIN20_ENABLE=0\r", "ALARMIN20_RECCH=0\r", "ALARMIN20_BUZZERON=1\r",
        "ALARMIN20_TITLE=\\u0041\\u006C\\u0061\\u0072\\u006D\\u0031\r", "ALARMIN20_TYPE=0\r",
        "ALARMIN20_ALARM0=0\r", "ALARMIN20_WAKEUP=0\r", "ALARMIN21_ENABLE=0\r", "ALARMIN21_RECCH=0\r",
        "ALARMIN21_BUZZERON=1\r", "ALARMIN21_TITLE=\\u0041\\u006C\\u0061\\u0072\\u006D\\u0032\r",
        "ALARMIN21_TYPE=0\r", "ALARMIN21_ALARM0=0\r", "ALARMIN21_WAKEUP=0\r",
        // ALARMOUT0_TITLE is in the file already and keeps its line.
        // RECORD: EVTREC_PRE is in the file already; a card of edition 0
        // gets no RECORD_AUD_BYPANIC.
        "CH0_NORMALFPS=10\r", "CH0_RESOLUTION=0\r", "CH0_QUALITY=0\r", "RECORDTYPE=1\r", "EVTREC_POST=10\r",
        "OVERWRITE=1\r", "CH0_AUDIO=0\r", "RECORD_AUD_VOL=2\r", "SD_DRIVING_ENABLE=1\r", "SD_DRIVING_MAXSIZE=280\r",
        "SD_DRIVING_OVERWRITE=1\r", "SD_NORMAL_RATIO=5\r", "PARKING_MODE_ENABLE=0\r",
        "[SYSTEM]\r", "DST_ENABLE=0\r", "DST_START=01.01.00.00\r", "DST_END=01.01.00.00\r", "TIME_OFFSET=0\r",
        "GPSTIMESYNC=1\r", "GPSTIMESYNCVAL=0\r", "PRESENT_SPEED_UNIT=0\r", "FORMAT_DISABLE=1\r", "AUTOFORMAT=1\r",
        "TEMP_CTRL_1=74\r", "TEMP_CTRL_2=69\r", "TEMP_CTRL_3=88\r", "GPS_FILTER_ENABLE=1\r", "GPS_FILTER_SPEED=180\r",
        "GPS_FILTER_START_DISTANCE=4\r", "VENDOR_OPTION=0\r", "MODEL=RB7700\r", "[SYSLOG]\r", "SYSLOG_FILE=\r",
        "[CONFIG]\r", "CONFIG_STORE_ENABLE=1\r", "CONFIG_SD_DELETE=1\r", "CONFIG_NAND_RESET=0\r",
        // The connectivity and server-service pages.
        "[3G/LTE]\r", "NET_3G_ENABLE=0\r", "NET_3G_DIAL=\r", "NET_3G_APN=\r", "NET_3G_USER=\r", "NET_3G_PASS=\r",
        "NET_3G_AUTH=0\r", "NET_3G_SMSC=\r", "[FNQ4]\r", "NET_ENABLE=0\r", "NET_URL=\r", "NET_DASKEY=\r",
        "NET_UPLOAD_DRV=0\r", "NET_UPLOAD_DRV_WITH_GVALUE=0\r", "NET_UPLOAD_LIVE_TRACK=0\r",
        "NET_UPLOAD_LIVE_TRACK_TYPE=0\r", "NET_UPLOAD_EVENT=0\r", "NET_UPLOAD_EVENT_WITH_GVALUE=0\r",
        "NET_UPLOAD_EVENT_OFF_TIME=60\r", "NET_UPLOAD_NOTIFY_ECALL=0\r", "NET_EVENT_CH=1\r", "NET_EVENT_PRE=5\r",
        "NET_EVENT_POST=5\r", "NET_IMAGE_QUALITY=3\r", "NET_EVENT_ALARM=0\r", "NET_EVENT_PANIC=0\r",
        "NET_EVENT_GSENSOR=0\r", "NET_EVENT_OVERSPEED=0\r", "NET_EVENT_IGNITION=0\r",
        "NET_UPLOAD_EVENT_IMAGE_ALARM=3\r", "NET_UPLOAD_EVENT_IMAGE_PANIC=1\r",
        "NET_UPLOAD_EVENT_IMAGE_GSENSOR=31\r", "NET_UPLOAD_EVENT_IMAGE_OVERSPEED=3\r",
        "NET_UPLOAD_EVENT_IMAGE_IGNITION=1\r", "NET_NETWORK_TIMEOUT_MDT=0\r",
    };
    EXPECT_EQ(added, expected);
    // The sample card is loaded without these files, so an untouched save must not leave any
    // behind.
    for (const char* name : {"time.ini", "vehicleid.ini", "sdid.ini"})
        EXPECT_FALSE(QFile::exists(o.outDir + "/config/" + name)) << name;
    EXPECT_TRUE(QFile::exists(o.outDir + "/config/selfadj.ini"));
}

// Every language key the pages ask for is in both language files.
TEST_F(PagesTest, LanguageKeysExistInBothFiles)
{
    // With no keys the loops below would pass without checking anything.
    ASSERT_FALSE(tl::CSettingPage::UsedLangKeys().empty());
    for (const char* lang : {"en", "kr"}) {
        tl::ProfileFile file;
        // A language file that fails to load stops the test here, before each of its keys is
        // reported as missing.
        ASSERT_TRUE(file.load(QStringLiteral(TL_LANG_DIR "/zodirovulang_%1.ini").arg(lang)));
        for (const auto& [section, key] : tl::CSettingPage::UsedLangKeys())
            EXPECT_TRUE(file.hasKey(section, key)) << lang << " " << qPrintable(section) << "/" << qPrintable(key);
    }
}

}  // namespace
