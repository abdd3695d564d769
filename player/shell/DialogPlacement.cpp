/*
 * Chooses places for windows so that they cover as little as possible of an anchor window and of
 * given screen parts, and corrects those places once the window system has added its frame. The
 * placing functions work on outer rectangles only: candidates are clamped to the work area, scored
 * by covered pixels, and the lowest score wins. MoveWindowBeside applies such a result to a real
 * window, turning client sizes into outer ones with frame margins. Two event filters, each owned
 * by the window it watches, wait for the window to be shown and check again over the next half
 * second, since the frame may come late.
 */
#include "player/shell/DialogPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace tl {

namespace {

// Clamps the frame's top left corner into the work area. QRect's right() is left + width - 1,
// hence the + 1. The inner max keeps the clamp's bounds in order when the dialog is larger than
// the area: with an area 1920 wide from 0 and a dialog 2000 wide, the upper bound is max(0, -80) =
// 0, so the left edge stays visible and the right one runs off.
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

// A child of the dialog, so it is deleted with it and needs no other owner.
class TitleBarKeeper final : public QObject {
public:
    explicit TitleBarKeeper(QWidget* dialog) : QObject(dialog), m_dialog(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_dialog && e->type() == QEvent::Show) {
            // The decoration arrives some time after the window is mapped.
            for (int ms : {0, 50, 200, 500}) {
                // With this as the context object, a pending shot is dropped when the keeper is
                // destroyed.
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

// Kept pixels covered, then weighted pixels covered.
std::pair<qint64, qint64> CoverOf(const QRect& r, const QRect& anchor, const std::vector<ScreenPart>& parts)
{
    const auto covered = [](const QRect& a, const QRect& b) {
        const QRect both = a.intersected(b);
        return both.isEmpty() ? qint64(0) : qint64(both.width()) * both.height();
    };
    // Pairs compare by first and then by second, so a single kept pixel outweighs any amount of
    // weighted area. Parts are added up one by one: a pixel under two overlapping parts counts for
    // both.
    std::pair<qint64, qint64> s{0, covered(r, anchor)};
    for (const ScreenPart& part : parts) {
        const qint64 c = covered(r, part.rect);
        if (part.keep)
            s.first += c;
        else
            s.second += c * part.weight;
    }
    return s;
}

}  // namespace

QRect PlaceWindow(QSize size, const QRect& area, const QRect& anchor, const std::vector<ScreenPart>& parts)
{
    const int w = size.width(), h = size.height();
    // Same clamp as in moveOntoScreen: a window larger than the area sits at its left or top edge.
    const auto clampTo = [&](QPoint p) {
        p.setX(std::clamp(p.x(), area.left(), std::max(area.left(), area.right() + 1 - w)));
        p.setY(std::clamp(p.y(), area.top(), std::max(area.top(), area.bottom() + 1 - h)));
        return QRect(p, size);
    };
    const auto score = [&](const QRect& r) { return CoverOf(r, anchor, parts); };

    // Candidates may lie outside the area; they are clamped before scoring. With an anchor from x
    // = 100 that is 400 wide, right() is 499, so the first candidate starts at 500, directly
    // beside it.
    std::vector<QPoint> candidates = {
        {anchor.right() + 1, anchor.top()},   {anchor.right() + 1, anchor.bottom() + 1 - h},
        {anchor.left() - w, anchor.top()},    {anchor.left() - w, anchor.bottom() + 1 - h},
        {anchor.left(), anchor.bottom() + 1}, {anchor.right() + 1 - w, anchor.bottom() + 1},
        {anchor.left(), anchor.top() - h},    {anchor.right() + 1 - w, anchor.top() - h},
        {area.right() + 1 - w, area.top()},   {area.left(), area.top()},
        {area.right() + 1 - w, area.bottom() + 1 - h}, {area.left(), area.bottom() + 1 - h},
    };
    // Then every place flush with an edge of the area, the anchor or a part,
    // nearest the anchor first.
    std::vector<int> xs{area.left(), area.right() + 1 - w};
    std::vector<int> ys{area.top(), area.bottom() + 1 - h};
    const auto addEdges = [&](const QRect& r) {
        // Four positions for each rectangle: starting at its left edge, starting just after its
        // right, ending just before its left and ending at its right. The next line does the same
        // for top and bottom.
        xs.insert(xs.end(), {r.left(), r.right() + 1, r.left() - w, r.right() + 1 - w});
        ys.insert(ys.end(), {r.top(), r.bottom() + 1, r.top() - h, r.bottom() + 1 - h});
    };
    addEdges(anchor);
    for (const ScreenPart& part : parts)
        addEdges(part.rect);
    std::vector<QPoint> grid;
    for (int x : xs) {
        // Clamped before the sort, so that the distance is measured from the place the window
        // would really get.
        for (int y : ys)
            grid.push_back(clampTo({x, y}).topLeft());
    }
    const QPoint centre = anchor.center();
    const auto distance = [&](const QPoint& p) {
        const QPoint d = QRect(p, size).center() - centre;
        return qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
    };
    std::stable_sort(grid.begin(), grid.end(),
                     [&](const QPoint& a, const QPoint& b) { return distance(a) < distance(b); });
    candidates.insert(candidates.end(), grid.begin(), grid.end());

    QRect best;
    std::pair<qint64, qint64> least{-1, -1};
    for (const QPoint& c : candidates) {
        const QRect r = clampTo(c);
        const auto s = score(r);
        // The strict comparison keeps the earlier candidate on a tie, which makes the order of the
        // list the order of preference. A first value of -1 means nothing is chosen yet, as pixel
        // counts are never negative.
        if (least.first < 0 || s < least) {
            best = r;
            least = s;
        }
    }
    return best;
}

QRect PlaceWindowFitted(QSize size, QSize minimum, const QRect& area, const QRect& anchor,
                        const std::vector<ScreenPart>& parts)
{
    // A minimum above the wanted size would otherwise leave the loops below without a pass.
    minimum = minimum.boundedTo(size);
    // Its own size first, then smaller ones, the largest first: in steps of
    // 8 pixels, the height giving way before the width.
    std::vector<QSize> sizes{size};
    // For 400x300 with a minimum of 380x290 the widths are 400, 392 and 384 and the heights 300
    // and 292, which gives five smaller sizes. The minimum itself is tried only when it lies a
    // multiple of 8 below the size.
    for (int w = size.width(); w >= minimum.width(); w -= 8) {
        for (int h = size.height(); h >= minimum.height(); h -= 8) {
            if (QSize(w, h) != size)
                sizes.emplace_back(w, h);
        }
    }
    // Equal areas keep the order of the loops, the wider one first.
    std::stable_sort(sizes.begin() + 1, sizes.end(), [](const QSize& a, const QSize& b) {
        return qint64(a.width()) * a.height() > qint64(b.width()) * b.height();
    });
    QRect best;
    std::pair<qint64, qint64> least{-1, -1};
    for (const QSize& s : sizes) {
        const QRect r = PlaceWindow(s, area, anchor, parts);
        const auto cover = CoverOf(r, anchor, parts);
        if (least.first < 0 || cover < least) {
            best = r;
            least = cover;
        }
        // The sizes run from large to small, so the first one that covers nothing is also the
        // largest such size.
        if (least == std::pair<qint64, qint64>{0, 0})
            break;  // covers nothing
    }
    return best;
}

QRect PlaceBeside(const QRect& anchor, QSize size, const QRect& area, const std::vector<QRect>& avoid,
                  const std::vector<QRect>& keepClear)
{
    std::vector<ScreenPart> parts;
    for (const QRect& a : avoid)
        parts.push_back({a, 1, false});
    // A keepClear rectangle inside the anchor is counted twice: 100 covered pixels of it cost 1000
    // here and 100 more as part of the anchor.
    for (const QRect& k : keepClear)
        parts.push_back({k, 10, false});
    return PlaceWindow(size, area, anchor, parts);
}

QRect GlobalRect(const QWidget& widget)
{
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

namespace {

// The margins are null while the window has no frame, because both rectangles are then equal. A
// title bar of 30 pixels gives a top margin of 30.
QMargins FrameOf(const QWidget& w)
{
    const QRect outer = w.frameGeometry(), inner = w.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// Sizes (down to least, a client size; a window of fixed size keeps the
// size given) and moves the window as PlaceWindowFitted says, taking its
// frame to be frame. The outer size it then has.
QSize PlaceNow(QWidget& window, const QScreen& screen, const QRect& anchor, const std::vector<ScreenPart>& parts,
               QMargins frame, QSize least)
{
    // Qt sizes a window by its client area, while the placing works on outer sizes; the frame is
    // added here and taken off again before resizing.
    const QSize outer = window.size().grownBy(frame);
    const QRect placed = PlaceWindowFitted(outer, least.boundedTo(window.size()).grownBy(frame),
                                           screen.availableGeometry(), anchor, parts);
    if (placed.size() != outer) {
        // resize() is held within the minimum and maximum size, so a fixed window has to have both
        // changed.
        if (window.minimumSize() == window.maximumSize())
            window.setFixedSize(placed.size().shrunkBy(frame));
        else
            window.resize(placed.size().shrunkBy(frame));
    }
    window.move(placed.topLeft());
    return placed.size();
}

// Places the window again, once, when the window system frames it other
// than its placement assumed; it goes with the window's next showing.
class PlacementKeeper final : public QObject {
public:
    PlacementKeeper(QWidget& window, QRect anchor, std::vector<ScreenPart> parts, QSize size, QSize least,
                    QSize assumed)
        : QObject(&window), m_window(&window), m_anchor(anchor), m_parts(std::move(parts)), m_size(size),
          m_least(least), m_assumed(assumed)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Only the first showing counts; the timers below belong to it.
        if (watched == m_window && e->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            check();
            // The decoration may arrive some time after the window is mapped.
            for (int ms : {0, 50, 200, 500})
                QTimer::singleShot(ms, this, [this] { check(); });
            // Later than the last check at 500 ms, so the keeper is deleted only after all checks
            // have run.
            QTimer::singleShot(600, this, [this] { deleteLater(); });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    void check()
    {
        if (!m_window || !m_window->isVisible() || m_window->frameGeometry().size() == m_assumed)
            return;
        const QScreen* screen = m_window->screen();
        if (!screen)
            return;
        // From the size it had before it was placed, with its real frame.
        if (m_window->minimumSize() == m_window->maximumSize())
            m_window->setFixedSize(m_size);
        else
            m_window->resize(m_size);
        // Remembering the new outer size makes the remaining checks return early; they act again
        // only if the frame changes once more.
        m_assumed = PlaceNow(*m_window, *screen, m_anchor, m_parts, FrameOf(*m_window), m_least);
    }

    QPointer<QWidget> m_window;
    QRect m_anchor;
    std::vector<ScreenPart> m_parts;
    // The client size before the first placement. Starting from it again keeps repeated placements
    // from shrinking the window step by step.
    QSize m_size;
    QSize m_least;
    // The outer size the last placement reckoned with; any other size means the frame differs.
    QSize m_assumed;
    bool m_shown = false;
};

}  // namespace

void MoveWindowBeside(QWidget& window, const QRect& anchor, const std::vector<ScreenPart>& parts,
                      const QWidget* framedLike, QSize least)
{
    // Null when the anchor's centre lies on no screen, for example when it is dragged partly off
    // the desktop.
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = window.screen();
    if (!screen)
        return;
    // Not framed yet: the frame is taken to be that of a framed window.
    QMargins frame = FrameOf(window);
    if (frame.isNull() && framedLike)
        frame = FrameOf(*framedLike);
    // The default QSize is -1 by -1 and so not valid, which stands for "not given".
    if (!least.isValid()) {
        least = window.minimumSize() == window.maximumSize()
                    ? window.size()
                    : window.minimumSizeHint().expandedTo(window.minimumSize()).boundedTo(window.maximumSize());
    }
    // Taken before PlaceNow, which may shrink the window; the keeper needs the size from before.
    const QSize size = window.size();
    const QSize outer = PlaceNow(window, *screen, anchor, parts, frame, least);
    // A visible window already has its final frame measured above, so only a hidden one gets a
    // keeper. The window owns it.
    if (!window.isVisible())
        new PlacementKeeper(window, anchor, parts, size, least, outer);
}

void KeepTitleBarOnScreen(QWidget* dialog)
{
    if (dialog)
        new TitleBarKeeper(dialog);
}

}  // namespace tl
