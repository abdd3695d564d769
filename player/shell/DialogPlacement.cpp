#include "player/shell/DialogPlacement.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tl {

namespace {

void moveOntoScreen(QWidget* dialog)
{
    const QScreen* screen = dialog->screen();
    if (!screen || !dialog->isVisible())
        return;
    const QRect area = screen->availableGeometry();
    const QRect outer = dialog->frameGeometry();
    QPoint to = outer.topLeft();
    to.setX(std::clamp(to.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
    to.setY(std::clamp(to.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    if (to != outer.topLeft())
        dialog->move(to);  // a window's position is that of its frame
}

class TitleBarKeeper final : public QObject {
public:
    explicit TitleBarKeeper(QWidget* dialog) : QObject(dialog), m_dialog(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_dialog && e->type() == QEvent::Show) {
            // The decoration arrives some time after the window is mapped.
            for (int ms : {0, 50, 200, 500}) {
                QTimer::singleShot(ms, this, [this] {
                    if (m_dialog)
                        moveOntoScreen(m_dialog);
                });
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QPointer<QWidget> m_dialog;
};

}  // namespace

QRect PlaceBeside(const QRect& anchor, QSize size, const QRect& area, const std::vector<QRect>& avoid,
                  const std::vector<QRect>& keepClear)
{
    const auto clampTo = [&](QPoint p) {
        p.setX(std::clamp(p.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        p.setY(std::clamp(p.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
        return QRect(p, size);
    };
    const auto covered = [](const QRect& a, const QRect& b) {
        const QRect both = a.intersected(b);
        return both.isEmpty() ? qint64(0) : qint64(both.width()) * both.height();
    };
    const int w = size.width(), h = size.height();
    // Right, left, below and above the anchor (each at both of its ends),
    // then the area's corners.
    const QPoint candidates[] = {
        {anchor.right() + 1, anchor.top()},          {anchor.right() + 1, anchor.bottom() + 1 - h},
        {anchor.left() - w, anchor.top()},           {anchor.left() - w, anchor.bottom() + 1 - h},
        {anchor.left(), anchor.bottom() + 1},        {anchor.right() + 1 - w, anchor.bottom() + 1},
        {anchor.left(), anchor.top() - h},           {anchor.right() + 1 - w, anchor.top() - h},
        {area.left(), area.top()},                   {area.right() + 1 - w, area.top()},
        {area.left(), area.bottom() + 1 - h},        {area.right() + 1 - w, area.bottom() + 1 - h},
    };
    QRect best;
    qint64 least = -1;
    for (const QPoint& c : candidates) {
        const QRect r = clampTo(c);
        qint64 cover = covered(r, anchor);
        for (const QRect& a : avoid)
            cover += covered(r, a);
        for (const QRect& k : keepClear)
            cover += 10 * covered(r, k);
        if (least < 0 || cover < least) {
            best = r;
            least = cover;
        }
    }
    return best;
}

void KeepTitleBarOnScreen(QWidget* dialog)
{
    if (dialog)
        new TitleBarKeeper(dialog);
}

}  // namespace tl
