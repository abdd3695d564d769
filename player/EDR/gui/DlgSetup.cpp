/*
 * Shows a menu of three buttons, then runs the dialog that was picked. Each button's handler
 * records its choice and closes the menu; RunAnalysisSetup reads the choice once the menu has
 * ended and opens the matching dialog on the same settings.
 */
#include "DlgSetup.h"

#include "DlgSetAnalyze.h"
#include "DlgSetDisplay.h"
#include "DlgSetJudge.h"
#include "SetupDialogParts.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tl {

using namespace setupui;

CDlgSetup::CDlgSetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgSetup"));
    setWindowTitle(Text("GUI", "SETTINGS"));
    auto* column = new QVBoxLayout(this);
    auto add = [&](int id, const char* key, void (CDlgSetup::*handler)()) {
        auto* button = Named(new QPushButton(Text("GUI", key), this), id);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // pick an entry.
        button->setAutoDefault(false);
        button->setMinimumWidth(200);
        connect(button, &QPushButton::clicked, this, handler);
        column->addWidget(button);
    };
    add(kAnalyzeId, "ANALYZESETUP", &CDlgSetup::OnClickAnalyze);
    add(kJudgeId, "JUDGESETUP", &CDlgSetup::OnClickJudge);
    add(kDisplayId, "DISPLAYGRAPH", &CDlgSetup::OnClickDisplay);
}

void CDlgSetup::OnClickAnalyze()
{
    choice = Analyze;
    accept();
}

void CDlgSetup::OnClickJudge()
{
    choice = Judge;
    accept();
}

void CDlgSetup::OnClickDisplay()
{
    choice = Display;
    accept();
}

QPushButton* CDlgSetup::Button(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

void RunAnalysisSetup(CViewerSettings& settings, QWidget* parent)
{
    int choice = CDlgSetup::None;
    {
        CDlgSetup menu(parent);
        menu.exec();  // the choice decides, not the result
        choice = menu.choice;
    }
    switch (choice) {
    case CDlgSetup::Analyze: {
        CDlgSetAnalyze dialog(settings, parent);
        dialog.exec();
        break;
    }
    case CDlgSetup::Judge: {
        CDlgSetJudge dialog(settings, parent);
        dialog.exec();
        break;
    }
    case CDlgSetup::Display: {
        CDlgSetDisplay dialog(settings, parent);
        dialog.exec();
        break;
    }
    // The choice is still None when the menu was closed without a button.
    default: break;
    }
}

}  // namespace tl
