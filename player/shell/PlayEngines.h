// What the play-control panel and the main frame ask of the two engines of
// playback: the playback clock (mode, speed, current time, play, pause, jump)
// and the navigator (source kind, requested file, go to a time, step, close).
// The panel owns one object behind this interface; the player's is an
// adapter over the clock and the navigator, tests use a fake.
//
// Threads: user-interface thread only.
#pragma once

#include "common/SystemTime.h"

#include <QString>

#include <cstdint>

namespace tl {

struct FrameIndexRecord;

class IPlayEngines {
public:
    enum Mode : int { kStopped = 1, kForward = 2, kBackward = 3 };

    virtual ~IPlayEngines() = default;

    // Playback clock.
    virtual int Mode() const = 0;
    virtual float Speed() const = 0;  // 0 while stopped
    virtual SYSTEMTIME Current() const = 0;
    virtual void Pause() = 0;
    virtual void PlayForward() = 0;
    virtual void PlayBackward() = 0;
    virtual void SetSpeed(float speed) = 0;
    virtual void StepSeconds(int seconds) = 0;

    // Navigator.
    virtual int SourceKind() const = 0;  // 0 nothing loaded, 2 loaded
    virtual void SetSourceKind(int kind) = 0;
    virtual void SetRequestedFile(const QString& path) = 0;
    // Loads the recording that holds the time (an all-zero time: the
    // requested file) and shows its frames; 0 when nothing could be shown.
    virtual int GotoVideo(SYSTEMTIME time, std::int64_t recordingKey, int flags) = 0;
    virtual std::int64_t LastRecordingKey() const = 0;
    virtual void CloseVideo() = 0;
    virtual void NextVideo() = 0;
    virtual void PrevVideo() = 0;
    // Frame records of the loaded recording (0 when none).
    virtual int RecordCount() const = 0;
    // Video frames of a channel in the loaded recording.
    virtual int ChannelFrameCount(int /*channel*/) const { return 0; }
    // Cameras of the loaded recording (0 when none is loaded).
    virtual int RecordingChannels() const { return 0; }
    // The pane at the selected position changed (a camera choice, a layout):
    // when it shows another camera than channel 0, it takes that camera's
    // picture at the navigator's time.
    virtual void FollowCamera() {}
};

// Nothing loaded, nothing plays: what the panel has before the engines exist.
class NullPlayEngines final : public IPlayEngines {
public:
    int Mode() const override { return kStopped; }
    float Speed() const override { return 0.0f; }
    SYSTEMTIME Current() const override { return {}; }
    void Pause() override {}
    void PlayForward() override {}
    void PlayBackward() override {}
    void SetSpeed(float) override {}
    void StepSeconds(int) override {}
    int SourceKind() const override { return m_kind; }
    void SetSourceKind(int kind) override { m_kind = kind; }
    void SetRequestedFile(const QString&) override {}
    int GotoVideo(SYSTEMTIME, std::int64_t, int) override { return 0; }
    std::int64_t LastRecordingKey() const override { return 0; }
    void CloseVideo() override {}
    void NextVideo() override {}
    void PrevVideo() override {}
    int RecordCount() const override { return 0; }

private:
    int m_kind = 0;
};

}  // namespace tl
