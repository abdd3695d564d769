#include "ControlFonts.h"

#include <QGuiApplication>

namespace tl {

QFont ControlFont(int number)
{
    QFont font = QGuiApplication::font();
    switch (number) {
    case 3:
        font.setPixelSize(13);
        font.setBold(true);
        break;
    case 8:
        font.setPixelSize(18);
        font.setBold(true);
        break;
    case 4:
    case 14:
        font.setPixelSize(14);
        font.setBold(false);
        break;
    case 5:
        font.setPixelSize(14);
        font.setBold(true);
        break;
    case 6:
    case 16:
    default:
        font.setPixelSize(16);
        font.setBold(false);
        break;
    }
    return font;
}

}  // namespace tl
