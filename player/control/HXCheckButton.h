// A toggle button drawn from a skin strip of four cells (off, off with hover,
// on, on with hover) with a caption beside its middle. The owner turns it on
// and off; a click reaches the owner like any button's.
#pragma once

#include "HXSkinButton.h"

namespace tl {

class CHXCheckButton : public CHXSkinButton {
    Q_OBJECT
public:
    explicit CHXCheckButton(QWidget* parent = nullptr);

    // Takes the strip; cells are width / 4 wide. Clears hover; no repaint.
    void SetBitmap(const QImage& strip);

    void SetCheck(bool checked);
    bool GetCheck() const { return m_checked; }
    // The caption, drawn as stored (no language lookup).
    void SetText(const QString& caption);
    const QString& GetText() const { return m_caption; }
    // Non-zero: the caption's centre 5 pixels right of the middle; zero: left.
    void SetCaptionSide(int side) { m_captionSide = side; }
    int CaptionSide() const { return m_captionSide; }
    // Enables or disables the window; the cell stays, the caption turns black.
    void SetEnable(bool enabled);

    int CurrentCell() const;

protected:
    bool ShowsOn() const override { return m_checked; }
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_enabled = true;
    bool m_checked = false;
    QString m_caption;
    int m_captionSide = 14;
};

}  // namespace tl
