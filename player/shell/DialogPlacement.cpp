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

void KeepTitleBarOnScreen(QWidget* dialog)
{
    if (dialog)
        new TitleBarKeeper(dialog);
}

}  // namespace tl
