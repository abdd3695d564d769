#include "WindowFrame.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tl {

namespace {

// Watches a window placed before the window system framed it and places it
// again, once, when the decoration becomes known. Goes when the window is
// hidden, after its correction, or when a newer placement replaces it.
class FramePlacer final : public QObject {
public:
    FramePlacer(QWidget* window, const QRect& outer, const QMargins& used)
        : QObject(window), m_window(window), m_outer(outer), m_size(window->size()), m_used(used)
    {
        setObjectName(QStringLiteral("FramePlacer"));
        window->installEventFilter(this);
    }
    // A newer placement takes over.
    void Retire()
    {
        m_done = true;
        setObjectName({});
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (m_window && watched == m_window->windowHandle()) {
            // The window system has framed the window when it first shows it.
            if (e->type() == QEvent::Expose)
                check();
            return false;
        }
        if (watched != m_window)
            return false;
        switch (e->type()) {
        case QEvent::Hide: Retire(); break;
        case QEvent::Show:
            if (QWindow* handle = m_window->windowHandle())
                handle->installEventFilter(this);
            check();
            break;
        case QEvent::Move:
        case QEvent::Resize: check(); break;
        default: break;
        }
        return false;
    }

private:
    void check()
    {
        if (m_done || !m_window || !m_window->isVisible())
            return;
        if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
            return;
        // Moved or resized by someone else since: that placement stands.
        const QMargins reported = FrameMargins(m_window);
        const QRect now = m_window->geometry();
        const bool ours = now.size() == m_size && (now.topLeft() == m_outer.topLeft() ||
                                                   now.topLeft() == m_outer.topLeft() +
                                                                        QPoint(reported.left(), reported.top()));
        if (!ours) {
            Retire();
            return;
        }
        if (const auto client = CorrectedClientRect(m_outer, m_used, reported)) {
            m_done = true;
            m_window->setGeometry(*client);
            deleteLater();
        }
    }

    QPointer<QWidget> m_window;
    QRect m_outer;
    QSize m_size;  // the client size the placement gave
    QMargins m_used;
    bool m_done = false;
};

}  // namespace

QRect ClientRectForFrame(const QRect& outer, const QMargins& margins)
{
    const QRect client = outer.marginsRemoved(margins);
    return QRect(client.topLeft(), QSize(std::max(client.width(), 1), std::max(client.height(), 1)));
}

std::optional<QRect> CorrectedClientRect(const QRect& outer, const QMargins& used, const QMargins& reported)
{
    if (reported == used)
        return std::nullopt;
    return ClientRectForFrame(outer, reported);
}

QRect ToQRect(const ProfileRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

ProfileRect ToProfileRect(const QRect& r)
{
    return ProfileRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

QMargins FrameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

ProfileRect WindowFrameRect(const QWidget* window)
{
    return ToProfileRect(window->frameGeometry());
}

void PlaceWindowFrame(QWidget* window, const ProfileRect& outer)
{
    if (!window)
        return;
    const QRect target = ToQRect(outer);
    const QMargins margins = FrameMargins(window);
    for (QObject* old : window->findChildren<QObject*>(QStringLiteral("FramePlacer"), Qt::FindDirectChildrenOnly)) {
        if (auto* placer = dynamic_cast<FramePlacer*>(old))
            placer->Retire();
    }
    const QRect client = ClientRectForFrame(target, margins);
    const bool frameless = window->windowFlags().testFlag(Qt::FramelessWindowHint);
    if (!window->isWindow() || frameless || !margins.isNull()) {
        window->setGeometry(client);
        return;
    }
    // Without a known decoration the window system may still add one: the
    // position given as the frame's (which a window not yet made keeps for
    // the window system), the size corrected once the frame is known.
    window->resize(client.size());
    window->move(target.topLeft());
    new FramePlacer(window, target, margins);
}

}  // namespace tl
