/*
 * Maps between tab positions and page indexes, which part ways after the fifth tab because the
 * service type decides which pages follow. ServiceTabKeys and PageForTab must agree on each type,
 * since TabForPage relies on both.
 */
#include "TabFrame.h"

namespace tl {

QStringList FixedTabKeys()
{
    return {QStringLiteral("DEVICETAB"), QStringLiteral("RECORDTAB"), QStringLiteral("EVENTTAB"),
            QStringLiteral("INFOTAB"), QStringLiteral("CONNECTIVITYTAB")};
}

QStringList ServiceTabKeys(int serviceType)
{
    switch (serviceType) {
    case 1:
        return {QStringLiteral("SERVICE")};
    case 2:
        return {QStringLiteral("KVAACCOUNT"), QStringLiteral("KVAUSER")};
    case 3:
        return {QStringLiteral("FNQ4")};
    default:
        return {};
    }
}

int PageForTab(int tab, int serviceType)
{
    // Type 2 shows pages 6 and 7 in tabs 5 and 6; type 3 shows page 8 in tab 5.
    if (tab > 4 && serviceType == 2)
        return tab + 1;
    if (tab > 4 && serviceType == 3)
        return tab + 3;
    return tab;
}

int TabForPage(int page, int serviceType)
{
    // Only existing tabs are tried. Otherwise type 0 would report tab 5 for page 5, although it
    // adds no such tab.
    const int tabs = 5 + int(ServiceTabKeys(serviceType).size());
    for (int tab = 0; tab < tabs; ++tab) {
        if (PageForTab(tab, serviceType) == page)
            return tab;
    }
    return -1;
}

QString TabLabel(const QString& text)
{
    return QStringLiteral("   ") + text + QStringLiteral("    ");
}

int SplashStepBeforePage(int page)
{
    switch (page) {
    case PAGE_DEVICE:
        return 1;
    case PAGE_RECORD:
        return 2;
    case PAGE_EVENT:
        return 3;
    case PAGE_SYSTEM:
        return 4;
    case PAGE_CONNECTIVITY:
        return 5;
    case PAGE_USER:
        return 6;
    default:
        return 0;
    }
}

}  // namespace tl
