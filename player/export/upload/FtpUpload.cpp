/*
 * Uploads the copy and side file of each slot to an FTP server in active mode, where the server
 * connects back for the data. It is a state machine driven by socket events and one timer:
 * onControl cuts the control stream into replies, and onReply takes each as the answer to the
 * command m_state stands for and sends the next. startFile, nextFile and slotFailed move the
 * position (m_slotIndex, m_fileInSlot) through the work. The file's bytes flow through onListener,
 * onData and maybeSendChunk. Runs that Start has begun end in finish, which emits the outcome.
 */
#include "player/export/upload/FtpUpload.h"

#include "common/FileIo.h"
#include "player/core/Log.h"
#include "player/export/upload/ClaimForm.h"
#include "player/export/upload/StreamSocket.h"

#include <QFileInfo>

namespace tl {

namespace {

// Passed to the sockets by role. The handlers ignore the first signal argument, because each
// socket is connected to a lambda of its own.
constexpr int kControlMessage = 0x403;
constexpr int kListenMessage = 0x404;
constexpr int kDataMessage = 0x405;

}  // namespace

CFtpUpload::CFtpUpload(QObject* parent) : QObject(parent)
{
    // Registered so that an UploadOutcome can also travel through a queued signal connection.
    qRegisterMetaType<tl::UploadOutcome>();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CFtpUpload::onTimeout);
}

// Closes the sockets without emitting finished.
CFtpUpload::~CFtpUpload()
{
    closeAll();
}

// False means that a run is already active or the connection could not be begun; finished is not
// emitted then. m_state leaves Idle at the very end, so the failure path needs closeAll alone.
bool CFtpUpload::Start(const FtpAccount& account, const std::vector<UploadSlot>& uploadSlots)
{
    if (m_state != State::Idle)
        return false;
    m_account = account;
    m_slots = uploadSlots;
    m_slotIndex = 0;
    m_fileInSlot = 0;
    m_missing = m_transferError = false;
    m_finalResult = UploadResult::Completed;
    m_outcome = {};
    // Drops a partial line or open multi-line reply left from an earlier run.
    m_reader.Clear();
    m_control = std::make_unique<CStreamSocket>(kControlMessage);
    connect(m_control.get(), &CStreamSocket::socketEvent, this,
            [this](int, int code, qint64 value) { onControl(code, value); });
    if (m_control->Create() != CStreamSocket::kDone ||
        m_control->Connect(account.host, QString::number(account.port)) != CStreamSocket::kDone) {
        TL_WRITE_LOG("Cannot connect to %s:%d: %s", qUtf8Printable(account.host), account.port,
                     qUtf8Printable(m_control->LastError()));
        closeAll();
        return false;
    }
    waitFor(State::Connecting);
    return true;
}

void CFtpUpload::Cancel()
{
    if (m_state == State::Idle)
        return;
    // While QUIT is unanswered the result is already settled, so cancelling merely cuts the wait
    // short.
    if (m_state == State::Quit) {
        finish(m_finalResult);  // every file was already dealt with
        return;
    }
    TL_WRITE_LOG("upload canceled");
    finish(UploadResult::Canceled);
}

// Sets the state and restarts the timer together, so that no wait is entered without a limit. The
// limit applies to one step, not to the whole upload.
void CFtpUpload::waitFor(State state)
{
    m_state = state;
    m_timer.start(m_timeoutMs);
}

void CFtpUpload::onTimeout()
{
    if (m_state == State::Idle)
        return;
    TL_WRITE_LOG("The server did not answer in time (state %d)", int(m_state));
    // A server that does not answer QUIT does not change the result of the files.
    if (m_state == State::Quit) {
        finish(m_finalResult);
        return;
    }
    finish(m_state == State::Connecting ? UploadResult::ConnectFailed : UploadResult::TimedOut);
}

// The argument is checked because a CR LF inside it would end the command and make the server read
// the rest as another one. With secret set, the log gets asterisks in place of the argument.
bool CFtpUpload::sendCommand(const char* command, const QString& argument, bool secret)
{
    if (HasLineBreak(argument)) {
        TL_WRITE_LOG("Refused to send %s: the text holds a line break", command);
        return false;
    }
    QByteArray line = QByteArray(command);
    if (!argument.isEmpty())
        line += ' ' + argument.toUtf8();
    TL_WRITE_LOG("send: %s", secret ? (QByteArray(command) + " ********").constData() : line.constData());
    // Added after logging, so the log line carries no line end.
    line += "\r\n";
    return m_control && m_control->Send(line) == CStreamSocket::kDone;
}

