// The legend strip above the sensor graph: group titles, one check box per
// track and the value boxes of the current sample. The values are kept as
// the legend's state and drawn by its paint handler, so an expose never
// wipes them. GUI thread only.
#pragma once

#include "SensorGraphData.h"

#include <QCheckBox>
#include <QFont>
#include <QWidget>

#include <array>
#include <vector>

namespace tl {

struct ViewerSettingsValues;

// A text of the legend: its top-left corner, the shared font it is drawn in
// (4 for the group titles, 2 for the labels), and the pixels it has before
// the next thing on its row (a value box, a check box, a groove or the edge).
struct LegendText {
    int x = 0;
    int y = 0;
    int font = 2;
    bool title = false;
    QString text;
    int room = 0;
};
// The legend's texts at a width, in drawing order.
std::vector<LegendText> LegendTexts(const ViewerSettingsValues* settings, int width);
// The font a legend text is drawn in: its shared font, made smaller where the
// text would otherwise reach the next thing on its row (at least 2 pixels
// are kept clear; 9 pixels is the smallest size).
QFont LegendFont(const LegendText& text);

class CWndInfo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBoxCount = 18;
    static constexpr int kHeight = 86;

    explicit CWndInfo(QWidget* parent = nullptr);
    void SetSettings(const ViewerSettingsValues* settings) { m_settings = settings; }

    // Box k (in the legend's own order) and the mask bit it stands for.
    QCheckBox& Box(int k) { return *m_boxes[std::size_t(k)]; }
    static int BoxBit(int k);
    // The box for a mask bit, or null.
    QCheckBox* BoxForBit(int bit);

    // Checks every box whose bit is set in the mask (others are left alone).
    void CheckBoxes(int mask);
    // The mask of the checked boxes.
    int CheckedMask() const;

    // The value texts shown for the current sample (empty texts clear them).
    void SetValues(const LegendValues& values);
    const LegendValues& Values() const { return m_values; }
    // Shows the value texts now (the navigator's call on each hand-over).
    void RedrawLegend() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawLegend(QPainter& p);
    void DrawValues(QPainter& p);

    const ViewerSettingsValues* m_settings = nullptr;
    std::array<QCheckBox*, kBoxCount> m_boxes{};
    LegendValues m_values;
};

}  // namespace tl
