/*
 * Places the device page's controls at fixed coordinates and moves their values to and from the
 * profile, driven by two tables: one of keys in order, one of correction rules for number edits. A
 * load passes the key table to LoadKeys, with LoadCustomKey decoding keys whose stored form
 * differs from what a control shows, then enables and places controls to suit. A save goes through
 * the same table with SaveCustomKey, which corrects a threshold in its edit before deriving the
 * _HIGH key from it. Edits are looked up by object name, so control names and key names must
 * agree.
 */
#include "DlgSetHWDev.h"

#include "configurator/ConfiguratorApp.h"
#include "configurator/ConfiguratorDlg.h"
#include "configurator/HXEdit.h"
#include "configurator/pages/PageRules.h"
#include "configurator/pages/TypingLimit.h"

#include "common/FileIo.h"
#include "common/Profile.h"
#include "common/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace tl {

namespace {

constexpr const char16_t* kDevice = u"DEVICE";

// The order matters. Each _HIGH key stands after its base key because its value is computed from
// the base edit after correction, and ACCSENX to ACCSENZ stand after ACCSEN because choosing the
// common level copies it to the axis lists. For Custom keys the number or text is the default when
// the key is absent, except GS_HIGHIMPACT_ONLY, whose default LoadCustomKey picks itself.
const PageKey kDeviceKeys[] = {
    {kDevice, u"CH0_ENABLE", KeyKind::Check, 1, nullptr, false},
    {kDevice, u"CH0_TITLE", KeyKind::Title, 0, u"CAM1"},
    {kDevice, u"AUDIO_OUT_ENABLE", KeyKind::List, 0},
    {kDevice, u"GSCUSTOM", KeyKind::Custom, 0},
    {kDevice, u"ACCSEN", KeyKind::Custom, 11},
    {kDevice, u"ACCSENX", KeyKind::List, 5},
    {kDevice, u"ACCSENY", KeyKind::List, 5},
    {kDevice, u"ACCSENZ", KeyKind::List, 5},
    {kDevice, u"THRESHOLD_X", KeyKind::Custom, 600},
    {kDevice, u"THRESHOLD_X_HIGH", KeyKind::Custom, 0, nullptr, false},
    {kDevice, u"THRESHOLD_Y", KeyKind::Custom, 600},
    {kDevice, u"THRESHOLD_Y_HIGH", KeyKind::Custom, 0, nullptr, false},
    {kDevice, u"THRESHOLD_Z", KeyKind::Custom, 700},
    {kDevice, u"THRESHOLD_Z_HIGH", KeyKind::Custom, 0, nullptr, false},
    {kDevice, u"HZ_X", KeyKind::Custom, 4},
    {kDevice, u"HZ_Y", KeyKind::Custom, 7},
    {kDevice, u"HZ_Z", KeyKind::Custom, 10},
    {kDevice, u"HARSHACCBRK_THRESHOLD_X", KeyKind::Custom, 190},
    {kDevice, u"HARSHACCBRK_THRESHOLD_X_HIGH", KeyKind::Custom, 0, nullptr, false},
    {kDevice, u"HARSHTURN_THRESHOLD_Y", KeyKind::Custom, 190},
    {kDevice, u"HARSHTURN_THRESHOLD_Y_HIGH", KeyKind::Custom, 0, nullptr, false},
    {kDevice, u"HARSHACCBRK_HZ_X", KeyKind::Custom, 10},
    {kDevice, u"HARSHTURN_HZ_Y", KeyKind::Custom, 15},
    {kDevice, u"GSSPEED", KeyKind::Check, 1},
    {kDevice, u"GS_HIGHIMPACT_ONLY", KeyKind::Custom, 1},
    {kDevice, u"Z_AXIS_USE", KeyKind::Check, 0},
    {kDevice, u"GSENSOR_T_ECALL_X", KeyKind::Custom, 0, u"0"},
    {kDevice, u"GSENSOR_T_ECALL_Y", KeyKind::Custom, 0, u"0"},
    {kDevice, u"GSENSOR_T_ECALL_Z", KeyKind::Custom, 0, u"0"},
    {kDevice, u"POWERTYPE", KeyKind::Custom, 4},
    {kDevice, u"POWEROFFDELAY", KeyKind::Custom, 60},
    {kDevice, u"WAKEUP_INTERVAL", KeyKind::List, 0},
    {kDevice, u"REGISTER_INTERVAL", KeyKind::Custom, 60},
};

// What the saver puts for a number edit whose value breaks its range.
struct NumberRule {
    const char16_t* key;
    bool hertz;       // 1..20, else a threshold 0..4000 (upper limit only)
    int replacement;  // the value saved (and shown) instead
    bool emptyIsZero; // an empty Hz edit is written 0 rather than replaced
    int highAdd;      // the _HIGH key's offset, 0 when there is none
};
// A replacement applies on saving and may differ from the load default in kDeviceKeys: an absent
// HZ_Z loads as 10, but an entry of 25 is saved as 2. The offset builds the _HIGH key, so
// THRESHOLD_X 600 gives THRESHOLD_X_HIGH 900.
const NumberRule kNumberRules[] = {
    {u"THRESHOLD_X", false, 600, false, 300},
    {u"THRESHOLD_Y", false, 600, false, 300},
    {u"THRESHOLD_Z", false, 700, false, 300},  // 4000 without the Z axis
    {u"HZ_X", true, 4, false, 0},
    {u"HZ_Y", true, 7, false, 0},
    {u"HZ_Z", true, 2, true, 0},
    {u"HARSHACCBRK_THRESHOLD_X", false, 190, false, 300},
    {u"HARSHTURN_THRESHOLD_Y", false, 190, false, 230},
    {u"HARSHACCBRK_HZ_X", true, 10, true, 0},
    {u"HARSHTURN_HZ_Y", true, 15, true, 0},
};

// Matches the whole name, so a _HIGH key finds no rule and yields null. LoadCustomKey uses that
// null to pass over such keys, while savedNumber and the _HIGH branch of SaveCustomKey use the
// result unchecked and need a key that is in the table.
const NumberRule* numberRule(const QString& key)
{
    for (const NumberRule& r : kNumberRules)
        if (key == QString::fromUtf16(r.key))
            return &r;
    return nullptr;
}

QString gui(const char* key)
{
    return CSettingPage::LangText(QStringLiteral("GUI"), QLatin1String(key));
}

// Without an application object the code is 0, which gives the page its ordinary layout.
int venderCode()
{
    return g_pConfiguratorApp ? g_pConfiguratorApp->VenderCode : 0;
}

}  // namespace

