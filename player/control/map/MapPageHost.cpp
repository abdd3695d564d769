/*
 * Holds route points until the map page is ready, then sends them as one batch of script calls and
 * reports the calls that fail. OnDocumentComplete records the loaded page and calls initialize;
 * the page answers through CallHostFunc, which sets the ready state and runs a deferred replay.
 * Single calls go through CallScriptArgs and whole routes through OnDrawRoute, and both hand their
 * outcomes to reportFailures. The free functions format and check coordinates, build the batch
 * script and read its result.
 */
#include "MapPageHost.h"

#include "common/MessageBox.h"
#include "common/Text.h"
#include "player/core/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace tl {

namespace {

// The text of a failed call when the page gave none.
const char kNoErrorText[] = "FormatMessage Netive Error";

}  // namespace

QString MapCoordinateText(double value)
{
    // Six decimals: 51.5 becomes "51.500000", and one step in the last digit is about 11 cm of
    // latitude.
    return FormatC("%f", value);
}

bool IsMapPosition(double latitude, double longitude)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return false;
    // One zero is enough to refuse the pair, so (51.5, 0.0) is dropped just as (0.0, 0.0) is,
    // while (51.5, 0.000001) passes.
    if (latitude == 0.0 || longitude == 0.0)
        return false;
    return std::fabs(latitude) <= 90.0 && std::fabs(longitude) <= 180.0;
}

bool IsScriptFunctionName(const QString& name)
{
    // The script looks the name up as one property of window, so a dotted path such as "map.clear"
    // is refused here.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return pattern.match(name).hasMatch();
}

QString BuildBatchScript(const std::vector<MapScriptCall>& calls)
{
    // One point and a line give [["addSingleRoute",["51.500000","7.200000"]],["drawRoute",[]]].
    QJsonArray list;
    for (const MapScriptCall& call : calls) {
        QJsonArray args;
        for (const QString& arg : call.args)
            args.append(arg);
        list.append(QJsonArray{call.function, args});
    }
    const QString json = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    // The JSON is placed in the script as a literal, so quotes and backslashes in arguments stay
    // data. Numbers, texts and booleans come back as they are; undefined, functions and objects
    // come back as null with ok still true, so a page function may return a map object without
    // harming the batch.
    return QStringLiteral(
               "(function(calls){var out=[];"
               "for(var i=0;i<calls.length;i++){var name=calls[i][0];var f=window[name];"
               "if(typeof f!=='function'){out.push([false,'Unknown name: '+name,null]);continue;}"
               "try{var r=f.apply(window,calls[i][1]);"
               "out.push([true,'',(r===undefined||typeof r==='function'||(typeof r==='object'&&r!==null))?null:r]);}"
               "catch(e){out.push([false,String((e&&e.message)||e),null]);}}"
               "return out;})(%1)")
        .arg(json);
}

std::vector<MapScriptOutcome> ParseBatchResult(const QVariant& result, std::size_t count)
{
    std::vector<MapScriptOutcome> outcomes(count);
    const QVariantList list = result.toList();
    // An invalid result converts to an empty list and fails every call here. The counts must match
    // because outcomes are paired with calls by index.
    if (std::size_t(list.size()) != count) {
        for (MapScriptOutcome& o : outcomes)
            o.error = QStringLiteral("The page did not run the script.");
        return outcomes;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const QVariantList entry = list[qsizetype(i)].toList();
        // A malformed entry fails alone; its neighbours keep their own outcomes.
        if (entry.size() != 3) {
            outcomes[i].error = QStringLiteral("The page gave no result.");
            continue;
        }
        outcomes[i].ok = entry[0].toBool();
        outcomes[i].error = entry[1].toString();
        outcomes[i].result = entry[2];
    }
    return outcomes;
}

MapPageHost::MapPageHost(MapPagePolicy policy) : m_policy(std::move(policy)) {}

// Outcome callbacks hold a weak reference to this flag. Clearing it stops those that arrive while
// destruction is still under way; later ones find the reference expired.
MapPageHost::~MapPageHost()
{
    *m_alive = false;
}

void MapPageHost::OnDocumentComplete(bool isMapPage)
{
    if (!isMapPage)
        return;
    // Must be set before initialize is called, since canCall refuses without a document. The ready
    // state waits for the page's own "Initialized".
    m_document = true;
    // A replay asked for while the page was still loading stays pending: the
    // new page draws it once it is ready. (Dropping it would leave the route
    // undrawn and send its points later together with the next route.)
    CallScriptArgs(QStringLiteral("initialize"), {m_init.iconFolder, m_init.tileUrl, m_init.tileNotice});
}

// The queue and a pending replay are kept for the reloaded page. Points already sent have left the
// queue and are not drawn again from here.
void MapPageHost::OnPageLost()
{
    m_document = false;
    m_ready = false;
}

void MapPageHost::CallHostFunc(const QString& name)
{
    if (name != QLatin1String("Initialized"))
        return;
    // Set before OnReady and the replay: OnDrawRoute would otherwise defer itself again. Calls
    // made in OnReady go out ahead of the route.
    m_ready = true;
    if (!m_policy.readyLogText.isEmpty())
        TL_WRITE_LOG("%s", qUtf8Printable(m_policy.readyLogText));
    OnReady();
    if (m_replayPending) {
        m_replayPending = false;
        OnDrawRoute();
    }
}

void MapPageHost::AddPathPoint(SYSTEMTIME time, double latitude, double longitude)
{
    // The struct holds longitude before latitude, the reverse of the parameters.
    m_queue.push_back(HX_MapPath{time, longitude, latitude});
}

