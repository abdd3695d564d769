/*
 * Builds the upload settings page and translates between its tick boxes and the numbers kept in
 * the file. Simple keys are left to the base class through the key table; the Custom ones come to
 * LoadCustomKey and SaveCustomKey, where several boxes can share one number as bits. The two
 * methods mirror each other, so a change of bit or box in one has to be made in the other. An
 * image box is usable only while its event source is ticked, which updateImageBoxes applies after
 * a load and after a click. Power type and alarm titles change only what is shown, not the ticks.
 */
#include "DlgSetHWFnq4.h"

#include "configurator/ConfiguratorApp.h"
#include "configurator/ConfiguratorDlg.h"
#include "configurator/HXEdit.h"
#include "configurator/pages/DlgSetHWEvt2.h"
#include "configurator/pages/TypingLimit.h"

#include "common/Profile.h"
#include "common/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tl {

namespace {

constexpr const char16_t* kFnq4 = u"FNQ4";

// For the integer Custom keys the last number is the default, read as the same bits the file uses:
// 3 for NET_UPLOAD_EVENT_IMAGE_ALARM ticks the image boxes of alarms 1 and 2, while 1 would tick
// only the first.
const PageKey kFnq4Keys[] = {
    {kFnq4, u"NET_URL", KeyKind::Custom},
    {kFnq4, u"NET_DASKEY", KeyKind::Custom},
    {kFnq4, u"NET_UPLOAD_DRV", KeyKind::Check, 0},
    {kFnq4, u"NET_UPLOAD_DRV_WITH_GVALUE", KeyKind::List, 0},
    {kFnq4, u"NET_UPLOAD_LIVE_TRACK", KeyKind::Check, 0},
    {kFnq4, u"NET_UPLOAD_LIVE_TRACK_TYPE", KeyKind::List, 0},
    {kFnq4, u"NET_UPLOAD_EVENT", KeyKind::Check, 0},
    {kFnq4, u"NET_UPLOAD_EVENT_WITH_GVALUE", KeyKind::Check, 0},
    {kFnq4, u"NET_UPLOAD_EVENT_OFF_TIME", KeyKind::Custom, 60},
    {kFnq4, u"NET_UPLOAD_NOTIFY_ECALL", KeyKind::Check, 0},
    {kFnq4, u"NET_EVENT_CH", KeyKind::Custom, 1},
    {kFnq4, u"NET_EVENT_PRE", KeyKind::List, 5},
    {kFnq4, u"NET_EVENT_POST", KeyKind::List, 5},
    {kFnq4, u"NET_IMAGE_QUALITY", KeyKind::List, 3},
    {kFnq4, u"NET_EVENT_ALARM", KeyKind::Custom, 0},
    {kFnq4, u"NET_EVENT_SIGNAL", KeyKind::Custom, 0},
    {kFnq4, u"NET_EVENT_PANIC", KeyKind::Custom, 0},
    {kFnq4, u"NET_EVENT_GSENSOR", KeyKind::Custom, 0},
    {kFnq4, u"NET_EVENT_OVERSPEED", KeyKind::Custom, 0},
    {kFnq4, u"NET_EVENT_IGNITION", KeyKind::Custom, 0},
    {kFnq4, u"NET_UPLOAD_EVENT_IMAGE_ALARM", KeyKind::Custom, 3},
    {kFnq4, u"NET_UPLOAD_EVENT_IMAGE_PANIC", KeyKind::Custom, 1},
    {kFnq4, u"NET_UPLOAD_EVENT_IMAGE_GSENSOR", KeyKind::Custom, 31},
    {kFnq4, u"NET_UPLOAD_EVENT_IMAGE_OVERSPEED", KeyKind::Custom, 3},
    {kFnq4, u"NET_UPLOAD_EVENT_IMAGE_IGNITION", KeyKind::Custom, 1},
    {kFnq4, u"NET_NETWORK_TIMEOUT_MDT", KeyKind::Custom, 0},
};

QString gui(const char* key)
{
    return CSettingPage::LangText(QStringLiteral("GUI"), QLatin1String(key));
}

bool on(const QCheckBox* box)
{
    return box->isChecked();
}

// Sets a box with its signals blocked, so filling the page from a file triggers no handler.
// Whatever depends on the ticks has to be refreshed by the caller afterwards.
void tick(QCheckBox* box, bool checked)
{
    const QSignalBlocker block(box);
    box->setChecked(checked);
}

}  // namespace

