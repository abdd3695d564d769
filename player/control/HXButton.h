// A push button drawn from a skin strip of four cells (normal, pressed, hover
// or selected, disabled), with its window text from the language file and an
// optional second caption.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>

namespace tl {

class CHXButton : public QAbstractButton {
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

    // The enabled look: at false the disabled cell shows whatever the
    // window's enabled state; enabling the window does not change it.
    void SetEnabledLook(bool enabled);
    bool EnabledLook() const { return m_enabledLook; }

    // The identifier the skin loader gave the button.
    int ControlId() const { return m_controlId; }
    void SetControlId(int id) { m_controlId = id; }

    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    bool IsHover() const { return m_hover; }
    bool IsPressed() const { return m_pressed; }
    bool IsSelected() const { return m_selected; }
    const QString& Caption() const { return m_caption; }
    int CurrentCell() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void StartHover();

    QImage m_strip;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    bool m_enabledLook = true;
    bool m_pressed = false;
    bool m_selected = false;
    bool m_hover = false;
    QColor m_textColour{255, 255, 255};
    QColor m_disabledTextColour{255, 255, 255};
    QString m_caption;
    QPoint m_anchor;
    int m_controlId = 0;
};

}  // namespace tl
