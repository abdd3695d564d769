/*
 * Builds the record page, keeps its dependent controls consistent and carries its values to and
 * from section RECORD. The constructor makes and wires the controls; user actions then run the
 * Update and Apply methods, which enable, disable or refill controls. The profile passes through
 * the base class with kRecordKeys, and values that depend on another control or on the vendor code
 * go through LoadCustomKey and SaveCustomKey. Since the click and activation signals do not fire
 * for changes made by code, LoadFromProfile runs the same refresh methods once the keys are
 * loaded. The data-usage calculator works on the current selections, and its result is not stored.
 */
#include "DlgSetHWRec.h"

#include "configurator/ConfiguratorApp.h"
#include "configurator/ConfiguratorDlg.h"
#include "configurator/pages/RecordRules.h"
#include "configurator/pages/TypingLimit.h"

#include "common/MessageBox.h"
#include "common/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace tl {

namespace {

constexpr const char16_t* kRecord = u"RECORD";

// The number in a row is the value used when the profile lacks the key. CH0_NORMALFPS stands
// before CH0_RESOLUTION, so its load branch has to fetch the resolution itself.
const PageKey kRecordKeys[] = {
    {kRecord, u"CH0_NORMALFPS", KeyKind::Custom, 10},
    {kRecord, u"CH0_RESOLUTION", KeyKind::List, 0},
    {kRecord, u"CH0_QUALITY", KeyKind::List, 0},
    {kRecord, u"RECORDTYPE", KeyKind::List, 1},
    {kRecord, u"EVTREC_PRE", KeyKind::List, 10},
    {kRecord, u"EVTREC_POST", KeyKind::List, 10},
    {kRecord, u"OVERWRITE", KeyKind::Check, 1},
    {kRecord, u"CH0_AUDIO", KeyKind::Check, 0},
    {kRecord, u"RECORD_AUD_BYPANIC", KeyKind::Custom, 0},
    {kRecord, u"RECORD_AUD_VOL", KeyKind::Custom, 2},
    {kRecord, u"SD_DRIVING_ENABLE", KeyKind::Check, 1},
    {kRecord, u"SD_DRIVING_MAXSIZE", KeyKind::List, 280},
    {kRecord, u"SD_DRIVING_OVERWRITE", KeyKind::Custom, 1},
    {kRecord, u"SD_NORMAL_RATIO", KeyKind::Custom, 5},
    {kRecord, u"PARKING_MODE_ENABLE", KeyKind::Check, 0},
};

QString gui(const char* key)
{
    return CSettingPage::LangText(QStringLiteral("GUI"), QLatin1String(key));
}

}  // namespace

const PageKey* CDlgSetHWRec::Keys(std::size_t* count)
{
    *count = std::size(kRecordKeys);
    return kRecordKeys;
}

CDlgSetHWRec::CDlgSetHWRec(CConfiguratorDlg* dlg, QWidget* parent) : CSettingPage(parent), m_dlg(dlg)
{
    setObjectName(QStringLiteral("RECORDTAB"));
    CreateControls();
}

int CDlgSetHWRec::venderCode() const
{
    // Without an application object the page behaves as for vendor code 0.
    return g_pConfiguratorApp ? g_pConfiguratorApp->VenderCode : 0;
}

