/*
 * Builds the settings dialog from widgets named by id, fills it from the viewer settings at the
 * first showing and writes it back on OK. Tables keyed by those ids tie each list to its entries
 * and each label to its language key, so filling and translating are loops over the tables. The
 * constructor makes the widgets without texts or values; OnActivate adds both; OnBnClickedOk reads
 * the widgets into the settings, saves and then tells the host. Language, password and layout
 * saving act at once, outside that path. Picks not yet taken with OK live in the widgets alone.
 */
#include "player/shell/DlgViewerSetting.h"

#include "player/shell/DialogPlacement.h"
#include "common/LangText.h"
#include "common/MessageBox.h"
#include "player/core/ViewerSettings.h"
#include "player/shell/DlgSetPassword.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tl {

namespace {

using Dlg = CDlgViewerSetting;

// Ties a combo box id to the SettingList whose entries fill the box and give its rows their
// values.
struct ListOf {
    int id;
    SettingList list;
};

// Drives the first fill and the renaming after a language change. A new list needs a row here, a
// case in storedOf, a box made in the constructor and a line in OnBnClickedOk. A row without a box
// makes List() return null, which fillList dereferences.
constexpr ListOf kLists[] = {
    {Dlg::kLayoutType, SettingList::LayoutType},   {Dlg::kDateFormat, SettingList::DateFormat},
    {Dlg::kAudioGain, SettingList::AudioGain},     {Dlg::kDeinterlace, SettingList::Deinterlace},
    {Dlg::kSpeedUnit, SettingList::SpeedUnit},     {Dlg::kSpeedSource, SettingList::SpeedSource},
    {Dlg::kTimeFormat, SettingList::TimeFormat},   {Dlg::kGraphMaxG, SettingList::GraphMaxG},
    {Dlg::kGraphMaxRpm, SettingList::GraphMaxRpm}, {Dlg::kSmartCalibration, SettingList::SmartCalibration},
    {Dlg::kDisplayTime, SettingList::DisplayTime}, {Dlg::kLanguage, SettingList::Language},
};

// An id missing from kLists falls back to the language entries instead of failing, so listValue
// would read the box of a forgotten row as a language list.
SettingList listOf(int id)
{
    for (const ListOf& l : kLists)
        if (l.id == id)
            return l.list;
    return SettingList::Language;
}

// The stored value a list shows.
int storedOf(const ViewerSettingsValues& s, int id)
{
    // Has to cover the ids in kLists: an id without a case counts as a stored 0, whatever the
    // settings hold.
    switch (id) {
    case Dlg::kLanguage: return s.language;
    case Dlg::kSpeedUnit: return s.useMile;
    case Dlg::kSpeedSource: return s.speedDisplay;
    case Dlg::kTimeFormat: return s.timeFormat;
    case Dlg::kDateFormat: return s.dateFormat;
    case Dlg::kDeinterlace: return s.deinterlace;
    case Dlg::kDisplayTime: return s.displayTime;
    case Dlg::kSmartCalibration: return s.smartCalibration;
    case Dlg::kLayoutType: return s.layoutType;
    case Dlg::kGraphMaxG: return s.graphMaxG;
    case Dlg::kGraphMaxRpm: return s.graphMaxRpm;
    case Dlg::kAudioGain: return s.audioGain;
    default: return 0;
    }
}

// A widget id with its language key. The widget's class, found at run time in setTexts, decides
// whether the text becomes a label, a title or a button text.
struct TextOf {
    int id;
    const char16_t* key;
};

// Labels, group boxes, the save-layout button and the check boxes (section GUI).
constexpr TextOf kTexts[] = {
    {Dlg::kViewerGroup, u"VIEWERSETTING"},    {Dlg::kPasswordGroup, u"VIEWERPASSWORD"},
    {Dlg::kGraphGroup, u"MAXVALUESETTING"},   {Dlg::kLanguageLabel, u"LANGUAGE"},
    {Dlg::kPasswordLabel, u"PASSWORD"},       {Dlg::kSpeedFormatLabel, u"SPEEDFORMAT"},
    {Dlg::kSpeedDisplayLabel, u"SPEEDDISPLAY"}, {Dlg::kTimeFormatLabel, u"TIMEFORMAT"},
    {Dlg::kDateFormatLabel, u"DATEFORMAT"},   {Dlg::kDeinterlaceLabel, u"DEINTERLACE"},
    {Dlg::kDisplayTimeLabel, u"DISPLAYTIMESET"}, {Dlg::kSmartCalibrationLabel, u"SMARTCALIBRATION"},
    {Dlg::kAudioGainLabel, u"AUDIOGAIN"},     {Dlg::kMaxSpeedLabel, u"MAXSPEED"},
    {Dlg::kMaxGLabel, u"MAXGSENSOR"},         {Dlg::kMaxRpmLabel, u"MAXRPM"},
    {Dlg::kSaveLayout, u"SAVELAYOUT"},        {Dlg::kLayoutInterlock, u"LAYOUTINTERLOCK"},
    {Dlg::kSoften, u"SOFTEN"},
};

// The key is passed as the fallback too, so an entry without a translation shows its key, for
// example MAXRPM.
QString gui(const char16_t* key)
{
    const QString k = QString::fromUtf16(key);
    return GetLangText(u"GUI", k, k);
}

// An entry holds either a language key or literal text; literal text stays the same in every
// language.
QString entryText(const SettingEntry& e)
{
    return e.languageKey ? gui(e.text) : QString::fromUtf16(e.text);
}

// The object name is the decimal id, so 1161 becomes "1161", and the finders below look widgets up
// by it. Ids must be unique over all widget classes, because setTexts searches for a plain
// QWidget.
template <typename W>
W* named(QWidget* parent, int id)
{
    auto* w = new W(parent);
    w->setObjectName(QString::number(id));
    return w;
}

// The translated sentence comes first, then the settings' own error text on a second line. The
// failed call must therefore have left its reason in lastError().
void reportSaveFailure(const CViewerSettings& s, QWidget* owner)
{
    ShowMessage(GetLangText(u"Message", u"SETTINGSAVEFAIL", QStringLiteral("SETTINGSAVEFAIL")) + u'\n' +
                    s.lastError(),
                {}, MB_OK, owner);
}

}  // namespace

