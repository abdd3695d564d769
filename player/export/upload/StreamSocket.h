// CStreamSocket: a small asynchronous TCP socket on the event loop. It turns
// the socket's happenings into numbered event codes, posted (queued) to its
// owner through the socketEvent signal, keeps a queue of outgoing items that
// it hands to the network in order, and a queue of received chunks that the
// owner takes out one by one.
//
// Three roles: an outgoing connection (Create, Connect), a listener on a
// port the system picks (ListenAnyPort, code 5 when a peer waits) and an
// accepted connection (Accept on a new object).
//
// Thread: the object and its signals live on the thread that made it (the
// user-interface thread); nothing in it blocks, host names are looked up
// asynchronously.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

#include <cstdint>
#include <deque>

class QTcpServer;
class QTcpSocket;

namespace tl {

class CStreamSocket : public QObject {
    Q_OBJECT
public:
    // Event codes of socketEvent.
    enum Code : int {
        kSent = 1,          // an item went out whole; value: its token
        kSendFailed = 2,    // an item failed or was dropped by Close; value: its token
        kReceived = 3,      // a chunk was queued; value: chunks now queued
        kReceiveError = 4,  // receiving failed
        kAcceptReady = 5,   // a connection waits on the listener
        kConnected = 6,     // connected (or accepted)
        kClosed = 7,        // the peer closed and all its data has been read
        kError = 8,         // any happening that carries an error (refused, reset)
    };
    // Results of the operations.
    enum Result : int { kDone = 0, kSocketFailed = 2, kWrongState = 3 };
    // The largest received chunk.
    static constexpr int kChunkBytes = 1023;

    explicit CStreamSocket(int ownerMessage = 0, QObject* parent = nullptr);
    ~CStreamSocket() override;

    int OwnerMessage() const { return m_ownerMessage; }

    int Create();
    // Listens on a port the system picks, on the given local address. Only
    // connections from allowedPeer are taken when one is set (the active-mode
    // data connection must come from the FTP server itself).
    int ListenAnyPort(const QHostAddress& local = QHostAddress::AnyIPv4);
    void SetAllowedPeer(const QHostAddress& peer) { m_allowedPeer = peer; }
    // Takes the connection waiting on listener; posts code 6 on success.
    // A waiting connection from another peer than the allowed one is closed
    // and gives kSocketFailed.
    int Accept(CStreamSocket& listener);
    // port: decimal, or a service name ("ftp").
    int Connect(const QString& host, const QString& port);
    int ConnectAddress(const QHostAddress& address, quint16 port);
    // Queues data (shared, not copied); *token (when given) gets the number
    // codes 1 and 2 report for it. kWrongState when not connected or connecting.
    int Send(const QByteArray& data, std::uint64_t* token = nullptr);
    // Takes the oldest received chunk; false (chunk unchanged) when none.
    bool Receive(QByteArray& chunk);
    int ReceiveQueueSize() const { return int(m_received.size()); }
    int Close();
    int CloseListener();
    int GetPeerName(QHostAddress& address, quint16& port) const;

    bool IsOpen() const { return m_socket != nullptr; }
    bool IsListening() const { return m_server != nullptr; }
    // The listener's bound port, and the stream socket's local address.
    quint16 BoundPort() const;
    QHostAddress LocalAddress() const;
    QString LastError() const { return m_lastError; }

signals:
    // Queued: arrives on a later pass of the event loop, never inside the
    // call that caused it.
    void socketEvent(int ownerMessage, int code, qint64 value);

private:
    struct SendItem {
        std::uint64_t token;
        qint64 end;  // offset in the written stream just past the item
    };
    void post(int code, qint64 value);
    void attach(QTcpSocket* socket);
    void onReadyRead();
    void onBytesWritten(qint64 bytes);
    void onDisconnected();
    void onError();
    bool readChunk();
    void failPending();
    void dropSocket();

    int m_ownerMessage;
    QTcpSocket* m_socket = nullptr;
    QTcpServer* m_server = nullptr;
    QHostAddress m_allowedPeer;
    QString m_lastError;
    std::deque<SendItem> m_sending;
    std::deque<QByteArray> m_received;
    qint64 m_queuedBytes = 0;   // bytes handed to the socket so far
    qint64 m_writtenBytes = 0;  // bytes the socket reports written
    std::uint64_t m_nextToken = 1;
    bool m_errorReported = false;
    bool m_closeReported = false;
};

}  // namespace tl
