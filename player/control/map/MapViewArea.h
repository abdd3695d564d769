// What the player's map window and the analysis map share: the map page view
// above the window's GPS strip, made when the window is first shown, and the
// notice that takes the view's place when the engine cannot start or cannot
// show the page. The windows keep what differs: their strips, when the view
// is made, and how a route reaches the page. User-interface thread only.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace tl {

class CHXHtmlView;

class MapViewArea {
public:
    using ViewFactory = std::function<std::unique_ptr<CHXHtmlView>(QWidget* parent)>;

    // The notice (hidden) in window, whose strip of stripHeight rows is
    // already made; logLine is written when the notice first shows.
    MapViewArea(QWidget& window, QWidget& strip, int stripHeight, ViewFactory makeView, const char* logLine);
    ~MapViewArea();

    // Makes the view with the factory (none when it gives null), lays the
    // window out and has the view load its page.
    // False when there is no view to load the page: the factory gave none, or
    // the engine cannot start here (the notice then shows).
    bool MakeView();
    void SetViewFactory(ViewFactory makeView) { m_makeView = std::move(makeView); }

    // The window's title and the notice's text in the current language.
    void LanguageChanged();
    // The view at the top of the window (while no notice stands in its
    // place), the notice in the same place and the strip along the bottom.
    void Layout();

    CHXHtmlView* view() const { return m_view.get(); }
    bool viewCreated() const { return m_viewCreated; }
    // The notice's text while it is shown; empty otherwise.
    QString notice() const;

private:
    void showNotice(bool shown);

    QWidget& m_window;
    QWidget& m_strip;
    int m_stripHeight;
    ViewFactory m_makeView;
    const char* m_logLine;
    std::unique_ptr<CHXHtmlView> m_view;
    bool m_viewCreated = false;
    QLabel* m_notice = nullptr;
};

}  // namespace tl
