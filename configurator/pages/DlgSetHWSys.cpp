/*
 * Builds the system page and carries clock, zone, unit, format and identity settings to and from
 * the profile keys of kSystemKeys, time.ini and the two identity files, vehicleid.ini and
 * sdid.ini. LoadFromProfile loads the keys first, then brings the greyed controls in line, reads
 * the side files and passes the speed unit to the event page. The time offset is held as an exact
 * number of minutes beside two lists that cannot show every offset. OnPcTimeSync fills the same
 * controls from the computer's zone rules and writes nothing. Failures with the side files are
 * reported through NoteSaveFailure and do not stop the rest of a save.
 */
#include "DlgSetHWSys.h"

#include "configurator/ConfiguratorApp.h"
#include "configurator/ConfiguratorDlg.h"
#include "configurator/LocalTimeText.h"
#include "configurator/pages/TypingLimit.h"

#include "common/FileIo.h"
#include "common/Profile.h"
#include "common/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace tl {

namespace {

constexpr const char16_t* kSystem = u"SYSTEM";
constexpr int kIdentityTypingLimit = 30;

// Kept and Fixed rows have no control on this page and no branch in the custom handlers below. For
// the two DST rows the text column is the default, so a profile without them loads 01.01.00.00.
const PageKey kSystemKeys[] = {
    {kSystem, u"DST_ENABLE", KeyKind::Check, 0},
    {kSystem, u"DST_START", KeyKind::Custom, 0, u"01.01.00.00"},
    {kSystem, u"DST_END", KeyKind::Custom, 0, u"01.01.00.00"},
    {kSystem, u"TIME_OFFSET", KeyKind::Custom, 0},
    {kSystem, u"GPSTIMESYNC", KeyKind::Custom, 1},
    {kSystem, u"GPSTIMESYNCVAL", KeyKind::List, 0},
    {kSystem, u"PRESENT_SPEED_UNIT", KeyKind::List, 0},
    {kSystem, u"FORMAT_DISABLE", KeyKind::Custom, 1},
    {kSystem, u"AUTOFORMAT", KeyKind::Check, 1},
    {kSystem, u"TEMP_CTRL_1", KeyKind::Kept, 74},
    {kSystem, u"TEMP_CTRL_2", KeyKind::Kept, 69},
    {kSystem, u"TEMP_CTRL_3", KeyKind::Kept, 88},
    {kSystem, u"GPS_FILTER_ENABLE", KeyKind::Kept, 1},
    {kSystem, u"GPS_FILTER_SPEED", KeyKind::Kept, 180},
    {kSystem, u"GPS_FILTER_START_DISTANCE", KeyKind::Kept, 4},
    {kSystem, u"VENDOR_OPTION", KeyKind::Custom, 0, nullptr, false},
    {kSystem, u"MODEL", KeyKind::Fixed, 0, u"RB7700", false},
    {u"SYSLOG", u"SYSLOG_FILE", KeyKind::Fixed, 0, u"", false},
    {u"CONFIG", u"CONFIG_STORE_ENABLE", KeyKind::Fixed, 0, u"1", false},
    {u"CONFIG", u"CONFIG_SD_DELETE", KeyKind::Fixed, 0, u"1", false},
    {u"CONFIG", u"CONFIG_NAND_RESET", KeyKind::Fixed, 0, u"0", false},
};

QString gui(const char* key)
{
    return CSettingPage::LangText(QStringLiteral("GUI"), QLatin1String(key));
}

// Date and time come from a single reading, so they cannot fall on different sides of midnight;
// the milliseconds are dropped. This is the initial m_clock.
SYSTEMTIME localNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    return MakeSystemTime(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                          now.time().minute(), now.time().second());
}

// The position in this array is the field index of m_dst. Filling, setting and reading the lists
// all rely on 0 being the month, 1 the week, 2 the day and 3 the hour.
const char* const kDstFields[4] = {"MONTH", "WEEK", "DAY", "HOUR"};

}  // namespace

