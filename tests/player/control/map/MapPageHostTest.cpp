// The host side of the map page protocol with a fake script runner.
#include "player/control/map/MapPageHost.h"
#include "player/control/map/MapPageSetup.h"

#include "common/MessageBox.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace tl {
namespace {

// Records every batch; answers each call with success unless told to fail it.
class FakeRunner : public MapScriptRunner {
public:
    // Gives one outcome per call, at the same index as the call, so a batch can mix successes and
    // failures. The batch is recorded before anything is answered, also when the answer is
    // deferred.
    void Run(const std::vector<MapScriptCall>& calls, Done done) override
    {
        batches.push_back(calls);
        std::vector<MapScriptOutcome> outcomes(calls.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            outcomes[i].ok = failing.indexOf(calls[i].function) < 0;
            if (!outcomes[i].ok)
                outcomes[i].error = QStringLiteral("%1 is not a function").arg(calls[i].function);
        }
        // The closure owns copies of the callback and the outcomes, so a test can run it after Run
        // has returned and even after the host that asked is destroyed.
        if (deferred)
            pending.push_back([done, outcomes] { if (done) done(outcomes); });
        else if (done)
            done(outcomes);
    }

    // The calls of every batch, one "name(a,b)" text each.
    std::vector<std::string> callTexts() const
    {
        // Flattens the batches in the order they were sent. Batch boundaries are lost here, so a
        // test that cares about grouping checks batches.size() as well.
        std::vector<std::string> out;
        for (const auto& batch : batches)
            for (const MapScriptCall& c : batch)
                out.push_back((c.function + u'(' + c.args.join(u',') + u')').toStdString());
        return out;
    }

    std::vector<std::vector<MapScriptCall>> batches;
    // Function names, not single calls: a name listed here fails every time it is called.
    QStringList failing;
    bool deferred = false;
    std::vector<std::function<void()>> pending;
};

// Gives each test a host with an enabled page but no document yet. The host keeps a pointer to the
// runner; members are destroyed in reverse order, so the host goes first, while the runner and the
// box recorder still exist.
class MapPageHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.SetScriptRunner(&runner);
        host.SetPageInit({QStringLiteral("/opt/tracklens"), QStringLiteral("https://tiles.example/{z}/{x}/{y}.png"),
                          QStringLiteral("no tiles")});
        host.SetPageEnabled(true);
    }
    // Takes the host through the two steps that make it ready: the document completes, then the
    // page reports "Initialized". The initialize call recorded on the way is dropped, so a test
    // sees just the calls it causes itself.
    void MakeReady()
    {
        host.OnDocumentComplete(true);
        host.CallHostFunc(QStringLiteral("Initialized"));
        runner.batches.clear();
    }

    MessageRecorder boxes;
    FakeRunner runner;
    MapPageHost host;
};

TEST_F(MapPageHostTest, DocumentCompleteInitializesOnlyTheMapPage)
{
    host.OnDocumentComplete(false);  // a blank or error page
    EXPECT_TRUE(runner.batches.empty());
    EXPECT_FALSE(host.hasDocument());

    host.OnDocumentComplete(true);
    ASSERT_EQ(runner.callTexts(),
              std::vector<std::string>{"initialize(/opt/tracklens,https://tiles.example/{z}/{x}/{y}.png,no tiles)"});
    // Sending initialize is not enough; the host becomes ready when the page answers with
    // "Initialized".
    EXPECT_FALSE(host.IsReady());
}

// Checks the two conditions separately: first an enabled page without a document, then a completed
// document with the page disabled. In the second case even the initialize call is held back.
TEST_F(MapPageHostTest, NothingIsCalledBeforeTheDocumentOrWithThePageDisabled)
{
    EXPECT_FALSE(host.CallScript0(QStringLiteral("clearRoute")));
    host.SetPageEnabled(false);
    host.OnDocumentComplete(true);
    EXPECT_FALSE(host.CallScript0(QStringLiteral("clearRoute")));
    EXPECT_TRUE(runner.batches.empty());
}

