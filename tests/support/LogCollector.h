// The player's log as a log viewer receives it: a datagram socket bound at
// path for the object's life, the log pointed at it; each record's message
// text is collected by drain() (and as records arrive while an event loop
// runs).
#pragma once

#include "player/core/Log.h"

#include <QByteArray>
#include <QFile>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tl::test {

class LogCollector {
public:
    explicit LogCollector(const QString& path) : m_path(QFile::encodeName(path))
    {
        m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, m_path.constData(),
                    std::min(std::size_t(m_path.size()), sizeof addr.sun_path - 1));
        bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
        SetLogSocketPath(path);
    }
    ~LogCollector()
    {
        SetLogSocketPath({});
        m_notifier.reset();
        ::close(m_fd);
        unlink(m_path.constData());
    }
    LogCollector(const LogCollector&) = delete;
    LogCollector& operator=(const LogCollector&) = delete;

    void drain()
    {
        QByteArray record(sizeof(LogWndRecord), '\0');
        while (recv(m_fd, record.data(), std::size_t(record.size()), 0) > 0) {
            const auto* r = reinterpret_cast<const LogWndRecord*>(record.constData());
            messages << QString::fromUtf16(r->message);
        }
    }
    QStringList messages;

private:
    QByteArray m_path;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace tl::test