void CFtpUpload::onControl(int code, qint64)
{
    switch (code) {
    case CStreamSocket::kConnected:
        if (m_state == State::Connecting)
            waitFor(State::Greeting);
        break;
    case CStreamSocket::kReceived: {
        QByteArray chunk;
        while (m_control && m_control->Receive(chunk)) {
            TL_WRITE_LOG("%s", chunk.constData());
            m_reader.Feed(chunk);
        }
        // One chunk may carry several replies, such as 150 and 226 together. The state is tested
        // on each round because onReply may have finished the run, after which the remaining
        // replies are dropped.
        while (m_state != State::Idle) {
            const std::optional<FtpReply> reply = m_reader.Next();
            if (!reply)
                break;
            onReply(*reply);
        }
        // Tested after the complete replies were handled; the Idle test prevents a second finished
        // signal.
        if (m_state != State::Idle && m_reader.Overflow()) {
            TL_WRITE_LOG("The server sent a reply line that is too long");
            finish(UploadResult::ReadError);
        }
        break;
    }
    case CStreamSocket::kReceiveError:
        finish(UploadResult::ReadError);
        break;
    case CStreamSocket::kClosed:
    case CStreamSocket::kError:
        if (m_state == State::Idle)
            break;
        // Many servers close right after QUIT, which is a normal end. A close before the greeting
        // was answered counts as a failed connection.
        if (m_state == State::Quit)
            finish(m_finalResult);
        else if (m_state == State::Connecting || m_state == State::Greeting)
            finish(UploadResult::ConnectFailed);
        else {
            TL_WRITE_LOG("The server closed the connection");
            finish(UploadResult::ConnectionLost);
        }
        break;
    default:
        break;
    }
}

// Each case handles the reply to the command sent when its state was entered. A refusal during
// login ends the run, while a refusal during a file gives up just that slot.
void CFtpUpload::onReply(const FtpReply& reply)
{
    const bool ok = reply.Accepted();
    switch (m_state) {
    case State::Greeting:
        if (!ok)
            return finish(UploadResult::LoginRefused);
        if (!sendCommand("USER", m_account.user))
            return finish(UploadResult::LineBreak);
        return waitFor(State::User);
    case State::User:
        if (!ok)
            return finish(UploadResult::LoginRefused);
        if (!sendCommand("PASS", m_account.password, true))
            return finish(UploadResult::LineBreak);
        return waitFor(State::Pass);
    case State::Pass:
        if (!ok)
            return finish(UploadResult::PasswordRefused);
        sendCommand("CWD", QStringLiteral("/"));
        return waitFor(State::Cwd);
    case State::Cwd:
        if (!ok)
            return finish(UploadResult::LoginRefused);
        TL_WRITE_LOG("start upload files..........");
        m_slotIndex = 0;
        m_fileInSlot = 0;
        return startFile();
    case State::Port:
        if (!ok)
            return slotFailed("Port() Error", false);
        // Binary type, so that the server does not convert line ends inside the video.
        sendCommand("TYPE", QStringLiteral("I"));
        return waitFor(State::Type);
    case State::Type: {
        if (!ok)
            return slotFailed("Port() ack error", false);
        const UploadSlot& s = m_slots[m_slotIndex];
        // The bare file name is sent; the file lands in the directory chosen by CWD.
        const QString name = QFileInfo(m_fileInSlot == 0 ? s.copyPath : s.sidePath).fileName();
        if (!sendCommand("STOR", name))
            return finish(UploadResult::LineBreak);
        return waitFor(State::Stor);
    }
    case State::Stor:
        // Data may flow after a preliminary reply alone. 150 passes; 226 is accepted by Accepted()
        // but would mean the transfer is already over, so it fails here.
        if (!ok || reply.code >= 200)
            return slotFailed("STOR ack error", false);
        m_storAccepted = true;
        // The data connection may open before or after this reply, so both events call
        // maybeSendChunk and the later one starts the sending.
        waitFor(State::Transfer);
        return maybeSendChunk();
    case State::Transfer:
        // The server ended the transfer before we did (it failed, or it
        // lost the data connection): this is the final reply.
        m_timer.stop();
        closeData();
        m_file.close();
        if (!ok || m_sent < m_total || m_chunkInFlight) {
            TL_WRITE_LOG("STOR ack-2 error");
            return slotFailed(nullptr, false);
        }
        return nextFile();
    case State::FinalReply:
        // A file cut short fails the slot even if the server answers 226.
        if (!ok || m_dataFailed)
            return slotFailed("STOR ack-2 error", false);
        return nextFile();
    case State::Quit:
        return finish(m_finalResult);
    default:
        return;  // no reply is awaited
    }
}

