/*
 * Builds the controls of the event page and moves their values to and from a ProfileFile. Plain
 * keys go through the base class with the key table, while the two speed limits are handled by
 * LoadCustomKey and SaveCustomKey, because they are converted between km/h and the unit on screen.
 * m_unit ties the speed code together: it has to name the unit the edits show at that moment.
 * Visibility follows the power type passed to ApplyPowerType. Enabling follows the alarm input
 * ticks and the device page, and UpdateAlarmInputControls works it out again after a load, a click
 * or a change of power type.
 */
#include "DlgSetHWEvt2.h"

#include "configurator/ConfiguratorDlg.h"
#include "configurator/HXEdit.h"
#include "configurator/pages/TypingLimit.h"

#include "common/Profile.h"
#include "common/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace tl {

namespace {

constexpr const char16_t* kEvent = u"EVENT";

// The Check, List and Title names match the control names built in CreateControls, so a rename has
// to be made in both places. The number after the kind is the default: with no SPEED_GPS2 in the
// file, LoadCustomKey falls back to key.def, 120 km/h.
const PageKey kEventKeys[] = {
    {kEvent, u"GSENSOR_RECCH", KeyKind::Check, 1},
    {kEvent, u"GSENSOR_BUZZERON", KeyKind::Check, 1},
    {kEvent, u"GSENSOR_ALARM0", KeyKind::List, 0},
    {kEvent, u"RECBTN_RECCH", KeyKind::Check, 1},
    {kEvent, u"RECBTN_BUZZERON", KeyKind::Check, 1},
    {kEvent, u"RECBTN_ALARM0", KeyKind::List, 0},
    {kEvent, u"SPEED_GPS1_RECCH", KeyKind::Check, 0},
    {kEvent, u"SPEED_GPS1_BUZZERON", KeyKind::Check, 1},
    {kEvent, u"SPEED_GPS1", KeyKind::Custom, 100},
    {kEvent, u"SPEED_GPS1_MAX_TIME", KeyKind::Fixed, 0, u"1", false},
    {kEvent, u"SPEED_GPS1_ALARM0", KeyKind::List, 0},
    {kEvent, u"SPEED_GPS2_RECCH", KeyKind::Check, 0},
    {kEvent, u"SPEED_GPS2_BUZZERON", KeyKind::Check, 1},
    {kEvent, u"SPEED_GPS2", KeyKind::Custom, 120},
    {kEvent, u"SPEED_GPS2_MAX_TIME", KeyKind::Fixed, 0, u"1", false},
    {kEvent, u"SPEED_GPS2_ALARM0", KeyKind::List, 0},
    {kEvent, u"ALARMIN20_ENABLE", KeyKind::Check, 0},
    {kEvent, u"ALARMIN20_RECCH", KeyKind::Check, 0},
    {kEvent, u"ALARMIN20_BUZZERON", KeyKind::Check, 1},
    {kEvent, u"ALARMIN20_TITLE", KeyKind::Title, 0, u"Alarm1"},
    {kEvent, u"ALARMIN20_TYPE", KeyKind::List, 0},
    {kEvent, u"ALARMIN20_ALARM0", KeyKind::List, 0},
    {kEvent, u"ALARMIN20_WAKEUP", KeyKind::Check, 0},
    {kEvent, u"ALARMIN21_ENABLE", KeyKind::Check, 0},
    {kEvent, u"ALARMIN21_RECCH", KeyKind::Check, 0},
    {kEvent, u"ALARMIN21_BUZZERON", KeyKind::Check, 1},
    {kEvent, u"ALARMIN21_TITLE", KeyKind::Title, 0, u"Alarm2"},
    {kEvent, u"ALARMIN21_TYPE", KeyKind::List, 0},
    {kEvent, u"ALARMIN21_ALARM0", KeyKind::List, 0},
    {kEvent, u"ALARMIN21_WAKEUP", KeyKind::Check, 0},
    {kEvent, u"ALARMOUT0_TITLE", KeyKind::Title, 0, u"AlarmOut1"},
};

QString gui(const char* key)
{
    return CSettingPage::LangText(QStringLiteral("GUI"), QLatin1String(key));
}

}  // namespace

const PageKey* CDlgSetHWEvt2::Keys(std::size_t* count)
{
    *count = std::size(kEventKeys);
    return kEventKeys;
}

