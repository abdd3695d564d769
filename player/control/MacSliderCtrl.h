// A horizontal slider with its own look: a dark channel and a flat light
// thumb with bevelled edges, its shades made from three base colours. A click
// puts the thumb straight at the clicked place. Reports to the parent, posted
// with wParam 0 and lParam 0 (the parent reads the position):
// WM_USER_SLIDER_DOWN after a click, WM_USER_SLIDER_MOVE for each move with
// the left button held, WM_USER_SLIDER_KEY after a handled key (page up and
// down, home, end, arrows); other keys are swallowed.
#pragma once

#include <QSlider>

#include <cstdint>

namespace tl {

class CMacSliderCtrl : public QSlider {
    Q_OBJECT
public:
    explicit CMacSliderCtrl(QWidget* parent = nullptr);

    // Each remakes the shades; face and highlight also redraw at once.
    void SetFaceColour(std::uint32_t colour);
    void SetHighlightColour(std::uint32_t colour);
    void SetChannelColour(std::uint32_t colour);
    std::uint32_t GetFaceColour() const { return m_face; }
    std::uint32_t GetHighlightColour() const { return m_highlight; }
    std::uint32_t GetChannelColour() const { return m_channel; }

    struct Shades {
        std::uint32_t light, lighter, dark, darker, middle1, middle2;
    };
    const Shades& shades() const { return m_shades; }

    // Where the thumb's centre runs, in client x.
    int ChannelLeft() const;
    int ChannelRight() const;
    QRect ChannelRect() const;
    QRect ThumbRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MakeShades();
    void MoveTo(int x);

    std::uint32_t m_face;
    std::uint32_t m_channel;
    std::uint32_t m_highlight;
    Shades m_shades{};
    bool m_pressed = false;
};

}  // namespace tl
