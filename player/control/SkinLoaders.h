// The skin pack's control creators: each cuts a control's strip out of the
// image store, hands it to the control and places the control in its parent
// as the skin record says. A number missing from the pack shows the store's
// message and leaves the control uncreated (no parent, never shown); a
// damaged picture still creates the control, without a picture. Without a
// skin pack at all (reported once by the start-up check) every control is
// created visible and without a picture, so that the windows stay usable.
#pragma once

#include <cstdint>

class QWidget;

namespace tl {

class CSkinStore;
class CHXButton;
class CHXCheckBox;
class CHXCheckButton;

inline constexpr int kSoundCheckBoxSkin = 38;
inline constexpr int kSoundCheckBoxId = 1399;

// Visible or hidden as value 9 of the record says. True when the pack held
// the number.
bool LoadButtonImage(const CSkinStore& store, int number, CHXButton& button, int id, std::uint16_t x,
                     std::uint16_t y, std::uint16_t width, std::uint16_t height, QWidget* parent);
// Always skin 38, 30 x 20 at (x, y), identifier 1399, always visible.
bool LoadCheckBoxImage(const CSkinStore& store, CHXCheckBox& box, std::uint16_t x, std::uint16_t y,
                       QWidget* parent);
bool LoadCheckButtonImage(const CSkinStore& store, int number, CHXCheckButton& button, int id, std::uint16_t x,
                          std::uint16_t y, std::uint16_t width, std::uint16_t height, QWidget* parent);

}  // namespace tl
