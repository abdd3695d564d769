/*
 * Builds the connectivity page and carries its values between the controls and a profile. kNetKeys
 * lists the keys for both directions: load and save pass it to the base class, and keys that need
 * special handling are dealt with in LoadCustomKey and SaveCustomKey. The ENABLE box greys or
 * frees the widgets in m_modem, and the selected service is reported to the main dialog, which
 * sets its service tabs from it. Code changes the service list with its signals blocked, so
 * whoever makes such a change must report the service itself where the tabs have to follow.
 */
#include "DlgSetHWNet.h"

#include "configurator/ConfiguratorApp.h"
#include "configurator/ConfiguratorDlg.h"
#include "configurator/HXEdit.h"
#include "configurator/pages/DlgSetHWSys.h"
#include "configurator/pages/TypingLimit.h"

#include "common/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tl {

namespace {

constexpr const char16_t* kModem = u"3G/LTE";
constexpr const char16_t* kFnq4 = u"FNQ4";

// Order matters on load: NET_ENABLE comes last because its branch in LoadCustomKey reads the
// ENABLE box, which the NET_3G_ENABLE row has to set first.
const PageKey kNetKeys[] = {
    {kModem, u"NET_3G_ENABLE", KeyKind::Check, 0},
    {kModem, u"NET_3G_DIAL", KeyKind::Custom},
    {kModem, u"NET_3G_APN", KeyKind::Custom},
    {kModem, u"NET_3G_USER", KeyKind::Custom},
    {kModem, u"NET_3G_PASS", KeyKind::Custom},
    {kModem, u"NET_3G_AUTH", KeyKind::List, 0},
    {kModem, u"NET_3G_SMSC", KeyKind::Custom},
    {kModem, u"NET_3G_ATWS46", KeyKind::Custom},
    {kFnq4, u"NET_ENABLE", KeyKind::Custom, 0},
};

QString gui(const char* key)
{
    return CSettingPage::LangText(QStringLiteral("GUI"), QLatin1String(key));
}

}  // namespace

const PageKey* CDlgSetHWNet::Keys(std::size_t* count)
{
    *count = std::size(kNetKeys);
    return kNetKeys;
}

CDlgSetHWNet::CDlgSetHWNet(CConfiguratorDlg* dlg, QWidget* parent) : CSettingPage(parent), m_dlg(dlg)
{
    setObjectName(QStringLiteral("CONNECTIVITYTAB"));
    CreateControls();
}

void CDlgSetHWNet::CreateControls()
{
    AddGroup(gui("CONNECTIVITYTYPE"), 15, 15, 590, 345);
    m_enable = AddCheck(QStringLiteral("NET_3G_ENABLE"), gui("ENABLE"), 30, 41, 100, 21);
    m_enable->resize(CaptionWidth(m_enable) + 17 + 20, 21);
    AddHelpIcon(QStringLiteral("NETENABLEINFO"), CaptionWidth(m_enable) + 50 + 20, 47);

    AddGroup(gui("SERVICE"), 30, 70, 560, 60);
    m_modem.push_back(AddLabel(QStringLiteral("TYPE"), 45, 95, 165, 21));
    m_service = AddList(QStringLiteral("NET_ENABLE"), 215, 91, 250, 21);
    m_service->addItem(gui("SDONLY"), 0);
    m_service->addItem(gui("FNQ4"), 3);
    m_modem.push_back(m_service);

    AddGroup(gui("3GLTE"), 30, 135, 560, 210);
    const char* labels[] = {"DIAL", "APN", "USER", "3GPASSWORD", "AUTH", "SMSCENTERNUM"};
    for (int i = 0; i < 6; ++i)
        m_modem.push_back(AddLabel(QLatin1String(labels[i]), 45, 160 + 30 * i, 165, 21));
    auto modemEdit = [this](const char* key, int mode, int maxChars, int y) {
        auto* edit = new CHXEdit;
        edit->m_nMode = mode;
        // The object name is the profile key. LoadCustomKey and SaveCustomKey find the edit by it,
        // so an edit whose name differs from its table row is silently neither loaded nor saved.
        AddEdit(edit, QLatin1String(key), 215, y, 250, 21);
        SetTypingLimit(edit, maxChars);
        m_modem.push_back(edit);
        return edit;
    };
    modemEdit("NET_3G_DIAL", HXEDIT_DIAL, 20, 158);
    modemEdit("NET_3G_APN", HXEDIT_HOSTCHARS, 64, 188);
    modemEdit("NET_3G_USER", HXEDIT_ANY, 20, 218);
    modemEdit("NET_3G_PASS", HXEDIT_ANY, 20, 248)->setEchoMode(QLineEdit::Password);
    QComboBox* auth = AddList(QStringLiteral("NET_3G_AUTH"), 215, 276, 250, 21);
    auth->addItem(QStringLiteral("NONE"), 0);
    auth->addItem(QStringLiteral("CHAP"), 1);
    auth->addItem(QStringLiteral("PAP"), 2);
    m_modem.push_back(auth);
    modemEdit("NET_3G_SMSC", HXEDIT_PHONE, 20, 308);

    connect(m_enable, &QCheckBox::clicked, this, &CDlgSetHWNet::OnEnable);
    // Connected after the items are in: the first addItem moves the index from -1 to 0, which
    // would otherwise run UpdateServiceTabs while the page is still being built.
    connect(m_service, &QComboBox::currentIndexChanged, this, &CDlgSetHWNet::UpdateServiceTabs);
    setMinimumSize(615, 370);
}