TEST_F(MapPageHostTest, ReplayAskedBeforeReadyRunsOnceOnInitializedWithEveryPointQueuedByThen)
{
    host.OnDocumentComplete(true);
    runner.batches.clear();
    host.AddPathPoint({}, 37.5, 127.25);
    // The return value is 1 although nothing has been drawn, because the request is remembered
    // until the page is ready.
    EXPECT_EQ(host.OnDrawRoute(), 1);  // deferred
    EXPECT_TRUE(host.replayPending());
    // Queued after the draw request yet part of the replay, since the replay reads the queue when
    // it runs and not when it was asked for.
    host.AddPathPoint({}, 37.75, 127.5);
    host.MoveCenter(37.5, 127.25);  // not ready: nothing
    EXPECT_TRUE(runner.batches.empty());

    host.CallHostFunc(QStringLiteral("initialized"));  // wrong case: ignored
    EXPECT_FALSE(host.IsReady());
    EXPECT_TRUE(runner.batches.empty());

    host.CallHostFunc(QStringLiteral("Initialized"));
    EXPECT_TRUE(host.IsReady());
    EXPECT_FALSE(host.replayPending());
    // One script call for the whole replay; the centre is the first point.
    ASSERT_EQ(runner.batches.size(), 1u);
    // Coordinates are written with six decimals, so 37.5 becomes 37.500000.
    EXPECT_EQ(runner.callTexts(), (std::vector<std::string>{"addSingleRoute(37.500000,127.250000)",
                                                            "addSingleRoute(37.750000,127.500000)",
                                                            "doMoveCenter(37.500000,127.250000)"}));
    EXPECT_TRUE(host.queue().empty());

    host.CallHostFunc(QStringLiteral("Initialized"));  // again: nothing more to replay
    EXPECT_EQ(runner.batches.size(), 1u);
}

TEST_F(MapPageHostTest, ReplayAskedWhileThePageLoadsRunsWhenItIsReady)
{
    // A recording loaded before the page finished: its route is drawn once,
    // when the page is ready, and not again with the next recording's.
    host.AddPathPoint({}, 37.5, 127.25);
    host.OnDrawRoute();
    ASSERT_TRUE(host.replayPending());
    host.OnDocumentComplete(true);
    // Completing the document must not drop or run the pending replay; that waits for
    // "Initialized".
    EXPECT_TRUE(host.replayPending());
    runner.batches.clear();
    host.CallHostFunc(QStringLiteral("Initialized"));
    EXPECT_EQ(runner.callTexts(), (std::vector<std::string>{"addSingleRoute(37.500000,127.250000)",
                                                            "doMoveCenter(37.500000,127.250000)"}));
    EXPECT_TRUE(host.queue().empty());
}

TEST_F(MapPageHostTest, ZeroAndBadCoordinatesAreSkippedAndAZeroFirstPointDoesNotCentre)
{
    MakeReady();
    // The centre is taken from the first queued point alone. As its latitude is zero, no
    // doMoveCenter follows, even though the last point is valid and gets drawn.
    host.AddPathPoint({}, 0.0, 127.25);  // first point: no centring
    host.AddPathPoint({}, 37.5, 0.0);
    host.AddPathPoint({}, std::nan(""), 127.0);
    // A latitude lies between -90 and 90, so 137.5 is skipped like the NaN before it.
    host.AddPathPoint({}, 137.5, 127.0);  // no latitude
    host.AddPathPoint({}, 37.41232, 127.133799);
    // Skipped points still count as a route to draw: the result is 1 with five points queued and
    // one drawn, and all five leave the queue.
    EXPECT_EQ(host.OnDrawRoute(), 1);
    EXPECT_EQ(runner.callTexts(), std::vector<std::string>{"addSingleRoute(37.412320,127.133799)"});
    EXPECT_TRUE(host.queue().empty());
}

