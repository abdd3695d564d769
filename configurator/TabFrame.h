// The main dialog's tab frame as data: which page a tab shows for the
// connectivity page's service type, and which tabs that service type adds.
#pragma once

#include <QString>
#include <QStringList>

namespace tl {

// The nine setting pages in the order the main dialog creates them.
enum SettingPageIndex : int {
    PAGE_DEVICE = 0,
    PAGE_RECORD = 1,
    PAGE_EVENT = 2,
    PAGE_SYSTEM = 3,
    PAGE_CONNECTIVITY = 4,
    PAGE_NETSERVICE = 5,
    PAGE_EMAIL = 6,
    PAGE_USER = 7,
    PAGE_SERVERSERVICE = 8,
    PAGE_COUNT = 9,
};

// The tabs every run has: GUI keys of tab items 0 to 4.
QStringList FixedTabKeys();

// The GUI keys of the tab items (5, then 6) a service type adds: 1 SERVICE;
// 2 KVAACCOUNT and KVAUSER; 3 FNQ4; anything else none.
QStringList ServiceTabKeys(int serviceType);

// The page a tab item shows: the item itself, except past tab 4 with service
// type 2 (one further) and 3 (three further).
int PageForTab(int tab, int serviceType);

// The tab item that shows a page under a service type, or -1 when no tab does.
int TabForPage(int page, int serviceType);

// A tab text as the tab control shows it: "   %s    ".
QString TabLabel(const QString& text);

// The splash step set just before a page is created (0: none).
int SplashStepBeforePage(int page);

}  // namespace tl
