// Sets, changes or removes the viewer password. With a password stored the
// current code is asked first; two empty new boxes remove the password; the
// new code and its confirmation must agree. The new state is stored at once
// (a salted verifier, or "0"). Enter and Escape do nothing: the dialog ends
// by its buttons or the close box. User-interface thread only.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tl {

class CViewerSettings;

class CDlgSetPassword : public QDialog {
    Q_OBJECT
public:
    enum : int {
        kOldCode = 1297,
        kNewCode = 1298,
        kConfirmCode = 1299,
        kOldLabel = 1300,
        kNewLabel = 1301,
        kConfirmLabel = 1302,
        kInputLabel = 1303,
    };

    // settings outlives the dialog.
    explicit CDlgSetPassword(CViewerSettings& settings, QWidget* parent = nullptr);

    // QDialog::Accepted after the password was stored (set, changed or
    // removed), Rejected after Cancel or the close box.
    int DoModal() { return exec(); }

    void OnBnClickedOk();
    // Texts and the old-code box by the stored password (every showing).
    void OnActivate();

    QLineEdit* Box(int id) const;
    QLabel* Label(int id) const;
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    bool NoOldPassword() const { return m_bNoOldPassword != 0; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CViewerSettings& m_settings;
    int m_bNoOldPassword = 0;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace tl
