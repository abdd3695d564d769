/*
 * Edits the table of judgment limits, one row per item and one column for each of the grades A to
 * D. FillFields shows the stored limits and remembers the texts, and ApplyJudgeSettings checks the
 * texts against them, stores the limits and saves. OK and Export both go through
 * ApplyJudgeSettings, so neither goes on with refused values. Import works the other way: it
 * replaces the settings from a file and fills the table again.
 */
#include "DlgSetJudge.h"

#include "DlgSetPoint.h"
#include "SetupDialogParts.h"

#include "common/TypingLimit.h"
#include "player/EDR/JudgmentFile.h"
#include "player/core/ViewerSettings.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace tl {

using namespace setupui;

namespace {

const QString kFilter = QStringLiteral("ini File (*.ini)");

// Suggests Judgment.ini in the documents folder, or in the home folder when the system names no
// documents folder.
QString StartPath()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents.isEmpty() ? QDir::homePath() : documents).filePath(QStringLiteral("Judgment.ini"));
}

}  // namespace

CDlgSetJudge::CDlgSetJudge(CViewerSettings& settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("CDlgSetJudge"));
    setWindowTitle(Text("GUI", "JUDGESETUP"));
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    const char* letters[] = {"A", "B", "C", "D"};
    for (int b = 0; b < 4; ++b) {
        auto* head = new QLabel(QString::fromLatin1(letters[b]), this);
        head->setAlignment(Qt::AlignCenter);
        // Column 0 is kept for the row labels, so A stands in column 1 and D in column 4.
        grid->addWidget(head, 0, b + 1);
    }
    // Counted apart from r so that the layout's row and the table's row remain independent: r
    // selects the data, gridRow the place on screen.
    int gridRow = 1;
    for (int r = 0; r < kJudgeRows; ++r) {
        const JudgeRow& row = JudgeRows()[std::size_t(r)];
        auto* label = Named(new QLabel(Text("GUI", row.labelKey), this), row.labelId);
        for (int b = 0; b < 4; ++b) {
            QLineEdit* edit = Edit(this, row.editIds[std::size_t(b)], 5);
            edit->setFixedWidth(64);
            edit->setAlignment(Qt::AlignRight);
            // Every edit is entered here, hidden ones included, because FillFields and Texts walk
            // the full table without asking which rows are visible.
            m_edits[std::size_t(r)][std::size_t(b)] = edit;
        }
        if (row.hidden) {
            // The klaxon row is kept, filled and tested, but never seen.
            label->hide();
            label->setEnabled(false);
            for (QLineEdit* edit : m_edits[std::size_t(r)]) {
                edit->hide();
                edit->setEnabled(false);
            }
            // The hidden row's widgets are not put in the grid; its place is used up as an empty
            // strip 8 pixels high.
            grid->setRowMinimumHeight(gridRow++, 8);  // the gap between the speed and the economy rows
            continue;
        }
        grid->addWidget(label, gridRow, 0);
        for (int b = 0; b < 4; ++b)
            grid->addWidget(m_edits[std::size_t(r)][std::size_t(b)], gridRow, b + 1);
        ++gridRow;
    }
    // Extra width goes to the labels, as the edits have a fixed width.
    grid->setColumnStretch(0, 1);

    auto* buttons = new QHBoxLayout;
    // Makes a button, names it by its id and adds it to the row in calling order. A null handler
    // leaves the button unconnected, and the caller ties it up itself, as for Cancel.
    auto button = [&](int id, const char* key, void (CDlgSetJudge::*handler)()) {
        auto* b = Named(new QPushButton(Text("GUI", key), this), id);
        // Without this a push button in a dialog takes over as the default when it has the focus;
        // Enter is meant for OK.
        b->setAutoDefault(false);
        if (handler)
            connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    button(kSetPointId, "SETPOINT", &CDlgSetJudge::OnClickSetPoint);
    button(kExportId, "EXPORT", &CDlgSetJudge::OnClickExport);
    button(kImportId, "IMPORT", &CDlgSetJudge::OnClickImport);
    buttons->addStretch(1);
    QPushButton* ok = button(1, "OK", &CDlgSetJudge::OnClickOk);
    ok->setDefault(true);
    QPushButton* cancel = button(2, "CANCEL", nullptr);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    column->addLayout(buttons);

    // OK and Cancel first, then the A column top to bottom, B, C and D,
    // then Export, Import and Set Point.
    QWidget* previous = cancel;
    setTabOrder(ok, cancel);
    for (int b = 0; b < 4; ++b)
        for (int r = 0; r < kJudgeRows; ++r) {
            // Each call links one pair, so previous must move along with it. The chain runs down a
            // column before going to the next; Qt passes over the hidden edits when tabbing.
            setTabOrder(previous, m_edits[std::size_t(r)][std::size_t(b)]);
            previous = m_edits[std::size_t(r)][std::size_t(b)];
        }
    for (int id : {int(kExportId), int(kImportId), int(kSetPointId)}) {
        // The buttons are looked up by id, which works only after they have been created and named
        // above.
        setTabOrder(previous, Button(id));
        previous = Button(id);
    }

    FillFields();
}

