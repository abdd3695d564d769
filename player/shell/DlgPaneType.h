// The pane layout picker: a pop-up without caption showing the nine layouts
// as one picture of 3 x 3 cells. A left click on a cell chooses that layout
// (WM_USER_SET_LAYOUT, wParam the cell, posted to the target); a right click
// closes it without a choice (wParam 0xFF). Either click hides it.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace tl {

class CDlgPaneType : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBorder = 2;
    static constexpr unsigned kNoChoice = 0xFF;

    explicit CDlgPaneType(QWidget* parent = nullptr);

    // The layout picture (skin 41); the window takes its size plus the border.
    void SetPicture(const QImage& picture);
    void SetTarget(QObject* target) { m_target = target; }
    void SetSelection(int cell) { m_sel = cell; update(); }
    int Selection() const { return m_sel; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QImage m_picture;
    QPointer<QObject> m_target;
    int m_sel = 0;
};

// The play option dialog: only OK and Cancel.
class CDlgPlayOption;

}  // namespace tl
