// The speed picker: a borderless tool window showing one picture cut into
// cells stacked from the top. It frames the cell under the mouse; a click
// posts the cell's index (WM_USER_SPEED_PICK, wParam the cell) to its target
// and hides the picker. Losing activation does not hide it: only a click in
// it or its owner does, so it is a tool window, not a popup.
#pragma once

#include "ImageStrip.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace tl {

class CHXImageList : public QWidget {
    Q_OBJECT
public:
    explicit CHXImageList(QWidget* owner = nullptr);

    // The picture and its cell count (the player's: 8). Resizes the window to
    // the picture.
    void SetSource(const QImage& picture, unsigned cells);
    // Who receives the picks (the play-control panel).
    void SetTarget(QObject* target) { m_target = target; }

    const ImageStripGeometry& Geometry() const { return m_geometry; }
    bool IsHover() const { return m_hover; }
    QRect FrameRect() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnTimer();

    QImage m_picture;
    ImageStripGeometry m_geometry;
    QObject* m_target = nullptr;
    bool m_hover = false;
    QRect m_frame;
    QPoint m_mouse;
    QTimer m_timer;
};

}  // namespace tl
