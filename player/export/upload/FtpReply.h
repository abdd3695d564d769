// Reading FTP replies from the control connection's byte stream: complete
// lines only, multi-line replies ("230-..." up to "230 ...") read as one,
// however the server's text is cut into chunks. Lines have a size limit; a
// server that sends more without a line end is refused, not buffered.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tl {

struct FtpReply {
    int code = 0;   // the three-digit code; 0 when the reply has none
    QString text;   // the reply's last line, without its line end
    // Accepted as the upload reads replies: a preliminary or completion
    // reply (1xx, 2xx), or 331 (password wanted) and 350 (more wanted).
    bool Accepted() const { return (code >= 100 && code < 300) || code == 331 || code == 350; }
};

class FtpReplyReader {
public:
    static constexpr int kMaxLineBytes = 8192;

    void Feed(const QByteArray& bytes) { m_pending += bytes; }
    // The next complete reply, if one has arrived.
    std::optional<FtpReply> Next();
    // True when the server sent a line longer than kMaxLineBytes.
    bool Overflow() const { return m_overflow; }
    void Clear();

private:
    QByteArray m_pending;
    int m_multiCode = 0;  // code of the multi-line reply being read
    bool m_overflow = false;
};

// The three-digit code at the start of a line, or 0 when it has none.
int FtpReplyCode(const QByteArray& line);

}  // namespace tl
