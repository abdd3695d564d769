// The device, connectivity and server-service pages in the real main
// dialog: the service tabs, the server page's bit fields and alarm labels,
// the device page's save rules, power types across the pages, the timers and
// selfadj.ini.
#include "configurator/ConfiguratorApp.h"
#include "configurator/ConfiguratorDlg.h"
#include "configurator/pages/DlgSetHWDev.h"
#include "configurator/pages/DlgSetHWEvt2.h"
#include "configurator/pages/DlgSetHWFnq4.h"
#include "configurator/pages/DlgSetHWNet.h"
#include "configurator/pages/DlgSetHWSys.h"

#include "common/Profile.h"
#include "common/UnicodeText.h"
#include "tests/configurator/ConfiguratorRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DevicePagesTest : public tl::test::ConfiguratorRun {
protected:
    // The main dialog of an edition.
    void Start(int vender = 0)
    {
        ConfiguratorRun::Start(vender);
        dynamic_cast<tl::CDlgSetHWSys*>(m_dlg->page(tl::PAGE_SYSTEM))->setZoneRulesSource([] {
            return tl::ZoneRules{};
        });
    }
    tl::CDlgSetHWDev* dev() { return dynamic_cast<tl::CDlgSetHWDev*>(m_dlg->page(tl::PAGE_DEVICE)); }
    tl::CDlgSetHWNet* net() { return dynamic_cast<tl::CDlgSetHWNet*>(m_dlg->page(tl::PAGE_CONNECTIVITY)); }
    tl::CDlgSetHWFnq4* fnq4() { return dynamic_cast<tl::CDlgSetHWFnq4*>(m_dlg->page(tl::PAGE_SERVERSERVICE)); }
    tl::CDlgSetHWEvt2* evt() { return dynamic_cast<tl::CDlgSetHWEvt2*>(m_dlg->page(tl::PAGE_EVENT)); }
    QString edit(QWidget* page, const QString& name) { return Control<QLineEdit>(page, name)->text(); }
};

TEST_F(DevicePagesTest, ServiceTypeDecidesTheServerTab)
{
    Start();
    ASSERT_TRUE(dev() && net() && fnq4());
    // A stored 2 selects the server service, puts its tab in and saves 1.
    QString path = LoadText("[3G/LTE]\r\nNET_3G_ENABLE=1\r\n[FNQ4]\r\nNET_ENABLE=2\r\n");
    auto* service = Control<QComboBox>(net(), "NET_ENABLE");
    EXPECT_EQ(service->currentData().toInt(), 3);
    ASSERT_EQ(Tabs().size(), 6);
    EXPECT_EQ(Tabs().last(), QString("FNQ4"));
    SaveAll(path);
    EXPECT_EQ(Saved(path, "FNQ4", "NET_ENABLE"), QString("1"));

    // Unticking the modem drops the service and its tab.
    auto* enable = Control<QCheckBox>(net(), "NET_3G_ENABLE");
    QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(5, enable->height() / 2));
    EXPECT_FALSE(enable->isChecked());
    EXPECT_EQ(Tabs().size(), 5);
    EXPECT_EQ(service->currentData().toInt(), 0);
    EXPECT_FALSE(service->isEnabled());
    SaveAll(path);
    EXPECT_EQ(Saved(path, "FNQ4", "NET_ENABLE"), QString("0"));
    // Ticking it again leaves the card-only service.
    QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(5, enable->height() / 2));
    EXPECT_EQ(Tabs().size(), 5);
    EXPECT_TRUE(service->isEnabled());

    // A modem switched off with the service stored keeps the service.
    path = LoadText("[3G/LTE]\r\nNET_3G_ENABLE=0\r\nNET_3G_PASS=p@ss w0rd\r\n[FNQ4]\r\nNET_ENABLE=1\r\n", "b/setting.ini");
    EXPECT_FALSE(service->isEnabled());
    EXPECT_EQ(service->currentData().toInt(), 3);
    EXPECT_EQ(Tabs().size(), 6);
    EXPECT_EQ(Control<QLineEdit>(net(), "NET_3G_PASS")->echoMode(), QLineEdit::Password);
    SaveAll(path);
    EXPECT_EQ(Saved(path, "FNQ4", "NET_ENABLE"), QString("1"));
    EXPECT_EQ(Saved(path, "3G/LTE", "NET_3G_PASS"), QString("p@ss w0rd"));

    // Choosing the service on the list puts the tab in again.
    path = LoadText("[3G/LTE]\r\nNET_3G_ENABLE=1\r\n", "c/setting.ini");
    EXPECT_EQ(Tabs().size(), 5);
    service->setCurrentIndex(1);
    EXPECT_EQ(Tabs().size(), 6);
}

