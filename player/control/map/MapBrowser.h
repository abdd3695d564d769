// The browser under a map view: one web page in a widget, made by the browser
// module (Tracklens-map.so, which alone links Qt WebEngine) or, in programs
// that link the browser themselves, by MakeWebMapBrowser. The engine's
// library is large and starts OpenGL as it loads; a player whose map stays
// hidden never loads it.
//
// The view (CHXHtmlView) owns the browser and drives it; the browser reports
// through the callbacks it was made with, on the user-interface thread.
#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

namespace tl {

class MapBrowser {
public:
    struct Callbacks {
        std::function<void()> loadStarted;
        std::function<void(bool ok, const QUrl& address)> loadFinished;
        // The page's renderer ended (crashed, killed or could not start).
        std::function<void(int status, int exitCode)> rendererEnded;
        // The page's one call to its host: CallHostFunc(name).
        std::function<void(const QString& name)> hostCall;
        // A line for the player's log.
        std::function<void(const QString& line)> log;
    };

    virtual ~MapBrowser() = default;
    // The browser's widget, a child of the parent it was made in.
    virtual QWidget* Widget() = 0;
    virtual void Load(const QUrl& address) = 0;
    virtual QUrl Address() const = 0;
    // Runs a script in the page's main world; done gets its value later (not
    // when the browser goes first).
    virtual void RunScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
};

// True when a completed document is the map page itself (not a blank, error
// or other page): the same local file, whatever its query or fragment.
inline bool IsMapPageAddress(const QUrl& address, const QUrl& pageUrl)
{
    return address.isLocalFile() &&
           address.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery) ==
               pageUrl.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery);
}

// What the browser module offers, by this name: a browser in parent whose page
// may navigate only to pageAddress, with no cache or cookies on disk, a user
// agent ending in userAgentSuffix, and no new windows. Null when it cannot be
// made. The caller owns the result.
inline constexpr char kMakeMapBrowserSymbol[] = "tl_make_map_browser";
using MakeMapBrowserFunction = MapBrowser* (*)(QWidget* parent, const QUrl& pageAddress,
                                               const QString& userAgentSuffix, const MapBrowser::Callbacks* callbacks);

}  // namespace tl
