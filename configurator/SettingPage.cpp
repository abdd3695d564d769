/*
 * Gives the setting pages their common machinery: opening and saving an INI file, building named
 * controls and moving values between the two. LoadSetting and SaveSetting hand the opened file to
 * the page's LoadFromProfile or SaveToProfile, and a page can pass its key table on to LoadKeys
 * and SaveKeys, which find controls by object name. The controls must therefore exist under the
 * names of their keys before either runs. The first save failure waits in m_saveError until
 * TakeSaveError collects it. The factory at the end maps page indexes to concrete classes.
 */
#include "SettingPage.h"

#include "ConfiguratorApp.h"
#include "ConfiguratorDlg.h"

#include "pages/DlgSetHWDev.h"
#include "pages/DlgSetHWEvt2.h"
#include "pages/DlgSetHWKva.h"
#include "pages/DlgSetHWRec.h"
#include "pages/DlgSetHWFnq4.h"
#include "pages/DlgSetHWNet.h"
#include "pages/DlgSetHWSys.h"
#include "pages/DlgSetHWTav.h"
#include "pages/DlgSetHWUsr.h"
#include "pages/TypingLimit.h"

#include "common/Text.h"

#include "common/Profile.h"
#include "common/UnicodeText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace tl {

void SelectComboItemByData(QComboBox* list, int value)
{
    const QSignalBlocker block(list);
    for (int i = 0; i < list->count(); ++i) {
        // The first match wins when items share a value. Item data that is not a number converts
        // to 0 and so matches a value of 0.
        if (list->itemData(i).toInt() == value) {
            list->setCurrentIndex(i);
            return;
        }
    }
    if (list->count() > 0)
        list->setCurrentIndex(0);
}

namespace {

// One set serves all pages. As a function-local static it is built on first use, whatever the
// order in which other static objects are initialised.
std::set<std::pair<QString, QString>>& usedKeys()
{
    static std::set<std::pair<QString, QString>> keys;
    return keys;
}

// The help bitmap of the pages: a blue disc with a question mark.
QPixmap helpPixmap()
{
    QPixmap pm(11, 11);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x6f, 0xc8));
    // The half-pixel inset keeps the smoothed edge of the disc inside the 11 by 11 square.
    p.drawEllipse(QRectF(0.5, 0.5, 10, 10));
    QFont f;
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 11, 11), Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}

}  // namespace

CSettingPage::CSettingPage(QWidget* parent) : QWidget(parent) {}

void CSettingPage::LoadSetting(QString path)
{
    ProfileFile ini;
    ini.load(path);  // a missing or unreadable file gives the defaults
    LoadFromProfile(ini, path);
}

void CSettingPage::SaveSetting(QString path)
{
    ProfileFile ini(ValueQuoting::AsGiven);  // the recorder reads setting.ini
    // The existing file is loaded before anything is written, so that the page's keys go into its
    // present content instead of into an empty profile.
    if (!ini.load(path)) {
        NoteSaveFailure(ini.errorString());
        return;  // never replace a file that could not be read
    }
    SaveToProfile(ini, path);
    if (!ini.saveAs(path))
        NoteSaveFailure(ini.errorString());
}

QString CSettingPage::TakeSaveError()
{
    // Returns the reason and clears it in one step, so that a failure is reported once and the
    // next save starts fresh.
    return std::exchange(m_saveError, QString());
}

void CSettingPage::NoteSaveFailure(const QString& reason)
{
    // Later failures do not overwrite the first. An empty reason gets a general text, because an
    // empty string tells the caller of TakeSaveError that all went well.
    if (m_saveError.isEmpty())
        m_saveError = reason.isEmpty() ? QStringLiteral("A settings file could not be written") : reason;
}

const std::set<std::pair<QString, QString>>& CSettingPage::UsedLangKeys()
{
    return usedKeys();
}

QString CSettingPage::LangText(const QString& section, const QString& key)
{
    // The key is noted before the lookup, so one that the language file lacks is recorded as well.
    usedKeys().insert({section, key});
    return CConfiguratorApp::Text(section, key);
}

QLabel* CSettingPage::AddLabel(const QString& captionKey, int x, int y, int w, int h, bool centred)
{
    QLabel* label = AddLiteralLabel(LangText(QStringLiteral("GUI"), captionKey), x, y, w, h);
    label->setObjectName(captionKey);
    if (centred) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // A heading longer than its column grows evenly on both sides.
        const int need = CaptionWidth(label) + 2;
        // With x 100, w 60 and a need of 80, the label moves to 90 and becomes 80 wide, so its
        // centre stays at 130.
        if (need > w)
            label->setGeometry(x - (need - w) / 2, y, need, h);
    }
    return label;
}

