/*
 * Shows one setting page at a time under a tab bar and moves setting.ini in and out of the pages.
 * InitDialog makes the pages and does the first load, so it has to come before other loads and
 * saves; OpenFile loads again later, and a save passes through SaveChecked, SaveSettings and
 * SavePages in turn. The tabs depend on the service type, so PageForTab and TabForPage translate
 * between tab numbers and CurrentPage. m_loading keeps values set by a load from counting as the
 * user's edits in m_unsavedEdits.
 */
#include "ConfiguratorDlg.h"

#include "AboutDlg.h"
#include "ConfigSave.h"
#include "ConfiguratorApp.h"
#include "DlgSelectMedia.h"
#include "DlgPassword.h"
#include "DlgSetting.h"
#include "DlgWelcome.h"
#include "PasswordRules.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "common/Text.h"
#include "common/Volumes.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tl {

namespace {

void message(QWidget* owner, const QString& text)
{
    ShowMessage(text, QStringLiteral("Configurator"),
                MB_OK, owner);
}

QString configFile(const QString& folder, const char* name)
{
    return ConfigFilePath(folder, QLatin1String(name));
}

}  // namespace

CConfiguratorDlg::CConfiguratorDlg(CConfiguratorApp& app, SettingPageFactory factory, QWidget* parent)
    : QDialog(parent),
      m_app(app),
      m_factory(std::move(factory)),
      m_folderPicker(MakeDefaultFolderPicker()),
      m_volumes(std::make_unique<SystemVolumeProvider>())
{
    setObjectName(QStringLiteral("ConfiguratorDlg"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    m_tab = new QTabBar(this);
    m_tab->setObjectName(QStringLiteral("tab159"));
    m_tab->setExpanding(false);
    m_tab->setDrawBase(true);
    layout->addWidget(m_tab);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    m_pageArea = frame;
    auto* pageGrid = new QGridLayout(frame);
    pageGrid->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(frame, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* id) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(id));
        // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one
        // would then take the Enter key. With this off, Enter stays with Save, made the default
        // below.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_open = button("button1001");
    m_save = button("button1");
    m_setup = button("button1000");
    m_about = button("button1004");
    buttons->addStretch(1);
    m_initSD = button("button1073");
    m_ejectSD = button("button1078");
    m_close = button("button2");
    m_close->hide();  // never shown: the window closes only by its close box
    m_save->setDefault(true);
    layout->addLayout(buttons);

    connect(m_tab, &QTabBar::currentChanged, this, &CConfiguratorDlg::OnTabSelChange);
    connect(m_open, &QPushButton::clicked, this, &CConfiguratorDlg::OnOpen);
    connect(m_save, &QPushButton::clicked, this, &CConfiguratorDlg::OnSave);
    connect(m_setup, &QPushButton::clicked, this, &CConfiguratorDlg::OnSetup);
    connect(m_about, &QPushButton::clicked, this, &CConfiguratorDlg::OnAbout);
    connect(m_initSD, &QPushButton::clicked, this, &CConfiguratorDlg::OnInitSD);
    connect(m_ejectSD, &QPushButton::clicked, this, &CConfiguratorDlg::OnEjectSD);

    resize(720, 600);
}

CConfiguratorDlg::~CConfiguratorDlg() = default;

void CConfiguratorDlg::setSplashStep(int step)
{
    // There is no splash before InitDialog creates it.
    if (!m_welcome)
        return;
    m_welcome->SetStep(step);
    // Lets the splash repaint while the pages are being built. Clicks and keys stay queued, so
    // they cannot reach a half-built window.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CConfiguratorDlg::showPage(int index, bool visible)
{
    // A page the factory did not make is skipped like an index out of range, so callers need no
    // check of their own.
    if (index < 0 || index >= PAGE_COUNT || !m_pages[std::size_t(index)])
        return;
    m_pages[std::size_t(index)]->PageWidget()->setVisible(visible);
}

bool CConfiguratorDlg::InitDialog()
{
    m_welcome = new CDlgWelcome(this);
    m_welcome->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    {
        // Adding the first tab to an empty bar emits currentChanged, which would run
        // OnTabSelChange before any page exists.
        const QSignalBlocker block(m_tab);
        while (m_tab->count() > 0)
            m_tab->removeTab(0);
        for (const QString& key : FixedTabKeys())
            m_tab->addTab(TabLabel(CConfiguratorApp::Text(u"GUI", key)));
        m_tab->setCurrentIndex(0);
    }
    m_open->setText(GetLangText(u"GUI", u"OPEN", QStringLiteral("OPEN")));
    m_save->setText(GetLangText(u"GUI", u"SAVE", QStringLiteral("SAVE")));
    m_close->setText(GetLangText(u"GUI", u"CLOSE", QStringLiteral("CLOSE")));
    m_setup->setText(GetLangText(u"GUI", u"SETTINGS", QStringLiteral("SETTINGS")));
    m_about->setText(GetLangText(u"GUI", u"CONFIGABOUT", QStringLiteral("CONFIGABOUT")));
    m_initSD->setText(GetLangText(u"GUI", u"INITSDCARD", QStringLiteral("INITSDCARD")));
    m_ejectSD->setText(GetLangText(u"GUI", u"EJECTSDCARD", QStringLiteral("EJECTSDCARD")));
    setWindowTitle(GetLangText(u"GUI", u"DRCONFIG", QStringLiteral("DRCONFIG")));

    // The cast holds because the constructor gave the page area a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(m_pageArea->layout());
    for (int i = 0; i < PAGE_COUNT; ++i) {
        if (const int step = SplashStepBeforePage(i))
            setSplashStep(step);
        ISettingPage* page = m_factory ? m_factory(i, *this, m_pageArea) : nullptr;
        m_pages[std::size_t(i)] = page;
        if (!page)
            continue;  // its tab then shows nothing
        // The pages share one grid cell, so switching pages means hiding one and showing another
        // in the same place.
        grid->addWidget(page->PageWidget(), 0, 0);
        page->PageWidget()->hide();
        // Looks for the controls the page has now; one the page creates later would not be
        // watched.
        watchEdits(page->PageWidget());
    }

    CurrentPage = 0;
    setSplashStep(7);
    LoadSource = m_app.SettingsDir;
    // 0 means the prompt was refused at least once, even when a later answer ended the loop in
    // LoadSettings. The dialog is then not run.
    if (LoadSettings(0) == 0) {
        m_welcome->hide();
        return false;
    }
    setSplashStep(8);
    m_welcome->hide();
    showPage(0, true);
    return true;
}

void CConfiguratorDlg::watchEdits(QWidget* page)
{
    // What the user does to a value; loaders change values without these
    // signals, or while m_loading is set.
    const auto edited = [this] {
        // Needed for date fields and sliders, whose change signals also fire when code sets a
        // value. textEdited and activated come from the user alone.
        if (!m_loading)
            m_unsavedEdits = true;
    };
    for (QLineEdit* edit : page->findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textEdited, this, edited);
    for (QComboBox* list : page->findChildren<QComboBox*>())
        connect(list, &QComboBox::activated, this, edited);
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        // A plain push button holds no value, so pressing it is no edit.
        if (button->isCheckable())
            connect(button, &QAbstractButton::clicked, this, edited);
    }
    for (QDateTimeEdit* edit : page->findChildren<QDateTimeEdit*>())
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, edited);
    for (QAbstractSlider* slider : page->findChildren<QAbstractSlider*>())
        connect(slider, &QAbstractSlider::valueChanged, this, edited);
}