CDlgSetHWEvt2::CDlgSetHWEvt2(CConfiguratorDlg* dlg, QWidget* parent) : CSettingPage(parent), m_dlg(dlg)
{
    setObjectName(QStringLiteral("EVENTTAB"));
    CreateControls();
}

// Reads m_unit, so a caller that switches units must store the new one before asking for the text.
QString CDlgSetHWEvt2::unitLabelText() const
{
    return QStringLiteral("%1 %2").arg(gui(m_unit == SPEED_MPH ? "MPH" : "KMPH"), gui("OVER"));
}

// Fills one alarm output list whose item data is the number of seconds, not the row: the entry for
// 5 seconds is row 2 but carries 5. Entries can therefore be reordered without changing the
// meaning of stored values, but their numbers can't be changed.
QComboBox* CDlgSetHWEvt2::addAlarmOutList(const QString& name, int x, int y)
{
    QComboBox* list = AddList(name, x, y, 65, 21);
    const QString second = gui("SECOND");
    list->addItem(gui("OFF"), 0);
    for (int s : {1, 5, 10, 20, 30, 40, 50, 60})
        list->addItem(QStringLiteral("%1 %2").arg(s).arg(second), s);
    list->addItem(gui("INFINIT"), 43201);
    return list;
}

void CDlgSetHWEvt2::CreateControls()
{
    // Triggers.
    AddGroup(gui("TRIGGERBY"), 15, 15, 590, 140);
    AddLabel(QStringLiteral("RECORDCH"), 329, 30, 65, 17, true);
    AddLabel(QStringLiteral("EVENTBEEP"), 379, 30, 50, 17, true);
    m_alarmOutHeader = AddLabel(QStringLiteral("ALARMOUT"), 432, 30, 65, 17, true);

    struct Row {
        const char* prefix;
        int y;
    };
    // The prefix plus a suffix gives the key name, so GSENSOR becomes GSENSOR_RECCH. The order
    // matters too: the loop below treats rows 2 and 3 as the speed rows.
    const Row rows[] = {{"GSENSOR", 50}, {"RECBTN", 74}, {"SPEED_GPS1", 98}, {"SPEED_GPS2", 122}};
    AddLabel(QStringLiteral("GSENSOR"), 30, 50, 180, 21);
    AddLabel(QStringLiteral("SWITCH"), 30, 74, 180, 21);
    const QString over = gui("SPEEDOVER");
    QLabel* speed1 = AddLiteralLabel(over + QStringLiteral(" 1"), 30, 98, 180, 21);
    speed1->resize(CaptionWidth(speed1), 21);
    AddLiteralLabel(over + QStringLiteral(" 2"), 30, 122, 180, 21);
    for (int i = 0; i < 4; ++i) {
        const QString prefix = QLatin1String(rows[i].prefix);
        const int y = rows[i].y;
        AddCheck(prefix + QStringLiteral("_RECCH"), QString(), 357, y + 1, 13, 13);
        AddCheck(prefix + QStringLiteral("_BUZZERON"), QString(), 398, y + 1, 13, 13);
        m_triggerAlarmLists[std::size_t(i)] = addAlarmOutList(prefix + QStringLiteral("_ALARM0"), 433, y - 4);
        // Rows 2 and 3 map to m_speeds[0] and m_speeds[1]. Their edit is named by the bare prefix,
        // which is also the key of the limit.
        if (i >= 2) {
            SpeedField& f = m_speeds[std::size_t(i - 2)];
            f.edit = new CHXEdit;
            AddEdit(f.edit, prefix, 215, y - 2, 33, 19);
            f.edit->m_nMode = HXEDIT_DIGITS;
            f.edit->setAlignment(Qt::AlignCenter);
            f.unitLabel = AddLiteralLabel(unitLabelText(), 250, y, 81, 17);
            // The label keeps at least 81 pixels and grows when a translated caption needs more.
            f.unitLabel->resize(std::max(81, CaptionWidth(f.unitLabel) + 2), 17);
            // textEdited fires for user input but not for setText, so loading a value or redrawing
            // it in another unit doesn't count as typing. The captured f is an element of
            // m_speeds, which lives as long as the page.
            connect(f.edit, &QLineEdit::textEdited, this, [&f] { f.typed = true; });
        }
    }
    // The caption starts at x 30, so adding 35 to its width puts the icon 5 pixels after the text:
    // a width of 100 gives x 135.
    AddHelpIcon(QStringLiteral("GPSSPEEDINFO"), CaptionWidth(speed1) + 35, 101);

    // Alarm inputs and output.
    auto* group = AddGroup(gui("ALARM"), 15, 157, 590, 115);
    m_alarmGroup = group;
    m_alarmWidgets.push_back(group);
    m_alarmWidgets.push_back(AddLabel(QStringLiteral("TITLE"), 160, 172, 105, 17, true));
    QLabel* type = AddLabel(QStringLiteral("TYPE"), 273, 172, 50, 17);
    type->resize(CaptionWidth(type), 17);
    m_alarmWidgets.push_back(type);
    m_alarmWidgets.push_back(AddLabel(QStringLiteral("RECORDCH"), 329, 172, 65, 17, true));
    m_alarmWidgets.push_back(AddLabel(QStringLiteral("EVENTBEEP"), 379, 172, 50, 17, true));
    m_alarmWidgets.push_back(AddLabel(QStringLiteral("ALARMOUT"), 432, 172, 65, 17, true));
    QLabel* wakeHeader = AddLabel(QStringLiteral("WAKEUP"), 502, 172, 60, 17, true);
    // Wake-up controls are kept out of m_alarmWidgets because they show for power type 4 alone. In
    // both lists, the later loop in ApplyPowerType would show them for type 3 as well.
    m_wakeupWidgets.push_back(wakeHeader);
    const QString input = gui("ALARMINPUT");
    for (int i = 0; i < 2; ++i) {
        AlarmInputRow& r = m_inputs[std::size_t(i)];
        const QString prefix = QStringLiteral("ALARMIN2%1_").arg(i);
        const int y = 193 + 24 * i;
        r.enable = AddCheck(prefix + QStringLiteral("ENABLE"), QStringLiteral("%1 %2").arg(input).arg(i + 1), 30, y,
                            120, 13);
        r.title = AddEdit(new QLineEdit, prefix + QStringLiteral("TITLE"), 160, y - 4, 105, 21);
        SetTypingLimit(r.title, 0, true);
        r.type = AddList(prefix + QStringLiteral("TYPE"), 270, y - 5, 64, 21);
        // The two inputs offer different wording, but both store 0 or 1, so the type number has to
        // be read together with the input it belongs to.
        if (i == 0) {
            r.type->addItem(QStringLiteral("V-Off"), 0);
            r.type->addItem(QStringLiteral("V-On"), 1);
        } else {
            r.type->addItem(QStringLiteral("N-O"), 0);
            r.type->addItem(QStringLiteral("N-C"), 1);
        }
        r.record = AddCheck(prefix + QStringLiteral("RECCH"), QString(), 357, y, 13, 13);
        r.beep = AddCheck(prefix + QStringLiteral("BUZZERON"), QString(), 398, y, 13, 13);
        r.alarmOut = addAlarmOutList(prefix + QStringLiteral("ALARM0"), 433, y - 5);
        r.wakeup = AddCheck(prefix + QStringLiteral("WAKEUP"), QString(), 525, y, 13, 13);
        m_wakeupWidgets.push_back(r.wakeup);
        for (QWidget* w : std::initializer_list<QWidget*>{r.enable, r.title, r.type, r.record, r.beep, r.alarmOut})
            m_alarmWidgets.push_back(w);
        // clicked comes from the user and not from setChecked, which is why LoadFromProfile
        // refreshes the rows itself.
        connect(r.enable, &QCheckBox::clicked, this, &CDlgSetHWEvt2::UpdateAlarmInputControls);
    }
    m_alarmWidgets.push_back(AddLabel(QStringLiteral("ALARMOUT"), 46, 241, 105, 21));
    m_alarmOutTitle = AddEdit(new QLineEdit, QStringLiteral("ALARMOUT0_TITLE"), 160, 238, 105, 21);
    SetTypingLimit(m_alarmOutTitle, 0, true);
    m_alarmWidgets.push_back(m_alarmOutTitle);
    m_alarmWidgets.push_back(AddHelpIcon(QStringLiteral("TYPEINFO"), CaptionWidth(type) + 278, 175));

    setMinimumSize(615, 280);
}

