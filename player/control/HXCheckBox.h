// A two-state box drawn from a skin strip of three cells (checked, unchecked,
// disabled). Every press toggles it and tells the parent at once, before the
// box repaints; the click itself comes on release as for any button.
#pragma once

#include "HXSkinButton.h"

namespace tl {

class CHXCheckBox : public CHXSkinButton {
    Q_OBJECT
public:
    explicit CHXCheckBox(QWidget* parent = nullptr);

    // Takes the strip; cells are width / 3 wide. Does not repaint.
    void SetBitmap(const QImage& strip);
    void SetWindowText(const QString& text) { setText(text); }

    // The state, checked at construction.
    bool GetCheck() const { return m_checked; }
    void SetCheck(bool checked);

    int CurrentCell() const;

protected:
    bool ShowsOn() const override { return m_checked; }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_enabled = true;
    bool m_checked = true;
};

}  // namespace tl