const PageKey* CDlgSetHWDev::Keys(std::size_t* count)
{
    *count = std::size(kDeviceKeys);
    return kDeviceKeys;
}

// The vendor code is read once, before CreateControls, because captions, ranges, positions and the
// visibility of the harsh rows all depend on it.
CDlgSetHWDev::CDlgSetHWDev(CConfiguratorDlg* dlg, QWidget* parent)
    : CSettingPage(parent), m_dlg(dlg), m_venderCode(venderCode())
{
    setObjectName(QStringLiteral("DEVICETAB"));
    CreateControls();
}

// The item data, not the caption, is the level that gets selected and saved, so translated LOW and
// HIGH texts have no effect on the file.
QComboBox* CDlgSetHWDev::addLevelList(const QString& name, int x, int y)
{
    QComboBox* list = AddList(name, x, y, 100, 21);
    list->addItem(QStringLiteral("1 (%1)").arg(gui("LOW")), 1);
    for (int n = 2; n <= 8; ++n)
        list->addItem(QString::number(n), n);
    list->addItem(QStringLiteral("9 (%1)").arg(gui("HIGH")), 9);
    return list;
}

// Runs once, from the constructor. Controls that do not apply to the current vendor code are
// created as well and then hidden, so that loading and saving find every edit they look up by
// name.
void CDlgSetHWDev::CreateControls()
{
    const bool v11 = m_venderCode == 11;

    // Camera: the first entry's enable box never shows; loads tick it.
    AddGroup(gui("CAMERA"), 15, 15, 290, 60);
    m_camEnable = AddCheck(QStringLiteral("CH0_ENABLE"), gui("INTERNAL"), 0, 0, 10, 10);
    m_camEnable->hide();
    m_camEnable->setEnabled(false);
    AddLabel(QStringLiteral("CAMTITLE"), 30, 40, 180, 21);
    m_title = AddEdit(new QLineEdit, QStringLiteral("CH0_TITLE"), 165, 38, 125, 21);
    SetTypingLimit(m_title, 10);

    AddGroup(gui("WARNINGSOUND"), 15, 80, 290, 60);
    AddLabel(QStringLiteral("BEEP"), 30, 105, 180, 21);
    QComboBox* beep = AddList(QStringLiteral("AUDIO_OUT_ENABLE"), 165, 102, 125, 21);
    beep->addItem(QStringLiteral("OFF"), 0);
    beep->addItem(QStringLiteral("ON"), 1);
    beep->addItem(gui("SDERRORONLY"), 2);

    // Power.
    m_powerGroup = AddGroup(gui("POWER"), 15, 145, 290, 100);
    AddLabel(QStringLiteral("TYPE"), 30, 170, 125, 21);
    m_powerType = AddList(QStringLiteral("POWERTYPE"), 165, 167, 125, 21);
    // The data are the stored type numbers, and they are not consecutive: the list has no entry
    // for 1 or 2. Such a stored type is kept in m_loadedPowerType.
    m_powerType->addItem(gui("STANDARD"), 0);
    m_powerType->addItem(v11 ? QStringLiteral("Power Kit S") : QStringLiteral("ACC Power Kit"), 3);
    m_powerType->addItem(QStringLiteral("Smart Power Kit"), 4);

    m_offRow.push_back(AddLabel(QStringLiteral("POWEROFFDELAY"), 40, 205, 130, 21));
    m_offHours = AddList(QStringLiteral("POWEROFFDELAY"), 180, 202, 50, 21);
    m_offRow.push_back(m_offHours);
    m_offRow.push_back(AddLiteralLabel(QStringLiteral(":"), 233, 205, 50, 21));
    m_offMinutes = AddList(QStringLiteral("POWEROFFDELAY_MIN"), 240, 202, 50, 21);
    m_offRow.push_back(m_offMinutes);
    m_wakeRow.push_back(AddLabel(QStringLiteral("WAKEUPINTERVAL"), 40, 233, 110, 21));
    m_wakeup = AddList(QStringLiteral("WAKEUP_INTERVAL"), 180, 230, 110, 21);
    m_wakeRow.push_back(m_wakeup);
    m_wakeup->addItem(gui("OFF"), 0);
    const QString hours = gui("HOURS");
    // The data are seconds, so the entry for 3 hours holds 10800 and the last one 86400.
    for (int n = 1; n <= 24; ++n)
        m_wakeup->addItem(QStringLiteral("%1 %2").arg(n).arg(hours), n * 3600);
    m_regRow.push_back(AddLabel(QStringLiteral("REGISTERINTERVAL"), 40, 261, 130, 21));
    m_regHours = AddList(QStringLiteral("REGISTER_INTERVAL"), 180, 258, 50, 21);
    m_regRow.push_back(m_regHours);
    m_regRow.push_back(AddLiteralLabel(QStringLiteral(":"), 233, 261, 50, 21));
    m_regMinutes = AddList(QStringLiteral("REGISTER_INTERVAL_MIN"), 240, 258, 50, 21);
    m_regRow.push_back(m_regMinutes);
    // Hour 24 is offered as the upper end. fillMinutes leaves only minute 0 beside it, so the
    // longest choice is 24:00, or 86400 seconds.
    for (QComboBox* list : {m_offHours, m_regHours})
        for (int h = 0; h <= 24; ++h)
            list->addItem(QString::number(h), h);
    // The minute lists are still empty here. This first fill gives them 0 to 59, since hour 0 is
    // selected.
    fillMinutes(m_offHours, m_offMinutes);
    fillMinutes(m_regHours, m_regMinutes);

    // E-call levels.
    m_ecallGroup = AddGroup(gui("ECALL"), 15, 305, 290, 115);
    QString unit = gui("TRHESHOLD");
    // Keeps the range shown beside the edit in step with the minimum of 2000 set below. A text
    // containing 0~4000 comes to read 2000~4000, and a text without 0~ stays as it is.
    if (v11)
        unit.replace(QStringLiteral("0~"), QStringLiteral("2000~"));
    const QString value = gui("VALUE");
    const char* axes[] = {"X", "Y", "Z"};
    // These are both the profile keys and the names of the edits; LoadCustomKey and SaveCustomKey
    // find each edit with findChild by its key.
    const char16_t* ecallKeys[] = {u"GSENSOR_T_ECALL_X", u"GSENSOR_T_ECALL_Y", u"GSENSOR_T_ECALL_Z"};
    for (int i = 0; i < 3; ++i) {
        EcallRow& r = m_ecall[std::size_t(i)];
        const int y = 325 + 25 * i;
        r.label = AddLiteralLabel(QStringLiteral("%1 %2").arg(QLatin1String(axes[i]), value), 30, y, 120, 21);
        r.edit = new CHXEdit;
        AddEdit(r.edit, QString::fromUtf16(ecallKeys[i]), 170, y - 3, 40, 21);
        r.edit->m_nMode = HXEDIT_RANGE;
        r.edit->m_nMin = v11 ? 2000 : 0;
        r.edit->m_nMax = 4000;
        SetTypingLimit(r.edit, 4);
        r.unit = AddLiteralLabel(unit, 213, y, 80, 21);
    }
    m_ecallIcon = AddHelpIcon(QStringLiteral("ECALLTRIGGERINFO"), 2, 308);

    // G-sensor.
    AddGroup(gui("SMARTSENSOR"), 315, 15, 290, 570);
    m_preset = new QRadioButton(gui("PRESET"), this);
    m_preset->setObjectName(QStringLiteral("PRESET"));
    m_preset->setGeometry(330, 35, 270, 21);
    // With automatic exclusion Qt refuses to untick the checked button of a group. Turning it off
    // lets the load and the handlers set both buttons explicitly, and makes them responsible for
    // keeping exactly one ticked.
    m_preset->setAutoExclusive(false);
    m_custom = new QRadioButton(gui("CUSTOM"), this);
    m_custom->setObjectName(QStringLiteral("GSCUSTOM"));
    m_custom->setGeometry(330, 243, 270, 21);
    m_custom->setAutoExclusive(false);
    AddGroup(QString(), 330, 55, 260, 180);
    m_simple = AddCheck(QStringLiteral("V2N_SIMPLEMODE"), gui("V2N_SIMPLEMODE"), 345, 70, 230, 21);
    m_sensLabel = AddLabel(QStringLiteral("SENSITIVITY"), 345, 100, 125, 21);
    // Shrinking the label to its caption lets the help icon stand right behind the text in any
    // language without the label overlapping it.
    m_sensLabel->resize(CaptionWidth(m_sensLabel), 21);
    AddHelpIcon(QStringLiteral("SENSITIVITYINFO"), 350 + CaptionWidth(m_sensLabel), 103);
    m_common = addLevelList(QStringLiteral("ACCSEN"), 475, 98);
    // Rows top to bottom hold ACCSENX, ACCSENY and ACCSENZ; the second and
    // third captions cross.
    const char* captions[] = {"ACCSENX", "ACCSENZ", "ACCSENY"};
    const char* keys[] = {"ACCSENX", "ACCSENY", "ACCSENZ"};
    for (int i = 0; i < 3; ++i) {
        const int y = 140 + 30 * i;
        m_axisRows.push_back(AddLabel(QLatin1String(captions[i]), 345, y, 125, 21));
        m_levels[std::size_t(i)] = addLevelList(QLatin1String(keys[i]), 475, y - 2);
        m_axisRows.push_back(m_levels[std::size_t(i)]);
    }

    AddGroup(QString(), 330, 263, 260, 240);
    m_customXY.push_back(AddLabel(QStringLiteral("HIGHIMPACT"), 345, 278, 115, 17));
    // Left edges of the X, Y and Z columns, shared by the headings, the high-impact edits and the
    // harsh rows below. Z widgets go into their own vector because they also depend on the Z axis
    // box.
    const int cols[] = {465, 502, 539};
    for (int c = 0; c < 3; ++c) {
        QLabel* head = AddLiteralLabel(QLatin1String(axes[c]), cols[c], 278, 35, 17);
        head->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        (c == 2 ? m_customZ : m_customXY).push_back(head);
    }
    QLabel* thr = AddLabel(QStringLiteral("TRHESHOLD"), 345, 298, 115, 21);
    thr->resize(CaptionWidth(thr), 21);
    QLabel* hz = AddLabel(QStringLiteral("HERTZ"), 345, 323, 115, 21);
    hz->resize(CaptionWidth(hz), 21);
    m_customXY.push_back(thr);
    m_customXY.push_back(hz);
    AddHelpIcon(QStringLiteral("MICROGLEVELINFO"), 350 + CaptionWidth(thr), 301);
    AddHelpIcon(QStringLiteral("HZINFO"), 350 + CaptionWidth(hz), 326);
    // Sets the same bounds that savedNumber checks again on saving: 1 to 20 for a Hz edit and 0 to
    // 4000 for a threshold. The typing limits of 2 and 4 fit the largest values. The name must be
    // a key of kNumberRules.
    auto numberEdit = [this](const QString& name, int x, int y, bool hertz) {
        auto* edit = new CHXEdit;
        AddEdit(edit, name, x, y, 35, 21);
        edit->m_nMode = HXEDIT_RANGE;
        edit->m_nMin = hertz ? 1 : 0;
        edit->m_nMax = hertz ? 20 : 4000;
        SetTypingLimit(edit, hertz ? 2 : 4);
        return edit;
    };
    for (int c = 0; c < 3; ++c) {
        const QString axis = QLatin1String(axes[c]);
        auto* t = numberEdit(QStringLiteral("THRESHOLD_") + axis, cols[c], 296, false);
        auto* h = numberEdit(QStringLiteral("HZ_") + axis, cols[c], 321, true);
        (c == 2 ? m_customZ : m_customXY).push_back(t);
        (c == 2 ? m_customZ : m_customXY).push_back(h);
    }
    // Harsh acceleration/braking (X column) and harsh turn (Y column).
    struct Harsh {
        const char* caption;
        const char* axis;
        int column;
        int y;
        const char* thresholdKey;
        const char* hzKey;
    };
    // The third value indexes cols, so harsh acceleration and braking line up under X and harsh
    // turn under Y.
    const Harsh harsh[] = {{"HARSHACCBRK", "X", 0, 353, "HARSHACCBRK_THRESHOLD_X", "HARSHACCBRK_HZ_X"},
                           {"HARSHTURN", "Y", 1, 426, "HARSHTURN_THRESHOLD_Y", "HARSHTURN_HZ_Y"}};
    for (const Harsh& h : harsh) {
        m_harsh.push_back(AddLabel(QLatin1String(h.caption), 345, h.y, 115, 17));
        QLabel* head = AddLiteralLabel(QLatin1String(h.axis), cols[h.column], h.y, 35, 17);
        head->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_harsh.push_back(head);
        m_harsh.push_back(AddLabel(QStringLiteral("TRHESHOLD"), 345, h.y + 20, 115, 21));
        m_harsh.push_back(numberEdit(QLatin1String(h.thresholdKey), cols[h.column], h.y + 18, false));
        m_harsh.push_back(AddLabel(QStringLiteral("HERTZ"), 345, h.y + 45, 115, 21));
        m_harsh.push_back(numberEdit(QLatin1String(h.hzKey), cols[h.column], h.y + 43, true));
    }
    // Hiding rather than leaving out the rows matters: their keys are in kDeviceKeys for every
    // vendor code, and savedNumber reads the edit without a null check.
    for (QWidget* w : m_harsh)
        w->setVisible(v11);

    // Without the harsh rows the check boxes below move up by 150 into the free space; the speed
    // box goes from 509 to 359.
    const int foot = v11 ? 0 : -150;
    m_speedGs = AddCheck(QStringLiteral("GSSPEED"), gui("SPEEDGSENSOR"), 345, 509 + foot, 230, 21);
    m_speedGs->resize(CaptionWidth(m_speedGs) + 17 + 20, 21);
    AddHelpIcon(QStringLiteral("GSSPEEDINFO"), 350 + CaptionWidth(m_speedGs) + 17 + 5, 515 + foot);
    m_zAxis = AddCheck(QStringLiteral("Z_AXIS_USE"), gui("ZAXIS"), 345, 534 + foot, 230, 21);
    m_highImpactOnly =
        AddCheck(QStringLiteral("GS_HIGHIMPACT_ONLY"), gui("HIGHIMPACTONLY"), 345, 559 + foot, 230, 21);
    m_highImpactOnly->resize(CaptionWidth(m_highImpactOnly) + 17 + 20, 21);
    QLabel* hiIcon =
        AddHelpIcon(QStringLiteral("HIGHIMPACTINFO"), 350 + CaptionWidth(m_highImpactOnly) + 17 + 5, 565 + foot);
    hiIcon->setVisible(v11);

    // The self-adjust box never shows; loads tick it and saves follow it.
    m_selfAdj = AddCheck(QStringLiteral("SELFADJ"), gui("SELFADJ"), 0, 0, 10, 10);
    m_selfAdj->hide();

    // Connected last, because filling an empty combo box already emits currentIndexChanged and the
    // handlers use controls created further down. The buttons use clicked, which setChecked does
    // not emit, so a load must apply their effects itself. The combo signal also fires when code
    // changes the selection, unless signals are blocked.
    connect(m_simple, &QCheckBox::clicked, this, &CDlgSetHWDev::OnSimpleMode);
    connect(m_common, &QComboBox::currentIndexChanged, this, &CDlgSetHWDev::OnSensitivityChange);
    connect(m_zAxis, &QCheckBox::clicked, this, &CDlgSetHWDev::OnZAxis);
    connect(m_preset, &QRadioButton::clicked, this, &CDlgSetHWDev::OnPreset);
    connect(m_custom, &QRadioButton::clicked, this, &CDlgSetHWDev::OnCustom);
    connect(m_highImpactOnly, &QCheckBox::clicked, this, &CDlgSetHWDev::OnHighImpactOnly);
    connect(m_powerType, &QComboBox::currentIndexChanged, this, &CDlgSetHWDev::OnPowerTypeChange);
    connect(m_offHours, &QComboBox::currentIndexChanged, this, &CDlgSetHWDev::OnPowerOffDelayChange);
    connect(m_offMinutes, &QComboBox::currentIndexChanged, this, &CDlgSetHWDev::OnPowerOffDelayChange);
    connect(m_regHours, &QComboBox::currentIndexChanged, this, &CDlgSetHWDev::OnRegisterIntervalChange);
    connect(m_regMinutes, &QComboBox::currentIndexChanged, this, &CDlgSetHWDev::OnRegisterIntervalChange);

    setMinimumSize(615, 590);
}

