// The privacy mask editor: the 32 x 32 grid (704 x 480 pixels) over camera
// 1's picture, painted with the mouse (left button covers, right button
// clears), Select All and Unselect All. The dialog edits a working copy of
// the whole mask; OK stores it in the viewer settings and as MOSAIC of
// zodirovu.ini, Cancel drops it. Only camera 1's block is edited: the
// other seven come back as they were.
//
// Threads: user-interface thread only.
#pragma once

#include "player/core/MosaicRegions.h"

#include <QDialog>

class QPushButton;

namespace tl {

class CHXPrivateRgn;
class CViewerSettings;
class IGridPictureSource;

class CDlgSetPrivacy : public QDialog {
    Q_OBJECT
public:
    static constexpr int kGridWidth = 704;
    static constexpr int kGridHeight = 480;
    enum : int { kOk = 1, kCancel = 2, kSelectAll = 1346, kUnselectAll = 1304 };

    // pictures: where the grid finds camera 1's picture (not owned; null
    // draws black).
    CDlgSetPrivacy(CViewerSettings& settings, IGridPictureSource* pictures, QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    void OnSelectAll();
    void OnUnselectAll();
    void OnSave();

    const MosaicRegions& WorkingCopy() const { return m_working; }
    CHXPrivateRgn* Grid() const { return m_grid; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* SelectAllButton() const { return m_selectAll; }
    QPushButton* UnselectAllButton() const { return m_unselectAll; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    CViewerSettings& m_settings;
    MosaicRegions m_working;
    CHXPrivateRgn* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_unselectAll = nullptr;
};

}  // namespace tl
