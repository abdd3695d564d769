// The host side of the map page protocol, apart from any browser: the queue of
// route points, the ready state, the replay rules and the script calls the
// page understands. The browser view (CHXHtmlView) runs the calls through a
// MapScriptRunner; tests use a fake one. Everything runs on the user-interface
// thread.
//
// The page's functions: initialize(folder, tileUrl, tileNotice),
// doMoveCenter(lat, lng), clearRoute(), addSingleRoute(lat, lng),
// drawRoute(), addRoute(lat, lng), noData(). The page calls back
// CallHostFunc("Initialized") once its map is built.
#pragma once

#include "MapPath.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tl {

struct MapScriptCall {
    QString function;
    QStringList args;  // every argument is a text
};

struct MapScriptOutcome {
    bool ok = false;
    QString error;    // why the call failed (empty when the page gave no reason)
    QVariant result;  // what the function returned
};

// Runs page functions in the loaded page.
class MapScriptRunner {
public:
    using Done = std::function<void(const std::vector<MapScriptOutcome>&)>;
    virtual ~MapScriptRunner() = default;
    // Runs the calls in order as one script; a failed call does not stop the
    // ones after it. done (when set) gets one outcome per call, at once or
    // later; it is not called when the page goes away first.
    virtual void Run(const std::vector<MapScriptCall>& calls, Done done) = 0;
};

// What differs between the pages that share the protocol.
struct MapPagePolicy {
    // The replay ends with drawRoute (a line through the points) before it
    // centres. The player's map shows the points only.
    bool drawRouteLine = false;
    // Logged when the page reports that it is ready; empty: nothing logged.
    QString readyLogText;
};

// The arguments of the page's initialize call.
struct MapPageInit {
    QString iconFolder;  // the program folder, without a trailing slash
    QString tileUrl;     // tile-server address with {z}, {x}, {y}
    QString tileNotice;  // shown once when tiles cannot be loaded
};

// A coordinate as the page receives it: "%f" in the C locale.
QString MapCoordinateText(double value);
// True for a latitude and longitude that may go to the page: both finite,
// within range and neither exactly 0.0 (0.0 means "no position").
bool IsMapPosition(double latitude, double longitude);
// True for a name that can be called as a page function.
bool IsScriptFunctionName(const QString& name);
// One script that runs the calls in order, each in its own try, and gives an
// array with one [ok, error, result] entry per call. Names must pass
// IsScriptFunctionName; arguments are passed as JSON strings.
QString BuildBatchScript(const std::vector<MapScriptCall>& calls);
// The outcomes of a batch script's result; a result that is no such array
// gives `count` failed outcomes.
std::vector<MapScriptOutcome> ParseBatchResult(const QVariant& result, std::size_t count);

class MapPageHost {
public:
    explicit MapPageHost(MapPagePolicy policy = {});
    virtual ~MapPageHost();
    MapPageHost(const MapPageHost&) = delete;
    MapPageHost& operator=(const MapPageHost&) = delete;

    // The runner of the page's script (not owned; null: no calls are made).
    void SetScriptRunner(MapScriptRunner* runner) { m_runner = runner; }
    // The window that owns the message boxes of failed calls.
    void SetMessageOwner(QObject* owner) { m_owner = owner; }
    void SetPageInit(const MapPageInit& init) { m_init = init; }
    const MapPageInit& pageInit() const { return m_init; }
    const MapPagePolicy& policy() const { return m_policy; }

    // The view navigates and calls scripts only when the page is enabled.
    void SetPageEnabled(bool enabled) { m_pageEnabled = enabled; }
    bool pageEnabled() const { return m_pageEnabled; }
    bool IsReady() const { return m_ready; }
    bool replayPending() const { return m_replayPending; }
    bool hasDocument() const { return m_document; }
    const std::vector<HX_MapPath>& queue() const { return m_queue; }

    // A document finished loading; isMapPage is false for any other address
    // (blank and error pages), which is ignored. Keeps the document and calls
    // initialize; a pending replay runs when the page is ready.
    void OnDocumentComplete(bool isMapPage);
    // The page went away (its renderer ended): calls stop, without a box each,
    // until the reloaded page is ready again.
    void OnPageLost();
    // The page's only call: "Initialized" (exactly) makes the host ready and
    // runs a pending replay; anything else does nothing.
    void CallHostFunc(const QString& name);

    // Queues one point; never touches the page.
    void AddPathPoint(SYSTEMTIME time, double latitude, double longitude);
    // WM_USER_MAP_DRAW_ROUTE: sends the queued points (one script call), then
    // centres on the first one. 1 replayed or deferred until ready, 0 when
    // the queue is empty.
    std::intptr_t OnDrawRoute();
    // WM_USER_MAP_CLEAR_ROUTE: clearRoute when ready. Always 1.
    std::intptr_t OnClearRoute();
    // The whole route of a new analysis, handed over at once: the page's
    // route is cleared (when ready), points of an earlier route that never
    // reached the page are dropped, and the new ones are drawn now or once
    // the page is ready. An empty route clears the page and ends its loading
    // message (noData). Returns what the draw returns.
    std::intptr_t ReplaceRoute(std::vector<HX_MapPath> points);
    // doMoveCenter / addSingleRoute when ready and the position is valid.
    void MoveCenter(double latitude, double longitude);
    void AddSingleRoute(double latitude, double longitude);

    using ResultCallback = std::function<void(const MapScriptOutcome&)>;
    // The script calls: false when the call cannot be made (page not enabled,
    // no document, no runner, bad name). A call that fails in the page is
    // logged and reported in a message box when its outcome arrives.
    bool CallScript0(const QString& function, ResultCallback result = {});
    bool CallScript2(const QString& function, const QString& first, const QString& second,
                     ResultCallback result = {});
    bool CallScriptArgs(const QString& function, const QStringList& args, ResultCallback result = {});

protected:
    // Hook for the view: called when the host becomes ready.
    virtual void OnReady() {}

private:
    bool canCall() const;
    void reportFailures(const std::vector<MapScriptCall>& calls, const std::vector<MapScriptOutcome>& outcomes);

    MapPagePolicy m_policy;
    MapPageInit m_init;
    MapScriptRunner* m_runner = nullptr;
    QPointer<QObject> m_owner;
    bool m_pageEnabled = false;
    bool m_document = false;
    bool m_ready = false;
    bool m_replayPending = false;
    std::vector<HX_MapPath> m_queue;
    // Outcomes may arrive after the host is gone; they check this first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tl
