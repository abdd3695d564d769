/*
 * Builds the about box with its version, rights and device pages. The constructor makes the
 * widgets and leaves the page texts blank; OnInitDialog adds the tabs and fills in the texts once,
 * called by DoModal or by the first showEvent. The device page becomes a tab only when
 * LoadDeviceInfo could open both of its files on the card. Labels carry their numeric id as object
 * name, and Line finds them by it.
 */
#include "player/shell/AboutDlg.h"

#include "player/shell/DialogPlacement.h"
#include "common/FileIo.h"
#include "common/LangText.h"
#include "common/Profile.h"
#include "common/Text.h"
#include "player/core/ViewerSettings.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#ifndef TL_PLAYER_VERSION
#define TL_PLAYER_VERSION "0.0.0"
#endif

namespace tl {

namespace {

QString line(const QString& label, const QString& value)
{
    return QStringLiteral("%1 : %2").arg(label, value);
}

// device_info/<name> of the card, the names found in any case.
QString deviceFile(const QString& cardRoot, const QString& name)
{
    const QString folder = FindFileNoCase(cardRoot, QStringLiteral("device_info"));
    if (folder.isEmpty())
        return {};
    return FindFileNoCase(folder, name);
}

QString makerLine(int vendor)
{
    const ViewerEdition edition = EditionForVendor(vendor);
    // Trimming drops the joining space when one of the two words is empty.
    QString text = (edition.vendorWord + u' ' + edition.modelWord).trimmed();
    if (!edition.webAddress.isEmpty())
        text += QStringLiteral("  ") + edition.webAddress;
    return text;
}

}  // namespace

QString PlayerVersion()
{
    QStringList parts = QString::fromLatin1(TL_PLAYER_VERSION).split(u'.');
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    QStringList numbers;
    for (int i = 0; i < 4; ++i)
        numbers << QString::number(parts[i].toInt());
    return numbers.join(u'.');
}

CAboutDlg::CAboutDlg(int vendor, const QString& cardRoot, QWidget* parent)
    : QDialog(parent), m_vendor(vendor), m_cardRoot(cardRoot), m_playerVersion(PlayerVersion())
{
    setObjectName(QStringLiteral("AboutDlg"));
    KeepTitleBarOnScreen(this);
    // The id as object name is what Line searches for; a label made without it would not be found.
    auto named = [](QLabel* l, int id) {
        l->setObjectName(QString::number(id));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QString::number(kTabs));

    m_versionPage = new QWidget(m_tabs);
    auto* versionRow = new QHBoxLayout(m_versionPage);
    auto* icon = new QLabel(m_versionPage);
    icon->setObjectName(QString::number(kIcon));
    QIcon appIcon = QApplication::windowIcon();
    if (appIcon.isNull())
        appIcon = style()->standardIcon(QStyle::SP_ComputerIcon);
    icon->setPixmap(appIcon.pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    versionRow->addWidget(icon);
    auto* versionLines = new QVBoxLayout;
    for (int id : {kVersionLine, kRecorderLine, kMakerLine, kRightsLine})
        versionLines->addWidget(named(new QLabel(m_versionPage), id));
    versionLines->addStretch(1);
    versionRow->addLayout(versionLines, 1);

    m_list = new QListWidget(m_tabs);
    m_list->setObjectName(QString::number(kRightsList));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);

    m_devicePage = new QWidget(m_tabs);
    auto* deviceLines = new QVBoxLayout(m_devicePage);
    deviceLines->addWidget(named(new QLabel(m_devicePage), kDeviceIdLine));
    deviceLines->addWidget(named(new QLabel(m_devicePage), kImeiLine));
    deviceLines->addStretch(1);
    // The page is a child of m_tabs but may never become a tab; hidden explicitly, it does not
    // show up over the tabs when no device information is found.
    m_devicePage->hide();

    auto* ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(560, 320);
}

// The search covers the whole tree below the dialog, so it also finds the labels of the device
// page before that page is a tab. An unknown id gives null.
QLabel* CAboutDlg::Line(int id) const
{
    return findChild<QLabel*>(QString::number(id));
}

int CAboutDlg::DoModal()
{
    // Filled in before exec; the showEvent that exec causes then returns at the flag, so the work
    // is done once.
    OnInitDialog();
    return exec();
}

void CAboutDlg::showEvent(QShowEvent* event)
{
    // Covers a box opened with show() instead of DoModal.
    OnInitDialog();
    QDialog::showEvent(event);
}

void CAboutDlg::OnInitDialog()
{
    // A second run would add the tabs again. It also means that m_strRecorderVersion and the
    // language texts are read on the first run only: a later change does not reach the box.
    if (m_initialized)
        return;
    m_initialized = true;
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("1")))
        ok->setText(GetLangText(u"GUI", u"OK", QStringLiteral("OK")));

    m_tabs->addTab(m_versionPage, GetLangText(u"GUI", u"VERSIONINFO", QStringLiteral("VERSIONINFO")));
    m_tabs->addTab(m_list, GetLangText(u"GUI", u"RIGHTINFO", QStringLiteral("RIGHTINFO")));
    if (LoadDeviceInfo() != -1)
        m_tabs->addTab(m_devicePage, GetLangText(u"GUI", u"DEVICE", QStringLiteral("DEVICE")));
    m_tabs->setCurrentIndex(0);
    setWindowTitle(GetLangText(u"ToolTip", u"ABOUT", QStringLiteral("ABOUT")));

    // The card's version file ends its line; the box shows the text alone.
    const QString recorderVersion = m_strRecorderVersion.trimmed();
    // Vendor 11 gets fixed English labels and its own product wording; for other vendors the
    // labels come from the language texts, with an English default.
    if (m_vendor == 11) {
        Line(kVersionLine)->setText(line(QStringLiteral("Analysis Software Version"), m_playerVersion));
        Line(kRecorderLine)->setText(line(QStringLiteral("ZR5 Firmware Version"), recorderVersion));
    } else {
        Line(kRecorderLine)
            ->setText(line(GetLangText(u"GUI", u"DRVERSION", QStringLiteral("Recorder Version")), recorderVersion));
        Line(kVersionLine)
            ->setText(line(GetLangText(u"GUI", u"PCVERSION", QStringLiteral("Tracklens Version")), m_playerVersion));
    }
    Line(kMakerLine)->setText(makerLine(m_vendor));
    Line(kRightsLine)->setText(QStringLiteral("Copyright (C) the Tracklens authors."));

    m_list->clear();
    // Empty entries stand as blank lines between the blocks.
    const QStringList rights = {
        QString(),
        GetLangText(u"RIGHTS", u"W1", QStringLiteral("Warning")),
        GetLangText(u"RIGHTS", u"W2", QStringLiteral("This program and its recordings are protected by copyright law.")),
        GetLangText(u"RIGHTS", u"W3",
                    QStringLiteral("Copying or distributing them without permission may be prosecuted.")),
        QString(),
        GetLangText(u"RIGHTS", u"C1", QStringLiteral("Credits")),
        GetLangText(u"RIGHTS", u"C2", QStringLiteral("Video decoding uses FFmpeg, licensed under the LGPL.")),
        QStringLiteral("The LGPL licence text is in /usr/share/common-licenses/LGPL-2.1."),
        QStringLiteral("JPEG encoding: the Independent JPEG Group's library, through Qt."),
        GetLangText(u"RIGHTS", u"C3", QStringLiteral("Packaged with the standard tools of the distribution.")),
        GetLangText(u"RIGHTS", u"C4", QStringLiteral("Korean text uses the Nanum fonts, licensed under the SIL Open Font License.")),
        QString(),
    };
    m_list->addItems(rights);
}