std::intptr_t MapPageHost::OnDrawRoute()
{
    // The points stay queued, so those added before the page is ready join the same replay.
    if (!m_ready) {
        m_replayPending = true;
        return 1;
    }
    if (m_queue.empty())
        return 0;

    std::vector<MapScriptCall> calls;
    // Room for the two calls that may follow the points: drawRoute and doMoveCenter.
    calls.reserve(m_queue.size() + 2);
    for (const HX_MapPath& p : m_queue) {
        if (IsMapPosition(p.latitude, p.longitude))
            calls.push_back({QStringLiteral("addSingleRoute"),
                             {MapCoordinateText(p.latitude), MapCoordinateText(p.longitude)}});
    }
    if (m_policy.drawRouteLine)
        calls.push_back({QStringLiteral("drawRoute"), {}});
    // The map centres on the start of the route, not its end.
    const HX_MapPath& first = m_queue.front();
    // For (51.5, 7.2), (0, 0), (51.6, 7.3) the batch is two addSingleRoute calls, drawRoute if the
    // policy asks for it, then doMoveCenter on 51.5, 7.2.
    if (IsMapPosition(first.latitude, first.longitude))
        calls.push_back({QStringLiteral("doMoveCenter"),
                         {MapCoordinateText(first.latitude), MapCoordinateText(first.longitude)}});
    // The swap also frees the queue's memory, which clear() would keep. From here the reference to
    // the first point is dead; the calls hold their own texts.
    std::vector<HX_MapPath>().swap(m_queue);

    if (!calls.empty() && canCall()) {
        std::weak_ptr<bool> alive = m_alive;
        // The calls are copied into the callback so that a late outcome can still be logged with
        // its function name.
        m_runner->Run(calls, [this, alive, calls](const std::vector<MapScriptOutcome>& outcomes) {
            if (alive.expired() || !*alive.lock())
                return;
            reportFailures(calls, outcomes);
        });
    }
    return 1;
}

std::intptr_t MapPageHost::OnClearRoute()
{
    if (m_ready)
        CallScript0(QStringLiteral("clearRoute"));
    return 1;
}

std::intptr_t MapPageHost::ReplaceRoute(std::vector<HX_MapPath> points)
{
    OnClearRoute();
    m_queue = std::move(points);
    // Cancels the earlier route's request; OnDrawRoute sets it again if the page is not ready.
    // Left set after an empty route, it would draw points queued later without a request.
    m_replayPending = false;
    if (m_queue.empty()) {
        if (m_ready)
            CallScript0(QStringLiteral("noData"));
        return 0;
    }
    return OnDrawRoute();
}

// A move asked for before the page is ready is dropped, not deferred as a route is.
void MapPageHost::MoveCenter(double latitude, double longitude)
{
    if (!m_ready || !IsMapPosition(latitude, longitude))
        return;
    CallScript2(QStringLiteral("doMoveCenter"), MapCoordinateText(latitude), MapCoordinateText(longitude));
}

void MapPageHost::AddSingleRoute(double latitude, double longitude)
{
    if (!m_ready || !IsMapPosition(latitude, longitude))
        return;
    CallScript2(QStringLiteral("addSingleRoute"), MapCoordinateText(latitude), MapCoordinateText(longitude));
}

bool MapPageHost::CallScript0(const QString& function, ResultCallback result)
{
    return CallScriptArgs(function, {}, std::move(result));
}

bool MapPageHost::CallScript2(const QString& function, const QString& first, const QString& second,
                              ResultCallback result)
{
    return CallScriptArgs(function, {first, second}, std::move(result));
}

bool MapPageHost::canCall() const
{
    // The ready state is left out on purpose: initialize has to reach the page before it can
    // become ready.
    return m_pageEnabled && m_document && m_runner;
}

bool MapPageHost::CallScriptArgs(const QString& function, const QStringList& args, ResultCallback result)
{
    if (!canCall())
        return false;
    if (!IsScriptFunctionName(function)) {
        TL_WRITE_LOG("[CallScriptArgs()] not a page function name: %s", qUtf8Printable(function));
        return false;
    }
    std::vector<MapScriptCall> calls{{function, args}};
    std::weak_ptr<bool> alive = m_alive;
    m_runner->Run(calls, [this, alive, calls, result = std::move(result)](
                             const std::vector<MapScriptOutcome>& outcomes) {
        if (alive.expired() || !*alive.lock())
            return;
        reportFailures(calls, outcomes);
        // The callback gets failed outcomes too, after they have been reported.
        if (result && !outcomes.empty())
            result(outcomes.front());
    });
    return true;
}

void MapPageHost::reportFailures(const std::vector<MapScriptCall>& calls,
                                 const std::vector<MapScriptOutcome>& outcomes)
{
    // Every failure is logged; the user sees one box for the whole batch.
    QString firstError;
    bool failed = false;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        if (outcomes[i].ok)
            continue;
        const QString text = outcomes[i].error.isEmpty() ? QString::fromLatin1(kNoErrorText) : outcomes[i].error;
        const QString name = i < calls.size() ? calls[i].function : QString();
        TL_WRITE_LOG("[CallScriptArgs()] %s: %s", qUtf8Printable(name), qUtf8Printable(text));
        // With outcomes ok, "a", "b", the log gets two lines and the box shows "a".
        if (!failed)
            firstError = text;
        failed = true;
    }
    if (failed)
        ShowMessage(firstError, {}, MB_OK, m_owner.data());
}

}  // namespace tl
