// Tells when volumes come and go: a card put into its reader and mounted, a
// card pulled out or unmounted. The monitor compares the mount points a
// volume provider lists with the ones it saw last; it looks again whenever
// UDisks2 says that a block device or its mounts changed, and every few
// seconds where no UDisks2 answers on the system bus.
//
// Threads: lives on and signals from the user-interface thread.
#pragma once

#include "common/Volumes.h"

#include <QObject>
#include <QSet>
#include <QString>

class QTimer;

namespace tl {

class VolumeMonitor : public QObject {
    Q_OBJECT
public:
    explicit VolumeMonitor(const VolumeProvider& provider, QObject* parent = nullptr);
    ~VolumeMonitor() override;

    // Takes the present volumes as the ones seen, without a signal.
    void Reset();
    // Looks at the volumes now and signals each mount point that came or
    // went since the last look.
    void Rescan();
    // Starts watching: UDisks2's signals where it answers, else a poll of
    // the provider every pollMs.
    void Start(int pollMs = 2000);
    bool Polling() const;

signals:
    // newPlace: nothing was mounted there before in this monitor's life (a
    // new drive); otherwise a card came back to a place seen before.
    void volumeAdded(const QString& mountPoint, bool newPlace);
    void volumeRemoved(const QString& mountPoint);
    // After the signals of one look that found a change.
    void volumesChanged();

private slots:
    void onSystemChange();

private:
    const VolumeProvider& m_provider;
    QSet<QString> m_seen;
    QSet<QString> m_known;  // every mount point seen so far
    QTimer* m_poll = nullptr;
    QTimer* m_settle = nullptr;
};

}  // namespace tl