void CDlgSetJudge::FillFields()
{
    // Renews the texts that later edits are compared with, and so must run each time the settings
    // are replaced from outside the table.
    m_shown = ShowJudgeFields(m_settings.edr, m_settings.useMile);
    for (std::size_t r = 0; r < std::size_t(kJudgeRows); ++r)
        for (std::size_t b = 0; b < 4; ++b)
            SetEditText(m_edits[r][b], m_shown[r][b]);
}

JudgeTexts CDlgSetJudge::Texts() const
{
    JudgeTexts texts;
    for (std::size_t r = 0; r < std::size_t(kJudgeRows); ++r)
        for (std::size_t b = 0; b < 4; ++b)
            texts[r][b] = m_edits[r][b]->text();
    return texts;
}

// Returns false, with nothing stored, when a field is refused. Returns true once the limits are in
// the settings, even if saving them failed, since the caller can go on with the values in memory.
bool CDlgSetJudge::ApplyJudgeSettings()
{
    const JudgeOutcome outcome = ReadJudgeFields(m_settings.edr, m_shown, Texts(), m_settings.useMile);
    if (outcome.failure) {
        Message(this, JudgeFailureText(outcome.failure->kind));
        // The failure names a row only, so the focus goes to that row's A column whichever grade
        // was at fault.
        QLineEdit* first = m_edits[std::size_t(outcome.failure->row)][0];
        first->setFocus();
        return false;
    }
    // Takes over the complete settings returned by the check, before the save that writes them
    // out.
    m_settings.edr = outcome.settings;
    // The texts now stand for the stored values: an Export that keeps the
    // dialog open compares later edits with them.
    m_shown = Texts();
    if (!m_settings.SaveEDRSettings())
        Message(this, Text("Message", "SETTINGSAVEFAIL") + QStringLiteral("\n") + m_settings.lastError());
    return true;
}

void CDlgSetJudge::OnClickOk()
{
    if (ApplyJudgeSettings())
        accept();
}

void CDlgSetJudge::OnClickExport()
{
    // The table is applied first so that the file holds what the window shows. This stands even if
    // the user then cancels the file choice: the limits are already stored.
    if (!ApplyJudgeSettings())
        return;
    // A chooser set from outside replaces the file dialog; in both cases an empty path means no
    // file was chosen and is reported as a failed export.
    const QString path = chooseExportPath ? chooseExportPath() : askPath(true);
    if (path.isEmpty()) {
        Message(this, Text("Message", "EXPORTFAIL"));
        return;
    }
    QString error;
    if (!WriteJudgmentFile(path, m_settings.edr, &error)) {
        Message(this, Text("Message", "EXPORTFAIL") + QStringLiteral("\n") + error);
        return;
    }
    Message(this, Text("Message", "EXPORTSUCCESS"));
}

void CDlgSetJudge::OnClickImport()
{
    const QString path = chooseImportPath ? chooseImportPath() : askPath(false);
    if (path.isEmpty()) {
        Message(this, Text("Message", "IMPORTFAIL"));
        return;
    }
    // The present settings go in along with the path, and the outcome is a separate object, so a
    // failed import leaves m_settings as it was.
    const JudgmentImport read = ReadJudgmentFile(path, m_settings.edr);
    if (read.error != JudgmentImportError::None) {
        QString text = Text("Message", "IMPORTFAIL");
        // A refused point gives the most exact reason and comes first; a value that is not a
        // number has its own text, and other errors show the general message alone.
        if (read.refused)
            text += QStringLiteral("\n") + PointFailureText(read.refused->kind);
        else if (read.error == JudgmentImportError::NotANumber)
            text += QStringLiteral("\n") + JudgeFailureText(JudgeFailureKind::Invalid);
        Message(this, text);
        return;
    }
    m_settings.edr = read.settings;
    // Overwrites whatever was typed but not applied. The imported limits are now in memory; this
    // method does not call SaveEDRSettings, which OK and Export do.
    FillFields();
    Message(this, Text("Message", "IMPORTSUCCESS"));
}

void CDlgSetJudge::OnClickSetPoint()
{
    // The point dialog is given the settings as last applied or imported, without edits that are
    // only typed in this table.
    CDlgSetPoint dialog(m_settings.edr, this);
    dialog.exec();
}

QPushButton* CDlgSetJudge::Button(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

// Returns an empty string when the user cancels; the callers depend on that to tell that no path
// was chosen.
QString CDlgSetJudge::askPath(bool save)
{
    QFileDialog dialog(this, Text("GUI", save ? "EXPORT" : "IMPORT"), StartPath(), kFilter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Opening requires a file that exists, while saving must also accept a new name.
    if (!save)
        dialog.setFileMode(QFileDialog::ExistingFile);
    // Completes a name typed without an ending, so "limits" becomes "limits.ini".
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    dialog.selectFile(QStringLiteral("Judgment.ini"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

}  // namespace tl
