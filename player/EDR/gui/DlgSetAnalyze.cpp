/*
 * Edits the event thresholds in a working copy of the check groups. FillFields turns group 0 into
 * texts and list choices and remembers them in m_shown; ReadFields compares the controls with that
 * memory and writes group 0 back. The settings object itself is changed only in OnClickOk, so
 * leaving by Cancel drops the edits.
 */
#include "DlgSetAnalyze.h"

#include "SetupDialogParts.h"

#include "common/TypingLimit.h"
#include "player/core/ViewerSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tl {

using namespace setupui;

CDlgSetAnalyze::CDlgSetAnalyze(CViewerSettings& settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("CDlgSetAnalyze"));
    setWindowTitle(Text("GUI", "ANALYZESETUP"));
    // Must be copied before FillFields runs at the end of the constructor, which reads group 0
    // from here.
    groups = settings.edr.checkGroups;

    m_gx = List(this, kGxId, GThresholdEntries());
    m_speed = Edit(this, kSpeedId, 3);
    m_speedSeconds = List(this, kSpeedSecondsId, SecondsEntries());
    m_rpm = Edit(this, kRpmId, 4);
    m_rpmSeconds = List(this, kRpmSecondsId, SecondsEntries());
    m_ecoSpeed = Edit(this, kEcoSpeedId, 3);
    m_ecoSeconds = List(this, kEcoSpeedSecondsId, SecondsEntries());
    m_idle = Edit(this, kIdleId, 4);

    const QString speedUnit = SpeedUnitText(settings.useMile);
    auto* grid = new QGridLayout(this);
    // Builds one grid line: caption, value, unit, seconds list and "sec". A unitId of 0 leaves the
    // unit out and a null list leaves the last two columns empty, as in the G threshold row, which
    // has neither.
    auto row = [&](int r, int captionId, const char* key, QWidget* value, int unitId, const QString& unit,
                   QComboBox* seconds) {
        grid->addWidget(Named(new QLabel(Text("GUI", key), this), captionId), r, 0);
        grid->addWidget(value, r, 1);
        if (unitId)
            grid->addWidget(Named(new QLabel(unit, this), unitId), r, 2);
        if (seconds) {
            grid->addWidget(seconds, r, 3);
            grid->addWidget(new QLabel(QStringLiteral("sec"), this), r, 4);
        }
    };
    row(0, 1348, "GSENSORXJUD", m_gx, 0, {}, nullptr);
    row(1, 1251, "SPEEDJUD", m_speed, kSpeedUnitId, speedUnit, m_speedSeconds);
    row(2, 1253, "RPMLIMIT", m_rpm, 1355, QStringLiteral("r/min"), m_rpmSeconds);
    row(3, 1351, "ECOSPEEDJUD", m_ecoSpeed, kEcoSpeedUnitId, speedUnit, m_ecoSeconds);
    row(4, 1352, "IDLETIMEJUD", m_idle, 1356, QStringLiteral("min"), nullptr);

    auto* buttons = OkCancel(this, [this] { OnClickOk(); });
    // The buttons span all five columns used by the rows above.
    grid->addWidget(buttons, 5, 0, 1, 5);
    FillFields();
}

void CDlgSetAnalyze::FillFields()
{
    // m_shown is the reference for finding what the user changed, so it has to be renewed whenever
    // the controls are filled.
    m_shown = ShowAnalyzeForm(groups[0], m_settings.useMile);
    Select(m_gx, m_shown.gx);
    Select(m_speedSeconds, m_shown.speedSeconds);
    Select(m_ecoSeconds, m_shown.ecoSpeedSeconds);
    Select(m_rpmSeconds, m_shown.rpmSeconds);
    SetEditText(m_speed, m_shown.speed);
    SetEditText(m_rpm, m_shown.rpm);
    SetEditText(m_ecoSpeed, m_shown.ecoSpeed);
    SetEditText(m_idle, m_shown.idleMinutes);
}

AnalyzeForm CDlgSetAnalyze::Form() const
{
    AnalyzeForm form;
    form.gx = Selected(m_gx);
    form.speedSeconds = Selected(m_speedSeconds);
    form.ecoSpeedSeconds = Selected(m_ecoSeconds);
    form.rpmSeconds = Selected(m_rpmSeconds);
    form.speed = m_speed->text();
    form.rpm = m_rpm->text();
    form.ecoSpeed = m_ecoSpeed->text();
    form.idleMinutes = m_idle->text();
    return form;
}

void CDlgSetAnalyze::ReadFields()
{
    // The old group goes in as well, because a field whose content still equals m_shown keeps its
    // stored value instead of being read back from its text.
    groups[0] = ReadAnalyzeForm(groups[0], m_shown, Form(), m_settings.useMile);
}

void CDlgSetAnalyze::OnClickOk()
{
    ReadFields();
    // The whole array goes back; ReadFields changed only entry 0, so the others return as they
    // were when the dialog was made.
    m_settings.edr.checkGroups = groups;
    // A failed save is reported but does not undo the step above: the new thresholds stay in force
    // in memory and the dialog still closes.
    if (!m_settings.SaveEDRSettings())
        Message(this, Text("Message", "SETTINGSAVEFAIL") + QStringLiteral("\n") + m_settings.lastError());
    accept();
}

QLineEdit* CDlgSetAnalyze::EditOf(int id) const
{
    // Looks for the decimal id as object name, so 1305 is searched as "1305". The result is null
    // when no line edit carries that name, for instance when the id belongs to a list.
    return findChild<QLineEdit*>(QString::number(id));
}

QComboBox* CDlgSetAnalyze::ListOf(int id) const
{
    return findChild<QComboBox*>(QString::number(id));
}

}  // namespace tl
