/*
 * Builds the whole About box in the constructor and changes nothing afterwards. Text labels come
 * from one local helper that names them "static" plus a number, and label() later finds them by
 * that name, so the two must keep the same pattern. The layout shows them in the order they are
 * added, with the OK button last.
 */
#include "AboutDlg.h"

#include "ConfiguratorApp.h"
#include "VersionTexts.h"

#include "common/LangText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tl {

namespace {
QString versionLine(const QString& label, const QString& value)
{
    return label + QStringLiteral(" : ") + value;
}
}  // namespace

CAboutDlg::CAboutDlg(const CConfiguratorApp& app, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(GetLangText(u"GUI", u"CONFIGABOUT", QStringLiteral("CONFIGABOUT")));
    // Only creates and names the label; the caller must still add it to the layout, or it gets no
    // place in the column.
    auto add = [this](int id, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("static%1").arg(id));
        return l;
    };
    auto* layout = new QVBoxLayout(this);
    QFont big = font();
    big.setBold(true);
    // Relative to the dialog's own font: 10 points become 13.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    QLabel* title = add(1083, AboutTitleLine(app.VenderCode));
    title->setFont(big);
    layout->addWidget(title);
    const QString configVersion = GetLangText(u"GUI", u"CONFIGVERSION", QStringLiteral("CONFIGVERSION"));
    const QString firmware = GetLangText(u"GUI", u"SURPORTFWVERSION", QStringLiteral("SURPORTFWVERSION"));
    const QString pcVersion = GetLangText(u"GUI", u"PCVERSION", QStringLiteral("PCVERSION"));
    const QString pcLine = versionLine(pcVersion, QString::fromLatin1(kConfiguratorVersion));
    layout->addWidget(add(1005, versionLine(configVersion, ConfiguratorVersionLine())));
    layout->addWidget(add(1007, versionLine(firmware, QString::fromLatin1(kSupportedFirmware))));
    layout->addWidget(add(1008, pcLine));
    // Repeats the text of 1008; disabling it is what greys it.
    QLabel* greyed = add(1075, pcLine);
    greyed->setEnabled(false);
    layout->addWidget(greyed);
    layout->addWidget(add(1006, AboutNoticeLine(app.VenderCode)));
    layout->addWidget(add(1074, QStringLiteral("Copyright (C) the Tracklens authors.")));
    auto* ok = new QPushButton(GetLangText(u"GUI", u"OK", QStringLiteral("OK")), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    layout->addLayout(row);
}

QLabel* CAboutDlg::label(int id) const
{
    // For 1005 this looks up "static1005"; a number without a label gives null.
    return findChild<QLabel*>(QStringLiteral("static%1").arg(id));
}

}  // namespace tl