const PageKey* CDlgSetHWFnq4::Keys(std::size_t* count)
{
    *count = std::size(kFnq4Keys);
    return kFnq4Keys;
}

CDlgSetHWFnq4::CDlgSetHWFnq4(CConfiguratorDlg* dlg, QWidget* parent) : CSettingPage(parent), m_dlg(dlg)
{
    setObjectName(QStringLiteral("FNQ4"));
    CreateControls();
}

void CDlgSetHWFnq4::CreateControls()
{
    // With no application object the page takes the ordinary branch, as for any code other than
    // 11.
    const bool v11 = g_pConfiguratorApp && g_pConfiguratorApp->VenderCode == 11;
    AddGroup(QStringLiteral("FNQ4"), 15, 15, 590, 550);
    AddLabel(QStringLiteral("URL"), 30, 40, 150, 21);
    AddLabel(QStringLiteral("FNQ4DASKEY"), 30, 70, 150, 21);
    auto* url = new CHXEdit;
    url->m_nMode = HXEDIT_HOSTCHARS;
    // The object name is the key itself, because LoadCustomKey and SaveCustomKey find this edit by
    // that name. The same holds for NET_DASKEY and NET_UPLOAD_EVENT_OFF_TIME.
    AddEdit(url, QStringLiteral("NET_URL"), 185, 38, 230, 21);
    SetTypingLimit(url, 64);
    AddLiteralLabel(QStringLiteral("ex) http://server.example:5000"), 420, 40, 170, 21);
    auto* key = new CHXEdit;
    key->m_nMode = HXEDIT_ASCII;
    AddEdit(key, QStringLiteral("NET_DASKEY"), 185, 68, 230, 21);
    SetTypingLimit(key, 32);
    key->setEchoMode(QLineEdit::Password);

    AddCheck(QStringLiteral("NET_UPLOAD_LIVE_TRACK"), gui("FNQ4UPLOADLIVETRACK"), 30, 101, 250, 21);
    AddCheck(QStringLiteral("NET_UPLOAD_DRV"), gui("FNQ4UPLOADDRV"), 330, 101, 250, 21);
    AddLabel(QStringLiteral("FNQ4LIVETRACKTYPE"), 45, 131, 125, 21);
    QComboBox* live = AddList(QStringLiteral("NET_UPLOAD_LIVE_TRACK_TYPE"), 190, 128, 100, 21);
    live->addItem(QStringLiteral("LiveTrack2"), 0);
    live->addItem(QStringLiteral("LiveTrack3"), 1);
    QLabel* gvalue = AddLabel(QStringLiteral("FNQ4GVALUE"), 345, 131, 100, 21);
    gvalue->resize(CaptionWidth(gvalue), 21);
    QComboBox* rate = AddList(QStringLiteral("NET_UPLOAD_DRV_WITH_GVALUE"), 490, 128, 100, 21);
    // The stored numbers 0 and 1 mean different rates in the two branches: 1 is 2Hz for code 11
    // and 1Hz otherwise. From 4 upwards the number is the rate itself.
    if (v11) {
        rate->addItem(QStringLiteral("1Hz"), 0);
        rate->addItem(QStringLiteral("2Hz"), 1);
    } else {
        rate->addItem(gui("NONE"), 0);
        rate->addItem(QStringLiteral("1Hz"), 1);
    }
    for (int hz : {4, 5, 10, 20, 100})
        rate->addItem(QStringLiteral("%1Hz").arg(hz), hz);
    // The caption starts at x 345, so this places the icon 5 pixels after its text.
    AddHelpIcon(QStringLiteral("UPLOADDRVWITHGVALUE"), CaptionWidth(gvalue) + 350, 134);

    AddCheck(QStringLiteral("NET_UPLOAD_EVENT"), gui("FNQ4UPLOADEVENT"), 30, 161, 250, 21);
    AddCheck(QStringLiteral("NET_UPLOAD_NOTIFY_ECALL"), gui("FNQ4UPLOADECALL"), 330, 161, 250, 21);
    QCheckBox* withG = AddCheck(QStringLiteral("NET_UPLOAD_EVENT_WITH_GVALUE"), gui("FNQ4INCLUDEGVALUE"), 45, 186, 200, 21);
    withG->resize(CaptionWidth(withG) + 21 + 20, 21);
    // The box starts at x 45 and is its caption width plus 41 wide, so it ends at that width plus
    // 86 and the icon follows 2 pixels later.
    AddHelpIcon(QStringLiteral("UPLOADEVENTWITHGVALUE"), CaptionWidth(withG) + 68 + 20, 192);
    AddLabel(QStringLiteral("FNQ4UPLOADSAMEEVENT"), 45, 211, 300, 21);
    auto* offTime = new CHXEdit;
    offTime->m_nMode = HXEDIT_RANGE;
    offTime->m_nMin = 1;
    offTime->m_nMax = 600;
    AddEdit(offTime, QStringLiteral("NET_UPLOAD_EVENT_OFF_TIME"), 190, 233, 50, 21);
    // Three characters are enough for the upper limit of 600.
    SetTypingLimit(offTime, 3);
    offTime->setAlignment(Qt::AlignCenter);
    AddLiteralLabel(QStringLiteral("(1 ~ 600)"), 242, 236, 50, 21);

    AddGroup(gui("FNQ4EVENTATTACH"), 30, 260, 560, 150);
    m_internal = AddCheck(QStringLiteral("NET_EVENT_CH"), gui("INTERNAL"), 45, 286, 130, 21);
    // This name isn't in the key table: the box shares NET_EVENT_CH with the internal one, as bit
    // 2. It stays hidden and is unticked on every load.
    m_external = AddCheck(QStringLiteral("NET_EVENT_CH_EXTERNAL"), gui("EXTERNAL"), 175, 286, 130, 21);
    m_external->hide();
    AddLabel(QStringLiteral("FNQ4PREEVENT"), 45, 316, 125, 21);
    AddLabel(QStringLiteral("FNQ4POSTEVENT"), 45, 346, 125, 21);
    AddLabel(QStringLiteral("FNQ4QUALITY"), 45, 376, 125, 21);
    const QString frame = gui("FNQ4FRAME");
    const QString frames = gui("FNQ4FRAMES");
    int y = 314;
    for (const char* name : {"NET_EVENT_PRE", "NET_EVENT_POST"}) {
        QComboBox* list = AddList(QLatin1String(name), 190, y, 100, 21);
        // The item data is the frame count, 0 to 10. Counts 0 and 1 take the singular word and the
        // rest the plural.
        for (int n = 0; n <= 10; ++n)
            list->addItem(QStringLiteral("%1 %2").arg(n).arg(n < 2 ? frame : frames), n);
        y += 30;
    }
    QComboBox* quality = AddList(QStringLiteral("NET_IMAGE_QUALITY"), 190, 374, 100, 21);
    // The stored values are 1, 3 and 5 rather than row numbers, so the default of 3 selects the
    // middle entry.
    quality->addItem(gui("FNQ4LOW"), 1);
    quality->addItem(gui("FNQ4NORMAL"), 3);
    quality->addItem(gui("FNQ4HIGH"), 5);

    AddGroup(gui("FNQ4EVENTSOURCE"), 30, 416, 560, 135);
    const QString speed = gui("FNQ4SPEEDOVER");
    const QString alarm = gui("ALARM");
    struct Source {
        QString caption;
        int x, y;
        const char* name;
    };
    // The rows must stay in the order of the SRC_ enum, since the loop below uses the row number
    // as the index into m_sources and m_images. Names ending in _1 or _2 are not keys of the file;
    // each such pair is packed into one key, so NET_EVENT_ALARM_1 and _2 become bits 1 and 2 of
    // NET_EVENT_ALARM.
    const Source sources[SRC_COUNT] = {
        {gui("SWITCH"), 45, 441, "NET_EVENT_PANIC"},
        {gui("GSENSOR"), 45, 486, "NET_EVENT_GSENSOR"},
        {speed + QStringLiteral("1"), 175, 441, "NET_EVENT_OVERSPEED_1"},
        {speed + QStringLiteral("2"), 175, 486, "NET_EVENT_OVERSPEED_2"},
        {gui("FNQ4IGNITION"), 305, 441, "NET_EVENT_IGNITION"},
        {alarm + QStringLiteral("1"), 435, 441, "NET_EVENT_ALARM_1"},
        {alarm + QStringLiteral("2"), 435, 486, "NET_EVENT_ALARM_2"},
    };
    const QString image = gui("FNQ4TRANSMITIMAGE");
    for (int i = 0; i < SRC_COUNT; ++i) {
        const Source& s = sources[i];
        m_sources[std::size_t(i)] = AddCheck(QLatin1String(s.name), s.caption, s.x, s.y, 130, 21);
        m_images[std::size_t(i)] =
            AddCheck(QLatin1String(s.name) + QStringLiteral("_IMAGE"), image, s.x + 10, s.y + 20, 130, 21);
        // A user's click re-enables or greys the image boxes at once. setChecked doesn't emit
        // clicked, so loading calls updateImageBoxes directly.
        connect(m_sources[std::size_t(i)], &QCheckBox::clicked, this, &CDlgSetHWFnq4::updateImageBoxes);
    }
    // Boxes for alarms 3 and 4 exist only to hold bits 4 and 8 of NET_EVENT_ALARM and are never
    // placed in the visible layout.
    for (int i = 0; i < 2; ++i) {
        m_hiddenAlarms[std::size_t(i)] = AddCheck(QStringLiteral("NET_EVENT_ALARM_%1").arg(i + 3),
                                                  alarm + QString::number(i + 3), 0, 0, 10, 10);
        m_hiddenAlarms[std::size_t(i)]->hide();
    }
    const QString signal = gui("SIGNAL");
    for (int i = 0; i < 4; ++i) {
        m_hiddenSignals[std::size_t(i)] =
            AddCheck(QStringLiteral("NET_EVENT_SIGNAL_%1").arg(i + 1), signal + QString::number(i + 1), 0, 0, 10, 10);
        m_hiddenSignals[std::size_t(i)]->hide();
    }
    setMinimumSize(615, 570);
}