void CDlgSetHWRec::CreateControls()
{
    const int vender = venderCode();

    // Channel.
    AddGroup(gui("CHANNEL"), 15, 15, 590, 140);
    AddLiteralLabel(QStringLiteral("CH1"), 30, 68, 110, 21);
    AddLabel(QStringLiteral("RESOLUTION"), 130, 45, 110, 21, true);
    AddLabel(QStringLiteral("FPS"), 245, 45, 60, 30, true);
    AddLabel(QStringLiteral("QUALITY"), 310, 45, 90, 21, true);
    m_resolution = AddList(QStringLiteral("CH0_RESOLUTION"), 130, 65, 110, 21);
    // The data is the value stored in the profile, and it does not follow the list order: VGA is
    // position 0 with data 1, HD is position 1 with data 0. Calculate uses the position and the
    // profile code the data, so moving an item affects the calculator only.
    m_resolution->addItem(QStringLiteral("VGA (640 X 480)"), 1);
    m_resolution->addItem(QStringLiteral("HD (720p)"), 0);
    m_resolution->addItem(QStringLiteral("FHD (1080p)"), kResolutionFhd);
    m_fps = AddList(QStringLiteral("CH0_NORMALFPS"), 245, 65, 60, 21);
    // activated reports the user's choices only, so code that selects a resolution needs its own
    // call to UpdateFpsList.
    connect(m_resolution, qOverload<int>(&QComboBox::activated), this, &CDlgSetHWRec::UpdateFpsList);
    m_quality = AddList(QStringLiteral("CH0_QUALITY"), 310, 65, 90, 21);
    m_quality->addItem(gui("QUALITY_S"), 0);
    m_quality->addItem(gui("QUALITY_H"), 1);
    m_quality->addItem(gui("QUALITY_B"), 2);

    // Data usage.
    AddGroup(gui("DATAUSAGE"), 430, 30, 160, 112);
    AddLabel(QStringLiteral("DISKSIZE"), 445, 53, 65, 21);
    m_diskSize = AddList(QStringLiteral("DISKSIZE"), 515, 50, 60, 21);
    for (int gb : {4, 8, 16, 32, 64})
        m_diskSize->addItem(QStringLiteral("%1GB").arg(gb), gb);
    m_diskSize->setCurrentIndex(0);
    m_result = AddLiteralLabel(QString(), 445, 80, 130, 21);
    m_result->setObjectName(QStringLiteral("CALCRESULT"));
    m_result->setAlignment(Qt::AlignCenter);
    QPushButton* calc = AddButton(QStringLiteral("CALC"), gui("CALC"), 445, 105, 130, 25);
    connect(calc, &QPushButton::clicked, this, &CDlgSetHWRec::Calculate);
    AddHelpIcon(QStringLiteral("DATAUSAGEINFO"), 416, 33);

    // Record.
    AddGroup(gui("RECORD"), 15, 160, 590, 290);
    QLabel* mode = AddLabel(QStringLiteral("RECMODE"), 30, 185, 100, 21);
    mode->resize(CaptionWidth(mode), 21);
    m_recordType = AddList(QStringLiteral("RECORDTYPE"), 170, 182, 125, 21);
    m_recordType->addItem(gui("NORMAL"), 1);
    m_recordType->addItem(gui("EVENT"), 2);
    m_recordType->addItem(gui("NORMAL+EVENT"), 3);
    AddHelpIcon(QStringLiteral("RECORDTYPEINFO"), CaptionWidth(mode) + 35, 188);
    m_preLabel = AddLabel(QStringLiteral("PRE"), 335, 184, 110, 21);
    m_postLabel = AddLabel(QStringLiteral("POST"), 335, 214, 110, 21);
    m_pre = AddList(QStringLiteral("EVTREC_PRE"), 470, 181, 125, 21);
    m_post = AddList(QStringLiteral("EVTREC_POST"), 470, 211, 125, 21);
    const QString seconds = gui("SECONDS");
    for (int s : {5, 10, 15, 20}) {
        m_pre->addItem(QStringLiteral("%1 %2").arg(s).arg(seconds), s);
        m_post->addItem(QStringLiteral("%1 %2").arg(s).arg(seconds), s);
    }
    m_normalLabel = AddLabel(QStringLiteral("NORMAL"), 30, 217, 60, 21);
    m_normalLabel->setObjectName(QStringLiteral("NORMALLABEL"));
    m_normalLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_eventLabel = AddLabel(QStringLiteral("EVENT"), 240, 217, 45, 21);
    m_eventLabel->setObjectName(QStringLiteral("EVENTLABEL"));
    for (QLineEdit** share : {&m_normalShare, &m_eventShare}) {
        const bool normal = share == &m_normalShare;
        *share = AddEdit(new QLineEdit, normal ? QStringLiteral("NORMALSHARE") : QStringLiteral("EVENTSHARE"),
                         normal ? 60 : 240, 238, 30, 19);
        (*share)->setReadOnly(true);
        (*share)->setAlignment(Qt::AlignCenter);
        // The box is only just wide enough for "50 %": the text may use the
        // whole inside of the frame, without the edit's own inner margins.
        (*share)->setTextMargins(-2, 0, -2, 0);
    }
    m_ratio = new QSlider(Qt::Horizontal, this);
    m_ratio->setObjectName(QStringLiteral("SD_NORMAL_RATIO"));
    // QSlider pulls any value into this range, so a profile value outside it is shown, and later
    // saved, as the nearest end.
    m_ratio->setRange(kNormalRatioMin, kNormalRatioMax);
    m_ratio->setTickPosition(QSlider::TicksBothSides);
    m_ratio->setTickInterval(1);
    m_ratio->setPageStep(1);
    m_ratio->setGeometry(90, 230, 150, 40);
    connect(m_ratio, &QSlider::valueChanged, this, &CDlgSetHWRec::ShowNormalEventRatio);
    m_overwrite = AddCheck(QStringLiteral("OVERWRITE"), gui("OVERWRITEREC"), 30, 294, 270, 21);
    m_parking = AddCheck(QStringLiteral("PARKING_MODE_ENABLE"), gui("PARKMODE"), 30, 319, 100, 21);
    m_parking->resize(CaptionWidth(m_parking) + 17, 21);
    AddHelpIcon(QStringLiteral("PARKINGMODEINFO"), CaptionWidth(m_parking) + 50, 325);

    // Audio.
    QGroupBox* audioGroup = AddGroup(QString(), 30, 347, 270, 90);
    m_audio = AddCheck(QStringLiteral("CH0_AUDIO"), gui("AUDIORECORD"), 40, 344, 100, 21);
    m_audio->resize(CaptionWidth(m_audio) + 20, 21);
    // The box doubles as the heading of the frame: at y 344 it overlaps the frame's top edge at
    // 347 and has to lie above it.
    m_audio->raise();
    m_micLabel = AddLabel(QStringLiteral("MICVOLUME"), 50, 369, 110, 21);
    m_micVolume = AddList(QStringLiteral("RECORD_AUD_VOL"), 180, 366, 105, 21);
    m_micVolume->addItem(QStringLiteral("1 %1").arg(gui("REDUCEDGAIN")), 1);
    m_micVolume->addItem(QStringLiteral("2"), 2);
    m_micVolume->addItem(QStringLiteral("3 %1").arg(gui("INCREASEDGAIN")), 3);
    // A check box cannot wrap its caption, so the box is created without text and a word-wrapped
    // label stands beside it; eventFilter makes a click on that label act like one on the box.
    m_panicAudio = AddCheck(QStringLiteral("RECORD_AUD_BYPANIC"), QString(), 50, 397, 15, 15);
    m_panicLabel = AddLabel(QStringLiteral("PANICRECAUDIO"), 68, 391, 100, 42);
    m_panicLabel->setObjectName(QStringLiteral("PANICLABEL"));
    m_panicLabel->setWordWrap(true);
    const int panicWidth = CaptionWidth(m_panicLabel);
    // Half the one-line width plus 10 leaves room to break the caption into two lines. For a
    // caption of 180 pixels the label spans x 68 to 168 and the help icon starts at 170.
    m_panicLabel->resize(panicWidth / 2 + 10, 42);
    m_panicLabel->installEventFilter(this);
    QLabel* panicInfo = AddHelpIcon(QStringLiteral("PANICAUDIORECINFO"), panicWidth / 2 + 80, 402);
    connect(m_audio, &QCheckBox::clicked, this, &CDlgSetHWRec::UpdateAudioControls);
    connect(m_recordType, qOverload<int>(&QComboBox::activated), this, [this] {
        UpdateAudioControls();
        ApplyRecordType(m_recordType->currentData().toInt());
    });

    // Driving log.
    AddGroup(gui("DRIVINGLOG"), 325, 261, 265, 176);
    m_drivingLog = AddCheck(QStringLiteral("SD_DRIVING_ENABLE"), gui("RECDRIVINGLOG"), 340, 281, 230, 21);
    // Only vendor code 11 with language index 0 gets the one-line caption; otherwise the
    // ONEDAYEIGHTHOUR text goes on a second line, for which the label is 42 high.
    const bool shortDuration = vender == 11 && g_pConfiguratorApp && g_pConfiguratorApp->LanguageIndex == 0;
    m_durationLabel = AddLiteralLabel(shortDuration ? gui("DURATION")
                                                    : gui("DURATION") + QLatin1Char('\n') + gui("ONEDAYEIGHTHOUR"),
                                      345, 311, 125, 42);
    m_durationLabel->setObjectName(QStringLiteral("DURATION"));
    m_durationLabel->setWordWrap(true);
    m_durationLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_drivingSize = AddList(QStringLiteral("SD_DRIVING_MAXSIZE"), 475, 311, 105, 21);
    const struct {
        const char* key;
        int size;
    } sizes[] = {{"ABOUT1DAYS", 40},   {"ABOUT3DAYS", 120},  {"ABOUT5DAYS", 200},  {"ABOUT7DAYS", 280},
                 {"ABOUT10DAYS", 400}, {"ABOUT14DAYS", 560}, {"ABOUT30DAYS", 1200}};
    // The sizes grow by 40 for each day named: 3 days give 120, 7 days 280, 30 days 1200. The
    // default of 280 in kRecordKeys is thus the ABOUT7DAYS item.
    for (const auto& s : sizes)
        m_drivingSize->addItem(gui(s.key), s.size);
    m_drivingOverwrite = AddCheck(QStringLiteral("SD_DRIVING_OVERWRITE"), gui("OVERWRITE"), 345, 346, 230, 21);
    m_drivingOverwrite->hide();
    connect(m_drivingLog, &QCheckBox::clicked, this, &CDlgSetHWRec::UpdateDrivingLogControls);

    // The configuration password: placed, then hidden; the main dialog reads it.
    AddLabel(QStringLiteral("PASSWORD"), 35, 278, 125, 21)->hide();
    m_password = AddEdit(new QLineEdit, QStringLiteral("CONFIGPASSWORD"), 170, 263, 125, 21);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAlignment(Qt::AlignCenter);
    SetTypingLimit(m_password, 4, QStringLiteral("[0-9]*"));
    m_password->installEventFilter(this);
    m_password->hide();

    // Edition differences.
    if (vender == 22) {
        // With the frame and the microphone controls hidden, the audio box moves out to the left
        // margin used by the OVERWRITE and parking boxes.
        m_audio->setGeometry(30, 344, 150, 21);
        audioGroup->hide();
        m_micLabel->hide();
        m_micVolume->hide();
    }
    // The controls still exist when hidden, so loading and UpdateAudioControls can use them
    // without checks; SaveCustomKey leaves RECORD_AUD_BYPANIC out for these editions.
    if (vender != 11) {
        m_panicAudio->hide();
        m_panicLabel->hide();
        panicInfo->hide();
    }

    // Starting state before a profile is loaded: HD, 10 frames and a ratio of 5. The rate list
    // must be filled for the resolution before a rate can be selected in it.
    SelectComboItemByData(m_resolution, 0);
    UpdateFpsList();
    SelectComboItemByData(m_fps, 10);
    m_ratio->setValue(5);
    ShowNormalEventRatio(m_ratio->value());
    setMinimumSize(615, 455);
}

