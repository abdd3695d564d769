/*
 * Turns the provider's list of mounts into signals by comparing sets of cleaned mount points.
 * Start takes a baseline, then either subscribes to UDisks2 or runs a repeating timer. Both ways
 * end in Rescan, the bus way through a 300 ms single-shot timer. m_seen holds the last look, while
 * m_known only grows, so a place that was unmounted is still remembered.
 */
#include "VolumeMonitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace tl {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");

// Cleaning makes "/media/card/" and "/media/card" one entry, so a change of spelling alone does
// not look like a volume leaving and another coming.
QSet<QString> mountPoints(const VolumeProvider& provider)
{
    QSet<QString> points;
    for (const VolumeInfo& v : provider.Volumes())
        if (!v.mountPoint.isEmpty())
            points.insert(QDir::cleanPath(v.mountPoint));
    return points;
}

// A QSet has no dependable order; sorting makes the order of the signals repeatable.
QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace

VolumeMonitor::VolumeMonitor(const VolumeProvider& provider, QObject* parent)
    : QObject(parent), m_provider(provider)
{
    m_seen = mountPoints(m_provider);
    m_known = m_seen;
    // UDisks2 sends several signals for one card (drive, block, file
    // system, mount): one look after they settle.
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(300);
    connect(m_settle, &QTimer::timeout, this, &VolumeMonitor::Rescan);
}

VolumeMonitor::~VolumeMonitor() = default;

void VolumeMonitor::Reset()
{
    m_seen = mountPoints(m_provider);
    // United, not assigned: a place seen earlier and now gone must still count as known when it
    // returns.
    m_known.unite(m_seen);
}

void VolumeMonitor::Rescan()
{
    const QSet<QString> now = mountPoints(m_provider);
    if (now == m_seen)
        return;
    const QSet<QString> gone = m_seen - now;
    const QSet<QString> came = now - m_seen;
    // Stored before the signals go out, so a slot that calls Rescan compares with the new state
    // and does not announce the same change twice.
    m_seen = now;
    for (const QString& p : sorted(gone))
        emit volumeRemoved(p);
    for (const QString& p : sorted(came)) {
        // Must be read before the insert below, which would make it false for every place.
        const bool newPlace = !m_known.contains(p);
        m_known.insert(p);
        emit volumeAdded(p, newPlace);
    }
    emit volumesChanged();
}

void VolumeMonitor::Start(int pollMs)
{
    Reset();
    QDBusConnection bus = QDBusConnection::systemBus();
    bool watching = false;
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService).value()) {
        const QString manager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
        const QString root = QStringLiteral("/org/freedesktop/UDisks2");
        watching = bus.connect(kService, root, manager, QStringLiteral("InterfacesAdded"), this,
                               SLOT(onSystemChange()));
        // The connect call stands left of && so that it is made even if the one before failed. One
        // failed subscription is enough to start the poll.
        watching = bus.connect(kService, root, manager, QStringLiteral("InterfacesRemoved"), this,
                               SLOT(onSystemChange())) && watching;
        // A file system's MountPoints change on every mount and unmount.
        watching = bus.connect(kService, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
                               QStringLiteral("PropertiesChanged"), this, SLOT(onSystemChange())) && watching;
    }
    if (watching)
        return;
    if (!m_poll) {
        m_poll = new QTimer(this);
        connect(m_poll, &QTimer::timeout, this, &VolumeMonitor::Rescan);
    }
    // Never faster than 100 ms: a pollMs of 20 becomes 100.
    m_poll->start(std::max(100, pollMs));
}

bool VolumeMonitor::Polling() const
{
    return m_poll && m_poll->isActive();
}

void VolumeMonitor::onSystemChange()
{
    // Starting a running timer begins its wait anew: signals at 0, 100 and 250 ms give one Rescan
    // at about 550 ms.
    m_settle->start();
}

}  // namespace tl
