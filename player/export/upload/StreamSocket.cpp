/*
 * Wraps a Qt TCP socket or server and reports what happens to it as numbered codes through post,
 * which queues them on the event loop. attach wires a new or accepted QTcpSocket to the handlers
 * and resets the per-connection state; the handlers fill the receive queue, work off the list of
 * sent items and post. Once an error or a close has been reported, neither is reported again until
 * the next attach, and Send answers with failure codes.
 */
#include "player/export/upload/StreamSocket.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace tl {

CStreamSocket::CStreamSocket(int ownerMessage, QObject* parent) : QObject(parent), m_ownerMessage(ownerMessage) {}

CStreamSocket::~CStreamSocket()
{
    dropSocket();
    if (m_server) {
        m_server->disconnect(this);
        delete m_server;
    }
}

void CStreamSocket::post(int code, qint64 value)
{
    // The object itself is the context of the queued call, so codes still waiting when it is
    // destroyed are dropped rather than delivered.
    QMetaObject::invokeMethod(
        this, [this, code, value] { emit socketEvent(m_ownerMessage, code, value); }, Qt::QueuedConnection);
}

void CStreamSocket::attach(QTcpSocket* socket)
{
    m_socket = socket;
    m_socket->setParent(this);
    m_sending.clear();
    m_received.clear();
    // The byte offsets start again with each connection, but m_nextToken does not, so a late code
    // for an old item cannot be taken for a new one.
    m_queuedBytes = m_writtenBytes = 0;
    m_errorReported = m_closeReported = false;
    m_lastError.clear();
    connect(m_socket, &QTcpSocket::connected, this, [this] { post(kConnected, 0); });
    connect(m_socket, &QTcpSocket::readyRead, this, &CStreamSocket::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &CStreamSocket::onBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &CStreamSocket::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &CStreamSocket::onError);
}

int CStreamSocket::Create()
{
    if (m_socket)
        return kWrongState;
    attach(new QTcpSocket(this));
    return kDone;
}

int CStreamSocket::ListenAnyPort(const QHostAddress& local)
{
    if (m_server)
        return kWrongState;
    m_lastError.clear();
    m_server = new QTcpServer(this);
    m_server->setMaxPendingConnections(3);
    if (!m_server->listen(local, 0)) {
        m_lastError = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return kSocketFailed;
    }
    connect(m_server, &QTcpServer::newConnection, this, [this] { post(kAcceptReady, 0); });
    return kDone;
}

int CStreamSocket::Accept(CStreamSocket& listener)
{
    if (m_socket)
        return kWrongState;
    if (!listener.m_server || !listener.m_server->hasPendingConnections())
        return kSocketFailed;
    QTcpSocket* socket = listener.m_server->nextPendingConnection();
    // The conversion makes an IPv4 peer reported as ::ffff:a.b.c.d equal to a.b.c.d. On a mismatch
    // the error text goes to the listener, not to this object.
    if (!listener.m_allowedPeer.isNull() &&
        !socket->peerAddress().isEqual(listener.m_allowedPeer, QHostAddress::ConvertV4MappedToIPv4)) {
        listener.m_lastError = QStringLiteral("A connection from %1 was refused").arg(socket->peerAddress().toString());
        socket->abort();
        socket->deleteLater();
        return kSocketFailed;
    }
    // attach makes this object the parent, so the connection no longer goes away with the
    // listener's server.
    attach(socket);
    post(kConnected, 0);
    // Data that came with the connection is reported like later data.
    if (socket->bytesAvailable() > 0)
        onReadyRead();
    return kDone;
}

