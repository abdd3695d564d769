// Volumes that come and go, seen by the monitor over a fake provider, and
// the rule that says whether a loaded path lies on a volume.
#include "common/VolumeMonitor.h"
#include "common/Volumes.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tl {
namespace {

VolumeInfo mounted(const QString& at)
{
    VolumeInfo v;
    v.mountPoint = at;
    v.kind = VolumeKind::Removable;
    v.ready = true;
    return v;
}

TEST(IsPathOnMount, WholeFoldersOnly)
{
    struct Case {
        const char* path;
        const char* mount;
        bool on;
    };
    const Case cases[] = {
        {"/media/card", "/media/card", true},
        {"/media/card/", "/media/card", true},
        {"/media/card/media/normal", "/media/card", true},
        {"/media/card2", "/media/card", false},  // a look-alike prefix
        {"/media/card2/media", "/media/card", false},
        {"/media/card", "/media/card2", false},
        {"/media", "/media/card", false},
        {"/home/user/copy", "/", true},
        {"", "/media/card", false},  // nothing loaded
        {"/media/card", "", false},
        {"media/card", "/media/card", false},  // not absolute
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPathOnMount(QString::fromUtf8(c.path), QString::fromUtf8(c.mount)), c.on)
            << c.path << " on " << c.mount;
}

TEST(VolumeMonitor, SignalsWhatCameAndWent)
{
    FakeVolumeProvider provider({mounted(QStringLiteral("/")), mounted(QStringLiteral("/media/card"))});
    VolumeMonitor monitor(provider);
    QStringList events;
    QObject::connect(&monitor, &VolumeMonitor::volumeAdded, [&](const QString& p) { events << u'+' + p; });
    QObject::connect(&monitor, &VolumeMonitor::volumeRemoved, [&](const QString& p) { events << u'-' + p; });
    int changes = 0;
    QObject::connect(&monitor, &VolumeMonitor::volumesChanged, [&] { ++changes; });

    // Nothing changed: no signal.
    monitor.Rescan();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(changes, 0);

    // A card put in, another pulled out at the same look: removals first.
    provider.volumes = {mounted(QStringLiteral("/")), mounted(QStringLiteral("/media/card2/"))};
    monitor.Rescan();
    EXPECT_EQ(events, (QStringList {QStringLiteral("-/media/card"), QStringLiteral("+/media/card2")}));
    EXPECT_EQ(changes, 1);

    // Reset takes the present volumes as seen.
    events.clear();
    provider.volumes.clear();
    monitor.Reset();
    monitor.Rescan();
    EXPECT_TRUE(events.isEmpty());
}

}  // namespace
}  // namespace tl