void CDlgSetHWEvt2::LoadFromProfile(const ProfileFile& ini, const QString&)
{
    std::size_t count = 0;
    const PageKey* keys = Keys(&count);
    LoadKeys(ini, keys, count);
    // Has to follow LoadKeys, since it reads the enable ticks that were just loaded.
    UpdateAlarmInputControls();
}

void CDlgSetHWEvt2::SaveToProfile(ProfileFile& ini, const QString&)
{
    std::size_t count = 0;
    const PageKey* keys = Keys(&count);
    SaveKeys(ini, keys, count);
}

void CDlgSetHWEvt2::LoadCustomKey(const ProfileFile& ini, const PageKey& key)
{
    const QString name = QString::fromUtf16(key.key);
    // Any name other than SPEED_GPS1 lands in slot 1, so a third Custom key in the table would
    // need its own case here and in SaveCustomKey.
    SpeedField& f = m_speeds[name == QLatin1String("SPEED_GPS1") ? 0 : 1];
    f.storedKmh = ini.readInt(QString::fromUtf16(key.section), name, key.def);
    // A fresh load drops earlier typing, so saving straight afterwards writes storedKmh back
    // unchanged.
    f.typed = false;
    f.edit->setText(SpeedTextForUnit(f.storedKmh, m_unit));
}

