// The judgement thresholds: thirteen criteria with four bounds A to D each
// (the klaxon row is kept, tested and stored but never shown). OK tests the
// rows in order and stores all 52 values at once, then saves the analysis
// settings; fields the user did not change keep their stored values. SET
// POINT runs the points and weights dialog; EXPORT and IMPORT exchange the
// judgement configuration with a judgment file. GUI thread only.
#pragma once

#include "player/EDR/EDRSetupRules.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tl {

class CViewerSettings;

class CDlgSetJudge : public QDialog {
    Q_OBJECT
public:
    enum : int { kSetPointId = 1431, kExportId = 1235, kImportId = 1430 };

    explicit CDlgSetJudge(CViewerSettings& settings, QWidget* parent = nullptr);

    // Writes the 52 edits from the settings.
    void FillFields();
    // Tests the rows; on success stores the 52 values and saves the settings.
    // False after the failing row's message (the focus in its A edit).
    bool ApplyJudgeSettings();

    void OnClickOk();
    void OnClickExport();
    void OnClickImport();
    void OnClickSetPoint();

    // The file dialogs; tests put their answers here. An empty path is a
    // cancelled dialog.
    std::function<QString()> chooseExportPath;
    std::function<QString()> chooseImportPath;

    QLineEdit* EditOf(int row, int bound) const { return m_edits[std::size_t(row)][std::size_t(bound)]; }
    QPushButton* Button(int id) const;
    JudgeTexts Texts() const;

private:
    // The Save As (save) or Open dialog for a judgment file; empty when cancelled.
    QString askPath(bool save);

    CViewerSettings& m_settings;
    std::array<std::array<QLineEdit*, 4>, kJudgeRows> m_edits{};
    JudgeTexts m_shown;
};

}  // namespace tl
