// The stream socket on loopback: the order and values of its event codes,
// its send and receive queues, and the listener's peer check.
#include "player/export/upload/StreamSocket.h"

#include "tests/player/export/upload/FtpTestServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tl {
namespace {

// One socketEvent as received; what value means depends on the code, for kSent and kSendFailed it
// is the item's token.
struct Event {
    int code;
    qint64 value;
};

// Keeps the socket's events in order of arrival. The connection holds this object's address, so a
// Recorder must stay where it was made while events can come.
struct Recorder {
    explicit Recorder(CStreamSocket& s)
    {
        QObject::connect(&s, &CStreamSocket::socketEvent, [this](int, int code, qint64 value) {
            events.push_back({code, value});
        });
    }
    // Looks at all events so far, so it returns at once when the code was seen before. Clear
    // events first to wait for a new one.
    bool waitFor(int code, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return count(code) > 0; }, ms);
    }
    int count(int code) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.code == code;
        return n;
    }
    std::vector<Event> events;
};

// A loopback peer: listens, keeps the connection it takes.
struct Peer {
    Peer()
    {
        // Port 0 lets the system pick a free port; tests read it back with serverPort().
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] { socket.reset(server.nextPendingConnection()); });
    }
    bool waitConnected() { return QTest::qWaitFor([&] { return socket != nullptr; }, 5000); }
    QTcpServer server;
    // The accepted socket is a child of server. Declared after it, this pointer is destroyed
    // first, so the socket is not deleted twice.
    std::unique_ptr<QTcpSocket> socket;
};

TEST(StreamSocket, CloseWithTwoQueuedItemsReportsBothAsDropped)
{
    Peer peer;
    CStreamSocket s(0x403);
    Recorder r(s);
    ASSERT_EQ(s.Create(), 0);
    EXPECT_EQ(s.Create(), CStreamSocket::kWrongState);
    // A result of 0 means the attempt has begun; the connection itself is reported later by
    // kConnected.
    ASSERT_EQ(s.Connect(QStringLiteral("127.0.0.1"), QString::number(peer.server.serverPort())), 0);
    ASSERT_TRUE(r.waitFor(CStreamSocket::kConnected));
    std::uint64_t a = 0, b = 0;
    // No events are processed between these sends and Close(), so both items are still queued when
    // the socket closes.
    ASSERT_EQ(s.Send(QByteArray(100, 'a'), &a), 0);
    ASSERT_EQ(s.Send(QByteArray(100, 'b'), &b), 0);
    EXPECT_NE(a, b);
    ASSERT_EQ(s.Close(), 0);
    EXPECT_EQ(s.Close(), CStreamSocket::kWrongState);
    // Lets late events arrive, so that a wrong kSent or a second kSendFailed would be recorded.
    QTest::qWait(100);
    std::vector<qint64> dropped;
    for (const Event& e : r.events)
        if (e.code == CStreamSocket::kSendFailed)
            dropped.push_back(e.value);
    // Dropped items are reported in the order they were sent, each with the token Send gave out.
    EXPECT_EQ(dropped, (std::vector<qint64>{qint64(a), qint64(b)}));
    EXPECT_EQ(r.count(CStreamSocket::kSent), 0);
}

TEST(StreamSocket, EveryChunkIsReportedBeforeThePeersClose)
{
    Peer peer;
    CStreamSocket s;
    Recorder r(s);
    ASSERT_EQ(s.Create(), 0);
    ASSERT_EQ(s.Connect(QStringLiteral("127.0.0.1"), QString::number(peer.server.serverPort())), 0);
    ASSERT_TRUE(peer.waitConnected());
    QByteArray data(5000, Qt::Uninitialized);
    // The cast keeps the low 8 bits: i = 37 gives 259, stored as 3.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    peer.socket->write(data);
    // The peer's socket closes after its pending data is written, so all 5000 bytes go out before
    // the close.
    peer.socket->disconnectFromHost();
    ASSERT_TRUE(r.waitFor(CStreamSocket::kClosed));
    // Codes: 6, then 3s, then 7 last.
    ASSERT_GE(r.events.size(), 3u);
    EXPECT_EQ(r.events.front().code, CStreamSocket::kConnected);
    EXPECT_EQ(r.events.back().code, CStreamSocket::kClosed);
    EXPECT_EQ(r.count(CStreamSocket::kClosed), 1);
    EXPECT_EQ(r.count(CStreamSocket::kError), 0);
    QByteArray got, chunk;
    int chunks = 0;
    // Chunks stay readable after kClosed: nothing was taken from the queue until now.
    while (s.Receive(chunk)) {
        EXPECT_GE(chunk.size(), 1);
        EXPECT_LE(chunk.size(), CStreamSocket::kChunkBytes);
        got += chunk;
        ++chunks;
    }
    EXPECT_EQ(got, data);
    EXPECT_EQ(r.count(CStreamSocket::kReceived), chunks);
    // Four chunks of 1249 bytes hold only 4996, so any limit up to 1249 needs at least five.
    EXPECT_GE(chunks, 5);
    // An empty queue leaves the caller's chunk as it was.
    chunk = "unchanged";
    EXPECT_FALSE(s.Receive(chunk));
    EXPECT_EQ(chunk, QByteArray("unchanged"));
}