// Rebuilds the minute list for the chosen hour and keeps the chosen minute where possible. At 24
// hours only 0 is left, so 23:30 changed to 24 becomes 24:00, and going back to 23 gives 23:00. A
// list with no selection counts as 0.
void CDlgSetHWDev::fillMinutes(QComboBox* hours, QComboBox* minutes)
{
    // Clearing and refilling changes the current index. Unblocked, that would call
    // OnPowerOffDelayChange or OnRegisterIntervalChange, which come straight back here.
    const QSignalBlocker block(minutes);
    const int hour = hours->currentIndex() >= 0 ? hours->currentData().toInt() : 0;
    int minute = minutes->currentIndex() >= 0 ? minutes->currentData().toInt() : 0;
    minutes->clear();
    if (hour >= 24) {
        minutes->addItem(QStringLiteral("0"), 0);
        minute = 0;
    } else {
        for (int m = 0; m <= 59; ++m)
            minutes->addItem(QString::number(m), m);
    }
    SelectComboItemByData(minutes, minute);
}

// Also tells the event page the power type again after a change of the delay. It passes the type
// selected in the list, not m_loadedPowerType, and leaves the server-service page alone.
void CDlgSetHWDev::RefillPowerOffMinutes()
{
    fillMinutes(m_offHours, m_offMinutes);
    passPowerType(m_powerType->currentData().toInt());
}

