#include "DialogStyle.h"

#include <QApplication>
#include <QStyleOptionComboBox>
#include <QStyleFactory>

namespace tl {

namespace {
constexpr int kIndicator = 13;  // the box of a check box or radio button
constexpr int kLabelGap = 4;    // between the box and the caption
constexpr int kListArrow = 16;  // the arrow of a drop-down list
constexpr int kListFrame = 2;   // the frame of a drop-down list and its text's margin
constexpr int kDialogFontPixels = 11;
}  // namespace

CDialogStyle::CDialogStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int CDialogStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return kIndicator;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return kLabelGap;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect CDialogStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                   const QWidget* widget) const
{
    const auto* list = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (control == CC_ComboBox && list && !list->editable) {
        const QRect r = list->rect;
        if (sub == SC_ComboBoxArrow)
            return visualRect(list->direction, r, QRect(r.right() - kListArrow + 1, r.top(), kListArrow, r.height()));
        if (sub == SC_ComboBoxEditField)
            return visualRect(list->direction, r,
                              QRect(r.left() + kListFrame, r.top() + kListFrame, r.width() - kListArrow - kListFrame,
                                    r.height() - 2 * kListFrame));
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QStringList DialogFaces()
{
    return {QStringLiteral("HCR Dotum"), QStringLiteral("NanumGothic"), QStringLiteral("Noto Sans CJK KR"),
            QStringLiteral("Sans Serif")};
}

QFont DialogFont()
{
    QFont font;
    font.setFamilies(DialogFaces());
    font.setPixelSize(kDialogFontPixels);
    font.setWeight(QFont::Normal);
    // NanumGothic's hinted small sizes draw the full stop like a comma
    // ("0,5"): drawn unhinted it stays a dot, at the same widths.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void ApplyDialogLook()
{
    QApplication::setStyle(new CDialogStyle);
    QApplication::setFont(DialogFont());
}

}  // namespace tl