int CConfiguratorDlg::serviceType() const
{
    // The page is asked through an interface, not its concrete class. A missing page, or one
    // without the interface, counts as type 0; the two queries below fall back to an empty
    // password and to unchecked in the same way.
    auto* source = dynamic_cast<IServiceTypeSource*>(m_pages[PAGE_CONNECTIVITY]);
    return source ? source->ServiceTypeData() : 0;
}

QString CConfiguratorDlg::configPassword() const
{
    auto* source = dynamic_cast<IConfigPasswordSource*>(m_pages[PAGE_RECORD]);
    return source ? source->ConfigPasswordText() : QString();
}

bool CConfiguratorDlg::selfAdjChecked() const
{
    auto* source = dynamic_cast<ISelfAdjSource*>(m_pages[PAGE_DEVICE]);
    return source && source->SelfAdjChecked();
}

bool CConfiguratorDlg::askPassword(int stored)
{
    // An installed prompt replaces the password dialog altogether.
    if (m_passwordPrompt)
        return m_passwordPrompt(stored);
    CDlgPassword dlg(this);
    dlg.m_nStoredPassword = stored;
    return dlg.exec() == QDialog::Accepted;
}

// Repeats until the loaded file has no password or the prompt is answered. For example, OpenFile
// passes flag 1 and the user refuses: the source becomes SettingsDir, flag 0 and result 0, and the
// second pass reads the working copy. If that has no password, the loop ends and returns 0,
// although the pages now hold valid values.
int CConfiguratorDlg::LoadSettings(int flag)
{
    int result = 1;
    for (;;) {
        // With flag 0 LoadSource is a folder, with any other flag the file itself.
        const QString path = flag == 0 ? configFile(LoadSource, "setting.ini") : LoadSource;
        // SaveSettings compares its target with this path to decide whether to ask before
        // overwriting.
        m_loadedFile = path;
        // The connectivity page's loader puts the service type's tabs in again;
        // the shown page keeps a tab whatever the loaded service type.
        m_tabBeforeLoad = m_tab->currentIndex();
        // The selected tab was stored first because removing tabs can move the selection.
        removeServiceTabs();
        // setting.ini is read once; every page that can takes its values
        // from that one reading.
        ProfileFile ini;
        // A missing or unreadable file gives the defaults; a chosen file
        // that cannot be read (too large, not a file) is said so.
        if (!ini.load(path) && flag != 0)
            message(this, GetLangText(u"Message", u"LOADCONFIGFAIL", QStringLiteral("LOADCONFIGFAIL")) + u'\n' +
                              ini.errorString());
        // Stays set while every page loads, so the signals of date fields and sliders do not mark
        // the new values as edits.
        m_loading = true;
        for (int index : {PAGE_DEVICE, PAGE_RECORD, PAGE_EVENT, PAGE_CONNECTIVITY, PAGE_SERVERSERVICE,
                          PAGE_SYSTEM}) {
            // A page derived from CSettingPage reads from the shared profile; another kind opens
            // the path itself.
            ISettingPage* p = m_pages[std::size_t(index)];
            if (auto* page = dynamic_cast<CSettingPage*>(p))
                page->LoadFromProfile(ini, path);
            else if (p)
                p->LoadSetting(path);
        }
        m_loading = false;
        m_unsavedEdits = false;
        // The service type is known only now that the pages are loaded, so this is where the
        // selected tab is matched to the shown page again.
        reselectShownPage(serviceType(), m_tabBeforeLoad);
        // -1 means no load is running, and SetServiceTabs then goes by the bar's current tab.
        m_tabBeforeLoad = -1;
        const QString password = configPassword();
        if (password.isEmpty())
            return result;
        if (askPassword(WToI(password)))
            return result;
        // Refused: the pages go back to the working copy, and the question
        // comes again until it is answered.
        message(this, GetLangText(u"Message", u"CANCELCONFIG", QStringLiteral("CANCELCONFIG")));
        LoadSource = m_app.SettingsDir;
        flag = 0;
        result = 0;
    }
}