const PageKey* CDlgSetHWSys::Keys(std::size_t* count)
{
    *count = std::size(kSystemKeys);
    return kSystemKeys;
}

int CDlgSetHWSys::VendorOptionFor(int venderCode)
{
    // Codes 11 and 22 are stored as they are; any other, for example 7, is stored as 0.
    return venderCode == 11 || venderCode == 22 ? venderCode : 0;
}

CDlgSetHWSys::CDlgSetHWSys(CConfiguratorDlg* dlg, QWidget* parent)
    : CSettingPage(parent), m_dlg(dlg), m_zoneRules(CurrentZoneRules), m_clock(localNow)
{
    setObjectName(QStringLiteral("INFOTAB"));
    CreateControls();
}

void CDlgSetHWSys::CreateControls()
{
    // Date and time.
    AddGroup(gui("DATETIME"), 15, 15, 590, 258);
    m_dstEnable = AddCheck(QStringLiteral("DST_ENABLE"), gui("DAYLIGHTSAVINGTIME"), 30, 35, 270, 21);
    m_pcSync = AddButton(QStringLiteral("PCTIMESYNC"), gui("PCTIMESYNC"), 375, 35, 220, 24);
    const std::pair<const char*, int> headings[] = {{"MONTH", 105}, {"WEEKNO", 175}, {"DAYOFWEEK", 255}, {"HOUR", 340}};
    for (const auto& [key, x] : headings)
        m_dstWidgets.push_back(AddLabel(QLatin1String(key), x, 65, 70, 17, true));
    const char* const dayKeys[7] = {"SUNDAYL",   "MONDAYL", "TUESDAYL", "WEDNESDAYL",
                                    "THURSDAYL", "FRIDAYL", "SATURDAYL"};
    // Row 0 is the start and row 1 the end of daylight saving time. Their labels and lists go into
    // m_dstWidgets, like the headings, so that EnableDstControls can grey them together.
    for (int row = 0; row < 2; ++row) {
        const int y = row == 0 ? 82 : 112;
        const QString prefix = row == 0 ? QStringLiteral("DST_START_") : QStringLiteral("DST_END_");
        m_dstWidgets.push_back(AddLabel(row == 0 ? QStringLiteral("START") : QStringLiteral("END"), 30, y + 3, 70, 21));
        const int xs[4] = {110, 180, 250, 345};
        const int ws[4] = {60, 60, 85, 60};
        for (int f = 0; f < 4; ++f) {
            QComboBox* list = AddList(prefix + QLatin1String(kDstFields[f]), xs[f], y, ws[f], 21);
            m_dst[std::size_t(row)][std::size_t(f)] = list;
            m_dstWidgets.push_back(list);
        }
        for (int m = 1; m <= 12; ++m)
            m_dst[std::size_t(row)][0]->addItem(QString::number(m), m);
        for (int w = 1; w <= 6; ++w)
            m_dst[std::size_t(row)][1]->addItem(QString::number(w), w);
        // Days are numbered from Sunday as 0, the numbering SYSTEMTIME uses too.
        for (int d = 0; d < 7; ++d)
            m_dst[std::size_t(row)][2]->addItem(gui(dayKeys[d]), d);
        for (int h = 0; h <= 23; ++h)
            m_dst[std::size_t(row)][3]->addItem(QString::number(h), h);
    }

    AddLabel(QStringLiteral("TIMEZONE"), 30, 145, 160, 21);
    m_offsetHour = AddList(QStringLiteral("TIME_OFFSET_HOUR"), 195, 142, 50, 21);
    // The lists offer -12 to +13 hours with 0, 30 or 45 minutes; selectOffset keeps the exact
    // figure for offsets they cannot express.
    for (int h = -12; h <= 13; ++h)
        m_offsetHour->addItem(h > 0 ? QStringLiteral("+%1").arg(h) : QString::number(h), h);
    AddLiteralLabel(QStringLiteral(":"), 250, 145, 10, 21);
    m_offsetMinute = AddList(QStringLiteral("TIME_OFFSET_MINUTE"), 260, 142, 50, 21);
    m_offsetMinute->addItem(QStringLiteral("00"), 0);
    m_offsetMinute->addItem(QStringLiteral("30"), 30);
    m_offsetMinute->addItem(QStringLiteral("45"), 45);

    AddLabel(QStringLiteral("GPSTIMESYNC"), 30, 175, 160, 21);
    m_gpsSync = AddList(QStringLiteral("GPSTIMESYNCVAL"), 195, 172, 125, 21);
    m_gpsSync->addItem(gui("BOOTON"), 0);
    const bool english = !g_pConfiguratorApp || g_pConfiguratorApp->LanguageIndex == 0;
    for (int n = 1; n <= 24; ++n) {
        // The item data is the hour n itself in both styles; only the text differs. Hour 15 reads
        // as 3 with the PMDAILY text in English and as 15 with the HOUR text otherwise.
        if (english)
            m_gpsSync->addItem(QStringLiteral("%1 %2").arg(n <= 12 ? n : n - 12).arg(gui(n <= 12 ? "AMDAILY" : "PMDAILY")),
                               n);
        else
            m_gpsSync->addItem(QStringLiteral("%1 %2").arg(n).arg(gui("HOUR")), n);
    }
    m_gpsSyncBox = AddCheck(QStringLiteral("GPSTIMESYNC"), gui("GPSTIMESYNC"), 0, 0, 0, 0);
    m_gpsSyncBox->hide();

    m_manualTime = AddCheck(QStringLiteral("MANUALTIMESET"), gui("MANUALTIMESET"), 30, 205, 270, 21);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("LOCALTIME_DATE"));
    m_date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    m_date->setCalendarPopup(true);
    m_date->setGeometry(40, 235, 130, 24);
    m_time = new QTimeEdit(this);
    m_time->setObjectName(QStringLiteral("LOCALTIME_TIME"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_time->setGeometry(175, 235, 125, 24);

    // System.
    AddGroup(gui("SYSTEM"), 15, 278, 590, 85);
    AddLabel(QStringLiteral("SPEEDFORMAT"), 30, 303, 160, 21);
    m_speedUnit = AddList(QStringLiteral("PRESENT_SPEED_UNIT"), 195, 300, 125, 21);
    m_speedUnit->addItem(gui("KMPH"), SPEED_KMPH);
    m_speedUnit->addItem(gui("MPH"), SPEED_MPH);
    m_autoFormat = AddCheck(QStringLiteral("AUTOFORMAT"), gui("V2N_AUTOFORMATFUNC"), 30, 328, 200, 21);
    const int autoWidth = CaptionWidth(m_autoFormat);
    m_autoFormat->resize(autoWidth + 17 + 8, 21);
    AddHelpIcon(QStringLiteral("AUTOFORMATINFO"), autoWidth + 50, 334);
    m_sdFormat = AddCheck(QStringLiteral("FORMAT_DISABLE"), gui("SDFORMATFUNC"), 30, 328, 200, 21);
    m_sdFormat->hide();
    AddCheck(QStringLiteral("ERRORLOG"), gui("ERRORLOG"), 30, 328, 200, 21)->hide();

    // Identifiers.
    AddGroup(QStringLiteral("ID"), 15, 368, 590, 85);
    AddLabel(QStringLiteral("VEHICLEID"), 30, 396, 160, 21);
    m_vehicleId = AddEdit(new QLineEdit, QStringLiteral("vehicleid.ini"), 195, 393, 390, 21);
    SetTypingLimit(m_vehicleId, kIdentityTypingLimit);
    AddLabel(QStringLiteral("DRIVERID"), 30, 426, 160, 21);
    m_sdId = AddEdit(new QLineEdit, QStringLiteral("sdid.ini"), 195, 423, 390, 21);
    SetTypingLimit(m_sdId, kIdentityTypingLimit);

    // The fields of service type 2, shown only by the connectivity page.
    const char* const policy[4] = {"POLICYNAME", "POLICYNUMBER", "CONTACTNAME", "CONTACTNUMBER"};
    // Each of the four passes adds a label with its edit and a pair of EXTRA edits, all hidden
    // until ShowSystemPageFields shows them; the first pair lies at y 458 and the first labelled
    // edit at 558.
    for (int i = 0; i < 4; ++i) {
        const int y = 458 + 25 * i;
        QLabel* label = AddLabel(QLatin1String(policy[i]), 30, y + 103, 160, 21);
        QLineEdit* edit =
            AddEdit(new QLineEdit, QLatin1String(policy[i]) + QStringLiteral("_EDIT"), 195, y + 100, 390, 21);
        SetTypingLimit(edit, 32);
        QLineEdit* left = AddEdit(new QLineEdit, QStringLiteral("EXTRA%1_A").arg(i), 30, y, 270, 21);
        QLineEdit* right = AddEdit(new QLineEdit, QStringLiteral("EXTRA%1_B").arg(i), 315, y, 270, 21);
        SetTypingLimit(left, 32);
        SetTypingLimit(right, 32);
        for (QWidget* w : std::initializer_list<QWidget*>{label, edit, left, right}) {
            m_serviceFields.push_back(w);
            w->hide();
        }
    }

    connect(m_dstEnable, &QCheckBox::clicked, this, &CDlgSetHWSys::OnDstEnable);
    connect(m_manualTime, &QCheckBox::clicked, this, &CDlgSetHWSys::OnManualTimeSet);
    connect(m_pcSync, &QPushButton::clicked, this, &CDlgSetHWSys::OnPcTimeSync);
    // activated: the user's choices only; loaders select items silently.
    connect(m_speedUnit, &QComboBox::activated, this, &CDlgSetHWSys::OnSpeedUnitChange);
    // Only a choice by the user in one of the offset lists sets this flag. It makes SaveCustomKey
    // use the lists instead of the exact minutes kept from the last load or PC sync.
    connect(m_offsetHour, &QComboBox::activated, this, [this] { m_offsetPicked = true; });
    connect(m_offsetMinute, &QComboBox::activated, this, [this] { m_offsetPicked = true; });

    setMinimumSize(615, 460);
}

void CDlgSetHWSys::ShowSystemPageFields(bool show)
{
    for (QWidget* w : m_serviceFields)
        w->setVisible(show);
}

void CDlgSetHWSys::EnableDstControls(bool enable)
{
    for (QWidget* w : m_dstWidgets)
        w->setEnabled(enable);
}

void CDlgSetHWSys::OnDstEnable()
{
    EnableDstControls(m_dstEnable->isChecked());
}

void CDlgSetHWSys::OnManualTimeSet()
{
    m_date->setEnabled(m_manualTime->isChecked());
    m_time->setEnabled(m_manualTime->isChecked());
}

void CDlgSetHWSys::OnSpeedUnitChange()
{
    // Runs on the user's choice and during a load; without a dialog, or an event page that takes
    // the unit, nothing happens.
    if (auto* target = m_dlg ? dynamic_cast<ISpeedUnitTarget*>(m_dlg->page(PAGE_EVENT)) : nullptr)
        target->UpdateSpeedUnit(m_speedUnit->currentData().toInt());
}

// minutesEast is the offset from UTC in minutes, positive to the east: +5:30 is 330. The exact
// value is stored and the picked flag cleared, so saving straight away writes the same number back
// even where the lists show something else.
void CDlgSetHWSys::selectOffset(int minutesEast)
{
    const OffsetItems items = SplitTimeOffset(minutesEast);
    SelectComboItemByData(m_offsetHour, items.hours);
    SelectComboItemByData(m_offsetMinute, items.minutes);
    m_offsetMinutes = minutesEast;
    m_offsetPicked = false;
}

void CDlgSetHWSys::setDstLists(int row, const DstRule& rule)
{
    const int values[4] = {rule.month, rule.week, rule.dayOfWeek, rule.hour};
    for (int f = 0; f < 4; ++f)
        SelectComboItemByData(m_dst[std::size_t(row)][std::size_t(f)], values[f]);
}

DstRule CDlgSetHWSys::dstLists(int row) const
{
    int values[4];
    for (int f = 0; f < 4; ++f) {
        const QComboBox* list = m_dst[std::size_t(row)][std::size_t(f)];
        // A list without a selection gives 0 for its field. The values are handed over by position
        // below, so their order has to match the members of DstRule.
        values[f] = list->currentIndex() >= 0 ? list->currentData().toInt() : 0;
    }
    return DstRule{values[0], values[1], values[2], values[3]};
}

void CDlgSetHWSys::OnPcTimeSync()
{
    const ZoneRules zone = m_zoneRules ? m_zoneRules() : ZoneRules{};
    // The zone's bias counts minutes west of UTC and the page's offset minutes east, hence the
    // sign change: a bias of 300 becomes -300, five hours behind UTC.
    selectOffset(-zone.bias);
    const bool dst = zone.hasDst();
    m_dstEnable->setChecked(dst);
    // setChecked does not emit clicked, so OnDstEnable does not run and the lists are greyed or
    // freed here.
    EnableDstControls(dst);
    // A zone without daylight saving leaves the previous dates in the greyed lists. Otherwise the
    // change to daylight time fills the start row and the return to standard time the end row.
    if (dst) {
        setDstLists(0, DstRuleFromTransition(zone.daylightDate));
        setDstLists(1, DstRuleFromTransition(zone.standardDate));
    }
}

void CDlgSetHWSys::LoadCustomKey(const ProfileFile& ini, const PageKey& key)
{
    const QString section = QString::fromUtf16(key.section);
    const QString name = QString::fromUtf16(key.key);
    if (name == QLatin1String("DST_START") || name == QLatin1String("DST_END")) {
        setDstLists(name == QLatin1String("DST_START") ? 0 : 1,
                    ParseDstText(ini.readString(section, name, QString::fromUtf16(key.text))));
    } else if (name == QLatin1String("TIME_OFFSET")) {
        selectOffset(ini.readInt(section, name, key.def));
    } else if (name == QLatin1String("GPSTIMESYNC")) {
        m_gpsSyncBox->setChecked(ini.readInt(section, name, key.def) != 0);
    } else if (name == QLatin1String("FORMAT_DISABLE")) {
        // The key is a disable flag and the box an enable flag, so 0 ticks the box and the default
        // of 1 clears it.
        m_sdFormat->setChecked(ini.readInt(section, name, key.def) == 0);
    }
}

void CDlgSetHWSys::SaveCustomKey(ProfileFile& ini, const PageKey& key)
{
    const QString section = QString::fromUtf16(key.section);
    const QString name = QString::fromUtf16(key.key);
    if (name == QLatin1String("DST_START") || name == QLatin1String("DST_END")) {
        ini.writeString(section, name, FormatDstText(dstLists(name == QLatin1String("DST_START") ? 0 : 1)));
    } else if (name == QLatin1String("TIME_OFFSET")) {
        // The lists cannot show every offset (-0:30, +14:00): unless the
        // user picked from them, the offset loaded or taken from the PC's
        // zone is written as it is.
        const int value = m_offsetPicked ? JoinTimeOffset(m_offsetHour->currentData().toInt(),
                                                          m_offsetMinute->currentData().toInt())
                                         : m_offsetMinutes;
        ini.writeInt(section, name, value);
    } else if (name == QLatin1String("GPSTIMESYNC") || name == QLatin1String("FORMAT_DISABLE")) {
        // These two are written as 1 whatever was loaded and whatever the hidden boxes hold.
        ini.writeString(section, name, QStringLiteral("1"));
    } else if (name == QLatin1String("VENDOR_OPTION")) {
        // Derived from the running edition, not from what the profile held; LoadCustomKey has no
        // branch for it.
        ini.writeInt(section, name, VendorOptionFor(g_pConfiguratorApp ? g_pConfiguratorApp->VenderCode : 0));
    }
}

void CDlgSetHWSys::loadTimeFile(const QString& settingPath)
{
    const QString file = CompanionFile(settingPath, QStringLiteral("time.ini"));
    QString text;
    // The presence of time.ini is what marks a manually set time, so a file that can be opened
    // ticks the box. The probe is closed again because the profile call below reads the file by
    // its path.
    if (QFile probe; OpenRegularFile(probe, file)) {
        probe.close();
        m_manualTime->setChecked(true);
        text = GetPrivateProfileString(u"SET", u"LOCALTIME", QString(), file).left(255);
    } else {
        m_manualTime->setChecked(false);
        text = FormatLocalTimeText(m_clock ? m_clock() : localNow());
    }
    const SYSTEMTIME st = ParseLocalTimeText(text);
    const QDate date(st.wYear, st.wMonth, st.wDay);
    const QTime time(st.wHour, st.wMinute, st.wSecond);
    // A text without a valid date leaves the pickers as they were.
    if (date.isValid() && time.isValid()) {
        m_date->setDate(date);
        m_time->setTime(time);
    }
    OnManualTimeSet();
}

void CDlgSetHWSys::saveTimeFile(const QString& settingPath)
{
    const QString file = CompanionFile(settingPath, QStringLiteral("time.ini"));
    // With manual time off the file has to go, or the next load would find it and tick the box
    // again.
    if (!m_manualTime->isChecked()) {
        QString error;
        if (!RemoveFileIfThere(file, &error))
            NoteSaveFailure(error);
        return;
    }
    const QDate d = m_date->date();
    const QTime t = m_time->time();
    const QString text =
        FormatLocalTimeText(MakeSystemTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()));
    ProfileFile timeFile(ValueQuoting::AsGiven);  // the recorder reads time.ini; its other keys stay
    // The steps run in order and stop at the first failure, so a file that could not be loaded is
    // not written over.
    if (!timeFile.load(file) || !timeFile.writeString(u"SET", u"LOCALTIME", text) || !timeFile.save())
        NoteSaveFailure(timeFile.errorString());
}

