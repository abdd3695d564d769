// CFtpUpload: the claim-form upload's FTP client, an asynchronous state
// machine on the event loop. It logs in (USER, PASS, CWD /), and sends each
// slot's copy and then its side file in active mode (PORT, TYPE I, STOR, the
// file in 4096-byte chunks, one in flight at a time, the data connection
// closed to end it, the final reply), then says QUIT.
//
// Every wait for the server (a reply, the data connection, a chunk taken by
// the network) has a time-out; Cancel ends the upload at once. A file is done
// only when the server confirmed it with its final reply. Nothing here
// blocks, shows a widget or logs the password.
//
// Thread: lives on the thread that made it (the user-interface thread).
#pragma once

#include "player/export/upload/FtpReply.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tl {

class CStreamSocket;

struct FtpAccount {
    QString host;
    int port = 21;
    QString user;
    QString password;  // never logged or shown
};

// One slot of the upload: its copy and the side file sent after it.
struct UploadSlot {
    int slot = 1;  // 1 or 2
    QString copyPath;
    QString sidePath;
};

enum class UploadResult {
    Completed,
    Canceled,
    MissingFile,      // a file could not be opened (the other slot was still tried)
    TransferError,    // a PORT, TYPE, STOR or final reply was refused (the other slot was still tried)
    ConnectFailed,    // the connection could not be made or was refused
    LoginRefused,     // the greeting, USER or CWD was not accepted
    PasswordRefused,  // PASS was not accepted
    ReadError,        // receiving on the control connection failed
    TimedOut,         // the server did not answer in time
    ConnectionLost,   // the server closed the control connection during the upload
    LineBreak,        // a name or login text holds a line break: nothing sent
};

struct UploadOutcome {
    UploadResult result = UploadResult::Completed;
    // File names (without folder) of the uploadSlots' copies that were opened for upload.
    std::array<QString, 4> copyNames;
};

class CFtpUpload : public QObject {
    Q_OBJECT
public:
    static constexpr int kChunkBytes = 4096;
    static constexpr int kDefaultReplyTimeoutMs = 30000;

    explicit CFtpUpload(QObject* parent = nullptr);
    ~CFtpUpload() override;

    void SetReplyTimeout(int ms) { m_timeoutMs = ms; }
    // Starts an upload; false when one runs or the connection cannot even
    // be started (then finished is not emitted).
    bool Start(const FtpAccount& account, const std::vector<UploadSlot>& uploadSlots);
    void Cancel();
    bool Busy() const { return m_state != State::Idle; }

signals:
    void slotStarted(int slot, const QString& path);  // before each file
    void progress(int percent);                      // of the file being sent
    void finished(const tl::UploadOutcome& outcome);

private:
    enum class State { Idle, Connecting, Greeting, User, Pass, Cwd, Port, Type, Stor, Transfer, FinalReply, Quit };

    void onControl(int code, qint64 value);
    void onListener(int code, qint64 value);
    void onData(int code, qint64 value);
    void onReply(const FtpReply& reply);
    bool sendCommand(const char* command, const QString& argument = {}, bool secret = false);
    void waitFor(State state);
    void startFile();
    void nextFile();
    void slotFailed(const char* logText, bool missing);
    void maybeSendChunk();
    void sendChunk();
    void endData();
    void dataDropped();
    void quit();
    void finish(UploadResult result);
    void closeData();
    void closeAll();
    void onTimeout();

    State m_state = State::Idle;
    FtpAccount m_account;
    std::vector<UploadSlot> m_slots;
    std::size_t m_slotIndex = 0;
    int m_fileInSlot = 0;  // 0 the copy, 1 the side file
    bool m_missing = false;
    bool m_transferError = false;
    UploadResult m_finalResult = UploadResult::Completed;
    UploadOutcome m_outcome;

    std::unique_ptr<CStreamSocket> m_control;
    std::unique_ptr<CStreamSocket> m_listener;
    std::unique_ptr<CStreamSocket> m_data;
    FtpReplyReader m_reader;
    QTimer m_timer;
    int m_timeoutMs = kDefaultReplyTimeoutMs;

    QFile m_file;
    qint64 m_total = 0;
    qint64 m_sent = 0;
    bool m_storAccepted = false;
    bool m_dataReady = false;
    bool m_chunkInFlight = false;
    bool m_dataFailed = false;
};

}  // namespace tl

Q_DECLARE_METATYPE(tl::UploadOutcome)