void CConfiguratorDlg::removeServiceTabs()
{
    // Removing the selected tab would emit currentChanged and switch pages in the middle of the
    // rebuild.
    const QSignalBlocker block(m_tab);
    // The first five tabs are fixed and stay; whatever follows belongs to a service type. Going
    // from the end leaves the other indexes unchanged.
    while (m_tab->count() > 5)
        m_tab->removeTab(m_tab->count() - 1);
}

void CConfiguratorDlg::SetServiceTabs(int type)
{
    // During a load LoadSettings has already cut the bar to five tabs, so its current index is at
    // most 4. The index stored before that still tells that, say, tab 6 was selected.
    const int previousTab = m_tabBeforeLoad >= 0 ? m_tabBeforeLoad : m_tab->currentIndex();
    removeServiceTabs();
    {
        const QSignalBlocker block(m_tab);
        for (const QString& key : ServiceTabKeys(type))
            m_tab->addTab(TabLabel(CConfiguratorApp::Text(u"GUI", key)));
    }
    reselectShownPage(type, previousTab);
}

// Keeps the shown page if it has a tab under this type and moves just the selection. Otherwise the
// old tab number is limited to the tabs that remain: with previousTab 6 and six tabs left, tab 5
// is selected and its page replaces the shown one. Signals are blocked, so the page switch is done
// here and not by OnTabSelChange.
void CConfiguratorDlg::reselectShownPage(int type, int previousTab)
{
    const QSignalBlocker block(m_tab);
    int tab = TabForPage(CurrentPage, type);
    if (tab >= 0) {
        m_tab->setCurrentIndex(tab);
        return;
    }
    // The shown page lost its tab: show the page of the tab now selected.
    tab = std::clamp(previousTab, 0, m_tab->count() - 1);
    m_tab->setCurrentIndex(tab);
    const int page = PageForTab(tab, type);
    if (page != CurrentPage) {
        showPage(CurrentPage, false);
        CurrentPage = page;
        showPage(page, true);
    }
}