// Starts the file at the current position, or moves on to the next slot that can be started, and
// returns once PORT is sent. Slots without a copy path are skipped silently; a file that cannot be
// opened sets m_missing and skips the rest of its slot. When no slot is left, a missing file
// outranks a transfer error in the result.
void CFtpUpload::startFile()
{
    for (; m_slotIndex < m_slots.size(); ++m_slotIndex, m_fileInSlot = 0) {
        const UploadSlot& s = m_slots[m_slotIndex];
        if (s.copyPath.isEmpty())
            continue;
        const QString path = m_fileInSlot == 0 ? s.copyPath : s.sidePath;
        emit slotStarted(s.slot, path);
        emit progress(0);
        m_file.close();
        QString reason;
        if (!OpenRegularFile(m_file, path, &reason)) {
            TL_WRITE_LOG("cfCheck Open Error: %s", qUtf8Printable(reason));
            m_missing = true;
            continue;
        }
        // Side files are not recorded; slots 1 to 4 map to entries 0 to 3.
        if (m_fileInSlot == 0 && s.slot >= 1 && s.slot <= 4)
            m_outcome.copyNames[std::size_t(s.slot - 1)] = QFileInfo(path).fileName();
        // The size at opening is what the transfer must reach and what progress is measured
        // against.
        m_total = m_file.size();
        m_sent = 0;
        m_storAccepted = m_dataReady = m_chunkInFlight = m_dataFailed = false;
        // The data listener: on the control connection's own address, taking
        // a connection only from the server we are logged in to.
        closeData();
        m_listener = std::make_unique<CStreamSocket>(kListenMessage);
        connect(m_listener.get(), &CStreamSocket::socketEvent, this,
                [this](int, int code, qint64 value) { onListener(code, value); });
        const QHostAddress local = m_control->LocalAddress();
        QHostAddress peer;
        quint16 peerPort = 0;
        m_control->GetPeerName(peer, peerPort);
        m_listener->SetAllowedPeer(peer);
        const quint32 ip = local.toIPv4Address();
        // PORT can express an IPv4 address only, so another protocol fails the slot.
        if (local.protocol() != QAbstractSocket::IPv4Protocol ||
            m_listener->ListenAnyPort(local) != CStreamSocket::kDone) {
            TL_WRITE_LOG("Port() Error: %s", qUtf8Printable(m_listener->LastError()));
            return slotFailed(nullptr, false);
        }
        // The listener is bound before PORT is sent because the command must name its port, high
        // byte first: 50000 becomes "195,80", as 195 * 256 + 80 = 50000.
        const quint16 port = m_listener->BoundPort();
        const QString arg = QStringLiteral("%1,%2,%3,%4,%5,%6")
                                .arg(ip >> 24)
                                .arg((ip >> 16) & 0xFF)
                                .arg((ip >> 8) & 0xFF)
                                .arg(ip & 0xFF)
                                .arg(port >> 8)
                                .arg(port & 0xFF);
        sendCommand("PORT", arg);
        return waitFor(State::Port);
    }
    // Every slot tried.
    if (m_missing)
        m_finalResult = UploadResult::MissingFile;
    else if (m_transferError)
        m_finalResult = UploadResult::TransferError;
    else
        m_finalResult = UploadResult::Completed;
    // m_finalResult is set before QUIT, so that a timeout, a close or a cancel during the goodbye
    // still reports it.
    quit();
}

// Steps from a copy to its side file, then to the next slot: (0,0), (0,1), (1,0).
void CFtpUpload::nextFile()
{
    closeData();
    m_file.close();
    emit progress(0);
    if (m_fileInSlot == 0) {
        m_fileInSlot = 1;
    } else {
        ++m_slotIndex;
        m_fileInSlot = 0;
    }
    startFile();
}

// Gives up the rest of the slot, so a failed copy's side file is not sent, and carries on with the
// next one. logText is null when the caller has logged the reason. startFile may call back here,
// but the slot index grows each time, so the recursion ends.
void CFtpUpload::slotFailed(const char* logText, bool missing)
{
    if (logText)
        TL_WRITE_LOG("%s", logText);
    (missing ? m_missing : m_transferError) = true;
    closeData();
    m_file.close();
    emit progress(0);
    ++m_slotIndex;
    m_fileInSlot = 0;
    startFile();
}

void CFtpUpload::onListener(int code, qint64)
{
    // One data connection is taken per file; later events are ignored once m_data is set.
    if (code != CStreamSocket::kAcceptReady || !m_listener || m_data)
        return;
    // Held locally until Accept succeeds, so a refused connection does not occupy m_data and the
    // listener stays open.
    auto data = std::make_unique<CStreamSocket>(kDataMessage);
    connect(data.get(), &CStreamSocket::socketEvent, this,
            [this](int, int c, qint64 value) { onData(c, value); });
    if (data->Accept(*m_listener) != CStreamSocket::kDone) {
        TL_WRITE_LOG("Data connection refused: %s", qUtf8Printable(m_listener->LastError()));
        return;  // wait on for the server's own connection
    }
    m_data = std::move(data);
    m_listener->CloseListener();
    // Deleted later because this code runs inside the listener's own signal.
    m_listener.release()->deleteLater();
}