void CDlgSetHWDev::RefillRegisterMinutes()
{
    fillMinutes(m_regHours, m_regMinutes);
}

// Does nothing when the page has no dialog, or when the event page is absent or does not take a
// power type; the cast gives null in both of the latter cases.
void CDlgSetHWDev::passPowerType(int powerType)
{
    if (!m_dlg)
        return;
    if (auto* evt = dynamic_cast<IPowerTypeTarget*>(m_dlg->page(PAGE_EVENT)))
        evt->ApplyPowerType(powerType);
}

void CDlgSetHWDev::LoadFromProfile(const ProfileFile& ini, const QString&)
{
    m_camEnable->setChecked(true);
    std::size_t count = 0;
    const PageKey* keys = Keys(&count);
    LoadKeys(ini, keys, count);
    m_title->setEnabled(m_camEnable->isChecked());
    // Must follow LoadKeys, since it reads the radio buttons and the Z axis and high-impact boxes,
    // and writes the remembered Z values into their edits. The sensitivity step comes second
    // because this one treats the common list and the axis lists alike, and the next makes only
    // one of the two usable.
    ApplyCustomMode(m_custom->isChecked() ? 1 : 0);
    EnableSensitivityControls(m_simple->isChecked());
    m_selfAdj->setChecked(true);
    // The pages are laid out for the stored type, even one the list does not
    // offer: a stored 1 or 2 shows (and saves) the standard type.
    ApplyPowerType(m_loadedPowerType);
    // The timers stay usable after a load whatever the stored delay; only a
    // change of the delay lists turns them off at 0 hours 0 minutes.
    for (QWidget* w : std::initializer_list<QWidget*>{m_wakeup, m_regHours, m_regMinutes})
        w->setEnabled(true);
    RefillPowerOffMinutes();
}