void CDlgSetHWRec::UpdateFpsList()
{
    const int resolution = m_resolution->currentData().toInt();
    // The rate is read before clear(), which would lose it. An empty list gives 0, and ClampedFps
    // turns the old rate into the one to select for the new resolution.
    const int fps = m_fps->currentIndex() >= 0 ? m_fps->currentData().toInt() : 0;
    const QSignalBlocker block(m_fps);
    m_fps->clear();
    for (int rate : FpsItemsFor(resolution))
        m_fps->addItem(QString::number(rate), rate);
    SelectComboItemByData(m_fps, ClampedFps(fps, resolution));
}

void CDlgSetHWRec::UpdateAudioControls()
{
    const bool audio = m_audio->isChecked();
    // The panic audio box is usable only for record type 1 with audio switched on. With type 3 and
    // audio on, the volume list is free but the panic box is grey; its tick is kept either way.
    const bool panic = audio && m_recordType->currentData().toInt() == 1;
    m_panicAudio->setEnabled(panic);
    m_panicLabel->setEnabled(panic);
    m_micLabel->setEnabled(audio);
    m_micVolume->setEnabled(audio);
}

void CDlgSetHWRec::ApplyRecordType(int type)
{
    const RecordTypeEnables e = EnablesForRecordType(type);
    for (QWidget* w : std::initializer_list<QWidget*>{m_normalLabel, m_eventLabel, m_normalShare, m_eventShare, m_ratio})
        w->setEnabled(e.ratio);
    m_parking->setEnabled(e.parking);
    for (QWidget* w : std::initializer_list<QWidget*>{m_preLabel, m_postLabel, m_pre, m_post})
        w->setEnabled(e.prePost);
}