void CDlgSetHWSys::LoadFromProfile(const ProfileFile& ini, const QString& path)
{
    std::size_t count = 0;
    const PageKey* keys = Keys(&count);
    LoadKeys(ini, keys, count);
    EnableDstControls(m_dstEnable->isChecked());
    loadTimeFile(path);
    // Selecting the loaded unit in the list raises no activated signal, so the event page has to
    // be told here.
    OnSpeedUnitChange();

    QString vehicleFile = CompanionFile(path, QStringLiteral("vehicleid.ini"));
    // If the profile's companion vehicleid.ini is not a plain file, the one in the card's
    // device_info folder is used, both names being looked up without regard to case. Saving goes
    // to the companion path, not to device_info.
    if (!QFileInfo(vehicleFile).isFile()) {
        const QString deviceInfo = FindFileNoCase(CardRootOf(path), QStringLiteral("device_info"));
        const QString found =
            deviceInfo.isEmpty() ? QString() : FindFileNoCase(deviceInfo, QStringLiteral("vehicleid.ini"));
        if (!found.isEmpty())
            vehicleFile = found;
    }
    SetEditText(m_vehicleId, ReadIdentityFile(vehicleFile));
    SetEditText(m_sdId, ReadIdentityFile(CompanionFile(path, QStringLiteral("sdid.ini"))));
}

void CDlgSetHWSys::SaveToProfile(ProfileFile& ini, const QString& path)
{
    std::size_t count = 0;
    const PageKey* keys = Keys(&count);
    SaveKeys(ini, keys, count);
    // The side files are written during this call, apart from ini; this method itself makes no
    // call to save ini.
    saveTimeFile(path);
    for (const auto& [name, edit] : {std::pair{QStringLiteral("vehicleid.ini"), m_vehicleId},
                                     std::pair{QStringLiteral("sdid.ini"), m_sdId}}) {
        QString error;
        if (!WriteIdentityFile(CompanionFile(path, name), edit->text(), &error))
            NoteSaveFailure(error);
    }
}

}  // namespace tl