void CDlgSetHWDev::LoadCustomKey(const ProfileFile& ini, const PageKey& key)
{
    const QString section = QString::fromUtf16(key.section);
    const QString name = QString::fromUtf16(key.key);
    if (name == QLatin1String("GSCUSTOM")) {
        const bool custom = ini.readInt(section, name, key.def) != 0;
        m_custom->setChecked(custom);
        m_preset->setChecked(!custom);
    } else if (name == QLatin1String("GS_HIGHIMPACT_ONLY")) {
        // The default depends on the vendor code here, so the 1 in the key table is not used: an
        // absent key means unticked for code 22 and ticked for others.
        m_highImpactOnly->setChecked(ini.readInt(section, name, m_venderCode == 22 ? 0 : 1) != 0);
    } else if (name == QLatin1String("ACCSEN")) {
        // Bit 0 is the simple mode and the bits above it are the common level. The default 11 is 5
        // * 2 + 1: simple mode on, level 5.
        const int v = ini.readInt(section, name, key.def);
        m_simple->setChecked((v & 1) != 0);
        SelectComboItemByData(m_common, v >> 1);
    } else if (name.startsWith(QLatin1String("GSENSOR_T_ECALL_"))) {
        SetEditText(findChild<QLineEdit*>(name), ini.readString(section, name, QString::fromUtf16(key.text)).left(255));
    } else if (name == QLatin1String("POWERTYPE")) {
        // Kept apart from the list, which cannot represent every stored number; LoadFromProfile
        // lays out the page by this value.
        m_loadedPowerType = ini.readInt(section, name, key.def);
        SelectComboItemByData(m_powerType, m_loadedPowerType);
    } else if (name == QLatin1String("POWEROFFDELAY") || name == QLatin1String("REGISTER_INTERVAL")) {
        const bool off = name == QLatin1String("POWEROFFDELAY");
        const int v = ini.readInt(section, name, key.def);
        // Splits seconds into hours and minutes: 5400 gives 1 hour and (5400 - 3600) / 60 = 30
        // minutes. Leftover seconds are dropped, so 90 shows as 0:01 and is saved as 60. The
        // minutes are refilled between the two selections because the items on offer depend on the
        // hour.
        const int hours = v / 3600;
        SelectComboItemByData(off ? m_offHours : m_regHours, hours);
        fillMinutes(off ? m_offHours : m_regHours, off ? m_offMinutes : m_regMinutes);
        SelectComboItemByData(off ? m_offMinutes : m_regMinutes, (v - hours * 3600) / 60);
    } else if (numberRule(name)) {
        const int v = ini.readInt(section, name, key.def);
        SetEditText(findChild<QLineEdit*>(name), QString::number(v));
        // Remembered for ApplyCustomMode, which puts these values back into the Z edits. Later
        // typing does not update them.
        if (name == QLatin1String("THRESHOLD_Z"))
            LoadedThresholdZ = v;
        else if (name == QLatin1String("HZ_Z"))
            LoadedHzZ = v;
    }
}