CDlgViewerSetting::CDlgViewerSetting(ViewerSettingHost& host, QWidget* parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("DlgViewerSetting"));
    KeepTitleBarOnScreen(this);

    auto* passwordGroup = named<QGroupBox>(this, kPasswordGroup);
    auto* passwordRow = new QHBoxLayout(passwordGroup);
    passwordRow->addWidget(named<QLabel>(passwordGroup, kPasswordLabel));
    passwordRow->addStretch(1);
    auto* passwordButton = named<QPushButton>(passwordGroup, kPasswordButton);
    passwordRow->addWidget(passwordButton);

    auto* viewerGroup = named<QGroupBox>(this, kViewerGroup);
    auto* grid = new QGridLayout(viewerGroup);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Puts one label and its list on the next grid row. The counter is captured by reference: the
    // nine calls below take rows 0 to 8, so the layout list lands on row 9 and the graph group on
    // row 12.
    auto addRow = [&](int labelId, int listId) {
        auto* label = named<QLabel>(viewerGroup, labelId);
        auto* list = named<QComboBox>(viewerGroup, listId);
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        label->setBuddy(list);
        grid->addWidget(label, row, 0);
        grid->addWidget(list, row, 1);
        ++row;
    };
    addRow(kLanguageLabel, kLanguage);
    addRow(kSpeedFormatLabel, kSpeedUnit);
    addRow(kSpeedDisplayLabel, kSpeedSource);
    addRow(kTimeFormatLabel, kTimeFormat);
    addRow(kDateFormatLabel, kDateFormat);
    addRow(kDeinterlaceLabel, kDeinterlace);
    addRow(kDisplayTimeLabel, kDisplayTime);
    addRow(kSmartCalibrationLabel, kSmartCalibration);
    addRow(kAudioGainLabel, kAudioGain);
    auto* layoutRow = new QHBoxLayout;
    auto* layoutList = named<QComboBox>(viewerGroup, kLayoutType);
    layoutList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layoutRow->addWidget(layoutList, 1);
    layoutRow->addWidget(named<QPushButton>(viewerGroup, kSaveLayout));
    // Column 0, one row high and two columns wide: the layout list and its save button share the
    // full width.
    grid->addLayout(layoutRow, row++, 0, 1, 2);
    grid->addWidget(named<QCheckBox>(viewerGroup, kLayoutInterlock), row++, 0, 1, 2);
    grid->addWidget(named<QCheckBox>(viewerGroup, kSoften), row++, 0, 1, 2);

    auto* graphGroup = named<QGroupBox>(viewerGroup, kGraphGroup);
    auto* graphGrid = new QGridLayout(graphGroup);
    graphGrid->setColumnStretch(1, 1);
    graphGrid->addWidget(named<QLabel>(graphGroup, kMaxSpeedLabel), 0, 0);
    m_maxSpeed = named<QLineEdit>(graphGroup, kMaxSpeed);
    // Nine digits at most keep the number within an int (999999999 is below 2147483647). An empty
    // box is allowed, so GraphMaxSpeedFromText has to cope with empty text.
    m_maxSpeed->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), m_maxSpeed));
    graphGrid->addWidget(m_maxSpeed, 0, 1);
    graphGrid->addWidget(named<QLabel>(graphGroup, kMaxGLabel), 1, 0);
    graphGrid->addWidget(named<QComboBox>(graphGroup, kGraphMaxG), 1, 1);
    graphGrid->addWidget(named<QLabel>(graphGroup, kMaxRpmLabel), 2, 0);
    graphGrid->addWidget(named<QComboBox>(graphGroup, kGraphMaxRpm), 2, 1);
    grid->addWidget(graphGroup, row++, 0, 1, 2);

    m_ok = new QPushButton(this);
    m_cancel = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(passwordGroup);
    layout->addWidget(viewerGroup);
    layout->addLayout(buttons);
    // The dialog keeps the size its contents ask for, so it follows longer texts after a language
    // change and closes the gap of hidden rows; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter and Escape press no button here.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        // Push buttons inside a QDialog are auto-default from the start, and Enter would click one
        // of them. A button made after this loop would need the same two calls.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Created hidden, never shown.
    Label(kAudioGainLabel)->hide();
    // Hidden but still needed: OnActivate fills this list and OnBnClickedOk reads it back like the
    // visible ones.
    List(kAudioGain)->hide();
    Check(kSoften)->hide();

    connect(m_ok, &QPushButton::clicked, this, &CDlgViewerSetting::OnBnClickedOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(passwordButton, &QPushButton::clicked, this, &CDlgViewerSetting::OnChangePassword);
    connect(Button(kSaveLayout), &QPushButton::clicked, this, &CDlgViewerSetting::OnSaveLayout);
    // Only the user's picks: the fill sets the lists without these signals.
    connect(List(kLanguage), &QComboBox::activated, this, &CDlgViewerSetting::OnSelChangeLanguage);
    connect(List(kLayoutType), &QComboBox::activated, this, &CDlgViewerSetting::OnSelChangeLayout);
}