// Returns 1 when both files could be opened and -1 otherwise. The labels are set only at the end,
// so a failure on the way does not leave one filled and the other blank.
int CAboutDlg::LoadDeviceInfo()
{
    if (m_cardRoot.isEmpty())
        return -1;
    // Card files are opened only when they are regular files.
    QFile drid;
    const QString dridPath = deviceFile(m_cardRoot, QStringLiteral("drid.ini"));
    if (dridPath.isEmpty() || !OpenRegularFile(drid, dridPath))
        return -1;
    // At most 255 bytes are used, and whatever follows a zero byte is cut off, so AB12, a zero
    // byte and xyz give AB12.
    QByteArray bytes = drid.read(255);
    drid.close();
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        bytes.truncate(zero);
    const QString deviceId = QString::fromLocal8Bit(bytes).trimmed();

    const QString dmiPath = deviceFile(m_cardRoot, QStringLiteral("dmi.ini"));
    QFile dmi;
    // The file is opened here only as a test; the value itself is then read through the path by
    // GetPrivateProfileString.
    if (dmiPath.isEmpty() || !OpenRegularFile(dmi, dmiPath))
        return -1;
    dmi.close();
    // Without an IMEI key the value is empty, yet the result is still 1 and the tab appears.
    const QString imei = GetPrivateProfileString(u"DMI", u"IMEI", QString(), dmiPath).left(255);

    Line(kDeviceIdLine)->setText(QStringLiteral("DR ID : ") + deviceId);
    Line(kImeiLine)->setText(QStringLiteral("IMEI : ") + imei);
    return 1;
}

}  // namespace tl