TEST_F(MapPageHostTest, EmptyQueueAndClearMessage)
{
    EXPECT_EQ(host.OnClearRoute(), 1);  // not ready: nothing
    EXPECT_TRUE(runner.batches.empty());
    MakeReady();
    // An empty queue gives 0 and sends no batch, not even an empty one.
    EXPECT_EQ(host.OnDrawRoute(), 0);
    EXPECT_TRUE(runner.batches.empty());
    host.AddPathPoint({}, 37.5, 127.25);
    EXPECT_EQ(host.OnClearRoute(), 1);
    EXPECT_EQ(runner.callTexts(), std::vector<std::string>{"clearRoute()"});
    EXPECT_EQ(host.queue().size(), 1u);  // the clear leaves the queue alone
}

TEST_F(MapPageHostTest, AnalysisPolicyDrawsTheLineBeforeCentring)
{
    // The first policy value turns on the drawRoute call, which the fixture's host, with its
    // default policy, does not make. This second host shares the runner, so its own initialize
    // call has to be cleared before the route is checked.
    MapPageHost analysis({true, QStringLiteral("map ready")});
    analysis.SetScriptRunner(&runner);
    analysis.SetPageEnabled(true);
    analysis.OnDocumentComplete(true);
    analysis.CallHostFunc(QStringLiteral("Initialized"));
    runner.batches.clear();
    analysis.AddPathPoint({}, 35.172222, 136.883333);
    analysis.AddPathPoint({}, 35.2, 136.9);
    analysis.OnDrawRoute();
    EXPECT_EQ(runner.callTexts(), (std::vector<std::string>{"addSingleRoute(35.172222,136.883333)",
                                                            "addSingleRoute(35.200000,136.900000)", "drawRoute()",
                                                            "doMoveCenter(35.172222,136.883333)"}));
}

// The analysis hands each analysis's route over whole: a route that waits
// for the page is replaced by a later one, never piled under it.
TEST_F(MapPageHostTest, ReplacedRoutesDoNotPileUpWhileThePageIsNotReady)
{
    MapPageHost analysis(AnalysisMapPageSetup(QStringLiteral("/opt/tracklens"), {}).policy);
    analysis.SetScriptRunner(&runner);
    analysis.SetPageEnabled(true);
    // Takes pairs as latitude, longitude, while HX_MapPath is filled with the longitude first; the
    // swap happens here so that the tests read in the usual order.
    auto route = [](std::initializer_list<std::pair<double, double>> points) {
        std::vector<HX_MapPath> out;
        for (auto [lat, lng] : points)
            out.push_back(HX_MapPath{{}, lng, lat});
        return out;
    };
    EXPECT_EQ(analysis.ReplaceRoute(route({{35.1, 136.1}, {35.2, 136.2}})), 1);  // kept for the page
    EXPECT_EQ(analysis.queue().size(), 2u);
    // The waiting route of two points gives way to this one, so the queue holds one point and not
    // three.
    EXPECT_EQ(analysis.ReplaceRoute(route({{36.1, 137.1}})), 1);
    EXPECT_EQ(analysis.queue().size(), 1u);
    EXPECT_TRUE(runner.batches.empty());
    analysis.OnDocumentComplete(true);
    runner.batches.clear();
    analysis.CallHostFunc(QStringLiteral("Initialized"));
    EXPECT_EQ(runner.callTexts(), (std::vector<std::string>{"addSingleRoute(36.100000,137.100000)", "drawRoute()",
                                                            "doMoveCenter(36.100000,137.100000)"}));
    EXPECT_TRUE(analysis.queue().empty());

    // Ready: the old route is cleared first; a zero point is skipped and the
    // first point still centres the map.
    runner.batches.clear();
    // Of four points the second and third have a zero coordinate, which leaves two to draw. The
    // first is valid, so it centres the map, unlike a route that starts with a zero point.
    EXPECT_EQ(analysis.ReplaceRoute(route({{35.5, 136.5}, {0.0, 136.6}, {35.7, 0.0}, {35.8, 136.8}})), 1);
    EXPECT_EQ(runner.callTexts(),
              (std::vector<std::string>{"clearRoute()", "addSingleRoute(35.500000,136.500000)",
                                        "addSingleRoute(35.800000,136.800000)", "drawRoute()",
                                        "doMoveCenter(35.500000,136.500000)"}));
    // A route without a position clears the old one and ends the page's
    // loading message; nothing is drawn.
    runner.batches.clear();
    // The result 0 tells the caller that there was nothing to draw, against 1 for a route drawn or
    // kept.
    EXPECT_EQ(analysis.ReplaceRoute({}), 0);
    EXPECT_EQ(runner.callTexts(), (std::vector<std::string>{"clearRoute()", "noData()"}));
}