int CStreamSocket::Connect(const QString& host, const QString& port)
{
    bool ok = false;
    int number = port.trimmed().toInt(&ok);
    // For "ftp" toInt gives 0 with ok false, and the name becomes 21; "0" and other words fail
    // here, while "70000" parses and is caught by the range check below.
    if (!ok || number == 0) {
        if (port.trimmed().compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0)
            number = 21;
        else {
            m_lastError = QStringLiteral("Unknown port %1").arg(port);
            return kSocketFailed;
        }
    }
    if (number < 1 || number > 65535) {
        m_lastError = QStringLiteral("Unknown port %1").arg(port);
        return kSocketFailed;
    }
    if (!m_socket)
        return kWrongState;
    if (host.trimmed().isEmpty()) {
        m_lastError = QStringLiteral("No host");
        return kSocketFailed;
    }
    // The name is looked up without blocking; a failed lookup arrives as code 8.
    m_socket->connectToHost(host.trimmed(), quint16(number), QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
    return kDone;
}

int CStreamSocket::ConnectAddress(const QHostAddress& address, quint16 port)
{
    if (m_server && !m_socket)
        return kWrongState;
    if (!m_socket)
        return kWrongState;
    m_socket->connectToHost(address, port);
    return kDone;
}

int CStreamSocket::Send(const QByteArray& data, std::uint64_t* token)
{
    if (!m_socket)
        return kWrongState;
    // The token is handed out before the checks that follow, so an item that fails at once still
    // has a number for its kSendFailed.
    const std::uint64_t t = m_nextToken++;
    if (token)
        *token = t;
    if (m_errorReported || m_closeReported) {
        post(kSendFailed, qint64(t));
        return kDone;
    }
    // Each item remembers the stream offset where it ends: items of 4 and 6 bytes end at 4 and 10,
    // so after 5 written bytes only the first counts as sent.
    m_queuedBytes += data.size();
    m_sending.push_back({t, m_queuedBytes});
    if (m_socket->write(data) != data.size()) {
        m_lastError = m_socket->errorString();
        failPending();
        return kDone;
    }
    // An empty item has nothing to wait for.
    if (data.isEmpty())
        onBytesWritten(0);
    return kDone;
}

bool CStreamSocket::Receive(QByteArray& chunk)
{
    if (m_received.empty())
        return false;
    chunk = std::move(m_received.front());
    m_received.pop_front();
    return true;
}

void CStreamSocket::failPending()
{
    for (const SendItem& item : m_sending)
        post(kSendFailed, qint64(item.token));
    m_sending.clear();
}

void CStreamSocket::dropSocket()
{
    if (!m_socket)
        return;
    // The handlers are cut off first, so closing the socket from this side posts no kClosed.
    m_socket->disconnect(this);
    m_socket->close();
    m_socket->deleteLater();
    m_socket = nullptr;
}

int CStreamSocket::Close()
{
    if (!m_socket)
        return kWrongState;
    // Codes for dropped items stay queued and still arrive after Close. A kReceived posted earlier
    // can arrive too, and Receive then finds the queue empty.
    failPending();
    m_received.clear();
    dropSocket();
    m_lastError.clear();
    return kDone;
}

int CStreamSocket::CloseListener()
{
    if (!m_server)
        return kWrongState;
    m_server->disconnect(this);
    m_server->close();
    m_server->deleteLater();
    m_server = nullptr;
    return kDone;
}

int CStreamSocket::GetPeerName(QHostAddress& address, quint16& port) const
{
    if (m_server && !m_socket)
        return kWrongState;
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return kSocketFailed;
    address = m_socket->peerAddress();
    port = m_socket->peerPort();
    return kDone;
}

quint16 CStreamSocket::BoundPort() const
{
    return m_server ? m_server->serverPort() : 0;
}

QHostAddress CStreamSocket::LocalAddress() const
{
    return m_socket ? m_socket->localAddress() : QHostAddress();
}

bool CStreamSocket::readChunk()
{
    if (!m_socket || m_socket->bytesAvailable() <= 0)
        return false;
    // With 2500 bytes waiting, the chunks are 1023, 1023 and 454 bytes, each with its own
    // kReceived; if the queue was empty, the values are 1, 2 and 3.
    QByteArray chunk = m_socket->read(kChunkBytes);
    if (chunk.isEmpty())
        return false;
    m_received.push_back(std::move(chunk));
    post(kReceived, qint64(m_received.size()));
    return true;
}

void CStreamSocket::onReadyRead()
{
    while (readChunk()) {
    }
}

void CStreamSocket::onBytesWritten(qint64 bytes)
{
    m_writtenBytes += bytes;
    while (!m_sending.empty() && m_sending.front().end <= m_writtenBytes) {
        post(kSent, qint64(m_sending.front().token));
        m_sending.pop_front();
    }
}

void CStreamSocket::onDisconnected()
{
    // Everything the peer sent is reported before the close.
    onReadyRead();
    failPending();
    // A reset signals an error and then a disconnect; the flags let only the first be reported.
    if (!m_errorReported && !m_closeReported) {
        m_closeReported = true;
        post(kClosed, 0);
    }
}

void CStreamSocket::onError()
{
    if (!m_socket)
        return;
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        return;  // an orderly close: disconnected() reports it
    if (m_errorReported || m_closeReported)
        return;
    m_lastError = m_socket->errorString();
    m_errorReported = true;
    // Data that has already come in is queued before kError is posted, so the owner sees its
    // kReceived codes first.
    onReadyRead();
    failPending();
    post(kError, 0);
}

}  // namespace tl
