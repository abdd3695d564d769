/*
 * Paints the loaded drive's figures as light blue text on black. A paint event passes its painter
 * to DrawResult, which builds the texts from the database result and the settings, fits their
 * columns to measured text widths and then draws them.
 */
#include "WndGraphInfo.h"

#include "GraphPaint.h"

#include "player/EDR/AnalysisTexts.h"
#include "player/EDR/EDADatabase.h"

#include <QPainter>

namespace tl {

using namespace graphpaint;

CWndGraphInfo::CWndGraphInfo(const CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings)
{
    setObjectName(QStringLiteral("WndGraphInfo"));
    // DrawResult fills the whole area first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CWndGraphInfo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawResult(p, size());
}

void CWndGraphInfo::DrawResult(QPainter& p, QSize size)
{
    p.save();
    p.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    std::vector<ResultPanelText> texts = MakeResultPanelTexts(m_db.result, EdrOf(m_settings), UseMileOf(m_settings));
    const QFont small = SmallFont();
    const QFont bold = BoldFont();
    // Each text is measured in the font it is drawn with below, or the fitted columns would not
    // match the painted widths.
    FitResultPanelColumns(texts, [&](const QString& text, bool isBold) {
        return TextWidth(isBold ? bold : small, text);
    });
    p.setPen(QColor(105, 210, 255));
    for (const ResultPanelText& t : texts) {
        p.setFont(t.bold ? bold : small);
        if (t.align == ResultPanelText::Align::Right)
            TextRightAt(p, t.x, t.y, t.text);
        else
            TextAt(p, t.x, t.y, t.text);
    }
    p.restore();
}

}  // namespace tl