void CConfiguratorDlg::OnTabSelChange(int tab)
{
    // QTabBar reports -1 when no tab is selected.
    if (tab < 0)
        return;
    const int page = PageForTab(tab, serviceType());
    if (page != CurrentPage) {
        showPage(CurrentPage, false);
        CurrentPage = page;
        showPage(page, true);
    }
    // Runs on each selection of this tab, even when the page was already the current one.
    if (page == PAGE_SERVERSERVICE) {
        if (auto* target = dynamic_cast<IAlarmLabelTarget*>(m_pages[PAGE_SERVERSERVICE]))
            target->UpdateAlarmLabels();
    }
}

void CConfiguratorDlg::OnOpen()
{
    // closeEvent sets this to 1; going on to use the window puts it back to 0.
    ClosingFlag = 0;
    // One file at a time; a folder is never taken for a setting.ini.
    const QString file = m_openFileChooser
                             ? m_openFileChooser()
                             : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                            QStringLiteral("Setting Files (setting.ini)"));
    // An empty name means the chooser was cancelled, and the loaded values stay as they are.
    if (file.isEmpty() || QFileInfo(file).isDir())
        return;
    OpenFile(file);
}

void CConfiguratorDlg::OpenFile(const QString& file)
{
    LoadSource = file;
    // The root of the volume that holds the file: with a card mounted at /media/card, opening
    // /media/card/config/setting.ini gives /media/card.
    EjectPath = QStorageInfo(file).rootPath();
    // The result is not needed here: after a refusal LoadSettings has already put the pages back
    // on the working copy.
    LoadSettings(1);
}

void CConfiguratorDlg::OnSave()
{
    SaveChecked();
}

// The password is settled before a target is chosen, so an invalid or refused one ends the save
// without the save chooser opening. CheckSavePassword fills number for the prompt.
int CConfiguratorDlg::SaveChecked()
{
    int number = 0;
    switch (CheckSavePassword(configPassword(), &number)) {
    case SavePassword::Invalid:
        message(this, GetLangText(u"Message", u"INVALIDPASSWORD", QStringLiteral("INVALIDPASSWORD")));
        return 0;
    case SavePassword::Ask:
        if (!askPassword(number)) {
            message(this, GetLangText(u"Message", u"SAVECONFIGCANCEL", QStringLiteral("SAVECONFIGCANCEL")));
            return 0;
        }
        break;
    case SavePassword::None:
        break;
    }
    const int saved = SaveSettings();
    // A cancelled or failed save leaves the flag alone, so edits still count as unsaved.
    if (saved)
        m_unsavedEdits = false;
    return saved;
}

