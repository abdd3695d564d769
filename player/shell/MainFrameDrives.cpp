// The main frame's part in drives that come and go: the volume monitor's
// news reach it as shell notifications, and a card pulled out closes the
// data that was read from it.
#include "player/shell/MainFrame.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/UserMessage.h"
#include "common/VolumeMonitor.h"
#include "common/Volumes.h"
#include "player/core/Log.h"

#include <QCoreApplication>
#include <QDir>

namespace tl {

void CMainFrame::SetVolumeMonitor(VolumeMonitor* monitor)
{
    if (!monitor)
        return;
    // Posted, as the shell's notifications are: a removal seen while a
    // dialog runs is handled in that dialog's loop.
    connect(monitor, &VolumeMonitor::volumeAdded, this, [this](const QString& path, bool newPlace) {
        PostUserMessageData(this, msg::WM_USER_SHELL_CHANGE, path, 0,
                            newPlace ? kShellDriveAdded : kShellMediaInserted);
    });
    connect(monitor, &VolumeMonitor::volumeRemoved, this, [this](const QString& path) {
        PostUserMessageData(this, msg::WM_USER_SHELL_CHANGE, path, 0, kShellMediaRemoved);
    });
    connect(monitor, &VolumeMonitor::volumesChanged, this, &CMainFrame::OnDeviceChange, Qt::QueuedConnection);
}

bool CMainFrame::OnDeviceChange()
{
    TL_WRITE_LOG("Device Changed");
    return true;
}

void CMainFrame::OnShellChange(int event, const QString& path)
{
    switch (event) {
    case kShellMediaInserted: TL_WRITE_LOG("Media Inserted"); break;
    case kShellMediaRemoved:
    case kShellDriveRemoved: OnDriveRemoved(path); break;
    case kShellDriveAdded: TL_WRITE_LOG("Drive Added"); break;
    default: break;
    }
}

void CMainFrame::OnDriveRemoved(const QString& path)
{
    TL_WRITE_LOG("Removed : %s", path.toUtf8().constData());
    // The whole mount point is compared: "/media/card2" going away leaves a
    // card at "/media/card" loaded.
    if (!IsPathOnMount(cardPath, path))
        return;
    // Nothing may read the card while it closes.
    m_workers.StopAll();
    CloseData();
    // The text follows the card's place, as the eject's does: "<card> can
    // now be removed safely."
    ShowMessage(QDir::toNativeSeparators(path) + u' ' + GetLangText(u"Message", u"REMOVEOK", QStringLiteral("REMOVEOK")),
                QCoreApplication::applicationName(), MB_OK, this);
}

}  // namespace tl
