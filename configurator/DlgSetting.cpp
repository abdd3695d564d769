/*
 * Changes the program's language and stores default settings, working through the application
 * object and the main dialog, both held by reference. OK with a changed language first settles
 * unsaved edits, then stores the language, closes this dialog and starts a new program; the main
 * dialog ends only if that start worked. Save Default writes the pages to config/setting.ini under
 * the settings folder.
 */
#include "DlgSetting.h"

#include "ConfigSave.h"
#include "ConfiguratorApp.h"
#include "ConfiguratorDlg.h"

#include "common/LangText.h"
#include "common/MessageBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

namespace tl {

CDlgSetting::CDlgSetting(CConfiguratorApp& app, CConfiguratorDlg& dlg, QWidget* parent)
    : QDialog(parent), m_app(app), m_dlg(dlg)
{
    setObjectName(QStringLiteral("DlgSetting"));
    m_languageLabel = new QLabel(GetLangText(u"GUI", u"LANGUAGE", QStringLiteral("LANGUAGE")), this);
    m_language = new QComboBox(this);
    m_language->setObjectName(QStringLiteral("combo1002"));
    m_language->addItem(GetLangText(u"GUI", u"ENGLISH", QStringLiteral("ENGLISH")), 0);
    m_language->addItem(GetLangText(u"GUI", u"KOREAN", QStringLiteral("KOREAN")), 1);
    // findData gives -1 for a language not in the list, and index -1 leaves the box with nothing
    // selected.
    m_language->setCurrentIndex(m_language->findData(app.LanguageIndex));  // none when neither

    m_saveDefault =
        new QPushButton(GetLangText(u"GUI", u"SAVEDEFAULTSETTING", QStringLiteral("SAVEDEFAULTSETTING")), this);
    m_factory =
        new QPushButton(GetLangText(u"GUI", u"RESETFACTORYSETTING", QStringLiteral("RESETFACTORYSETTING")), this);
    m_factory->hide();  // kept hidden
    m_ok = new QPushButton(GetLangText(u"GUI", u"OK", QStringLiteral("OK")), this);
    m_cancel = new QPushButton(GetLangText(u"GUI", u"CANCEL", QStringLiteral("CANCEL")), this);
    m_ok->setDefault(true);
    setWindowTitle(GetLangText(u"GUI", u"SETTINGS", QStringLiteral("SETTINGS")));

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_languageLabel, 0, 0);
    grid->addWidget(m_language, 0, 1);
    grid->addWidget(m_saveDefault, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(m_ok, &QPushButton::clicked, this, &CDlgSetting::OnApplyLanguage);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_saveDefault, &QPushButton::clicked, this, &CDlgSetting::OnSaveDefault);

    // Both strings are captured by value, so the restart uses the folder known when this dialog
    // was made. A detached process lives on after this one ends.
    const QString program = QCoreApplication::applicationFilePath();
    const QString folder = app.CurrentDir;
    m_restart = [program, folder](const QStringList& args) { return QProcess::startDetached(program, args, folder); };
}

QStringList CDlgSetting::RestartArguments(const QString& shownFile) const
{
    // No file, or the working copy itself, needs no argument. Any other file goes as two separate
    // arguments, --open and the path, so a path with blanks needs no quoting.
    if (shownFile.isEmpty() || SameFilePath(shownFile, ConfigFilePath(m_app.SettingsDir, QStringLiteral("setting.ini"))))
        return {};
    return {QStringLiteral("--open"), shownFile};
}

void CDlgSetting::OnApplyLanguage()
{
    const int old = m_app.LanguageIndex;
    const int index = m_language->currentIndex();
    // The item's data, 0 or 1, is what counts, not its place in the list; no selection gives -1.
    const int chosen = index >= 0 ? m_language->itemData(index).toInt() : -1;
    // The restart would lose what the pages show and no file holds: the
    // user saves it, lets it go, or stays in this language for now.
    QString shownFile = m_dlg.loadedFile();
    // OK without a change of language never asks, since no restart follows and the edits stay on
    // the pages.
    if (chosen != old && m_dlg.hasUnsavedEdits()) {
        const int answer = ShowMessage(GetLangText(u"Message", u"SAVEBEFORERESTART", QStringLiteral("SAVEBEFORERESTART")),
                                       QStringLiteral("Configurator"), MB_YESNOCANCEL | MB_ICONQUESTION, this);
        // Cancel leaves before anything is stored: the language is as before and this dialog stays
        // open.
        if (answer != IDYES && answer != IDNO)
            return;
        if (answer == IDYES) {
            // A save that did not go through stops the change as well, so the edits are not lost
            // to the restart.
            if (!m_dlg.SaveChecked())
                return;
            // The edits are now in the file under SaveTarget, so the new program must open that
            // one. After No, shownFile is still the file loaded earlier, without the edits.
            shownFile = ConfigFilePath(m_dlg.SaveTarget, QStringLiteral("setting.ini"));
        }
    }
    // The choice is stored before the restart, so that the new program can find it.
    m_app.LanguageIndex = chosen;
    m_app.LoadLanguageFile(m_app.LanguageIndex);
    m_app.SaveLanguage();
    accept();
    // Compared with the value read at the top, because LanguageIndex has already been overwritten.
    if (m_app.LanguageIndex == old)
        return;
    ShowMessage(GetLangText(u"Message", u"RESTARTPROGRAM", QStringLiteral("RESTARTPROGRAM")),
                QStringLiteral("Configurator"), MB_OK, this);
    // A new instance shows the new language; this one ends only when the new
    // one has started, otherwise it keeps running and the language follows at
    // the next start.
    if (m_restart && m_restart(RestartArguments(shownFile)))
        m_dlg.done(QDialog::Accepted);
}

void CDlgSetting::OnSaveDefault()
{
    const QString config = QDir::cleanPath(m_app.SettingsDir + QStringLiteral("/config"));
    // The config folder may not exist yet, and the file cannot be written without it.
    QDir().mkpath(config);
    const QString path = config + QStringLiteral("/setting.ini");
    const int answer = ShowMessage(GetLangText(u"Message", u"SAVEDEFAULTSETTING", QStringLiteral("SAVEDEFAULTSETTING")),
                                   GetLangText(u"GUI", u"DRCONFIG", QStringLiteral("DRCONFIG")), MB_YESNOCANCEL, this);
    // No and Cancel both leave the stored defaults as they are.
    if (answer != IDYES)
        return;
    // SavePages reports by text: an empty string means the file was written, anything else is
    // shown to the user below.
    const QString error = m_dlg.SavePages(path);
    m_app.SaveSelfAdj(m_dlg.selfAdjChecked() ? 1 : 0);
    // Shown from the working copy, the values are now in it.
    if (error.isEmpty() && SameFilePath(path, m_dlg.loadedFile()))
        m_dlg.setUnsavedEdits(false);
    // Success says nothing; a failure is never passed over in silence.
    if (!error.isEmpty()) {
        const QString text = GetLangText(u"Message", u"SAVEDEFAULTFAIL", QStringLiteral("SAVEDEFAULTFAIL"));
        ShowMessage(text + QStringLiteral("\n\n") + error, GetLangText(u"GUI", u"DRCONFIG", QStringLiteral("DRCONFIG")),
                    MB_OK, this);
    }
}

}  // namespace tl
