// The record page (tab 1): resolution, frame rate and quality of the camera,
// the recording mode, audio, the driving log, the normal/event share of the
// card and parking mode, section RECORD of setting.ini; and the data-usage
// calculator. Runs on the user-interface thread.
#pragma once

#include "configurator/SettingPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace tl {

class CConfiguratorDlg;

class CDlgSetHWRec : public CSettingPage, public IConfigPasswordSource {
    Q_OBJECT
public:
    CDlgSetHWRec(CConfiguratorDlg* dlg, QWidget* parent = nullptr);

    void LoadFromProfile(const ProfileFile& ini, const QString& path) override;
    void SaveToProfile(ProfileFile& ini, const QString& path) override;

    QString ConfigPasswordText() const override;

    // Rebuilds the frame-rate list for the selected resolution, keeping the
    // selected rate where the list still allows it.
    void UpdateFpsList();
    void UpdateAudioControls();
    void ApplyRecordType(int type);
    void ShowNormalEventRatio(int ratio);
    void UpdateDrivingLogControls();
    // The calculator button: fills the result label.
    void Calculate();

    // Section RECORD in the order it is written.
    static const PageKey* Keys(std::size_t* count);

protected:
    void LoadCustomKey(const ProfileFile& ini, const PageKey& key) override;
    void SaveCustomKey(ProfileFile& ini, const PageKey& key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    int venderCode() const;

    CConfiguratorDlg* m_dlg;
    QComboBox* m_resolution = nullptr;
    QComboBox* m_fps = nullptr;
    QComboBox* m_quality = nullptr;
    QComboBox* m_diskSize = nullptr;
    QLabel* m_result = nullptr;
    QComboBox* m_recordType = nullptr;
    QLabel* m_preLabel = nullptr;
    QLabel* m_postLabel = nullptr;
    QComboBox* m_pre = nullptr;
    QComboBox* m_post = nullptr;
    QLabel* m_normalLabel = nullptr;
    QLabel* m_eventLabel = nullptr;
    QLineEdit* m_normalShare = nullptr;
    QLineEdit* m_eventShare = nullptr;
    QSlider* m_ratio = nullptr;
    QCheckBox* m_overwrite = nullptr;
    QCheckBox* m_parking = nullptr;
    QCheckBox* m_audio = nullptr;
    QLabel* m_micLabel = nullptr;
    QComboBox* m_micVolume = nullptr;
    QCheckBox* m_panicAudio = nullptr;
    QLabel* m_panicLabel = nullptr;
    QCheckBox* m_drivingLog = nullptr;
    QLabel* m_durationLabel = nullptr;
    QComboBox* m_drivingSize = nullptr;
    QCheckBox* m_drivingOverwrite = nullptr;  // hidden
    QLineEdit* m_password = nullptr;          // hidden; read by the main dialog
};

}  // namespace tl
