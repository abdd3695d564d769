#include "player/export/upload/FtpReply.h"

namespace tl {

int FtpReplyCode(const QByteArray& line)
{
    if (line.size() < 3)
        return 0;
    for (int i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9')
            return 0;
    if (line[0] < '1' || line[0] > '5')
        return 0;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

void FtpReplyReader::Clear()
{
    m_pending.clear();
    m_multiCode = 0;
    m_overflow = false;
}

std::optional<FtpReply> FtpReplyReader::Next()
{
    for (;;) {
        const qsizetype end = m_pending.indexOf('\n');
        if (end < 0) {
            if (m_pending.size() > kMaxLineBytes)
                m_overflow = true;
            return std::nullopt;
        }
        if (end > kMaxLineBytes) {
            m_overflow = true;
            return std::nullopt;
        }
        QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        const int code = FtpReplyCode(line);
        const bool hyphen = line.size() > 3 && line[3] == '-';
        if (m_multiCode != 0) {
            // Inside a multi-line reply only "code<space>" (or the bare code) ends it.
            if (code == m_multiCode && !hyphen) {
                m_multiCode = 0;
                return FtpReply{code, QString::fromUtf8(line)};
            }
            continue;
        }
        if (code != 0 && hyphen) {
            m_multiCode = code;
            continue;
        }
        // A line without a code outside a multi-line reply is no reply: it
        // is returned with code 0, which is never accepted.
        return FtpReply{code, QString::fromUtf8(line)};
    }
}

}  // namespace tl