// Greys the image box of an unticked source but leaves its tick in place. SaveCustomKey looks at
// ticks alone, so the choice is still written and is there again when the source is turned back
// on.
void CDlgSetHWFnq4::updateImageBoxes()
{
    for (int i = 0; i < SRC_COUNT; ++i)
        m_images[std::size_t(i)]->setEnabled(m_sources[std::size_t(i)]->isChecked());
}

void CDlgSetHWFnq4::LoadFromProfile(const ProfileFile& ini, const QString&)
{
    std::size_t count = 0;
    const PageKey* keys = Keys(&count);
    LoadKeys(ini, keys, count);
    // Must run after LoadKeys, because tick blocks signals and the image boxes would otherwise
    // keep the state of the previous settings.
    updateImageBoxes();
}

void CDlgSetHWFnq4::SaveToProfile(ProfileFile& ini, const QString&)
{
    std::size_t count = 0;
    const PageKey* keys = Keys(&count);
    SaveKeys(ini, keys, count);
}

// Spreads one stored value over the controls it belongs to. The two text keys return early; the
// remaining keys are all read as integers with the table's default.
void CDlgSetHWFnq4::LoadCustomKey(const ProfileFile& ini, const PageKey& key)
{
    const QString section = QString::fromUtf16(key.section);
    const QString name = QString::fromUtf16(key.key);
    if (name == QLatin1String("NET_URL") || name == QLatin1String("NET_DASKEY")) {
        SetEditText(findChild<QLineEdit*>(name), ini.readString(section, name).left(255));
        return;
    }
    const int v = ini.readInt(section, name, key.def);
    if (name == QLatin1String("NET_UPLOAD_EVENT_OFF_TIME")) {
        SetEditText(findChild<QLineEdit*>(name), QString::number(v));
    } else if (name == QLatin1String("NET_EVENT_CH")) {
        // Any value other than 0 ticks the internal box, so a stored 2 or 3 loads the same way as
        // 1.
        tick(m_internal, v != 0);
        tick(m_external, false);
    } else if (name == QLatin1String("NET_EVENT_ALARM")) {
        // Bit 1 is alarm 1 and bit 2 is alarm 2: a stored 2 ticks only the second box, and 3 ticks
        // both.
        tick(m_sources[SRC_ALARM1], (v & 1) != 0);
        tick(m_sources[SRC_ALARM2], (v & 2) != 0);
        // Bits 4 and 8 are not taken over from the file. A stored 7 loads as alarms 1 and 2 and is
        // written back as 3.
        for (QCheckBox* box : m_hiddenAlarms)
            tick(box, false);
    } else if (name == QLatin1String("NET_EVENT_SIGNAL")) {
        for (QCheckBox* box : m_hiddenSignals)
            tick(box, false);
    } else if (name == QLatin1String("NET_EVENT_PANIC")) {
        tick(m_sources[SRC_PANIC], v != 0);
    } else if (name == QLatin1String("NET_EVENT_GSENSOR")) {
        tick(m_sources[SRC_GSENSOR], v != 0);
    } else if (name == QLatin1String("NET_EVENT_OVERSPEED")) {
        // Speed limits 1 and 2 use the same bit layout as the alarms.
        tick(m_sources[SRC_SPEED1], (v & 1) != 0);
        tick(m_sources[SRC_SPEED2], (v & 2) != 0);
    } else if (name == QLatin1String("NET_EVENT_IGNITION")) {
        tick(m_sources[SRC_IGNITION], v != 0);
    } else if (name == QLatin1String("NET_UPLOAD_EVENT_IMAGE_ALARM")) {
        tick(m_images[SRC_ALARM1], (v & 1) != 0);
        tick(m_images[SRC_ALARM2], (v & 2) != 0);
    } else if (name == QLatin1String("NET_UPLOAD_EVENT_IMAGE_PANIC")) {
        tick(m_images[SRC_PANIC], v != 0);
    } else if (name == QLatin1String("NET_UPLOAD_EVENT_IMAGE_GSENSOR")) {
        // Any value other than 0 means ticked here, although saving writes 31 for a ticked box.
        tick(m_images[SRC_GSENSOR], v != 0);
    } else if (name == QLatin1String("NET_UPLOAD_EVENT_IMAGE_OVERSPEED")) {
        tick(m_images[SRC_SPEED1], (v & 1) != 0);
        tick(m_images[SRC_SPEED2], (v & 2) != 0);
    } else if (name == QLatin1String("NET_UPLOAD_EVENT_IMAGE_IGNITION")) {
        tick(m_images[SRC_IGNITION], v != 0);
    } else if (name == QLatin1String("NET_NETWORK_TIMEOUT_MDT")) {
        // This value has no control on the page. It is kept in m_timeoutMdt so that saving can
        // write back what was loaded.
        m_timeoutMdt = v;
    }
}