QLabel* CSettingPage::AddLiteralLabel(const QString& text, int x, int y, int w, int h)
{
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(x, y, w, h);
    return label;
}

QGroupBox* CSettingPage::AddGroup(const QString& caption, int x, int y, int w, int h)
{
    auto* group = new QGroupBox(caption, this);
    group->setGeometry(x, y, w, h);
    // The controls inside a frame are children of the page, not of the group. Lowering the group
    // keeps it from covering them, even those created before it.
    group->lower();
    return group;
}

QCheckBox* CSettingPage::AddCheck(const QString& name, const QString& caption, int x, int y, int w, int h)
{
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    box->setGeometry(x, y, w, h);
    return box;
}

QComboBox* CSettingPage::AddList(const QString& name, int x, int y, int w, int h)
{
    auto* list = new QComboBox(this);
    list->setObjectName(name);
    list->setGeometry(x, y, w, h);
    return list;
}

QLineEdit* CSettingPage::AddEdit(QLineEdit* edit, const QString& name, int x, int y, int w, int h)
{
    // The caller creates the edit, which lets a page supply its own QLineEdit subclass; from here
    // on the page owns it as its parent.
    edit->setParent(this);
    edit->setObjectName(name);
    edit->setGeometry(x, y, w, h);
    return edit;
}

QPushButton* CSettingPage::AddButton(const QString& name, const QString& caption, int x, int y, int w, int h)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    // A push button inside a dialog is auto-default unless told otherwise, and Enter could then
    // press it.
    button->setAutoDefault(false);
    button->setGeometry(x, y, w, h);
    return button;
}

QLabel* CSettingPage::AddHelpIcon(const QString& tipKey, int x, int y)
{
    // Drawn once, at the first icon, and shared by later ones. It cannot be a global, because a
    // QPixmap needs the application object to exist.
    static const QPixmap pm = helpPixmap();
    auto* icon = new QLabel(this);
    icon->setObjectName(tipKey);
    icon->setPixmap(pm);
    icon->setAlignment(Qt::AlignCenter);
    icon->setGeometry(x, y, 11, 11);
    icon->setToolTip(LangText(QStringLiteral("ToolTip"), tipKey) + QLatin1Char(' '));
    return icon;
}

int CSettingPage::CaptionWidth(const QWidget* control) const
{
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(control))
        text = label->text();
    else if (auto* box = qobject_cast<const QCheckBox*>(control))
        text = box->text();
    // A control that is neither a label nor a check box leaves the text empty and measures 0.
    return QFontMetrics(font()).horizontalAdvance(text);
}

void CSettingPage::LoadKeys(const ProfileFile& ini, const PageKey* keys, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const PageKey& k = keys[i];
        // A write-only key leaves its control as the page built it; SaveKeys does not look at this
        // flag and writes the key all the same.
        if (!k.read)
            continue;
        const QString key = QString::fromUtf16(k.key);
        const QString section = QString::fromUtf16(k.section);
        switch (k.kind) {
        case KeyKind::Check:
            // A key without a matching control is passed over silently, here and in the other
            // control kinds, so a misspelt object name shows only as a value that never loads or
            // saves.
            if (auto* box = findChild<QCheckBox*>(key)) {
                const QSignalBlocker block(box);
                // Any value other than 0 ticks the box, and a save then writes 1: a stored 5 comes
                // back as 1.
                box->setChecked(ini.readInt(section, key, k.def) != 0);
            }
            break;
        case KeyKind::List:
            if (auto* list = findChild<QComboBox*>(key))
                SelectComboItemByData(list, ini.readInt(section, key, k.def));
            break;
        case KeyKind::Number:
            if (auto* edit = findChild<QLineEdit*>(key))
                SetEditText(edit, QString::number(ini.readInt(section, key, k.def)));
            break;
        case KeyKind::Title:
            if (auto* edit = findChild<QLineEdit*>(key)) {
                const QString stored = ini.readString(section, key, QString::fromUtf16(k.text));
                // Must stay the inverse of the escaping in SaveKeys, or a title would change with
                // each load and save.
                SetEditText(edit, UnescapeUnicodeText(stored));
            }
            break;
        case KeyKind::Fixed:
            break;
        case KeyKind::Kept:
            // Stored under the key name without its section, so the Kept keys of one page need
            // distinct names.
            m_kept.insert(key, ini.readInt(section, key, k.def));
            break;
        case KeyKind::Custom:
            LoadCustomKey(ini, k);
            break;
        }
    }
}

