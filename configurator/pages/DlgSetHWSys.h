// The system and time page (tab 3): daylight saving, the zone offset, GPS
// time synchronisation, a manual clock setting (time.ini), the speed unit,
// automatic formatting and the identity files vehicleid.ini and sdid.ini;
// section SYSTEM of setting.ini and the fixed SYSLOG and CONFIG sections.
// Runs on the user-interface thread.
#pragma once

#include "configurator/SettingPage.h"
#include "configurator/pages/PageRules.h"

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace tl {

class CConfiguratorDlg;

class CDlgSetHWSys : public CSettingPage {
    Q_OBJECT
public:
    CDlgSetHWSys(CConfiguratorDlg* dlg, QWidget* parent = nullptr);

    void LoadFromProfile(const ProfileFile& ini, const QString& path) override;
    void SaveToProfile(ProfileFile& ini, const QString& path) override;

    void EnableDstControls(bool enable);
    void OnDstEnable();
    void OnManualTimeSet();
    void OnPcTimeSync();
    void OnSpeedUnitChange();
    // The service type 2 fields the connectivity page shows or hides.
    void ShowSystemPageFields(bool show);

    // Where the PC's zone rules come from (tests give fixed ones).
    void setZoneRulesSource(std::function<ZoneRules()> source) { m_zoneRules = std::move(source); }
    // The PC's local time, used when no time.ini exists (tests fix it).
    void setClock(std::function<SYSTEMTIME()> clock) { m_clock = std::move(clock); }

    // Section SYSTEM (and the fixed sections) in the order they are written.
    static const PageKey* Keys(std::size_t* count);
    // VENDOR_OPTION of an edition.
    static int VendorOptionFor(int venderCode);

protected:
    void LoadCustomKey(const ProfileFile& ini, const PageKey& key) override;
    void SaveCustomKey(ProfileFile& ini, const PageKey& key) override;

private:
    void CreateControls();
    void selectOffset(int minutesEast);
    void loadTimeFile(const QString& settingPath);
    void saveTimeFile(const QString& settingPath);
    void setDstLists(int row, const DstRule& rule);
    DstRule dstLists(int row) const;

    CConfiguratorDlg* m_dlg;
    std::function<ZoneRules()> m_zoneRules;
    std::function<SYSTEMTIME()> m_clock;

    QCheckBox* m_dstEnable = nullptr;
    QPushButton* m_pcSync = nullptr;
    std::vector<QWidget*> m_dstWidgets;             // headings, labels and lists
    std::array<std::array<QComboBox*, 4>, 2> m_dst{};  // start, end: month, week, day, hour
    QComboBox* m_offsetHour = nullptr;
    QComboBox* m_offsetMinute = nullptr;
    QCheckBox* m_gpsSyncBox = nullptr;  // hidden
    QComboBox* m_gpsSync = nullptr;
    QCheckBox* m_manualTime = nullptr;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
    QComboBox* m_speedUnit = nullptr;
    QCheckBox* m_sdFormat = nullptr;  // hidden
    QCheckBox* m_autoFormat = nullptr;
    QLineEdit* m_vehicleId = nullptr;
    QLineEdit* m_sdId = nullptr;
    std::vector<QWidget*> m_serviceFields;

    // TIME_OFFSET as loaded or as the PC's zone gave it; the lists show it
    // as well as they can (they have no -0:30, nor hours past +13). It is
    // written back unless the user picked an hour or minute since.
    int m_offsetMinutes = 0;
    bool m_offsetPicked = false;
};

}  // namespace tl