void CDlgSetHWRec::ShowNormalEventRatio(int ratio)
{
    m_normalShare->setText(NormalShareText(ratio));
    m_eventShare->setText(EventShareText(ratio));
}

void CDlgSetHWRec::UpdateDrivingLogControls()
{
    const bool on = m_drivingLog->isChecked();
    m_durationLabel->setEnabled(on);
    m_drivingSize->setEnabled(on);
    m_drivingOverwrite->setEnabled(on);
}

void CDlgSetHWRec::Calculate()
{
    // Resolution and quality go in as list positions, the rate and the card size in GB as item
    // data, so HD is passed as 1 although its stored value is 0.
    const float hours = DataUsageHours(m_resolution->currentIndex(), m_quality->currentIndex(),
                                       m_fps->currentData().toInt(), m_audio->isChecked(),
                                       m_diskSize->currentData().toInt());
    // The three-argument arg() replaces all markers in one pass, so a percent sign in a translated
    // text is not taken for a marker. The hours get one decimal: 12.34 shows as 12.3.
    m_result->setText(QStringLiteral("%1 %2 %3").arg(gui("CALCABOUT"), QString::asprintf("%0.1f", double(hours)),
                                                     gui("HOURS")));
}

QString CDlgSetHWRec::ConfigPasswordText() const
{
    return m_password->text();
}