void CConfiguratorDlg::setFolderPicker(std::unique_ptr<IFolderPicker> picker)
{
    // The chooser holds a reference to the picker: make it anew with the next one.
    delete m_selectMedia;
    m_selectMedia = nullptr;
    m_folderPicker = std::move(picker);
}

void CConfiguratorDlg::setVolumeProvider(std::unique_ptr<VolumeProvider> volumes)
{
    // The chooser was built on the current provider, so it goes before the provider is replaced;
    // selectMedia builds the next one on demand.
    delete m_selectMedia;
    m_selectMedia = nullptr;
    m_volumes = std::move(volumes);
}

// Made on first use and then kept for later saves. If a setter was given a null picker or
// provider, the default one is put in here before the chooser needs it.
CDlgSelectMedia* CConfiguratorDlg::selectMedia()
{
    if (!m_selectMedia) {
        if (!m_folderPicker)
            m_folderPicker = MakeDefaultFolderPicker();
        if (!m_volumes)
            m_volumes = std::make_unique<SystemVolumeProvider>();
        m_selectMedia = new CDlgSelectMedia(*m_volumes, *m_folderPicker, this);
    }
    return m_selectMedia;
}

QString CConfiguratorDlg::SavePages(const QString& path)
{
    // setting.ini is read once and written once: the pages write their keys,
    // in the savers' order, into one profile. A page that saves only through
    // its own SaveSetting finds the file written up to it.
    ProfileFile ini(ValueQuoting::AsGiven);  // the recorder reads setting.ini
    // True while ini holds the file's content plus changes not yet written. Pages of the shared
    // kind that follow each other thus need one load and one write. When a page with its own
    // SaveSetting comes between, flush writes first and clears this, and the next shared page
    // loads the file again with that page's keys in it.
    bool held = false;
    bool readable = true;
    QString error;  // the first failure
    // Keeps the first reason, since later failures often follow from it.
    auto note = [&error](const QString& reason) {
        if (error.isEmpty() && !reason.isEmpty())
            error = reason;
    };
    auto flush = [&] {
        // A profile that no page changed is not written.
        if (held && ini.isModified() && !ini.saveAs(path))
            note(ini.errorString());
        held = false;
    };
    for (int index : {PAGE_DEVICE, PAGE_RECORD, PAGE_EVENT, PAGE_SYSTEM, PAGE_CONNECTIVITY, PAGE_SERVERSERVICE}) {
        ISettingPage* p = m_pages[std::size_t(index)];
        // Discards an error left from an earlier save; the call after the page has saved collects
        // the new one.
        if (p)
            p->TakeSaveError();  // only this save's failures count
        if (auto* settingPage = dynamic_cast<CSettingPage*>(p)) {
            if (!held) {
                // After a failed load held stays false, so the next page of this kind tries the
                // file again.
                readable = ini.load(path);
                held = readable;
                if (!readable)
                    note(ini.errorString());
            }
            if (readable)  // never replace a file that could not be read
                settingPage->SaveToProfile(ini, path);
        } else if (p) {
            // Without this the page would work on a file that lacks the values of the pages before
            // it.
            flush();
            p->SaveSetting(path);
        }
        if (p)
            note(p->TakeSaveError());
    }
    flush();
    // Covers a failed load that gave no reason, so the caller does not take an empty text for
    // success.
    if (!readable && error.isEmpty())
        error = QStringLiteral("%1 could not be read").arg(QDir::toNativeSeparators(path));
    return error;
}

