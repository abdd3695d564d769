// The viewer settings dialog: the language, the speed unit and source, the
// time and date formats, deinterlacing, the source of the shown time, smart
// calibration (one edition), the window-layout mode, the sensor graph scales
// and the viewer password. Filled from the viewer settings when first shown;
// OK takes the values back and stores the keys that changed. A language
// change, a password change and the save-layout button take effect at once
// and stay after Cancel. Enter and Escape do nothing: the dialog ends by its
// buttons or the close box. User-interface thread only.
#pragma once

#include "player/shell/ViewerSettingRules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tl {

class CViewerSettings;

// What the dialog needs of the main frame.
class ViewerSettingHost {
public:
    virtual ~ViewerSettingHost() = default;
    virtual CViewerSettings& Settings() = 0;
    // The language file of the settings' LANGUAGE is loaded: the open
    // windows take their texts again.
    virtual void LanguageChanged() = 0;
    // Stores the present window layout as the default layout.
    virtual bool SaveDefaultRects() = 0;
    // Closes the loaded data (the time source or calibration changes).
    virtual void CloseData() = 0;
    // OK took the values: the frame's windows follow them.
    virtual void SettingsApplied() = 0;
};

class CDlgViewerSetting : public QDialog {
    Q_OBJECT
public:
    enum : int {
        // groups, labels, buttons and check boxes
        kViewerGroup = 1221,
        kPasswordGroup = 1296,
        kGraphGroup = 1315,
        kLanguageLabel = 1227,
        kPasswordLabel = 1230,
        kSpeedFormatLabel = 1314,
        kSpeedDisplayLabel = 1316,
        kTimeFormatLabel = 1228,
        kDateFormatLabel = 1249,
        kDeinterlaceLabel = 1254,
        kDisplayTimeLabel = 1561,
        kSmartCalibrationLabel = 1255,
        kAudioGainLabel = 1250,
        kMaxSpeedLabel = 1251,
        kMaxGLabel = 1252,
        kMaxRpmLabel = 1253,
        kPasswordButton = 1304,
        kSaveLayout = 1349,
        kLayoutInterlock = 1351,
        kSoften = 1354,
        // lists and the edit box
        kLanguage = 1161,
        kSpeedUnit = 1105,
        kSpeedSource = 1106,
        kTimeFormat = 1162,
        kDateFormat = 1163,
        kDeinterlace = 1168,
        kDisplayTime = 1560,
        kSmartCalibration = 1169,
        kLayoutType = 1167,
        kGraphMaxG = 1165,
        kGraphMaxRpm = 1166,
        kAudioGain = 1164,
        kMaxSpeed = 1305,
    };

    // host outlives the dialog.
    explicit CDlgViewerSetting(ViewerSettingHost& host, QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // The first showing fills the dialog; later ones change nothing.
    void OnActivate();
    void OnBnClickedOk();
    void OnSelChangeLanguage(int index);
    void OnSelChangeLayout(int index);
    void OnChangePassword();
    void OnSaveLayout();

    QComboBox* List(int id) const;
    QLabel* Label(int id) const;
    QPushButton* Button(int id) const;
    QCheckBox* Check(int id) const;
    QGroupBox* Group(int id) const;
    QLineEdit* MaxSpeedBox() const { return m_maxSpeed; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    bool Initialized() const { return m_bInitialized != 0; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setTexts();
    void setPasswordButtonText();
    void fillList(int id);
    int listValue(int id, int stored) const;

    ViewerSettingHost& m_host;
    int m_bInitialized = 0;
    QLineEdit* m_maxSpeed = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace tl