// Packs the controls back into the numbers LoadCustomKey reads. The edits are looked up by key
// name and used without a null check, so CreateControls must have made a QLineEdit under exactly
// that name.
void CDlgSetHWFnq4::SaveCustomKey(ProfileFile& ini, const PageKey& key)
{
    const QString section = QString::fromUtf16(key.section);
    const QString name = QString::fromUtf16(key.key);
    // Gives the box's bit when it is ticked and 0 otherwise, so adding the results works as a
    // bitwise OR as long as each box of a key has its own power of two.
    auto bit = [](const QCheckBox* box, int value) { return on(box) ? value : 0; };
    if (name == QLatin1String("NET_URL") || name == QLatin1String("NET_DASKEY")) {
        ini.writeString(section, name, findChild<QLineEdit*>(name)->text());
    } else if (name == QLatin1String("NET_UPLOAD_EVENT_OFF_TIME")) {
        // Written as the text of the edit, not as a parsed number. The range of 1 to 600 is set on
        // the edit in CreateControls.
        ini.writeString(section, name, findChild<QLineEdit*>(name)->text());
    } else if (name == QLatin1String("NET_EVENT_CH")) {
        ini.writeInt(section, name, bit(m_internal, 1) + bit(m_external, 2));
    } else if (name == QLatin1String("NET_EVENT_ALARM")) {
        // With only alarm 2 ticked this writes 2; with alarms 1 and 2 it writes 3.
        ini.writeInt(section, name, bit(m_sources[SRC_ALARM1], 1) + bit(m_sources[SRC_ALARM2], 2) +
                                        bit(m_hiddenAlarms[0], 4) + bit(m_hiddenAlarms[1], 8));
    } else if (name == QLatin1String("NET_EVENT_SIGNAL")) {
        // Never written: the file keeps its value.
    } else if (name == QLatin1String("NET_EVENT_PANIC")) {
        ini.writeInt(section, name, bit(m_sources[SRC_PANIC], 1));
    } else if (name == QLatin1String("NET_EVENT_GSENSOR")) {
        ini.writeInt(section, name, bit(m_sources[SRC_GSENSOR], 1));
    } else if (name == QLatin1String("NET_EVENT_OVERSPEED")) {
        ini.writeInt(section, name, bit(m_sources[SRC_SPEED1], 1) + bit(m_sources[SRC_SPEED2], 2));
    } else if (name == QLatin1String("NET_EVENT_IGNITION")) {
        ini.writeInt(section, name, bit(m_sources[SRC_IGNITION], 1));
    } else if (name == QLatin1String("NET_UPLOAD_EVENT_IMAGE_ALARM")) {
        ini.writeInt(section, name, bit(m_images[SRC_ALARM1], 1) + bit(m_images[SRC_ALARM2], 2));
    } else if (name == QLatin1String("NET_UPLOAD_EVENT_IMAGE_PANIC")) {
        ini.writeInt(section, name, bit(m_images[SRC_PANIC], 1));
    } else if (name == QLatin1String("NET_UPLOAD_EVENT_IMAGE_GSENSOR")) {
        // One box stands for the whole value, so the result is either 31 or 0. A file holding 7
        // comes back as 31 after a load and save.
        ini.writeInt(section, name, bit(m_images[SRC_GSENSOR], 31));
    } else if (name == QLatin1String("NET_UPLOAD_EVENT_IMAGE_OVERSPEED")) {
        ini.writeInt(section, name, bit(m_images[SRC_SPEED1], 1) + bit(m_images[SRC_SPEED2], 2));
    } else if (name == QLatin1String("NET_UPLOAD_EVENT_IMAGE_IGNITION")) {
        ini.writeInt(section, name, bit(m_images[SRC_IGNITION], 1));
    } else if (name == QLatin1String("NET_NETWORK_TIMEOUT_MDT")) {
        ini.writeInt(section, name, m_timeoutMdt);
    }
}

