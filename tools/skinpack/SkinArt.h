// Our own drawings for the skin pack: a flat, dark look that stays out of the
// way of the video. Pictures carry no words; captions come from the language
// files and are drawn by the controls.
#pragma once

#include "SkinManifest.h"

#include <QImage>

namespace tl::skinpack {

// The picture of one manifest entry at its full size (all cells), or a null
// image when the entry names a drawing we do not have.
QImage DrawPicture(const ManifestEntry& entry);

}  // namespace tl::skinpack
