// The prompt for a four-digit code: the viewer password at start-up and the
// code a protected recording carries. The entry is a password-style box that
// takes digits only; OK ends the prompt only when the check function accepts
// the code, a wrong or invalid code shows its message and empties the box,
// and Escape or the close box cancel. It stores nothing. The prompt stays on
// top and has no caption. User-interface thread only.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tl {

class CDlgPassword : public QDialog {
    Q_OBJECT
public:
    enum : int { kEntry = 1177, kInputLabel = 1231, kPasswordLabel = 1232 };

    // parent: the application's main window while it runs (may be null).
    explicit CDlgPassword(QWidget* parent = nullptr);

    // The code the entry must be: true when the number is the expected one.
    void SetCheck(std::function<bool(int)> isExpected) { m_isExpected = std::move(isExpected); }
    // The check for a fixed code (a recording's password).
    void SetPassword(int code);

    // Runs the prompt: QDialog::Accepted only after the right code.
    int DoModal() { return exec(); }

    void OnBnClickedOk();

    QLineEdit* Entry() const { return m_entry; }
    QPushButton* OkButton() const { return m_ok; }
    QLabel* Label(int id) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<bool(int)> m_isExpected;
    QLineEdit* m_entry = nullptr;
    QPushButton* m_ok = nullptr;
};

// Asks for the code through CDlgPassword; true when the right code was typed.
bool AskForCode(QWidget* parent, std::function<bool(int)> isExpected);

}  // namespace tl
