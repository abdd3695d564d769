// The configuration password asked for again before a load or a save: ends
// accepted only when the stored number is typed; the close box or Escape
// cancel.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tl {

class CHXEdit;

class CDlgPassword : public QDialog {
    Q_OBJECT
public:
    explicit CDlgPassword(QWidget* parent = nullptr);

    void OnOK();
    CHXEdit* edit() const { return m_edit; }

    int m_nStoredPassword = 0;

private:
    CHXEdit* m_edit;
    QLabel* m_prompt;
    QLabel* m_label;
    QPushButton* m_ok;
};

}  // namespace tl