// The value a number edit saves by its key's rule; a replaced value is
// written into the edit too.
int CDlgSetHWDev::savedNumber(const QString& key)
{
    const NumberRule* rule = numberRule(key);
    auto* edit = findChild<QLineEdit*>(key);
    const QString text = edit->text();
    const int v = WToI(text);
    int saved = v;
    // In HZ_X, 25 becomes 4. In HZ_Z, a typed 0 becomes 2 while an empty edit becomes 0, as its
    // rule has emptyIsZero set.
    if (rule->hertz) {
        if (v < 1 || v > 20)
            saved = (rule->emptyIsZero && text.trimmed().isEmpty()) ? 0 : rule->replacement;
    } else if (v > 4000) {
        // A THRESHOLD_X of 4500 is saved as 600, not cut to 4000. THRESHOLD_Z goes to 700 with the
        // Z axis in use and to the top of the range, 4000, without it.
        saved = rule->replacement;
        if (key == QLatin1String("THRESHOLD_Z") && !m_zAxis->isChecked())
            saved = 4000;
    }
    // An empty edit is filled in even when the number did not change. The _HIGH key is computed
    // from the edit's text, so the edit must show what was saved.
    if (saved != v || text.trimmed().isEmpty())
        SetEditText(edit, QString::number(saved));
    return saved;
}