// Searches the whole child tree, so boxes inside the groups are found too. The class counts as
// well as the id: List(kMaxSpeed) is null, since that widget is a QLineEdit. The callers here use
// the result unchecked. The four finders below work the same way.
QComboBox* CDlgViewerSetting::List(int id) const
{
    return findChild<QComboBox*>(QString::number(id));
}

QLabel* CDlgViewerSetting::Label(int id) const
{
    return findChild<QLabel*>(QString::number(id));
}

QPushButton* CDlgViewerSetting::Button(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

QCheckBox* CDlgViewerSetting::Check(int id) const
{
    return findChild<QCheckBox*>(QString::number(id));
}

QGroupBox* CDlgViewerSetting::Group(int id) const
{
    return findChild<QGroupBox*>(QString::number(id));
}

void CDlgViewerSetting::showEvent(QShowEvent* event)
{
    // Texts and values are in place before the base class handles the showing.
    OnActivate();
    QDialog::showEvent(event);
}

void CDlgViewerSetting::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own handler would close the dialog on Escape. Return is the main key and Enter the
    // one on the keypad; accepting the event also keeps it from travelling on to the parent.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void CDlgViewerSetting::setTexts()
{
    setWindowTitle(GetLangText(u"ToolTip", u"VIEWERSETTING", QStringLiteral("VIEWERSETTING")));
    for (const TextOf& t : kTexts) {
        // Found as a plain QWidget and sorted by class below. The QAbstractButton case serves the
        // save button and the check boxes alike, and an id without a widget gives null, which
        // fails every cast and is skipped.
        QWidget* w = findChild<QWidget*>(QString::number(t.id));
        const QString text = gui(t.key);
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            group->setTitle(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(text);
    }
    m_ok->setText(GetLangText(u"GUI", u"OK", QStringLiteral("OK")));
    m_cancel->setText(GetLangText(u"GUI", u"CANCEL", QStringLiteral("CANCEL")));
    setPasswordButtonText();
}

// Reads the stored password state at each call, so it also serves after the password dialog, where
// the state may have changed.
void CDlgViewerSetting::setPasswordButtonText()
{
    Button(kPasswordButton)
        ->setText(m_host.Settings().hasViewerPassword()
                      ? GetLangText(u"GUI", u"CHANGEPASSWORD", QStringLiteral("CHANGEPASSWORD"))
                      : GetLangText(u"GUI", u"SETPASSWORD", QStringLiteral("SETPASSWORD")));
}

// Rows must stay in the order of SettingEntries, because SettingSelection and SettingValue work
// with row numbers; a sorted box would store wrong values. Selecting from code does not raise
// activated, so the change handlers stay quiet.
void CDlgViewerSetting::fillList(int id)
{
    QComboBox* list = List(id);
    list->clear();
    for (const SettingEntry& e : SettingEntries(listOf(id)))
        list->addItem(entryText(e), e.value);
    list->setCurrentIndex(SettingSelection(listOf(id), storedOf(m_host.Settings(), id)));
}

int CDlgViewerSetting::listValue(int id, int stored) const
{
    // The current index is -1 when no row is selected; the stored value goes along with it to
    // SettingValue.
    return SettingValue(listOf(id), List(id)->currentIndex(), stored);
}

void CDlgViewerSetting::OnActivate()
{
    // A second showing must not refill the widgets, or picks not yet taken with OK would be lost.
    if (m_bInitialized)
        return;
    const CViewerSettings& s = m_host.Settings();
    setTexts();
    for (const ListOf& l : kLists)
        fillList(l.id);
    m_maxSpeed->setText(QString::number(s.graphMaxSpeed));
    Check(kLayoutInterlock)->setChecked(s.layoutInterlock != 0);
    Check(kSoften)->setChecked(s.imageSoften != 0);
    Button(kSaveLayout)->setEnabled(s.layoutType == 1);
    // With another vendor value the calibration row is only hidden; its list is still filled above
    // and still read by OK.
    const bool calibration = s.vendor == 11;
    Label(kSmartCalibrationLabel)->setVisible(calibration);
    List(kSmartCalibration)->setVisible(calibration);
    Check(kLayoutInterlock)->hide();
    m_bInitialized = 1;
}

void CDlgViewerSetting::OnBnClickedOk()
{
    // The language is not among the values taken here: OnSelChangeLanguage has already stored it.
    CViewerSettings& s = m_host.Settings();
    s.useMile = listValue(kSpeedUnit, s.useMile);
    s.speedDisplay = listValue(kSpeedSource, s.speedDisplay);
    s.dateFormat = listValue(kDateFormat, s.dateFormat);
    s.audioGain = listValue(kAudioGain, s.audioGain);
    s.timeFormat = listValue(kTimeFormat, s.timeFormat);
    s.graphMaxSpeed = GraphMaxSpeedFromText(m_maxSpeed->text());
    s.graphMaxG = listValue(kGraphMaxG, s.graphMaxG);
    s.graphMaxRpm = listValue(kGraphMaxRpm, s.graphMaxRpm);
    s.layoutType = listValue(kLayoutType, s.layoutType);
    // The check boxes store 0 or 1 only: a stored 2 shows as checked and comes back as 1.
    s.imageSoften = Check(kSoften)->isChecked() ? 1 : 0;
    s.deinterlace = listValue(kDeinterlace, s.deinterlace);
    s.layoutInterlock = Check(kLayoutInterlock)->isChecked() ? 1 : 0;
    // A new time source or calibration applies to a recording opened afresh.
    const int calibration = listValue(kSmartCalibration, s.smartCalibration);
    // The data closes while the settings still hold the old value. When calibration and time
    // source both change, CloseData runs twice, so the host has to accept a call with nothing
    // loaded.
    if (calibration != s.smartCalibration)
        m_host.CloseData();
    s.smartCalibration = calibration;
    const int displayTime = listValue(kDisplayTime, s.displayTime);
    if (displayTime != s.displayTime)
        m_host.CloseData();
    s.displayTime = displayTime;
    // The whole option group in one save: keys missing from the file are
    // written too (the file is left alone when it already holds them all).
    const bool saved = s.SaveOptions();
    // Runs even when the save failed, since the new values already count in memory. The failure is
    // reported afterwards and the dialog still ends as accepted.
    m_host.SettingsApplied();
    if (!saved)
        reportSaveFailure(s, this);
    accept();
}

void CDlgViewerSetting::OnSelChangeLanguage(int index)
{
    CViewerSettings& s = m_host.Settings();
    const int language = SettingValue(SettingList::Language, index, s.language);
    if (language == s.language)
        return;
    s.language = language;
    // The new language file has to be in place before setTexts, entryText and the host's windows
    // ask for their texts.
    s.languageFile = LoadLanguageFile(language, LangProgram::Player, s.programFolder);
    const bool saved = s.SaveLanguage();
    // Every text of this dialog in the new language; the picks not yet
    // taken with OK stay as they are.
    setTexts();
    for (const ListOf& l : kLists) {
        QComboBox* list = List(l.id);
        const std::span<const SettingEntry> entries = SettingEntries(l.list);
        // Rows are renamed in place, because fillList would select the stored value again and drop
        // the user's pick. The loop stops at the shorter of the box and the entries.
        for (int i = 0; i < list->count() && i < int(entries.size()); ++i)
            list->setItemText(i, entryText(entries[std::size_t(i)]));
    }
    m_host.LanguageChanged();
    // Reported last, so the message itself already appears in the new language.
    if (!saved)
        reportSaveFailure(s, this);
}

void CDlgViewerSetting::OnSelChangeLayout(int index)
{
    // Tests the row, while OnActivate tests the stored value. Both mean the same mode only as long
    // as row 1 of the layout list carries the value 1.
    Button(kSaveLayout)->setEnabled(index == 1);
}

void CDlgViewerSetting::OnChangePassword()
{
    CDlgSetPassword dlg(m_host.Settings(), this);
    // The result is not needed: the button text follows from the stored password, whichever way
    // the dialog ended.
    dlg.DoModal();
    setPasswordButtonText();
}

void CDlgViewerSetting::OnSaveLayout()
{
    if (!m_host.SaveDefaultRects())
        reportSaveFailure(m_host.Settings(), this);
}

}  // namespace tl
