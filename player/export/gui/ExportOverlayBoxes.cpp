/*
 * Shows the overlay choices as a grid of check boxes and converts between ticks and a bit set. One
 * table drives it: the constructor makes a box per row of kBoxes and records it with its bit in
 * m_boxes, the list that SetItems, Items and Box walk. The two free functions serve the export
 * dialogs: one wraps the boxes in a group and ticks the saved choice, the other copies titles and
 * formats from the settings into a stamp context.
 */
#include "player/export/gui/ExportOverlayBoxes.h"

#include "common/LangText.h"
#include "player/core/ViewerSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace tl {

namespace {

struct BoxSpec {
    OverlayItem bit;
    int id;
    const char16_t* caption;  // GUI key; null: the literal "RPM"
};

// In the order the boxes are laid out, two columns.
constexpr BoxSpec kBoxes[] = {
    {kOverlayVehicleId, 1080, u"VEHICLEID"},   {kOverlayUserId, 1088, u"DRIVERID"},
    {kOverlayDateTime, 1079, u"DATE/TIME"},    {kOverlayPosition, 1081, u"LAT/LON"},
    {kOverlayGpsSpeed, 1082, u"GPSSPEED"},     {kOverlayHeading, 1084, u"HEADING"},
    {kOverlayGsensor, 1083, u"GSENSOR"},       {kOverlayPulseSpeed, 1086, u"PULSESPEED"},
    {kOverlaySignal, 1087, u"SIGNAL"},         {kOverlayAlarm, 1090, u"ALARM"},
    {kOverlayRpm, 1091, nullptr},              {kOverlayMosaic, 1085, u"APPLYMOSAIC"},
    {kOverlayBackupMosaic, 1089, u"APPLYMOSAICB"},
};

}  // namespace

ExportOverlayBoxes::ExportOverlayBoxes(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const BoxSpec& spec : kBoxes) {
        const QString key = spec.caption ? QString::fromUtf16(spec.caption) : QString();
        auto* box = new QCheckBox(spec.caption ? GetLangText(u"GUI", key, key) : QStringLiteral("RPM"), this);
        box->setObjectName(QStringLiteral("ctl%1").arg(spec.id));
        // Two per row: index 10 lands in row 5, column 0, and the thirteenth box (index 12) stands
        // alone in row 6.
        grid->addWidget(box, i / 2, i % 2);
        m_boxes.push_back({spec.bit, box});
        ++i;
    }
}

// Also clears the boxes whose bits are missing. A bit without a box is ignored, so it does not
// come back from Items().
void ExportOverlayBoxes::SetItems(OverlayItems items)
{
    for (const Entry& e : m_boxes)
        e.box->setChecked(items & e.bit);
}

OverlayItems ExportOverlayBoxes::Items() const
{
    OverlayItems items = 0;
    for (const Entry& e : m_boxes)
        if (e.box->isChecked())
            items |= e.bit;
    return items;
}

QCheckBox* ExportOverlayBoxes::Box(OverlayItem bit) const
{
    // Compares the whole value, so a combination of two bits finds no box.
    for (const Entry& e : m_boxes)
        if (e.bit == bit)
            return e.box;
    return nullptr;
}

ExportOptionsGroup MakeExportOptionsGroup(QWidget* parent, OverlayItems saved, QWidget* first)
{
    ExportOptionsGroup g;
    g.group = new QGroupBox(parent);
    auto* layout = new QVBoxLayout(g.group);
    g.overlays = new ExportOverlayBoxes(g.group);
    g.overlays->SetItems(saved);
    // Added before the overlays to stand above them; the layout also makes the group its parent.
    if (first)
        layout->addWidget(first);
    layout->addWidget(g.overlays);
    return g;
}

FrameInfoContext ExportStampContext(const ViewerSettingsValues& settings)
{
    FrameInfoContext c;
    // The context's arrays set the count here and in the two loops below; the settings must hold
    // at least as many names.
    for (std::size_t i = 0; i < c.alarmInputTitles.size(); ++i)
        c.alarmInputTitles[i] = settings.alarmInputNames[i];
    for (std::size_t i = 0; i < c.alarmOutputTitles.size(); ++i)
        c.alarmOutputTitles[i] = settings.alarmOutputNames[i];
    for (std::size_t i = 0; i < c.signalTitles.size(); ++i)
        c.signalTitles[i] = settings.signalNames[i];
    c.useMile = settings.useMile != 0;
    c.dateFormat = settings.dateFormat;
    c.timeFormat = settings.timeFormat;
    return c;
}

}  // namespace tl
