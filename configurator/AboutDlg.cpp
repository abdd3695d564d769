#include "AboutDlg.h"

#include "ConfiguratorApp.h"
#include "VersionTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tl {

namespace {
QString versionLine(const char* key, const QString& value)
{
    return CConfiguratorApp::Text(u"GUI", QString::fromLatin1(key)) + QStringLiteral(" : ") + value;
}
}  // namespace

CAboutDlg::CAboutDlg(const CConfiguratorApp& app, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(CConfiguratorApp::Text(u"GUI", QStringLiteral("CONFIGABOUT")));
    auto add = [this](int id, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("static%1").arg(id));
        return l;
    };
    auto* layout = new QVBoxLayout(this);
    QFont big = font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    QLabel* title = add(1083, AboutTitleLine(app.VenderCode));
    title->setFont(big);
    layout->addWidget(title);
    layout->addWidget(add(1005, versionLine("CONFIGVERSION", ConfiguratorVersionLine())));
    layout->addWidget(add(1007, versionLine("SURPORTFWVERSION", QString::fromLatin1(kSupportedFirmware))));
    layout->addWidget(add(1008, versionLine("PCVERSION", QString::fromLatin1(kConfiguratorVersion))));
    QLabel* greyed = add(1075, versionLine("PCVERSION", QString::fromLatin1(kConfiguratorVersion)));
    greyed->setEnabled(false);
    layout->addWidget(greyed);
    layout->addWidget(add(1006, AboutNoticeLine(app.VenderCode)));
    layout->addWidget(add(1074, QStringLiteral("Copyright (C) the Tracklens authors.")));
    auto* ok = new QPushButton(CConfiguratorApp::Text(u"GUI", QStringLiteral("OK")), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    layout->addLayout(row);
}

QLabel* CAboutDlg::label(int id) const
{
    return findChild<QLabel*>(QStringLiteral("static%1").arg(id));
}

}  // namespace tl
