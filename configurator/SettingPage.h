// The recorder setting pages as the main dialog sees them: one interface to
// load and save a setting.ini, and the few capabilities the main dialog asks
// of particular pages. The pages themselves are built one by one; until a
// page exists, a placeholder that loads and saves nothing stands in its tab.
#pragma once

#include "TabFrame.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <set>
#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tl {

class CConfiguratorDlg;

class ISettingPage {
public:
    virtual ~ISettingPage() = default;
    virtual QWidget* PageWidget() = 0;
    // Both take the full path of a setting.ini. A missing file or key gives
    // the page's defaults; neither reports anything.
    virtual void LoadSetting(QString path) = 0;
    virtual void SaveSetting(QString path) = 0;
    // Why the saves since the last call could not write a file (empty when
    // every file was written); the reason is then forgotten.
    virtual QString TakeSaveError() { return {}; }
};

// The connectivity page: the item data of its selected service type (0 none,
// 1, 2, 3), read by the tab frame on every tab change.
class IServiceTypeSource {
public:
    virtual ~IServiceTypeSource() = default;
    virtual int ServiceTypeData() const = 0;
};

// The record page: the text of its configuration password edit.
class IConfigPasswordSource {
public:
    virtual ~IConfigPasswordSource() = default;
    virtual QString ConfigPasswordText() const = 0;
};

// The device page: whether its self-adjust box is ticked.
class ISelfAdjSource {
public:
    virtual ~ISelfAdjSource() = default;
    virtual bool SelfAdjChecked() const = 0;
};

// The server-service page: relabels its alarm boxes from the event page.
class IAlarmLabelTarget {
public:
    virtual ~IAlarmLabelTarget() = default;
    virtual void UpdateAlarmLabels() = 0;
};

// The event page: shows its speed limits in a unit (0 km/h, 1 mph); the
// system page calls it on loading and on a change of its unit list.
class ISpeedUnitTarget {
public:
    virtual ~ISpeedUnitTarget() = default;
    virtual void UpdateSpeedUnit(int unit) = 0;
};

// The event page: shows its alarm controls for a power type; the device page
// calls it whenever its power type is applied.
class IPowerTypeTarget {
public:
    virtual ~IPowerTypeTarget() = default;
    virtual void ApplyPowerType(int powerType) = 0;
};

// The device page: whether its power-off delay is 0 hours and 0 minutes.
class IPowerOffDelaySource {
public:
    virtual ~IPowerOffDelaySource() = default;
    virtual bool PowerOffDelayIsZero() const = 0;
};

// Selects the item of a list whose item data is value; when none has it,
// the first item (an empty list stays without selection). Every loader
// selects list values through it. Changes made here signal nothing to the
// page's own handlers (they answer the user only).
void SelectComboItemByData(QComboBox* list, int value);

// One key of a page's INI section, declared once: the loader, the saver and
// the tests walk the page's table in its order. The control that holds the
// value has the key as its object name.
enum class KeyKind {
    Check,   // a check box, 0 or 1
    List,    // a choice list, its selected item's data
    Number,  // a number edit, "%d" of its text
    Title,   // a text edit, stored through EscapeUnicodeText
    Fixed,   // written as fixed, never read
    Kept,    // no control: kept from the load and written back as loaded
    Custom,  // read and written by the page's own hooks
};
struct PageKey {
    const char16_t* section;
    const char16_t* key;
    KeyKind kind;
    int def = 0;                       // Check, List, Number: the loader's default
    const char16_t* text = nullptr;    // Title: the default text; Fixed: the value written
    bool read = true;                  // false: written only
};

class ProfileFile;

// The shared base of the pages: a child widget of the main dialog that
// swallows Esc and Enter, so that neither closes nor triggers anything, and
// builds its controls in code at the pixel places its layout gives.
class CSettingPage : public QWidget, public ISettingPage {
    Q_OBJECT
public:
    explicit CSettingPage(QWidget* parent = nullptr);
    QWidget* PageWidget() override { return this; }

    // Every (section, key) of the language file a page asked for (tests
    // check that both language files have them).
    static const std::set<std::pair<QString, QString>>& UsedLangKeys();
    // The text of a language key, the key itself as default.
    static QString LangText(const QString& section, const QString& key);