TEST_F(DevicePagesTest, ModemTextsReachSettingIniAsTyped)
{
    // The recorder reads setting.ini: blanks and quotes at a value's ends are
    // written as typed, with no quoting of ours around them.
    Start();
    const QString path = LoadText("[3G/LTE]\r\nNET_3G_ENABLE=1\r\n");
    Control<QLineEdit>(net(), "NET_3G_APN")->setText("\"internet\"");
    Control<QLineEdit>(net(), "NET_3G_USER")->setText(" user");
    Control<QLineEdit>(net(), "NET_3G_PASS")->setText("pw ");
    SaveAll(path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    for (const char* line : {"\r\nNET_3G_APN=\"internet\"\r\n", "\r\nNET_3G_USER= user\r\n",
                             "\r\nNET_3G_PASS=pw \r\n"})
        EXPECT_TRUE(bytes.contains(line)) << line << "\n" << bytes.toStdString();

    // The same through a page's own save of the file.
    Control<QLineEdit>(net(), "NET_3G_USER")->setText("\" other");
    net()->SaveSetting(path);
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_TRUE(again.readAll().contains("\r\nNET_3G_USER=\" other\r\n"));
}

TEST_F(DevicePagesTest, Atws46IsWrittenOnlyByItsEditionAndResetByEachLoad)
{
    for (int vender : {11, 22}) {
        Start(vender);
        QString path = LoadText("[3G/LTE]\r\nNET_3G_ATWS46=7\r\n", QString("%1/a/setting.ini").arg(vender));
        SaveAll(path);
        // Other editions leave the file's line as it was.
        EXPECT_EQ(Saved(path, "3G/LTE", "NET_3G_ATWS46"), QString("7"));
        // A card without the key gets the default, not the previous card's value.
        path = LoadText("[3G/LTE]\r\nNET_3G_ENABLE=1\r\n", QString("%1/b/setting.ini").arg(vender));
        EXPECT_EQ(net()->keptAtws46(), QString("0"));
        SaveAll(path);
        EXPECT_EQ(Saved(path, "3G/LTE", "NET_3G_ATWS46"), vender == 11 ? QString("0") : QString("<none>"));
        TearDown();
    }
}

TEST_F(DevicePagesTest, ServerPageBitFields)
{
    Start();
    const QString path = LoadText("[DEVICE]\r\nPOWERTYPE=0\r\n[FNQ4]\r\nNET_EVENT_CH=2\r\nNET_EVENT_ALARM=12\r\n"
                                  "NET_EVENT_SIGNAL=9\r\nNET_UPLOAD_EVENT_IMAGE_GSENSOR=5\r\nNET_EVENT_OVERSPEED=2\r\n"
                                  "NET_UPLOAD_EVENT_IMAGE_OVERSPEED=1\r\nNET_NETWORK_TIMEOUT_MDT=45\r\n");
    EXPECT_TRUE(Control<QCheckBox>(fnq4(), "NET_EVENT_CH")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(fnq4(), "NET_EVENT_ALARM_1")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(fnq4(), "NET_EVENT_ALARM_2")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(fnq4(), "NET_EVENT_GSENSOR_IMAGE")->isChecked());
    // Image boxes follow their sources.
    EXPECT_FALSE(Control<QCheckBox>(fnq4(), "NET_EVENT_OVERSPEED_1_IMAGE")->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(fnq4(), "NET_EVENT_OVERSPEED_2_IMAGE")->isEnabled());
    auto* panic = Control<QCheckBox>(fnq4(), "NET_EVENT_PANIC");
    EXPECT_FALSE(Control<QCheckBox>(fnq4(), "NET_EVENT_PANIC_IMAGE")->isEnabled());
    m_dlg->show();
    panic->click();
    EXPECT_TRUE(Control<QCheckBox>(fnq4(), "NET_EVENT_PANIC_IMAGE")->isEnabled());
    SaveAll(path);
    struct {
        const char* key;
        const char* value;
    } const cases[] = {
        {"NET_EVENT_CH", "1"},          {"NET_EVENT_ALARM", "0"},   {"NET_EVENT_SIGNAL", "9"},
        {"NET_UPLOAD_EVENT_IMAGE_GSENSOR", "31"}, {"NET_EVENT_OVERSPEED", "2"}, {"NET_UPLOAD_EVENT_IMAGE_OVERSPEED", "1"},
        {"NET_EVENT_PANIC", "1"},       {"NET_NETWORK_TIMEOUT_MDT", "45"}, {"NET_UPLOAD_EVENT_OFF_TIME", "60"},
        {"NET_IMAGE_QUALITY", "3"},     {"NET_UPLOAD_EVENT_IMAGE_ALARM", "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Saved(path, "FNQ4", c.key), QString(c.value)) << c.key;

    // Alarm sources: hidden by power type 0, still saved from the boxes.
    tl::WritePrivateProfileString(u"FNQ4", u"NET_EVENT_ALARM", "3", path);
    Load(path);
    EXPECT_FALSE(Control<QCheckBox>(fnq4(), "NET_EVENT_ALARM_1")->isVisibleTo(fnq4()));
    SaveAll(path);
    EXPECT_EQ(Saved(path, "FNQ4", "NET_EVENT_ALARM"), QString("3"));
}

TEST_F(DevicePagesTest, GsensorRateListByEdition)
{
    for (int vender : {11, 0}) {
        Start(vender);
        LoadText("[FNQ4]\r\nNET_UPLOAD_DRV_WITH_GVALUE=1\r\n", QString("%1/setting.ini").arg(vender));
        EXPECT_EQ(Control<QComboBox>(fnq4(), "NET_UPLOAD_DRV_WITH_GVALUE")->currentText(),
                  vender == 11 ? QString("2Hz") : QString("1Hz"));
        TearDown();
    }
}

TEST_F(DevicePagesTest, AlarmLabelsFollowUnsavedTitles)
{
    Start();
    LoadText("[DEVICE]\r\nPOWERTYPE=4\r\n[3G/LTE]\r\nNET_3G_ENABLE=1\r\n[FNQ4]\r\nNET_ENABLE=1\r\n");
    Control<QLineEdit>(evt(), "ALARMIN20_TITLE")->setText("Door");
    Control<QLineEdit>(evt(), "ALARMIN21_TITLE")->setText("");
    m_dlg->show();
    m_dlg->tabBar()->setCurrentIndex(5);
    EXPECT_TRUE(fnq4()->isVisible());
    const QString alarm = tl::CSettingPage::LangText("GUI", "ALARM");
    EXPECT_EQ(Control<QCheckBox>(fnq4(), "NET_EVENT_ALARM_1")->text(), alarm + "1 - Door");
    EXPECT_EQ(Control<QCheckBox>(fnq4(), "NET_EVENT_ALARM_2")->text(), alarm + "2");
    EXPECT_TRUE(Control<QCheckBox>(fnq4(), "NET_EVENT_ALARM_2")->isVisible());
}

// The save rules: a replaced value is what the file gets and the edit shows.
TEST_F(DevicePagesTest, DeviceSaveRules)
{
    Start(11);
    struct Case {
        const char* key;
        const char* stored;  // nullptr: missing
        bool zAxis;
        const char* saved;
        const char* high;  // nullptr: no _HIGH key
    } const cases[] = {
        {"THRESHOLD_X", "5000", false, "600", "900"},
        {"THRESHOLD_Y", "5000", false, "600", "900"},
        {"THRESHOLD_Z", "5000", true, "700", "1000"},
        {"THRESHOLD_Z", "5000", false, "4000", "4000"},
        {"THRESHOLD_X", "3750", false, "3750", "4000"},
        {"THRESHOLD_Y", "0", false, "0", "300"},
        {"HARSHACCBRK_THRESHOLD_X", "5000", false, "190", "490"},
        {"HARSHTURN_THRESHOLD_Y", "5000", false, "190", "420"},
        {"HARSHTURN_THRESHOLD_Y", "3900", false, "3900", "4000"},
        {"HZ_X", "25", false, "4", nullptr},
        {"HZ_Y", "0", false, "7", nullptr},
        {"HZ_Z", "25", false, "2", nullptr},
        {"HZ_Z", "20", false, "20", nullptr},
        {"HARSHACCBRK_HZ_X", "21", false, "10", nullptr},
        {"HARSHTURN_HZ_Y", "-1", false, "15", nullptr},
        {"THRESHOLD_X", nullptr, false, "600", "900"},
        {"HZ_Z", nullptr, false, "10", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        QByteArray text = "[DEVICE]\r\nPOWERTYPE=0\r\n";
        text += QByteArray("Z_AXIS_USE=") + (c.zAxis ? "1" : "0") + "\r\n";
        if (c.stored)
            text += QByteArray(c.key) + "=" + c.stored + "\r\n";
        const QString path = LoadText(text, QString("rules%1/setting.ini").arg(n++));
        SaveAll(path);
        EXPECT_EQ(Saved(path, "DEVICE", c.key), QString(c.saved)) << c.key << " " << (c.stored ? c.stored : "-");
        EXPECT_EQ(edit(dev(), c.key), QString(c.saved)) << c.key;
        if (c.high) {
            EXPECT_EQ(Saved(path, "DEVICE", (QByteArray(c.key) + "_HIGH").constData()), QString(c.high)) << c.key;
        }
    }

    // Empty rate edits are written 0 (the harsh and Z rates) or replaced.
    const QString path = LoadText("[DEVICE]\r\n", "empty/setting.ini");
    for (const char* key : {"HZ_Z", "HARSHACCBRK_HZ_X", "HZ_X"})
        Control<QLineEdit>(dev(), key)->clear();
    SaveAll(path);
    EXPECT_EQ(Saved(path, "DEVICE", "HZ_Z"), QString("0"));
    EXPECT_EQ(Saved(path, "DEVICE", "HARSHACCBRK_HZ_X"), QString("0"));
    EXPECT_EQ(Saved(path, "DEVICE", "HZ_X"), QString("4"));
    // A typed 25 becomes 20 when its edit loses the focus.
    auto* hz = Control<QLineEdit>(dev(), "HZ_X");
    hz->setText("25");
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(hz, &out);
    EXPECT_EQ(hz->text(), QString("20"));
}

TEST_F(DevicePagesTest, SensitivityAndCustomMode)
{
    Start();
    QString path = LoadText("[DEVICE]\r\n");
    EXPECT_TRUE(Control<QCheckBox>(dev(), "V2N_SIMPLEMODE")->isChecked());
    EXPECT_EQ(Control<QComboBox>(dev(), "ACCSEN")->currentData().toInt(), 5);
    EXPECT_FALSE(Control<QComboBox>(dev(), "ACCSENX")->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(dev(), "GS_HIGHIMPACT_ONLY")->isChecked());
    Control<QComboBox>(dev(), "ACCSEN")->setCurrentIndex(6);  // level 7
    EXPECT_EQ(Control<QComboBox>(dev(), "ACCSENZ")->currentData().toInt(), 7);
    Control<QCheckBox>(dev(), "V2N_SIMPLEMODE")->click();
    EXPECT_TRUE(Control<QComboBox>(dev(), "ACCSENX")->isEnabled());
    SaveAll(path);
    EXPECT_EQ(Saved(path, "DEVICE", "ACCSEN"), QString("14"));
    EXPECT_EQ(Saved(path, "DEVICE", "ACCSENY"), QString("7"));

    // Custom with the Z axis puts the loaded Z values back.
    path = LoadText("[DEVICE]\r\nZ_AXIS_USE=1\r\nTHRESHOLD_Z=900\r\nHZ_Z=12\r\n", "b/setting.ini");
    EXPECT_FALSE(Control<QLineEdit>(dev(), "THRESHOLD_Z")->isEnabled());
    Control<QLineEdit>(dev(), "THRESHOLD_Z")->setText("1");
    Control<QLineEdit>(dev(), "HZ_Z")->setText("2");
    Control<QRadioButton>(dev(), "GSCUSTOM")->click();
    EXPECT_TRUE(Control<QRadioButton>(dev(), "GSCUSTOM")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(dev(), "PRESET")->isChecked());
    EXPECT_EQ(edit(dev(), "THRESHOLD_Z"), QString("900"));
    EXPECT_EQ(edit(dev(), "HZ_Z"), QString("12"));
    EXPECT_TRUE(Control<QLineEdit>(dev(), "THRESHOLD_Z")->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(dev(), "ACCSEN")->isEnabled());
    SaveAll(path);
    EXPECT_EQ(Saved(path, "DEVICE", "GSCUSTOM"), QString("1"));
    TearDown();

    // Edition 22 starts without the high-impact-only rule.
    Start(22);
    LoadText("[DEVICE]\r\n", "c/setting.ini");
    EXPECT_FALSE(Control<QCheckBox>(dev(), "GS_HIGHIMPACT_ONLY")->isChecked());
}

TEST_F(DevicePagesTest, PowerTypeLaysOutThreePages)
{
    Start();
    m_dlg->show();
    auto* type = Control<QComboBox>(dev(), "POWERTYPE");
    struct Case {
        int type;
        bool offRow, wakeRow, alarms, wakeupBoxes, alarm1, alarm2;
    } const cases[] = {
        {0, false, false, false, false, false, false},
        {3, true, false, true, false, true, true},
        {4, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        tl::SelectComboItemByData(type, c.type);
        dev()->OnPowerTypeChange();
        EXPECT_EQ(Control<QComboBox>(dev(), "POWEROFFDELAY")->isVisibleTo(dev()), c.offRow) << c.type;
        EXPECT_EQ(Control<QComboBox>(dev(), "WAKEUP_INTERVAL")->isVisibleTo(dev()), c.wakeRow) << c.type;
        EXPECT_EQ(Control<QComboBox>(dev(), "REGISTER_INTERVAL")->isVisibleTo(dev()), c.wakeRow) << c.type;
        EXPECT_EQ(Control<QComboBox>(evt(), "GSENSOR_ALARM0")->isVisibleTo(evt()), c.alarms) << c.type;
        EXPECT_EQ(Control<QCheckBox>(evt(), "ALARMIN20_WAKEUP")->isVisibleTo(evt()), c.wakeupBoxes) << c.type;
        EXPECT_EQ(Control<QCheckBox>(fnq4(), "NET_EVENT_ALARM_1")->isVisibleTo(fnq4()), c.alarm1) << c.type;
        EXPECT_EQ(Control<QCheckBox>(fnq4(), "NET_EVENT_ALARM_2")->isVisibleTo(fnq4()), c.alarm2) << c.type;
        EXPECT_EQ(evt()->powerType(), c.type);
        EXPECT_EQ(fnq4()->powerType(), c.type);
    }
    // A stored 1 or 2 shows the standard type and is saved as it, but the
    // pages are laid out for the stored value: 1 gives the server page its
    // first alarm source; 2 moves the power group and hides its rows.
    auto group = [this](const char* title) {
        for (QGroupBox* g : dev()->findChildren<QGroupBox*>())
            if (g->title() == QLatin1String(title))
                return g->geometry();
        return QRect();
    };
    QString path = LoadText("[DEVICE]\r\nPOWERTYPE=1\r\n");
    EXPECT_EQ(type->currentData().toInt(), 0);
    EXPECT_EQ(fnq4()->powerType(), 1);
    EXPECT_TRUE(Control<QCheckBox>(fnq4(), "NET_EVENT_ALARM_1")->isVisibleTo(fnq4()));
    EXPECT_FALSE(Control<QCheckBox>(fnq4(), "NET_EVENT_ALARM_2")->isVisibleTo(fnq4()));
    EXPECT_FALSE(Control<QComboBox>(evt(), "GSENSOR_ALARM0")->isVisibleTo(evt()));
    EXPECT_FALSE(Control<QComboBox>(dev(), "POWEROFFDELAY")->isVisibleTo(dev()));
    EXPECT_EQ(group("POWER"), QRect(15, 145, 290, 60));
    EXPECT_EQ(group("ECALL"), QRect(15, 210, 290, 98));
    SaveAll(path);
    EXPECT_EQ(Saved(path, "DEVICE", "POWERTYPE"), QString("0"));

    path = LoadText("[DEVICE]\r\nPOWERTYPE=2\r\n", "two/setting.ini");
    EXPECT_EQ(type->currentData().toInt(), 0);
    EXPECT_EQ(fnq4()->powerType(), 2);
    EXPECT_FALSE(Control<QCheckBox>(fnq4(), "NET_EVENT_ALARM_1")->isVisibleTo(fnq4()));
    EXPECT_FALSE(Control<QComboBox>(dev(), "POWEROFFDELAY")->isVisibleTo(dev()));
    EXPECT_FALSE(Control<QComboBox>(dev(), "WAKEUP_INTERVAL")->isVisibleTo(dev()));
    EXPECT_EQ(group("POWER"), QRect(15, 245, 290, 220));
    EXPECT_EQ(group("ECALL"), QRect(15, 210, 290, 98));  // as the previous load left it
    SaveAll(path);
    EXPECT_EQ(Saved(path, "DEVICE", "POWERTYPE"), QString("0"));
    // Default 4.
    LoadText("[DEVICE]\r\n", "b/setting.ini");
    EXPECT_EQ(type->currentData().toInt(), 4);
    EXPECT_EQ(fnq4()->powerType(), 4);
}

TEST_F(DevicePagesTest, PowerOffDelayAndRegisterTimers)
{
    Start();
    QString path = LoadText("[DEVICE]\r\nPOWERTYPE=4\r\nPOWEROFFDELAY=5400\r\nREGISTER_INTERVAL=86400\r\n"
                            "WAKEUP_INTERVAL=7200\r\n");
    auto* hours = Control<QComboBox>(dev(), "POWEROFFDELAY");
    auto* minutes = Control<QComboBox>(dev(), "POWEROFFDELAY_MIN");
    EXPECT_EQ(hours->currentText(), QString("1"));
    EXPECT_EQ(minutes->currentText(), QString("30"));
    EXPECT_EQ(Control<QComboBox>(dev(), "REGISTER_INTERVAL_MIN")->count(), 1);
    EXPECT_TRUE(Control<QComboBox>(dev(), "WAKEUP_INTERVAL")->isEnabled());
    hours->setCurrentIndex(24);
    EXPECT_EQ(minutes->count(), 1);
    SaveAll(path);
    EXPECT_EQ(Saved(path, "DEVICE", "POWEROFFDELAY"), QString("86400"));
    EXPECT_EQ(Saved(path, "DEVICE", "REGISTER_INTERVAL"), QString("86400"));
    EXPECT_EQ(Saved(path, "DEVICE", "WAKEUP_INTERVAL"), QString("7200"));
    hours->setCurrentIndex(0);
    EXPECT_EQ(minutes->count(), 60);
    EXPECT_FALSE(Control<QComboBox>(dev(), "WAKEUP_INTERVAL")->isEnabled());
    EXPECT_TRUE(dev()->PowerOffDelayIsZero());

    // The 0-hours-0-minutes rule is the lists' own: a load leaves the timers
    // usable, also with a stored delay of 0, until the delay is changed.
    path = LoadText("[DEVICE]\r\nPOWERTYPE=4\r\nPOWEROFFDELAY=0\r\nWAKEUP_INTERVAL=3600\r\n", "b/setting.ini");
    EXPECT_TRUE(dev()->PowerOffDelayIsZero());
    for (const char* name : {"WAKEUP_INTERVAL", "REGISTER_INTERVAL", "REGISTER_INTERVAL_MIN"})
        EXPECT_TRUE(Control<QComboBox>(dev(), name)->isEnabled()) << name;
    SaveAll(path);
    EXPECT_EQ(Saved(path, "DEVICE", "WAKEUP_INTERVAL"), QString("3600"));
    minutes->setCurrentIndex(5);
    EXPECT_TRUE(Control<QComboBox>(dev(), "WAKEUP_INTERVAL")->isEnabled());
    minutes->setCurrentIndex(0);
    EXPECT_FALSE(Control<QComboBox>(dev(), "WAKEUP_INTERVAL")->isEnabled());
    // A load after the user's 0:00 makes them usable again.
    path = LoadText("[DEVICE]\r\nPOWERTYPE=4\r\nPOWEROFFDELAY=60\r\n", "c/setting.ini");
    EXPECT_TRUE(Control<QComboBox>(dev(), "WAKEUP_INTERVAL")->isEnabled());
    EXPECT_TRUE(Control<QComboBox>(dev(), "REGISTER_INTERVAL")->isEnabled());
}

TEST_F(DevicePagesTest, EverySaveLeavesSelfAdjFileAndTitlesRoundTrip)
{
    Start(11);
    const QString path = LoadText("[DEVICE]\r\nCH0_ENABLE=0\r\nGSENSOR_T_ECALL_X=0\r\n");
    const QString flag = m_card.file("card/config/selfadj.ini");
    EXPECT_TRUE(dev()->SelfAdjChecked());
    EXPECT_TRUE(m_dlg->selfAdjChecked());
    EXPECT_EQ(edit(dev(), "CH0_TITLE"), QString("CAM1"));
    Control<QLineEdit>(dev(), "CH0_TITLE")->setText(QString::fromUtf8("앞 캠"));
    for (int i = 0; i < 2; ++i) {
        QFile::remove(flag);
        SaveAll(path);
        ASSERT_TRUE(QFile::exists(flag));
        EXPECT_EQ(QFile(flag).size(), 0);
    }
    EXPECT_EQ(Saved(path, "DEVICE", "CH0_ENABLE"), QString("1"));
    EXPECT_EQ(Saved(path, "DEVICE", "CH0_TITLE"), QString("\\uC55E\\u0020\\uCEA0"));
    // An e-call level untouched stays 0 even where the edit's range starts at 2000.
    EXPECT_EQ(Saved(path, "DEVICE", "GSENSOR_T_ECALL_X"), QString("0"));
    Load(path);
    EXPECT_EQ(edit(dev(), "CH0_TITLE"), QString::fromUtf8("앞 캠"));
}

// Values longer than an edit's typing limit, or out of its range, loaded and
// saved untouched: each is kept whole, or rewritten by its key's save rule
// (never cut to the edit's length first).
TEST_F(DevicePagesTest, LongAndOutOfRangeValuesSurviveLoadAndSave)
{
    Start(11);
    const QString user40 = QString("user.name-").repeated(4);
    const QString url83 = "https://" + QString("tracking-").repeated(8) + "example.net:5000/api";
    const QString key36 = "0123456789abcdef-0123456789ABCDEF-!?";
    const QString title40 = QString::fromUtf8("앞카메라 ").repeated(8);
    const QString apn300 = QString("apn.").repeated(75);
    struct Case {
        const char* section;
        const char* key;
        QString stored;
        QString saved;  // the file's value after the save
        QString high;   // the _HIGH key's value, when the key has one
    } const cases[] = {
        // Device page number edits (4 digits, 2 for rates): the save rules
        // see the stored number.
        {"DEVICE", "THRESHOLD_X", "10000", "600", "900"},
        {"DEVICE", "THRESHOLD_Y", "-1000", "-1000", "-700"},  // no lower clamp
        {"DEVICE", "THRESHOLD_Z", "10000", "4000", "4000"},   // no Z axis
        {"DEVICE", "HARSHACCBRK_THRESHOLD_X", "12345", "190", "490"},
        {"DEVICE", "HARSHTURN_THRESHOLD_Y", "-99999", "-99999", "-99769"},
        {"DEVICE", "HZ_X", "100", "4", {}},
        {"DEVICE", "HZ_Y", "-100", "7", {}},
        {"DEVICE", "HZ_Z", "100", "2", {}},
        {"DEVICE", "HARSHACCBRK_HZ_X", "100", "10", {}},
        {"DEVICE", "HARSHTURN_HZ_Y", "123", "15", {}},
        // E-call levels are saved as their text, unchanged.
        {"DEVICE", "GSENSOR_T_ECALL_X", "12345", "12345", {}},
        {"DEVICE", "GSENSOR_T_ECALL_Y", "-4000", "-4000", {}},
        {"DEVICE", "GSENSOR_T_ECALL_Z", "99999999", "99999999", {}},
        // Titles: 10 typed characters at most, any length loaded.
        {"DEVICE", "CH0_TITLE", tl::EscapeUnicodeText(title40), tl::EscapeUnicodeText(title40), {}},
        {"EVENT", "ALARMIN20_TITLE", tl::EscapeUnicodeText(title40), tl::EscapeUnicodeText(title40), {}},
        {"EVENT", "ALARMOUT0_TITLE", tl::EscapeUnicodeText(title40), tl::EscapeUnicodeText(title40), {}},
        // Modem edits (20 characters, the APN 64).
        {"3G/LTE", "NET_3G_DIAL", QString("*99#").repeated(10), QString("*99#").repeated(10), {}},
        {"3G/LTE", "NET_3G_APN", "internet." + QString("carrier").repeated(10), "internet." + QString("carrier").repeated(10), {}},
        {"3G/LTE", "NET_3G_USER", user40, user40, {}},
        {"3G/LTE", "NET_3G_PASS", "p@ss w0rd " + user40, "p@ss w0rd " + user40, {}},
        {"3G/LTE", "NET_3G_SMSC", "+8210" + QString("1234567").repeated(4), "+8210" + QString("1234567").repeated(4), {}},
        // Only the loader's 256-character buffer shortens a text.
        {"3G/LTE", "NET_3G_USER", apn300, apn300.left(255), {}},
        // Server page (URL 64, key 32, off time 3 digits).
        {"FNQ4", "NET_URL", url83, url83, {}},
        {"FNQ4", "NET_DASKEY", key36, key36, {}},
        {"FNQ4", "NET_UPLOAD_EVENT_OFF_TIME", "1000", "1000", {}},
        {"FNQ4", "NET_UPLOAD_EVENT_OFF_TIME", "-25", "-25", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "/" << c.key << " = " << qPrintable(c.stored.left(40)));
        QByteArray text = "[DEVICE]\r\nZ_AXIS_USE=0\r\n";
        if (QByteArray(c.section) != "DEVICE")
            text += QByteArray("[") + c.section + "]\r\n";
        text += QByteArray(c.key) + "=" + c.stored.toUtf8() + "\r\n";
        const QString path = LoadText(text, QString("long%1/config/setting.ini").arg(n++));
        // The edit holds the whole stored value before any save.
        const bool title = QByteArray(c.key).contains("TITLE");
        const QString shown = title ? tl::UnescapeUnicodeText(c.stored) : c.stored.left(255);
        for (int page : {tl::PAGE_DEVICE, tl::PAGE_EVENT, tl::PAGE_CONNECTIVITY, tl::PAGE_SERVERSERVICE}) {
            if (auto* edit = m_dlg->page(page)->PageWidget()->findChild<QLineEdit*>(c.key)) {
                EXPECT_EQ(edit->text(), shown);
            }
        }
        SaveAll(path);
        EXPECT_EQ(Saved(path, c.section, c.key), c.saved);
        if (!c.high.isEmpty()) {
            EXPECT_EQ(Saved(path, c.section, (QByteArray(c.key) + "_HIGH").constData()), c.high);
        }
        // Saved again untouched, the file stays as it is.
        Load(path);
        SaveAll(path);
        EXPECT_EQ(Saved(path, c.section, c.key), c.saved);
    }
}

// No edit of any page cuts what is put in it: every length limit is a typing
// limit, and typing still stops there.
TEST_F(DevicePagesTest, LengthLimitsStopTypingOnly)
{
    Start(11);
    for (int page = 0; page < tl::PAGE_COUNT; ++page) {
        for (QLineEdit* edit : m_dlg->page(page)->PageWidget()->findChildren<QLineEdit*>())
            EXPECT_EQ(edit->maxLength(), 32767) << page << " " << qPrintable(edit->objectName());
    }
    LoadText("[3G/LTE]\r\nNET_3G_ENABLE=1\r\n[FNQ4]\r\nNET_ENABLE=1\r\nNET_DASKEY=" + QByteArray(36, 'k') + "\r\n");
    m_dlg->show();
    struct Case {
        QWidget* page;
        const char* name;
        QString typed;
        QString after;
    } const cases[] = {
        {net(), "NET_3G_USER", QString(25, 'u'), QString(20, 'u')},
        {net(), "NET_3G_DIAL", "*99#" + QString(30, '1'), "*99#" + QString(16, '1')},
        {dev(), "HZ_X", "125", "12"},
        {dev(), "THRESHOLD_X", "123456", "1234"},
        {fnq4(), "NET_UPLOAD_EVENT_OFF_TIME", "6000", "600"},
        {fnq4(), "NET_DASKEY", "x", QString(36, 'k')},  // a longer loaded key takes nothing more
    };
    for (const Case& c : cases) {
        auto* edit = Control<QLineEdit>(c.page, c.name);
        m_dlg->tabBar()->setCurrentIndex(c.page == dev() ? 0 : c.page == net() ? 4 : 5);
        ASSERT_TRUE(edit->isVisible()) << c.name;
        edit->setEnabled(true);
        if (QString(c.name) != "NET_DASKEY")
            edit->clear();
        edit->setFocus();
        edit->end(false);
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text(), c.after) << c.name;
    }
    // Digits only where the page asks for them, whatever the length.
    auto* password = Control<QLineEdit>(m_dlg->page(tl::PAGE_RECORD)->PageWidget(), "CONFIGPASSWORD");
    password->show();
    password->setFocus();
    QTest::keyClicks(password, "1a2b345");
    EXPECT_EQ(password->text(), QString("1234"));
}

}  // namespace
