// The holder of one skin picture with its placement, for panels that paint
// pictures themselves. Filled by CSkinStore::LoadBitmap.
#pragma once

#include <QImage>

namespace tl {

class CBmpCtrl {
public:
    CBmpCtrl() = default;
    virtual ~CBmpCtrl() = default;
    CBmpCtrl(const CBmpCtrl&) = default;
    CBmpCtrl& operator=(const CBmpCtrl&) = default;

    QImage bitmap;  // null when the holder has no picture
    int width = 0;
    int height = 0;
    // Where the owner draws the picture, from the skin record.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // A value from the skin record, kept for the owner.
    int value = 0;
};

}  // namespace tl