TEST_F(MapPageHostTest, FailedCallsOfAReplayAreLoggedButShowOneBox)
{
    MakeReady();
    // The centring call is not listed and still succeeds, so the box comes from the five failed
    // points, which share one batch.
    runner.failing = {QStringLiteral("addSingleRoute")};
    for (int i = 1; i <= 5; ++i)
        host.AddPathPoint({}, 37.0 + i * 0.01, 127.0);
    EXPECT_EQ(host.OnDrawRoute(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "addSingleRoute is not a function");
    EXPECT_TRUE(host.queue().empty());  // emptied all the same

    // A single failed call shows its own box.
    host.AddSingleRoute(37.5, 127.5);
    // The count is running: one box from the replay plus one from this direct call, which does not
    // go through the queue.
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(MapPageHostTest, OutcomesArrivingAfterTheHostIsGoneAreDropped)
{
    // Holds the answers back so that they can be delivered after the host's scope has ended.
    // Initialize is made to fail because a failure would show a box if the outcome were still
    // handled, which makes a dropped outcome visible.
    runner.deferred = true;
    runner.failing = {QStringLiteral("initialize")};
    {
        MapPageHost shortLived;
        shortLived.SetScriptRunner(&runner);
        shortLived.SetPageEnabled(true);
        shortLived.OnDocumentComplete(true);
    }
    for (auto& f : runner.pending)
        f();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MapPageHostTest, LostPageStopsCallsUntilTheNewOneIsReady)
{
    MakeReady();
    // Losing the page takes away both the document and the readiness, so the host has to go
    // through both steps again before it sends route calls.
    host.OnPageLost();
    host.MoveCenter(37.5, 127.25);
    EXPECT_FALSE(host.CallScript0(QStringLiteral("clearRoute")));
    EXPECT_TRUE(runner.batches.empty());
    host.OnDocumentComplete(true);
    host.CallHostFunc(QStringLiteral("Initialized"));
    host.MoveCenter(37.5, 127.25);
    // MakeReady cleared the earlier batches and the calls made while the page was lost added none.
    EXPECT_EQ(runner.batches.size(), 2u);  // initialize, then the centre
}

TEST_F(MapPageHostTest, CallResultsReachTheCaller)
{
    MakeReady();
    bool called = false;
    // True means that the call was sent; whether it worked arrives through the callback. The
    // runner answers before Run returns here, so the flag can be checked right after the call.
    EXPECT_TRUE(host.CallScript2(QStringLiteral("addRoute"), QStringLiteral("1"), QStringLiteral("2"),
                                 [&](const MapScriptOutcome& o) { called = o.ok; }));
    EXPECT_TRUE(called);
    // The name must be a plain function name. Text that carries quotes, brackets or a second
    // statement is refused before it reaches the runner.
    EXPECT_FALSE(host.CallScript0(QStringLiteral("alert('x');clearRoute")));  // not a function name
}

TEST_F(MapPageHostTest, NumbersUseADecimalPointUnderAGermanLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the text the returned pointer
    // refers to.
    const std::string saved = old ? old : "C";
    // A null result means the locale is not installed and nothing was changed, so the skip has
    // nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine (scripts/deps makes it)";
    const QLocale savedQt;
    // The C locale and Qt's default locale are separate settings, and either could affect how a
    // number is formatted. With a decimal comma, 37,412320 would look like two arguments.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MakeReady();
    host.MoveCenter(37.41232, -127.133799);
    // Both settings hold for the whole process, so they are put back before the test ends.
    std::setlocale(LC_NUMERIC, saved.c_str());
    QLocale::setDefault(savedQt);
    EXPECT_EQ(runner.callTexts(), std::vector<std::string>{"doMoveCenter(37.412320,-127.133799)"});
}

TEST(MapPageScript, BatchScriptPassesArgumentsAsStrings)
{
    const QString script =
        BuildBatchScript({{QStringLiteral("addSingleRoute"), {QStringLiteral("1\"');x("), QStringLiteral("2")}}});
    // The arguments are JSON strings: a quote in them cannot end the text.
    EXPECT_TRUE(script.contains(QStringLiteral("[[\"addSingleRoute\",[\"1\\\"');x(\",\"2\"]]]")));
    // Each call's result is a list of success flag, error text and value, in call order. The last
    // argument is the number of calls sent, which fixes how many outcomes come back.
    const auto outcomes = ParseBatchResult(QVariantList{QVariantList{true, QString(), QVariant()},
                                                        QVariantList{false, QStringLiteral("boom"), QVariant()}},
                                           2);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].ok);
    EXPECT_FALSE(outcomes[1].ok);
    EXPECT_EQ(outcomes[1].error, "boom");
    // No result at all (the page went away): every call failed.
    const auto none = ParseBatchResult(QVariant(), 3);
    EXPECT_EQ(none.size(), 3u);
    EXPECT_FALSE(none[2].ok);
}