void CDlgSetHWEvt2::SaveCustomKey(ProfileFile& ini, const PageKey& key)
{
    const QString name = QString::fromUtf16(key.key);
    const SpeedField& f = m_speeds[name == QLatin1String("SPEED_GPS1") ? 0 : 1];
    // A limit the user has not typed in keeps its stored km/h value: going
    // through the rounded mph figure would move it (120 would become 121).
    const int kmh = f.typed ? SpeedKmhFromText(f.edit->text(), m_unit) : f.storedKmh;
    ini.writeInt(QString::fromUtf16(key.section), name, kmh);
}

// Redraws both limits in the new unit. An untouched limit is always derived from storedKmh, so
// switching back and forth adds no rounding drift. A typed one has only its text as source and is
// converted from the old unit, or left alone when the unit is the same.
void CDlgSetHWEvt2::UpdateSpeedUnit(int unit)
{
    for (SpeedField& f : m_speeds) {
        if (!f.typed)
            f.edit->setText(SpeedTextForUnit(f.storedKmh, unit));
        else if (unit != m_unit)
            f.edit->setText(QString::number(ConvertShownSpeed(WToI(f.edit->text()), m_unit, unit)));
    }
    // Must come after the conversion above, which needs the old unit, and before the labels below,
    // which read the new one.
    m_unit = unit;
    for (SpeedField& f : m_speeds) {
        f.unitLabel->setText(unitLabelText());
        f.unitLabel->resize(std::max(81, CaptionWidth(f.unitLabel) + 2), 17);
    }
}

// Shows the alarm controls for types 3 and 4 and the wake-up column for type 4. Hiding a control
// leaves its value as it was.
void CDlgSetHWEvt2::ApplyPowerType(int powerType)
{
    m_powerType = powerType;
    const bool alarms = powerType == 3 || powerType == 4;
    for (QWidget* w : m_wakeupWidgets)
        w->setVisible(powerType == 4);
    m_alarmOutHeader->setVisible(alarms);
    for (QComboBox* list : m_triggerAlarmLists)
        list->setVisible(alarms);
    for (QWidget* w : m_alarmWidgets)
        w->setVisible(alarms);
    UpdateAlarmInputControls();
}

void CDlgSetHWEvt2::UpdateAlarmInputControls()
{
    // Without a dialog, or when the device page doesn't provide the delay, source is null and the
    // delay is taken as not zero.
    auto* source = m_dlg ? dynamic_cast<IPowerOffDelaySource*>(m_dlg->page(PAGE_DEVICE)) : nullptr;
    const bool noDelay = source && source->PowerOffDelayIsZero();
    for (AlarmInputRow& r : m_inputs) {
        const bool on = r.enable->isChecked();
        for (QWidget* w : std::initializer_list<QWidget*>{r.title, r.type, r.record, r.beep, r.alarmOut})
            w->setEnabled(on);
        // Wake-up needs both an enabled input and a power-off delay other than zero. The other
        // controls of the row depend on the enable tick alone.
        r.wakeup->setEnabled(on && !noDelay);
    }
}

QString CDlgSetHWEvt2::AlarmInputTitle(int input) const
{
    // The mask keeps the index within the two rows: 2 reads row 0 and 3 reads row 1.
    return m_inputs[std::size_t(input & 1)].title->text();
}

QString CDlgSetHWEvt2::AlarmOutputTitle() const
{
    return m_alarmOutTitle->text();
}

}  // namespace tl