void CSettingPage::SaveKeys(ProfileFile& ini, const PageKey* keys, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const PageKey& k = keys[i];
        const QString key = QString::fromUtf16(k.key);
        const QString section = QString::fromUtf16(k.section);
        switch (k.kind) {
        case KeyKind::Check:
            if (auto* box = findChild<QCheckBox*>(key))
                ini.writeInt(section, key, box->isChecked() ? 1 : 0);
            break;
        case KeyKind::List:
            // A list without a selection, such as an empty one, is written as 0.
            if (auto* list = findChild<QComboBox*>(key))
                ini.writeInt(section, key, list->currentIndex() >= 0 ? list->currentData().toInt() : 0);
            break;
        case KeyKind::Number:
            // Only the leading number is stored: "12x" is written as 12, and a text without digits
            // as 0.
            if (auto* edit = findChild<QLineEdit*>(key))
                ini.writeInt(section, key, WToI(edit->text()));
            break;
        case KeyKind::Title:
            if (auto* edit = findChild<QLineEdit*>(key))
                ini.writeString(section, key, EscapeUnicodeText(edit->text()));
            break;
        case KeyKind::Fixed:
            ini.writeString(section, key, QString::fromUtf16(k.text));
            break;
        case KeyKind::Kept:
            ini.writeInt(section, key, m_kept.value(key, 0));
            break;
        case KeyKind::Custom:
            SaveCustomKey(ini, k);
            break;
        }
    }
}

void CSettingPage::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        // An accepted event does not travel on to the parent dialog, where Esc would close it and
        // Enter could press the default button.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

CPlaceholderPage::CPlaceholderPage(int pageIndex, CConfiguratorDlg& dlg, QWidget* parent)
    : CSettingPage(parent), m_dlg(dlg), m_pageIndex(pageIndex)
{
    // Indexed by page, not by tab, so the order must follow SettingPageIndex: entry 3 is
    // PAGE_SYSTEM and entry 8 is PAGE_SERVERSERVICE. The index is used unchecked and must lie from
    // 0 to PAGE_COUNT - 1.
    static const char* const names[PAGE_COUNT] = {"DEVICETAB", "RECORDTAB", "EVENTTAB", "INFOTAB",
                                                  "CONNECTIVITYTAB", "SERVICE", "KVAACCOUNT", "KVAUSER",
                                                  "FNQ4"};
    setObjectName(QString::fromLatin1(names[pageIndex]));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(CConfiguratorApp::Text(u"GUI", QString::fromLatin1(names[pageIndex])).trimmed(), this);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    layout->addWidget(label);
}

void CPlaceholderPage::LoadSetting(QString path)
{
    m_lastLoaded = path;
    // The connectivity page's loader puts the service type's tabs in.
    if (m_pageIndex == PAGE_CONNECTIVITY)
        m_dlg.SetServiceTabs(m_serviceType);
}

SettingPageFactory DefaultSettingPageFactory()
{
    // The result is the page's interface, not its widget; a caller that needs the QWidget gets it
    // from PageWidget. The parent passed in takes ownership, so the pointer is not the caller's to
    // delete.
    return [](int pageIndex, CConfiguratorDlg& dlg, QWidget* parent) -> ISettingPage* {
        if (pageIndex == PAGE_RECORD)
            return new CDlgSetHWRec(&dlg, parent);
        if (pageIndex == PAGE_NETSERVICE)
            return new CDlgSetHWTav(&dlg, parent);
        if (pageIndex == PAGE_EMAIL)
            return new CDlgSetHWKva(&dlg, parent);
        if (pageIndex == PAGE_USER)
            return new CDlgSetHWUsr(&dlg, parent);
        if (pageIndex == PAGE_DEVICE)
            return new CDlgSetHWDev(&dlg, parent);
        if (pageIndex == PAGE_CONNECTIVITY)
            return new CDlgSetHWNet(&dlg, parent);
        if (pageIndex == PAGE_SERVERSERVICE)
            return new CDlgSetHWFnq4(&dlg, parent);
        if (pageIndex == PAGE_EVENT)
            return new CDlgSetHWEvt2(&dlg, parent);
        if (pageIndex == PAGE_SYSTEM)
            return new CDlgSetHWSys(&dlg, parent);
        return new CPlaceholderPage(pageIndex, dlg, parent);
    };
}

}  // namespace tl