    // LoadSetting and SaveSetting read and write setting.ini once each. A
    // caller that runs several pages over one file may load it once and
    // hand every page the same profile (path still names the setting.ini,
    // whose folder holds the companion files), then save it once.
    void LoadSetting(QString path) override;
    void SaveSetting(QString path) override;
    virtual void LoadFromProfile(const ProfileFile& ini, const QString& path) = 0;
    virtual void SaveToProfile(ProfileFile& ini, const QString& path) = 0;
    QString TakeSaveError() override;

protected:
    // A file of the save (setting.ini or one beside it) could not be
    // written; the first reason is kept for TakeSaveError.
    void NoteSaveFailure(const QString& reason);

    void keyPressEvent(QKeyEvent* event) override;

    // Controls at (x, y, w, h) of the page, captions from the GUI section.
    QLabel* AddLabel(const QString& captionKey, int x, int y, int w, int h, bool centred = false);
    QLabel* AddLiteralLabel(const QString& text, int x, int y, int w, int h);
    QGroupBox* AddGroup(const QString& caption, int x, int y, int w, int h);
    QCheckBox* AddCheck(const QString& name, const QString& caption, int x, int y, int w, int h);
    QComboBox* AddList(const QString& name, int x, int y, int w, int h);
    QLineEdit* AddEdit(QLineEdit* edit, const QString& name, int x, int y, int w, int h);
    QPushButton* AddButton(const QString& name, const QString& caption, int x, int y, int w, int h);
    // An 11 by 11 help icon at (x, y) whose tool tip is "%s " of the
    // ToolTip text of key.
    QLabel* AddHelpIcon(const QString& tipKey, int x, int y);
    // The pixel width of a control's caption in the page font.
    int CaptionWidth(const QWidget* control) const;

    // The table's keys read from / written into a loaded file, in table order.
    void LoadKeys(const ProfileFile& ini, const PageKey* keys, std::size_t count);
    void SaveKeys(ProfileFile& ini, const PageKey* keys, std::size_t count);
    virtual void LoadCustomKey(const ProfileFile&, const PageKey&) {}
    virtual void SaveCustomKey(ProfileFile&, const PageKey&) {}

public:
    // A Kept key's value (its default before the first load).
    int KeptValue(const QString& key) const { return m_kept.value(key, 0); }

private:
    QHash<QString, int> m_kept;
    QString m_saveError;
};

// A page not built yet: shows its tab's name, loads and saves nothing.
class CPlaceholderPage : public CSettingPage, public IServiceTypeSource, public IConfigPasswordSource,
                         public ISelfAdjSource, public IAlarmLabelTarget {
    Q_OBJECT
public:
    CPlaceholderPage(int pageIndex, CConfiguratorDlg& dlg, QWidget* parent = nullptr);

    void LoadSetting(QString path) override;
    void SaveSetting(QString) override {}
    void LoadFromProfile(const ProfileFile&, const QString& path) override { CPlaceholderPage::LoadSetting(path); }
    void SaveToProfile(ProfileFile&, const QString&) override {}

    int ServiceTypeData() const override { return m_serviceType; }
    QString ConfigPasswordText() const override { return m_password; }
    bool SelfAdjChecked() const override { return false; }
    void UpdateAlarmLabels() override { ++m_alarmLabelUpdates; }

    int pageIndex() const { return m_pageIndex; }
    // What a real connectivity page would hold after a load (tests).
    void setServiceType(int type) { m_serviceType = type; }
    void setPassword(const QString& text) { m_password = text; }
    int alarmLabelUpdates() const { return m_alarmLabelUpdates; }
    QString lastLoaded() const { return m_lastLoaded; }

private:
    CConfiguratorDlg& m_dlg;
    int m_pageIndex;
    int m_serviceType = 0;
    QString m_password;
    int m_alarmLabelUpdates = 0;
    QString m_lastLoaded;
};

// Makes the page of an index (PAGE_DEVICE .. PAGE_SERVERSERVICE) as a child
// of parent; the main dialog calls it in page order.
using SettingPageFactory = std::function<ISettingPage*(int pageIndex, CConfiguratorDlg& dlg, QWidget* parent)>;
SettingPageFactory DefaultSettingPageFactory();

}  // namespace tl