void CFtpUpload::onData(int code, qint64)
{
    switch (code) {
    case CStreamSocket::kConnected:
        m_dataReady = true;
        maybeSendChunk();
        break;
    case CStreamSocket::kSent:
        m_chunkInFlight = false;
        // m_sent already includes the chunk just sent: 3 MB of 12 MB gives 25. The test avoids
        // dividing by zero for an empty file.
        if (m_total > 0)
            emit progress(int(m_sent * 100 / m_total));
        if (m_state == State::Transfer) {
            // Each sent chunk renews the limit, so a long file may take longer than one timeout as
            // long as it keeps moving.
            m_timer.start(m_timeoutMs);
            maybeSendChunk();
        }
        break;
    case CStreamSocket::kReceived: {
        QByteArray dropped;
        // Incoming bytes are read and discarded, as an upload expects none.
        while (m_data && m_data->Receive(dropped)) {
        }
        break;
    }
    case CStreamSocket::kSendFailed:
    case CStreamSocket::kClosed:
    case CStreamSocket::kError:
        if (m_state == State::Transfer)
            dataDropped();
        break;
    default:
        break;
    }
}

void CFtpUpload::dataDropped()
{
    // The server (or the network) ended the data connection before the
    // file was sent: the file failed; its final reply tells the rest.
    TL_WRITE_LOG("The data connection closed before the file was sent");
    m_dataFailed = true;
    closeData();
    m_file.close();
    // The final reply is awaited before going on; otherwise it would be taken for the answer to
    // the next file's PORT.
    waitFor(State::FinalReply);
}

// Called after the STOR reply, after the data connection opens and after each sent chunk; it does
// nothing until all conditions hold. One chunk is in flight at a time, which keeps a large file
// out of memory.
void CFtpUpload::maybeSendChunk()
{
    if (m_state != State::Transfer || !m_storAccepted || !m_dataReady || m_chunkInFlight || !m_data)
        return;
    if (m_sent >= m_total)
        return endData();
    sendChunk();
}

void CFtpUpload::sendChunk()
{
    QByteArray chunk = m_file.read(kChunkBytes);
    // maybeSendChunk calls this while bytes are still due, so an empty read is a failure and not
    // the normal end.
    if (chunk.isEmpty()) {
        // The file became shorter, or cannot be read: it cannot arrive whole.
        TL_WRITE_LOG("Cannot read %s: %s", qUtf8Printable(m_file.fileName()), qUtf8Printable(m_file.errorString()));
        m_dataFailed = true;
        return endData();
    }
    // Both values are set before Send, so that the kSent handler finds them up to date.
    m_chunkInFlight = true;
    m_sent += chunk.size();
    m_data->Send(chunk);
}

void CFtpUpload::endData()
{
    // Closing the data connection ends the file for the server (also a
    // file of 0 bytes); its final reply follows on the control connection.
    closeData();
    m_file.close();
    waitFor(State::FinalReply);
}

void CFtpUpload::quit()
{
    closeData();
    if (!m_control) {
        finish(m_finalResult);
        return;
    }
    sendCommand("QUIT");
    waitFor(State::Quit);
}

// Emits finished as the last step: the sockets are closed and the state is Idle by then, so a
// receiver may call Start at once. The outcome is a local copy because Start resets m_outcome.
void CFtpUpload::finish(UploadResult result)
{
    m_timer.stop();
    closeAll();
    m_file.close();
    m_state = State::Idle;
    UploadOutcome outcome = m_outcome;
    outcome.result = result;
    emit finished(outcome);
}

// Disconnects before closing, so that our own close does not come back as a dropped connection.
// The sockets are released to deleteLater because this may run inside one of their signals.
// Calling it with nothing open is harmless.
void CFtpUpload::closeData()
{
    if (m_data) {
        m_data->disconnect(this);
        m_data->Close();
        m_data.release()->deleteLater();
    }
    if (m_listener) {
        m_listener->disconnect(this);
        m_listener->CloseListener();
        m_listener.release()->deleteLater();
    }
    m_dataReady = false;
    m_chunkInFlight = false;
}

// Also used by the destructor and by a failed Start, so the control socket may be absent.
void CFtpUpload::closeAll()
{
    closeData();
    if (m_control) {
        m_control->disconnect(this);
        m_control->Close();
        m_control.release()->deleteLater();
    }
}

}  // namespace tl