TEST(MapPageSetup, AnalysisPage)
{
    // The folder is given with a trailing slash to show that it is removed: the page path has no
    // double slash and the icon folder ends without one. The empty tile address selects the
    // default.
    const MapPageSetup setup = AnalysisMapPageSetup(QStringLiteral("/opt/tracklens/"), QString());
    EXPECT_EQ(setup.pageFile, "/opt/tracklens/map/analysis.html");
    EXPECT_EQ(setup.init.iconFolder, "/opt/tracklens");
    EXPECT_EQ(setup.init.tileUrl, QString::fromLatin1(kDefaultMapTileUrl));
    EXPECT_TRUE(setup.policy.drawRouteLine);
    EXPECT_FALSE(PlayerMapPageSetup(QStringLiteral("/opt/tracklens"), QString()).policy.drawRouteLine);
}

TEST(MapPageSetup, TileAddressAndPageAddress)
{
    EXPECT_EQ(MapTileUrlFromSetting(QString()), kDefaultMapTileUrl);
    EXPECT_EQ(MapTileUrlFromSetting(QStringLiteral("https://a.tiles.example/{z}/{x}/{y}.png")),
              "https://a.tiles.example/{z}/{x}/{y}.png");
    // A tile address with a file or javascript scheme is replaced by the default, although the
    // first one has a placeholder like a real tile address.
    EXPECT_EQ(MapTileUrlFromSetting(QStringLiteral("file:///etc/{z}")), kDefaultMapTileUrl);
    EXPECT_EQ(MapTileUrlFromSetting(QStringLiteral("javascript:alert(1)")), kDefaultMapTileUrl);

    const MapPageSetup setup = PlayerMapPageSetup(QStringLiteral("/opt/tracklens/"), QString());
    EXPECT_EQ(setup.pageFile, "/opt/tracklens/map/map.html");
    EXPECT_EQ(setup.init.iconFolder, "/opt/tracklens");
    EXPECT_FALSE(setup.policy.drawRouteLine);
    const QUrl page = BuildLocalUrl(setup.pageFile);
    // The fragment is ignored in the comparison, so a jump within the page still counts as the map
    // page. Another file in the same folder or the same file name on a web host does not.
    EXPECT_TRUE(IsMapPageAddress(QUrl(QStringLiteral("file:///opt/tracklens/map/map.html#x")), page));
    EXPECT_FALSE(IsMapPageAddress(QUrl(QStringLiteral("about:blank")), page));
    EXPECT_FALSE(IsMapPageAddress(QUrl(QStringLiteral("file:///opt/tracklens/map/other.html")), page));
    EXPECT_FALSE(IsMapPageAddress(QUrl(QStringLiteral("https://example.com/map/map.html")), page));
}

}  // namespace
}  // namespace tl
