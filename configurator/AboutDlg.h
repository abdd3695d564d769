// The configurator's About box: the edition's title, the fixed version lines
// and the edition's notice line.
#pragma once

#include <QDialog>

class QLabel;

namespace tl {

class CConfiguratorApp;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(const CConfiguratorApp& app, QWidget* parent = nullptr);

    // The text of a static by its number (1005, 1006, 1007, 1008, 1074, 1075, 1083).
    QLabel* label(int id) const;
};

}  // namespace tl
