/*
 * Builds two small windows: a dialog whose OK and Cancel buttons end it as accepted or rejected,
 * and a frameless tool window of fixed initial size that gets no controls here.
 */
#include "player/shell/DlgPlayOption.h"

#include "common/LangText.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tl {

CDlgPlayOption::CDlgPlayOption(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PlayOption"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The standard buttons would otherwise carry Qt's own texts instead of those from GetLangText.
    buttons->button(QDialogButtonBox::Ok)->setText(GetLangText(u"GUI", u"OK", QStringLiteral("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(GetLangText(u"GUI", u"CANCEL", QStringLiteral("CANCEL")));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buttons);
}

CDlgAudioSet::CDlgAudioSet(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("AudioSet"));
    resize(120, 40);
}

}  // namespace tl
