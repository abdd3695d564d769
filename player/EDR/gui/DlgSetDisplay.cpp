/*
 * Edits the scales of the graphs and the length of the zoom window. The constructor shows the
 * stored values and keeps that form in m_shown. On OK the current form is checked against it, and
 * the settings are touched only when the check refuses nothing. There is no working copy: until
 * then the edits exist only in the controls.
 */
#include "DlgSetDisplay.h"

#include "SetupDialogParts.h"

#include "common/TypingLimit.h"
#include "player/core/ViewerSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tl {

using namespace setupui;

CDlgSetDisplay::CDlgSetDisplay(CViewerSettings& settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("CDlgSetDisplay"));
    setWindowTitle(Text("GUI", "DISPLAYGRAPH"));
    auto* column = new QVBoxLayout(this);

    // The controls belong to the group box, not directly to the dialog; EditOf and ListOf still
    // find them because findChild searches through all levels.
    auto* scales = Named(new QGroupBox(Text("GUI", "DISPLAYGRAPH"), this), 1338);
    auto* grid = new QGridLayout(scales);
    m_speed = Edit(scales, kSpeedId, 3);
    m_gScale = List(scales, kGScaleId, GScaleEntries());
    m_rpm = Edit(scales, kRpmId, 4);
    grid->addWidget(Named(new QLabel(Text("GUI", "MAXSPEED"), scales), 1251), 0, 0);
    grid->addWidget(m_speed, 0, 1);
    grid->addWidget(Named(new QLabel(SpeedUnitText(settings.useMile), scales), kSpeedUnitId), 0, 2);
    grid->addWidget(Named(new QLabel(Text("GUI", "MAXGSENSOR"), scales), 1252), 1, 0);
    grid->addWidget(m_gScale, 1, 1);
    grid->addWidget(Named(new QLabel(Text("GUI", "MAXRPM"), scales), 1253), 2, 0);
    grid->addWidget(m_rpm, 2, 1);
    column->addWidget(scales);

    auto* zoomFrame = Named(new QGroupBox(Text("GUI", "ZOOMWINDOW"), this), 1337);
    auto* zoomRow = new QGridLayout(zoomFrame);
    m_zoom = List(zoomFrame, kZoomId, ZoomMinuteEntries());
    zoomRow->addWidget(Named(new QLabel(Text("GUI", "DISPLAYTIME"), zoomFrame), 1364), 0, 0);
    zoomRow->addWidget(m_zoom, 0, 1);
    column->addWidget(zoomFrame);

    auto* buttons = OkCancel(this, [this] { OnClickOk(); });
    column->addWidget(buttons);

    // Kept before the controls are filled: OnClickOk needs it to tell an edited field from an
    // untouched one.
    m_shown = ShowDisplayForm(settings.edr, settings.useMile);
    Select(m_gScale, m_shown.gScale);
    Select(m_zoom, m_shown.zoomMinutes);
    SetEditText(m_speed, m_shown.speed);
    SetEditText(m_rpm, m_shown.rpm);
}

DisplayForm CDlgSetDisplay::Form() const
{
    // The values are matched by position: G scale, zoom minutes, speed, RPM. The last two are both
    // texts, so swapping them would compile without complaint.
    return {Selected(m_gScale), Selected(m_zoom), m_speed->text(), m_rpm->text()};
}

bool CDlgSetDisplay::OnClickOk()
{
    // The check yields either a refused field or a full set of values, and nothing has been stored
    // at this point.
    const DisplayOutcome outcome = ReadDisplayForm(m_settings.edr, m_shown, Form(), m_settings.useMile);
    if (outcome.refused) {
        Message(this, Text("Message", "GRAPHSCALEBELOW1"));
        // Puts the cursor in the refused field with its text selected, so typing replaces it at
        // once.
        QLineEdit* edit = *outcome.refused == DisplayField::Speed ? m_speed : m_rpm;
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    // Reached only when both scales passed, so the four values are stored together or not at all.
    StoreDisplayValues(m_settings.edr, outcome.values);
    if (!m_settings.SaveEDRSettings())
        Message(this, Text("Message", "SETTINGSAVEFAIL") + QStringLiteral("\n") + m_settings.lastError());
    accept();
    // True means the values were accepted and stored in memory, even if writing them to disk
    // failed and was reported.
    return true;
}

QLineEdit* CDlgSetDisplay::EditOf(int id) const
{
    // Null when no line edit has this id as its object name.
    return findChild<QLineEdit*>(QString::number(id));
}

QComboBox* CDlgSetDisplay::ListOf(int id) const
{
    return findChild<QComboBox*>(QString::number(id));
}

}  // namespace tl