void CDlgSetHWNet::LoadFromProfile(const ProfileFile& ini, const QString&)
{
    // A card without NET_3G_ATWS46 gets the default, not the previous card's value.
    m_atws46 = QStringLiteral("0");
    std::size_t count = 0;
    const PageKey* keys = Keys(&count);
    LoadKeys(ini, keys, count);
}

void CDlgSetHWNet::LoadCustomKey(const ProfileFile& ini, const PageKey& key)
{
    const QString section = QString::fromUtf16(key.section);
    const QString name = QString::fromUtf16(key.key);
    if (name == QLatin1String("NET_3G_ATWS46")) {
        m_atws46 = ini.readString(section, name, m_atws46).left(255);
    } else if (name == QLatin1String("NET_ENABLE")) {
        EnableModemControls(m_enable->isChecked());
        const int service = ini.readInt(section, name, key.def);
        ShowSystemPageFields(false);
        {
            const QSignalBlocker block(m_service);
            // The file holds a flag, not the item's data: 1 selects position 1, whose data is 3,
            // and SaveCustomKey turns that 3 back into 1. The tabs are then set once, below.
            m_service->setCurrentIndex(service != 0 ? 1 : 0);
        }
        if (m_dlg)
            m_dlg->SetServiceTabs(ServiceTypeData());
    } else if (auto* edit = findChild<QLineEdit*>(name)) {
        SetEditText(edit, ini.readString(section, name).left(255));
    }
}

void CDlgSetHWNet::SaveCustomKey(ProfileFile& ini, const PageKey& key)
{
    const QString section = QString::fromUtf16(key.section);
    const QString name = QString::fromUtf16(key.key);
    if (name == QLatin1String("NET_3G_ATWS46")) {
        // The kept value is written back for vendor code 11 only; with another code, or without an
        // application object, this page does not touch the key.
        if (g_pConfiguratorApp && g_pConfiguratorApp->VenderCode == 11)
            ini.writeString(section, name, m_atws46);
    } else if (name == QLatin1String("NET_ENABLE")) {
        ini.writeInt(section, name, ServiceTypeData() == 3 ? 1 : 0);
    } else if (auto* edit = findChild<QLineEdit*>(name)) {
        ini.writeString(section, name, edit->text());
    }
}

void CDlgSetHWNet::SaveToProfile(ProfileFile& ini, const QString&)
{
    std::size_t count = 0;
    const PageKey* keys = Keys(&count);
    SaveKeys(ini, keys, count);
}

int CDlgSetHWNet::ServiceTypeData() const
{
    // An empty selection has no item data, so it counts as service 0.
    return m_service->currentIndex() >= 0 ? m_service->currentData().toInt() : 0;
}

void CDlgSetHWNet::EnableModemControls(bool enable)
{
    for (QWidget* w : m_modem)
        w->setEnabled(enable);
    // Disabling also falls back to the first service, SDONLY. With the signal blocked the tabs do
    // not follow by themselves; OnEnable calls UpdateServiceTabs afterwards for that.
    if (!enable) {
        const QSignalBlocker block(m_service);
        m_service->setCurrentIndex(0);
    }
}

void CDlgSetHWNet::OnEnable()
{
    EnableModemControls(m_enable->isChecked());
    UpdateServiceTabs();
}

void CDlgSetHWNet::UpdateServiceTabs()
{
    ShowSystemPageFields(false);
    const int type = ServiceTypeData();
    if (type == 2)
        ShowSystemPageFields(true);
    if (m_dlg)
        m_dlg->SetServiceTabs(type == 1 || type == 2 || type == 3 ? type : 0);
}

void CDlgSetHWNet::ShowSystemPageFields(bool show)
{
    if (!m_dlg)
        return;
    if (auto* sys = dynamic_cast<CDlgSetHWSys*>(m_dlg->page(PAGE_SYSTEM)))
        sys->ShowSystemPageFields(show);
}

}  // namespace tl