bool CDlgSetHWRec::eventFilter(QObject* watched, QEvent* event)
{
    // Filters see the mouse events of a disabled label as well, hence the isEnabled test: while
    // UpdateAudioControls has the label greyed, a click must not change the box.
    if (watched == m_panicLabel && event->type() == QEvent::MouseButtonRelease && m_panicLabel->isEnabled()) {
        m_panicAudio->toggle();
        return true;
    }
    // An invalid entry is cleared and reported, and the edit gets the focus again. This branch
    // does not consume the event, which goes on to the base class.
    if (watched == m_password && event->type() == QEvent::FocusOut && !ConfigPasswordTextValid(m_password->text())) {
        m_password->clear();
        ShowMessage(LangText(QStringLiteral("Message"), QStringLiteral("INVALIDPASSWORD")),
                    QStringLiteral("Configurator"), MB_OK, this);
        m_password->setFocus();
    }
    return CSettingPage::eventFilter(watched, event);
}

void CDlgSetHWRec::LoadFromProfile(const ProfileFile& ini, const QString&)
{
    std::size_t count = 0;
    const PageKey* keys = Keys(&count);
    LoadKeys(ini, keys, count);
    // Without these three calls the grey states of the previously loaded card would stay.
    UpdateAudioControls();
    ApplyRecordType(ini.readInt(QStringLiteral("RECORD"), QStringLiteral("RECORDTYPE"), 1));
    UpdateDrivingLogControls();
}