// Chooses the root, checks for write protection, asks before overwriting and writes last, so each
// way out before SaveConfigFolder leaves the target's setting.ini untouched.
int CConfiguratorDlg::SaveSettings()
{
    QString chosen;
    if (m_mediaChooser) {
        chosen = m_mediaChooser();
    } else {
        CDlgSelectMedia* chooser = selectMedia();
        chooser->DoModal();
        chosen = chooser->GetSelectedPath();
    }
    if (chosen.isEmpty()) {
        message(this, GetLangText(u"Message", u"SAVECONFIGCANCEL", QStringLiteral("SAVECONFIGCANCEL")));
        return 0;
    }
    // A write-protected card or a folder on a read-only volume.
    if (m_volumes) {
        const QFileInfo info(chosen);
        // The canonical path resolves symbolic links, so the volume that really holds the folder
        // is checked. It is empty for a path that does not exist, hence the absolute path in that
        // case.
        const QString where = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
        const std::optional<VolumeInfo> volume = VolumeOf(m_volumes->Volumes(), where);
        // A folder whose volume is not found is not treated as protected; the save goes on.
        if (volume && volume->readOnly) {
            message(this, GetLangText(u"Message", u"WRITEPROTECTEDMEDIA", QStringLiteral("WRITEPROTECTEDMEDIA")));
            return 0;
        }
    }
    // Set once the medium is accepted, before the overwrite question; a later eject thus refers to
    // the chosen root.
    SaveTarget = chosen;
    EjectPath = chosen;
    const QString target = configFile(chosen, "setting.ini");
    // Saving back to the file the pages came from needs no question.
    bool replace = false;
    // With the pages loaded from /media/card/config/setting.ini and /media/card chosen, both paths
    // name the same file and no question is asked. Another existing setting.ini needs a Yes, and
    // just that answer sets replace.
    if (QFileInfo::exists(target) && !SameFilePath(target, m_loadedFile)) {
        if (ShowMessage(GetLangText(u"Message", u"OVERWRITE", QStringLiteral("OVERWRITE")), QStringLiteral("Configurator"), MB_YESNO, this) != IDYES) {
            message(this, GetLangText(u"Message", u"SAVECONFIGCANCEL", QStringLiteral("SAVECONFIGCANCEL")));
            return 0;
        }
        replace = true;
    }
    // SavePages writes to the path the callback receives and must not assume it is target.
    const ConfigSaveResult saved = SaveConfigFolder(chosen, replace, [this](const QString& path) { return SavePages(path); });
    if (!saved.ok) {
        message(this, GetLangText(u"Message", u"SAVECONFIGFAIL", QStringLiteral("SAVECONFIGFAIL")) + QStringLiteral("\n\n") + saved.error);
        return 0;
    }
    message(this, GetLangText(u"Message", u"SAVECONFIGOK", QStringLiteral("SAVECONFIGOK")));
    return 1;
}

void CConfiguratorDlg::OnSetup()
{
    CDlgSetting dlg(m_app, *this, this);
    dlg.exec();
}

void CConfiguratorDlg::OnAbout()
{
    ClosingFlag = 0;
    CAboutDlg dlg(m_app, this);
    dlg.exec();
}

void CConfiguratorDlg::OnInitSD()
{
    ClosingFlag = 0;
    // The window just announces the request; the work is done by whoever is connected to the
    // signal, as for eject below.
    emit initSDRequested();
}

void CConfiguratorDlg::OnEjectSD()
{
    emit ejectSDRequested();
}

void CConfiguratorDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape never closes the configurator, wherever the focus is.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the key here keeps QDialog from turning it into reject(), which would end the
        // dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CConfiguratorDlg::closeEvent(QCloseEvent* event)
{
    // The pages' value checks stay quiet from here on; nothing is saved or asked.
    ClosingFlag = 1;
    // The base class rejects the dialog, which ends exec() in InitInstance.
    QDialog::closeEvent(event);
}

}  // namespace tl
