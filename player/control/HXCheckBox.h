// A two-state box drawn from a skin strip of three cells (checked, unchecked,
// disabled). Every press toggles it and tells the parent at once, before the
// box repaints; the click itself comes on release as for any button.
#pragma once

#include <QAbstractButton>
#include <QImage>

namespace tl {

class CHXCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit CHXCheckBox(QWidget* parent = nullptr);

    // Takes the strip; cells are width / 3 wide. Does not repaint.
    void SetBitmap(const QImage& strip);
    void SetWindowText(const QString& text) { setText(text); }

    // The state, checked at construction.
    bool GetCheck() const { return m_checked; }
    void SetCheck(bool checked);

    int ControlId() const { return m_controlId; }
    void SetControlId(int id) { m_controlId = id; }

    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    int CurrentCell() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QImage m_strip;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    bool m_enabled = true;
    bool m_checked = true;
    int m_controlId = 0;
};

}  // namespace tl
