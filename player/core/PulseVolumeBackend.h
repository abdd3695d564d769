// The PC's master output (the default sink) through the PulseAudio client
// library, which PipeWire's pulse server answers as well.
//
// Threads: the library's own main-loop thread runs the notifications; every
// other call comes from the user-interface thread and takes the main loop's
// lock. Change notifications are started by the first read, after the owner
// has set onVolumeChanged and onMuteChanged, and end before the backend goes.
#pragma once

#include "player/core/VolumeOutMaster.h"

#include <memory>

namespace tl {

class PulseVolumeBackend;

// A connected backend, or null when no sound server answers.
std::unique_ptr<PulseVolumeBackend> ConnectPulseVolume();

// The pulse backend when a server answers, else the null backend (with one
// log line).
std::unique_ptr<VolumeBackend> MakeSystemVolumeBackend();

class PulseVolumeBackend final : public VolumeBackend {
public:
    ~PulseVolumeBackend() override;

    bool Available() const override;
    long Minimum() const override;
    long Maximum() const override;
    long StepCount() const override;
    bool Read(long& value) override;
    bool Write(long value) override;
    bool ReadMute(bool& muted) override;
    bool WriteMute(bool muted) override;

    struct Impl;

private:
    friend std::unique_ptr<PulseVolumeBackend> ConnectPulseVolume();
    PulseVolumeBackend();
    std::unique_ptr<Impl> m;
};

}  // namespace tl