void CDlgSetHWRec::SaveToProfile(ProfileFile& ini, const QString&)
{
    std::size_t count = 0;
    const PageKey* keys = Keys(&count);
    SaveKeys(ini, keys, count);
}

void CDlgSetHWRec::LoadCustomKey(const ProfileFile& ini, const PageKey& key)
{
    const QString section = QString::fromUtf16(key.section);
    const QString name = QString::fromUtf16(key.key);
    // Read before the branches run: the rate from the file is in hand before UpdateFpsList
    // rebuilds the list around the rate selected earlier.
    const int value = ini.readInt(section, name, key.def);
    if (name == QLatin1String("CH0_NORMALFPS")) {
        // The rate list depends on the resolution, which is read first.
        SelectComboItemByData(m_resolution, ini.readInt(section, QStringLiteral("CH0_RESOLUTION"), 0));
        UpdateFpsList();
        // A rate the resolution does not offer (30 at FHD) shows and keeps
        // the largest one it does, as a change of resolution would.
        SelectComboItemByData(m_fps, ClampedFps(value, m_resolution->currentData().toInt()));
    } else if (name == QLatin1String("RECORD_AUD_BYPANIC")) {
        const QSignalBlocker block(m_panicAudio);
        m_panicAudio->setChecked(value != 0);
    } else if (name == QLatin1String("RECORD_AUD_VOL")) {
        SelectComboItemByData(m_micVolume, value);
    } else if (name == QLatin1String("SD_DRIVING_OVERWRITE")) {
        m_drivingOverwrite->setChecked(value != 0);
    } else if (name == QLatin1String("SD_NORMAL_RATIO")) {
        {
            const QSignalBlocker block(m_ratio);
            m_ratio->setValue(value);
        }
        // The shares shown are those of the slider, which stops at its range.
        ShowNormalEventRatio(m_ratio->value());
    }
}

void CDlgSetHWRec::SaveCustomKey(ProfileFile& ini, const PageKey& key)
{
    const QString section = QString::fromUtf16(key.section);
    const QString name = QString::fromUtf16(key.key);
    const int vender = venderCode();
    if (name == QLatin1String("CH0_NORMALFPS")) {
        ini.writeInt(section, name, m_fps->currentIndex() >= 0 ? m_fps->currentData().toInt() : 0);
    } else if (name == QLatin1String("RECORD_AUD_BYPANIC")) {
        // This page does not write these two audio keys for editions that hide their controls:
        // code 11 writes both, code 0 the volume only, and code 22 neither.
        if (vender == 11)
            ini.writeInt(section, name, m_panicAudio->isChecked() ? 1 : 0);
    } else if (name == QLatin1String("RECORD_AUD_VOL")) {
        if (vender == 0 || vender == 11)
            ini.writeInt(section, name, m_micVolume->currentData().toInt());
    } else if (name == QLatin1String("SD_DRIVING_OVERWRITE")) {
        // The hidden driving-log box only takes the loaded value; what is written is the state of
        // the visible OVERWRITE box, so both overwrite keys follow one control.
        ini.writeInt(section, name, m_overwrite->isChecked() ? 1 : 0);
    } else if (name == QLatin1String("SD_NORMAL_RATIO")) {
        ini.writeInt(section, name, m_ratio->value());
    }
}

}  // namespace tl
