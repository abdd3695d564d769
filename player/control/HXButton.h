// A push button drawn from a skin strip of four cells (normal, pressed, hover
// or selected, disabled), with its window text from the language file and an
// optional second caption.
#pragma once

#include "HXSkinButton.h"

#include <QColor>

namespace tl {

class CHXButton : public CHXSkinButton {
    Q_OBJECT
public:
    explicit CHXButton(QWidget* parent = nullptr);

    // Takes the strip; cells are width / 4 wide (the remainder never shows).
    // Clears hover; does not repaint.
    void SetBitmap(const QImage& strip);
    // The second caption, drawn with its bottom centre at (27, 18).
    void SetText(const QString& caption);
    void SetSelected(bool selected);
    // The window text, looked up in the language file's "Button" section.
    void SetWindowText(const QString& text) { setText(text); }

    // The enabled look: at false the disabled cell shows even while the
    // window is enabled; a disabled window shows the disabled cell whatever
    // the flag. Enabling the window does not change the flag.
    void SetEnabledLook(bool enabled);
    bool EnabledLook() const { return m_enabledLook; }

    bool IsPressed() const { return m_pressed; }
    bool IsSelected() const { return m_selected; }
    const QString& Caption() const { return m_caption; }
    int CurrentCell() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_enabledLook = true;
    bool m_pressed = false;
    bool m_selected = false;
    QColor m_textColour{255, 255, 255};
    QColor m_disabledTextColour{255, 255, 255};
    QString m_caption;
    QPoint m_anchor;
};

}  // namespace tl
