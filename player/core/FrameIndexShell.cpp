/*
 * Fills a FrameIndexSettings either from raw setting values or by asking the shell's virtual
 * getters, and supplies the shell's default loading run, zone lookup and log. Since Settings()
 * goes through the getters, a shell that overrides them changes the copy too.
 */
#include "player/core/FrameIndexShell.h"

#include "player/core/Log.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"

namespace tl {

FrameIndexSettings FrameIndexSettings::From(const ViewerSettingsValues& values, const QStringList& recordingList)
{
    FrameIndexSettings s;
    // Only the value 1 turns a flag on; 0, 2 or a negative value leaves it false.
    s.displayTimeInPcZone = values.displayTime == 1;
    s.smartCalibration = values.smartCalibration == 1;
    s.audioChannel = values.audioChannel;
    s.recordingList = recordingList;
    return s;
}

void FrameIndexShell::RunLoad(const QString& caption, const std::function<void(const ProgressReport&)>& work)
{
    ShowLoadingProgress(true, caption);
    // The work runs on the calling thread, so the progress is hidden only after it has returned.
    work(ProgressReport());
    ShowLoadingProgress(false, QString());
}

int FrameIndexShell::PcZoneMinutes(std::int64_t wallMs) const
{
    return GetTimeZoneOffset(MsToSystemTime(wallMs));
}

FrameIndexSettings FrameIndexShell::Settings() const
{
    FrameIndexSettings s;
    s.displayTimeInPcZone = DisplayTimeInPcZone();
    s.smartCalibration = SmartCalibration();
    s.audioChannel = AudioChannel();
    s.recordingList = ActiveRecordingList();
    return s;
}

void FrameIndexShell::WriteLog(const QString& text)
{
    TL_WRITE_LOG("%s", qUtf8Printable(text));
}

}  // namespace tl