void CDlgSetHWDev::SaveCustomKey(ProfileFile& ini, const PageKey& key)
{
    const QString section = QString::fromUtf16(key.section);
    const QString name = QString::fromUtf16(key.key);
    if (name == QLatin1String("GSCUSTOM")) {
        ini.writeInt(section, name, m_custom->isChecked() ? 1 : 0);
    } else if (name == QLatin1String("GS_HIGHIMPACT_ONLY")) {
        ini.writeInt(section, name, m_highImpactOnly->isChecked() ? 1 : 0);
    } else if (name == QLatin1String("ACCSEN")) {
        // Reverses the split in LoadCustomKey. Doubling the level leaves bit 0 free for the simple
        // mode: level 7 gives 15 with the box ticked and 14 without.
        ini.writeInt(section, name, m_common->currentData().toInt() * 2 | (m_simple->isChecked() ? 1 : 0));
    } else if (name.startsWith(QLatin1String("GSENSOR_T_ECALL_"))) {
        ini.writeString(section, name, findChild<QLineEdit*>(name)->text());
    } else if (name == QLatin1String("POWERTYPE")) {
        ini.writeInt(section, name, m_powerType->currentData().toInt());
    } else if (name == QLatin1String("POWEROFFDELAY")) {
        // Hours and minutes go back to seconds: 1:30 is (60 + 30) * 60 = 5400.
        ini.writeInt(section, name, (m_offHours->currentData().toInt() * 60 + m_offMinutes->currentData().toInt()) * 60);
    } else if (name == QLatin1String("REGISTER_INTERVAL")) {
        ini.writeInt(section, name, (m_regHours->currentData().toInt() * 60 + m_regMinutes->currentData().toInt()) * 60);
    } else if (name.endsWith(QLatin1String("_HIGH"))) {
        // From the value just saved (the edit shows it by now).
        const QString base = name.chopped(5);
        const int add = numberRule(base)->highAdd;
        ini.writeInt(section, name, std::min(4000, WToI(findChild<QLineEdit*>(base)->text()) + add));
    } else if (numberRule(name)) {
        ini.writeInt(section, name, savedNumber(name));
    }
}

void CDlgSetHWDev::SaveToProfile(ProfileFile& ini, const QString& path)
{
    std::size_t count = 0;
    const PageKey* keys = Keys(&count);
    SaveKeys(ini, keys, count);
    // The flag file beside the setting file: present while the box is ticked.
    const QString flag = CompanionFile(path, QStringLiteral("selfadj.ini"));
    QString error;
    // Both arms are true on failure, and the error text is then reported through NoteSaveFailure.
    // The file is written empty, because its presence alone carries the setting.
    if (m_selfAdj->isChecked() ? !WriteFileAtomically(flag, QByteArray(), &error) : !RemoveFileIfThere(flag, &error))
        NoteSaveFailure(error);
}

bool CDlgSetHWDev::SelfAdjChecked() const
{
    return m_selfAdj->isChecked();
}

// A list without a selection has no data and counts as 0.
bool CDlgSetHWDev::PowerOffDelayIsZero() const
{
    return m_offHours->currentData().toInt() == 0 && m_offMinutes->currentData().toInt() == 0;
}

// Shows the timer rows the type uses, sizes the power group around them and moves the e-call group
// up or down beneath it. Types without a case of their own, such as 0 and 1, get the short layout
// without timers. It changes neither the list nor m_loadedPowerType, so a caller may pass a type
// the list does not offer.
void CDlgSetHWDev::ApplyPowerType(int powerType)
{
    auto show = [](const std::vector<QWidget*>& ws, bool on) {
        for (QWidget* w : ws)
            w->setVisible(on);
    };
    // Stays -1 for type 2, which leaves the e-call rows and icon where they were.
    int ecallY = -1;
    switch (powerType) {
    case 2:
        show(m_offRow, false);
        show(m_wakeRow, false);
        show(m_regRow, false);
        m_powerGroup->setGeometry(15, 245, 290, 220);
        break;
    case 3:
        show(m_offRow, true);
        show(m_wakeRow, false);
        show(m_regRow, false);
        m_powerGroup->setGeometry(15, 145, 290, 95);
        m_ecallGroup->setGeometry(15, 245, 290, 110);
        ecallY = 270;
        break;
    case 4:
        show(m_offRow, true);
        show(m_wakeRow, true);
        show(m_regRow, true);
        m_powerGroup->setGeometry(15, 145, 290, 150);
        m_ecallGroup->setGeometry(15, 300, 290, 115);
        ecallY = 325;
        break;
    default:
        show(m_offRow, false);
        show(m_wakeRow, false);
        show(m_regRow, false);
        m_powerGroup->setGeometry(15, 145, 290, 60);
        m_ecallGroup->setGeometry(15, 210, 290, 98);
        ecallY = 230;
        break;
    }
    if (ecallY >= 0) {
        // Keeps the spacing used in CreateControls: 25 between rows, with each edit 3 above its
        // label. For type 3 the labels land at 270, 295 and 320.
        for (int i = 0; i < 3; ++i) {
            EcallRow& r = m_ecall[std::size_t(i)];
            const int y = ecallY + 25 * i;
            r.label->setGeometry(30, y, 120, 21);
            r.edit->setGeometry(170, y - 3, 40, 21);
            r.unit->setGeometry(213, y, 80, 21);
        }
        m_ecallIcon->move(2, ecallY - 22);
    }
    passPowerType(powerType);
    if (m_dlg) {
        if (auto* server = dynamic_cast<IPowerTypeTarget*>(m_dlg->page(PAGE_SERVERSERVICE)))
            server->ApplyPowerType(powerType);
    }
    m_ecallIcon->setToolTip(LangText(QStringLiteral("ToolTip"), QStringLiteral("ECALLTRIGGERINFO")) + QLatin1Char(' '));
}

