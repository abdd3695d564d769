// What a frame index takes from the player: the viewer settings it works
// with (FrameIndexSettings, copied when a load starts) and the shell that
// lends it the loading progress, the password prompt, the views and the log
// (FrameIndexShell), with the quiet shell of a worker's index (SnapshotShell).
#pragma once

#include "player/core/WaitWithProgress.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>

namespace tl {

class CInfoFrameIdx;
struct ViewerSettingsValues;

// The viewer settings a frame index works with, copied when a load starts.
// A worker's index gets the navigator's copy, so that it sees the same times.
struct FrameIndexSettings {
    bool displayTimeInPcZone = false;  // DISPLAYTIME is 1
    bool smartCalibration = false;     // SMARTCALIBRATION is 1
    int audioChannel = -1;             // AUDIOCH; -1 plays no audio
    QStringList recordingList;         // media data paths of the recording list's active tab

    static FrameIndexSettings From(const ViewerSettingsValues& values, const QStringList& recordingList = {});
};

// What the player shell lends a frame index: viewer settings, the loading
// progress, the recording-password prompt and its memory, the identity texts,
// the info views, the recording list and the log. Every operation has a quiet
// default. Called from the index owner's thread only, except PcZoneMinutes
// and WriteLog, which the work handed to RunLoad calls on its own thread.
class FrameIndexShell {
public:
    virtual ~FrameIndexShell() = default;

    // Viewer settings.
    virtual bool DisplayTimeInPcZone() const { return false; }  // DISPLAYTIME is 1
    virtual bool SmartCalibration() const { return false; }     // SMARTCALIBRATION is 1
    virtual int AudioChannel() const { return -1; }             // AUDIOCH (-1 no audio)
    // The PC's zone offset in minutes (east positive, daylight saving
    // included) at a wall-clock time given as milliseconds read as UTC.
    virtual int PcZoneMinutes(std::int64_t wallMs) const;
    // The settings above and the recording list, as one copy.
    FrameIndexSettings Settings() const;

    // Loading progress: shown with a text, hidden with show == false.
    virtual void ShowLoadingProgress(bool /*show*/, const QString& /*text*/) {}
    // Runs the record reading of the navigator's load. The work touches no
    // state of the index but its settings copy and reads only files; it
    // reports its progress in percent. By default it runs here between the
    // showing and the hiding of the loading progress; the player runs it on
    // a worker (RunWhileWaiting) and shows its window only for a long load.
    virtual void RunLoad(const QString& caption, const std::function<void(const ProgressReport&)>& work);
    // The first record's recorder type, kept by the main frame.
    virtual void SetRecorderType(std::uint8_t /*type*/) {}

    // The password prompt: true when the user entered the expected number.
    virtual bool AskRecordingPassword(std::uint32_t /*expected*/) { return false; }
    // The password accepted last in this run (0 = none).
    virtual std::uint32_t AcceptedPassword() const { return 0; }
    virtual void SetAcceptedPassword(std::uint32_t /*password*/) {}

    virtual void SetVehicleDriverIds(const QString& /*vehicle*/, const QString& /*driver*/) {}
    // Hands the loaded track to the map and sensor views.
    virtual void FeedInfoViews(CInfoFrameIdx& /*index*/) {}
    // Blanks the video pane of channel 0 when it exists.
    virtual void ClearChannel0Picture() {}
    // The media data file paths of the recording list's active tab; empty
    // when no tab is active or no source is loaded.
    virtual QStringList ActiveRecordingList() const { return {}; }

    // The log (source InfoFrameIdx); by default the player's log.
    virtual void WriteLog(const QString& text);
};

// The quiet shell of a worker's index: the settings it was given, nothing else.
class SnapshotShell : public FrameIndexShell {
public:
    explicit SnapshotShell(FrameIndexSettings settings) : m_settings(std::move(settings)) {}
    bool DisplayTimeInPcZone() const override { return m_settings.displayTimeInPcZone; }
    bool SmartCalibration() const override { return m_settings.smartCalibration; }
    int AudioChannel() const override { return m_settings.audioChannel; }
    QStringList ActiveRecordingList() const override { return m_settings.recordingList; }

private:
    FrameIndexSettings m_settings;
};

}  // namespace tl
