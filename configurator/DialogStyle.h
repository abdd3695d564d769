// The look the configurator's dialogs were laid out for: the dialog font
// ("HCR Dotum" 8 points, stood in for by an installed Hangul face) and check
// boxes and radio buttons whose box and gap take 17 pixels before the text,
// as the pages count them (a box is made 17 pixels wider than its caption,
// and a help icon follows right after it), and drop-down lists whose arrow
// takes 16 pixels, so that the narrow lists of the pages show their items.
#pragma once

#include <QFont>
#include <QProxyStyle>

namespace tl {

class CDialogStyle : public QProxyStyle {
public:
    CDialogStyle();
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
};

// The faces that stand in for "HCR Dotum", best first.
QStringList DialogFaces();
// The dialog font: 8 points at 96 dots per inch, 11 pixels.
QFont DialogFont();
// Makes the dialog font and style the application's.
void ApplyDialogLook();

}  // namespace tl