// Makes either the common level or the three axis levels usable. The Z row of the e-call levels
// follows the Z axis box here too, because a load ticks that box without running OnZAxis.
void CDlgSetHWDev::EnableSensitivityControls(bool simple)
{
    for (QWidget* w : m_axisRows)
        w->setEnabled(!simple);
    const EcallRow& z = m_ecall[2];
    for (QWidget* w : std::initializer_list<QWidget*>{z.label, z.edit, z.unit})
        w->setEnabled(m_zAxis->isChecked());
    m_common->setEnabled(simple);
    m_sensLabel->setEnabled(simple);
}

// Switches the controls between custom thresholds (non-zero) and preset levels (0). The radio
// buttons must already be set, as m_preset decides whether the Z and high-impact steps run at all.
void CDlgSetHWDev::ApplyCustomMode(int custom)
{
    for (QWidget* w : m_customXY)
        w->setEnabled(custom != 0);
    for (QWidget* w : m_harsh)
        w->setEnabled(custom != 0);
    m_simple->setEnabled(custom == 0);
    m_sensLabel->setEnabled(custom == 0);
    m_common->setEnabled(custom == 0);
    for (QWidget* w : m_axisRows)
        w->setEnabled(custom == 0);
    // The Z edits start out disabled and are turned on again below only in custom mode with the Z
    // axis ticked.
    for (QWidget* w : m_customZ)
        w->setEnabled(false);
    if (m_preset->isChecked())
        return;
    if (m_zAxis->isChecked()) {
        for (QWidget* w : m_customZ)
            w->setEnabled(custom != 0);
        // Each pass through here puts the loaded Z values back, replacing what was typed since.
        // OnZAxis enables the same edits without touching their text.
        SetEditText(findChild<QLineEdit*>(QStringLiteral("THRESHOLD_Z")), QString::number(LoadedThresholdZ));
        SetEditText(findChild<QLineEdit*>(QStringLiteral("HZ_Z")), QString::number(LoadedHzZ));
    }
    // In custom mode this takes back the enabling done above: with only high impact in use, the
    // harsh rows stay disabled.
    if (m_highImpactOnly->isChecked())
        for (QWidget* w : m_harsh)
            w->setEnabled(custom == 0);
}

// Copies the common level to the axes both on ticking and on unticking, so separate axis levels
// start from the common one and earlier differences between them are lost.
void CDlgSetHWDev::OnSimpleMode()
{
    EnableSensitivityControls(m_simple->isChecked());
    OnSensitivityChange();
}

void CDlgSetHWDev::OnSensitivityChange()
{
    const int level = m_common->currentData().toInt();
    for (QComboBox* list : m_levels)
        SelectComboItemByData(list, level);
}

// The custom Z edits follow the box only while custom mode is on; the Z e-call row follows it in
// either mode.
void CDlgSetHWDev::OnZAxis()
{
    const bool on = m_zAxis->isChecked();
    if (m_custom->isChecked())
        for (QWidget* w : m_customZ)
            w->setEnabled(on);
    const EcallRow& z = m_ecall[2];
    for (QWidget* w : std::initializer_list<QWidget*>{z.label, z.edit, z.unit})
        w->setEnabled(on);
}

// Without automatic exclusion, a click on the already ticked button unticks it, so it is ticked
// again here. EnableSensitivityControls follows because ApplyCustomMode(0) has just enabled the
// common and the axis levels together.
void CDlgSetHWDev::OnPreset()
{
    m_custom->setChecked(false);
    m_preset->setChecked(true);
    ApplyCustomMode(0);
    EnableSensitivityControls(m_simple->isChecked());
}

// Both buttons are set before ApplyCustomMode, which would return early if m_preset were still
// ticked.
void CDlgSetHWDev::OnCustom()
{
    m_preset->setChecked(false);
    m_custom->setChecked(true);
    ApplyCustomMode(1);
}

void CDlgSetHWDev::OnHighImpactOnly()
{
    // In preset mode the harsh rows are already disabled, and unticking this box must not enable
    // them.
    if (m_preset->isChecked())
        return;
    for (QWidget* w : m_harsh)
        w->setEnabled(!m_highImpactOnly->isChecked());
}

void CDlgSetHWDev::OnPowerTypeChange()
{
    const int type = m_powerType->currentData().toInt();
    ApplyPowerType(type);
    passPowerType(type);
}

// The flag is taken before the refill, which cannot change it: minutes are lost only at hour 24,
// and that delay is not zero. The refill may rebuild the very list whose signal is being handled,
// which works because fillMinutes blocks its signals.
void CDlgSetHWDev::OnPowerOffDelayChange()
{
    const bool zero = PowerOffDelayIsZero();
    for (QWidget* w : std::initializer_list<QWidget*>{m_wakeup, m_regHours, m_regMinutes})
        w->setEnabled(!zero);
    RefillPowerOffMinutes();
}

// Needed for the step to or from hour 24, where the minutes on offer change; for other changes the
// refill keeps the selected minute.
void CDlgSetHWDev::OnRegisterIntervalChange()
{
    RefillRegisterMinutes();
}

}  // namespace tl