TEST(StreamSocket, RefusedConnectionIsAnErrorNotAConnection)
{
    const quint16 port = test::ClosedLoopbackPort();
    CStreamSocket s;
    Recorder r(s);
    ASSERT_EQ(s.Create(), 0);
    // Connect succeeds even though nobody listens on the port; the refusal comes as an event.
    ASSERT_EQ(s.Connect(QStringLiteral("127.0.0.1"), QString::number(port)), 0);
    ASSERT_TRUE(r.waitFor(CStreamSocket::kError));
    // Time for a stray kConnected or kClosed to follow the error.
    QTest::qWait(50);
    EXPECT_EQ(r.count(CStreamSocket::kConnected), 0);
    EXPECT_EQ(r.count(CStreamSocket::kClosed), 0);
    EXPECT_FALSE(s.LastError().isEmpty());
}

TEST(StreamSocket, ALargeItemIsReportedOnceWhenItsLastByteHasGone)
{
    Peer peer;
    CStreamSocket s;
    Recorder r(s);
    ASSERT_EQ(s.Create(), 0);
    ASSERT_EQ(s.Connect(QStringLiteral("127.0.0.1"), QString::number(peer.server.serverPort())), 0);
    ASSERT_TRUE(peer.waitConnected());
    ASSERT_TRUE(r.waitFor(CStreamSocket::kConnected));
    // 8 MiB, meant to be far more than one write to the system takes, so the item leaves in parts.
    const QByteArray big(8 << 20, 'x');
    std::uint64_t token = 0;
    ASSERT_EQ(s.Send(big, &token), 0);
    QByteArray got;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The peer reads on each poll. The last bytes and kSent can come in either order, so
            // both are waited for.
            got += peer.socket->readAll();
            return got.size() == big.size() && r.count(CStreamSocket::kSent) > 0;
        },
        20000));
    ASSERT_EQ(r.count(CStreamSocket::kSent), 1);
    for (const Event& e : r.events) {
        if (e.code == CStreamSocket::kSent) {
            EXPECT_EQ(e.value, qint64(token));
        }
    }
    EXPECT_EQ(got, big);
}

TEST(StreamSocket, ListenerRefusesConnectingAndTakesOnlyTheAllowedPeer)
{
    CStreamSocket listener(0x404);
    Recorder lr(listener);
    ASSERT_EQ(listener.ListenAnyPort(QHostAddress::LocalHost), 0);
    EXPECT_EQ(listener.ListenAnyPort(), CStreamSocket::kWrongState);
    ASSERT_NE(listener.BoundPort(), 0);
    QHostAddress address;
    quint16 port = 0;
    EXPECT_EQ(listener.ConnectAddress(QHostAddress::LocalHost, 21), CStreamSocket::kWrongState);
    // A listener has no peer, so there is no name to give.
    EXPECT_EQ(listener.GetPeerName(address, port), CStreamSocket::kWrongState);

    // A stranger (any address but the allowed one) is turned away.
    listener.SetAllowedPeer(QHostAddress(QStringLiteral("127.0.0.2")));
    QTcpSocket stranger;
    stranger.connectToHost(QHostAddress::LocalHost, listener.BoundPort());
    // kAcceptReady comes for a stranger too; the peer is checked in Accept, which fails and leaves
    // the new socket closed.
    ASSERT_TRUE(lr.waitFor(CStreamSocket::kAcceptReady));
    CStreamSocket refused;
    EXPECT_EQ(refused.Accept(listener), CStreamSocket::kSocketFailed);
    EXPECT_FALSE(refused.IsOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }, 5000));

    // The allowed peer is taken, and its data arrives.
    listener.SetAllowedPeer(QHostAddress::LocalHost);
    // Without this the wait below would end at once on the stranger's kAcceptReady.
    lr.events.clear();
    QTcpSocket server;
    server.connectToHost(QHostAddress::LocalHost, listener.BoundPort());
    ASSERT_TRUE(lr.waitFor(CStreamSocket::kAcceptReady));
    CStreamSocket data(0x405);
    // Attached before Accept, so the accepted socket's kConnected cannot be missed.
    Recorder dr(data);
    ASSERT_EQ(data.Accept(listener), 0);
    ASSERT_TRUE(dr.waitFor(CStreamSocket::kConnected));
    ASSERT_EQ(data.GetPeerName(address, port), 0);
    EXPECT_TRUE(address.isEqual(QHostAddress::LocalHost, QHostAddress::ConvertV4MappedToIPv4));
    // An open socket cannot accept again, whether or not a connection is waiting.
    EXPECT_EQ(data.Accept(listener), CStreamSocket::kWrongState);
    EXPECT_EQ(listener.CloseListener(), 0);
    EXPECT_EQ(listener.CloseListener(), CStreamSocket::kWrongState);
}

}  // namespace
}  // namespace tl
