// The points and weights: the points each grade A to E earns in the eight
// safety and eight economy criteria (the klaxon row kept but never shown),
// each criterion's weight in its score, and the lowest total scores of the
// grades A to D. A weight column's sum is shown again when a weight box
// loses the focus. OK tests every row, both weight columns and the bounds,
// and stores the 100 values into the analysis settings in memory (the
// judgement dialog's OK saves them). GUI thread only.
#pragma once

#include "player/EDR/EDRSetupRules.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;

namespace tl {

class CDlgSetPoint : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSetPoint(EDRSettings& settings, QWidget* parent = nullptr);

    void FillFields();
    // Tests the boxes; stores the 100 values when all pass. False after the
    // first failure's message.
    bool ApplyPointSettings();
    void OnClickOk();
    void OnKillFocusEconomyWeight();
    void OnKillFocusSafetyWeight();

    // A box by its id (point, weight, bound and sum boxes).
    QLineEdit* Box(int id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The settings with the boxes' values in their 100 fields.
    EDRSettings fromBoxes() const;
    void showSum(bool safety);

    EDRSettings& m_settings;
    std::array<std::array<QLineEdit*, 5>, kPointRows> m_points{};
    std::array<QLineEdit*, kPointRows> m_weights{};
    std::array<QLineEdit*, 4> m_bounds{};
    QLineEdit* m_safetySum = nullptr;
    QLineEdit* m_economySum = nullptr;
};

}  // namespace tl
