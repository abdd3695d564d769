/*
 * Cuts a control's strip from the skin store, hands it to the control, then gives the control its
 * parent, identifier, place and visibility. The three loaders share this path and one fallback for
 * a failed cut. They return false after the fallback even when it has placed the control without a
 * picture, so the result tells whether the cut succeeded, not whether the control exists.
 */
#include "SkinLoaders.h"

#include "HXButton.h"
#include "HXCheckBox.h"
#include "HXCheckButton.h"

#include "common/MessageBox.h"
#include "player/core/SkinStore.h"

#include <QWidget>

namespace tl {

namespace {

template <typename Control>
void Place(Control& control, int id, int x, int y, int width, int height, bool visible, QWidget* parent)
{
    // The order matters: setParent hides a widget, so visibility comes last, and the geometry is
    // read in the new parent's coordinates.
    control.setParent(parent);
    control.SetControlId(id);
    control.setGeometry(x, y, width, height);
    // Without a parent the control would become a window of its own.
    control.setVisible(visible && parent != nullptr);
}

// The skin store reports a missing number; the box is shown here. Without
// any skin pack the start-up check has told the user once: the control is
// made without a picture instead.
template <typename Control>
void ShowMissing(const CSkinStore& store, CSkinStore::MissingText text, Control& control, int id, int x, int y,
                 int width, int height, QWidget* parent)
{
    if (store.DescriptionRead()) {
        ShowMessage(CSkinStore::MissingMessage(text), QStringLiteral("Tracklens"));
        return;
    }
    // There is no record to ask about visibility here, so the control is shown whenever it has a
    // parent.
    Place(control, id, x, y, width, height, true, parent);
}

}  // namespace

bool LoadButtonImage(const CSkinStore& store, int number, CHXButton& button, int id, std::uint16_t x,
                     std::uint16_t y, std::uint16_t width, std::uint16_t height, QWidget* parent)
{
    QImage strip;
    // Only a null record counts as missing. The strip itself is not tested, so a record with an
    // empty picture still places the control and returns true.
    const SkinControl_Info* info = store.Cut(number, strip);
    if (!info) {
        ShowMissing(store, CSkinStore::MissingText::CheckFile, button, id, x, y, width, height, parent);
        return false;
    }
    button.SetBitmap(strip);
    Place(button, id, x, y, width, height, info->Visible(), parent);
    return true;
}

bool LoadCheckBoxImage(const CSkinStore& store, CHXCheckBox& box, std::uint16_t x, std::uint16_t y,
                       QWidget* parent)
{
    QImage strip;
    // The record is only tested for presence; its visibility value is not used for this box.
    if (!store.Cut(kSoundCheckBoxSkin, strip)) {
        ShowMissing(store, CSkinStore::MissingText::CheckFile, box, kSoundCheckBoxId, x, y, 30, 20, parent);
        return false;
    }
    box.SetBitmap(strip);
    Place(box, kSoundCheckBoxId, x, y, 30, 20, true, parent);
    return true;
}

bool LoadCheckButtonImage(const CSkinStore& store, int number, CHXCheckButton& button, int id, std::uint16_t x,
                          std::uint16_t y, std::uint16_t width, std::uint16_t height, QWidget* parent)
{
    QImage strip;
    const SkinControl_Info* info = store.Cut(number, strip);
    if (!info) {
        // Same steps as for a button, but a missing number is reported with the check button's own
        // text.
        ShowMissing(store, CSkinStore::MissingText::CheckButton, button, id, x, y, width, height, parent);
        return false;
    }
    button.SetBitmap(strip);
    Place(button, id, x, y, width, height, info->Visible(), parent);
    return true;
}

}  // namespace tl