// Shows alarm 1 for power types 1, 3 and 4 and alarm 2 for types 3 and 4; with other types neither
// is visible. A source and its image box are switched together. The ticks stay as they are, so a
// hidden alarm is still saved with its last choice.
void CDlgSetHWFnq4::ApplyPowerType(int powerType)
{
    m_powerType = powerType;
    const bool first = powerType == 1 || powerType == 3 || powerType == 4;
    const bool second = powerType == 3 || powerType == 4;
    m_sources[SRC_ALARM1]->setVisible(first);
    m_images[SRC_ALARM1]->setVisible(first);
    m_sources[SRC_ALARM2]->setVisible(second);
    m_images[SRC_ALARM2]->setVisible(second);
    for (QCheckBox* box : m_hiddenAlarms)
        box->hide();
    for (QCheckBox* box : m_hiddenSignals)
        box->hide();
}

// Adds the event page's alarm titles to the captions here. With the word "Alarm" and the title
// "Door", input 0 becomes "Alarm1 - Door"; an empty title leaves plain "Alarm1". The titles are
// read from the edits at the time of the call, so this has to be called again after they change.
void CDlgSetHWFnq4::UpdateAlarmLabels()
{
    const QString alarm = gui("ALARM");
    // If the dialog or the event page isn't there, evt is null and the captions fall back to the
    // numbered word.
    auto* evt = m_dlg ? dynamic_cast<CDlgSetHWEvt2*>(m_dlg->page(PAGE_EVENT)) : nullptr;
    for (int i = 0; i < 2; ++i) {
        QString caption = alarm + QString::number(i + 1);
        const QString title = evt ? evt->AlarmInputTitle(i) : QString();
        if (!title.isEmpty())
            caption += QStringLiteral(" - ") + title;
        // Relies on SRC_ALARM2 directly following SRC_ALARM1 in the enum.
        m_sources[std::size_t(SRC_ALARM1 + i)]->setText(caption);
    }
}

}  // namespace tl
