#include "SettingPage.h"

#include "ConfiguratorApp.h"
#include "ConfiguratorDlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tl {

CSettingPage::CSettingPage(QWidget* parent) : QWidget(parent) {}

void CSettingPage::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

CPlaceholderPage::CPlaceholderPage(int pageIndex, CConfiguratorDlg& dlg, QWidget* parent)
    : CSettingPage(parent), m_dlg(dlg), m_pageIndex(pageIndex)
{
    static const char* const names[PAGE_COUNT] = {"DEVICETAB", "RECORDTAB", "EVENTTAB", "INFOTAB",
                                                  "CONNECTIVITYTAB", "SERVICE", "KVAACCOUNT", "KVAUSER",
                                                  "FNQ4"};
    setObjectName(QString::fromLatin1(names[pageIndex]));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(CConfiguratorApp::Text(u"GUI", QString::fromLatin1(names[pageIndex])).trimmed(), this);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    layout->addWidget(label);
}

void CPlaceholderPage::LoadSetting(QString path)
{
    m_lastLoaded = path;
    // The connectivity page's loader puts the service type's tabs in.
    if (m_pageIndex == PAGE_CONNECTIVITY)
        m_dlg.SetServiceTabs(m_serviceType);
}

SettingPageFactory DefaultSettingPageFactory()
{
    return [](int pageIndex, CConfiguratorDlg& dlg, QWidget* parent) -> ISettingPage* {
        return new CPlaceholderPage(pageIndex, dlg, parent);
    };
}

}  // namespace tl
