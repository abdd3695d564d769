// The analysis settings menu of the drive list's SETUP button: three
// entries, the event thresholds, the judgement thresholds and the graph
// display. The dialog only records the choice; RunAnalysisSetup runs the
// chosen dialog after it. GUI thread only.
#pragma once

#include <QDialog>

class QPushButton;

namespace tl {

class CViewerSettings;

class CDlgSetup : public QDialog {
    Q_OBJECT
public:
    enum : int { kAnalyzeId = 1309, kJudgeId = 1313, kDisplayId = 1310 };
    enum Choice : int { None = 0, Analyze = 1, Judge = 2, Display = 3 };

    explicit CDlgSetup(QWidget* parent = nullptr);

    int choice = None;

    void OnClickAnalyze();
    void OnClickJudge();
    void OnClickDisplay();
    QPushButton* Button(int id) const;
};

// Runs the menu with parent as its parent, then the chosen dialog, each
// modal; closing the menu without a choice runs nothing. The settings are
// the viewer settings holding the analysis settings (saved on each OK).
void RunAnalysisSetup(CViewerSettings& settings, QWidget* parent);

}  // namespace tl
