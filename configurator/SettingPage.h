// The recorder setting pages as the main dialog sees them: one interface to
// load and save a setting.ini, and the few capabilities the main dialog asks
// of particular pages. The pages themselves are built one by one; until a
// page exists, a placeholder that loads and saves nothing stands in its tab.
#pragma once

#include "TabFrame.h"

#include <QString>
#include <QWidget>

#include <functional>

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

// The shared base of the pages: a child widget of the main dialog that
// swallows Esc and Enter, so that neither closes nor triggers anything.
class CSettingPage : public QWidget, public ISettingPage {
    Q_OBJECT
public:
    explicit CSettingPage(QWidget* parent = nullptr);
    QWidget* PageWidget() override { return this; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A page not built yet: shows its tab's name, loads and saves nothing.
class CPlaceholderPage : public CSettingPage, public IServiceTypeSource, public IConfigPasswordSource,
                         public ISelfAdjSource, public IAlarmLabelTarget {
    Q_OBJECT
public:
    CPlaceholderPage(int pageIndex, CConfiguratorDlg& dlg, QWidget* parent = nullptr);

    void LoadSetting(QString path) override;
    void SaveSetting(QString) override {}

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
