// The PC's master output level and mute for the player's volume slider and
// mute button. The sound system is reached through a backend (a sound server
// or a null backend when there is none); changes made elsewhere come back
// through the backend's notifications, which are handed to the user-interface
// thread before the registered callbacks run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tl {

// Percent 0..100 from a raw control value: (v - min) / (max - min) x 100,
// rounded, clamped; 0 when the range is empty or inverted.
int VolumePercent(long value, long minimum, long maximum);
// Raw control value for a percent (clamped to 0..100): min + (max - min) x p / 100, rounded.
long VolumeValue(int percent, long minimum, long maximum);

// What a sound system offers for its default output.
class VolumeBackend {
public:
    virtual ~VolumeBackend() = default;
    virtual bool Available() const = 0;  // a volume control exists
    virtual long Minimum() const = 0;
    virtual long Maximum() const = 0;
    virtual long StepCount() const = 0;
    virtual bool Read(long& value) = 0;
    virtual bool Write(long value) = 0;
    virtual bool ReadMute(bool& muted) = 0;
    virtual bool WriteMute(bool muted) = 0;
    // The backend calls these (from any thread) when the level or the mute
    // changed outside the player.
    std::function<void()> onVolumeChanged;
    std::function<void()> onMuteChanged;
};

// No sound system: nothing available.
class NullVolumeBackend final : public VolumeBackend {
public:
    bool Available() const override { return false; }
    long Minimum() const override { return -1; }
    long Maximum() const override { return -1; }
    long StepCount() const override { return -1; }
    bool Read(long&) override { return false; }
    bool Write(long) override { return false; }
    bool ReadMute(bool&) override { return false; }
    bool WriteMute(bool) override { return false; }
};

class IVolume {
public:
    using VolumeCallback = void (*)(int percent, std::intptr_t user);
    using MuteCallback = void (*)(int soundOn, std::intptr_t user);
    virtual ~IVolume() = default;
    virtual int GetVolumeLevel() = 0;
    virtual void SetVolumeLevel(int percent) = 0;
    virtual bool IsVolumeUsable() const = 0;
    virtual void SwitchLineOn() = 0;
    virtual void SwitchLineOff() = 0;
    virtual long GetVolumeStepCount() const = 0;
    virtual long GetVolumeMin() const = 0;
    virtual long GetVolumeMax() const = 0;
    virtual long ReadVolume() = 0;
    virtual void WriteVolume(long value) = 0;
    virtual void SetVolumeCallback(VolumeCallback cb, std::intptr_t user) = 0;
    virtual void SetMuteCallback(MuteCallback cb, std::intptr_t user) = 0;
    virtual int ReadMute(long& value) = 0;
    virtual int WriteMute(long value) = 0;
};

class CVolumeOutMaster final : public IVolume {
public:
    // post runs a task on the user-interface thread (the shell passes a
    // queued call on its main window; tests run the tasks by hand).
    using Post = std::function<void(std::function<void()>)>;

    CVolumeOutMaster(std::unique_ptr<VolumeBackend> backend, Post post);
    ~CVolumeOutMaster() override;

    int GetVolumeLevel() override;
    void SetVolumeLevel(int percent) override;
    bool IsVolumeUsable() const override;
    void SwitchLineOn() override;
    void SwitchLineOff() override;
    long GetVolumeStepCount() const override;
    long GetVolumeMin() const override;
    long GetVolumeMax() const override;
    long ReadVolume() override;
    void WriteVolume(long value) override;
    void SetVolumeCallback(VolumeCallback cb, std::intptr_t user) override;
    void SetMuteCallback(MuteCallback cb, std::intptr_t user) override;
    int ReadMute(long& value) override;
    int WriteMute(long value) override;

private:
    void VolumeChangedOnUiThread();
    void MuteChangedOnUiThread();

    std::unique_ptr<VolumeBackend> m_backend;
    Post m_post;
    std::shared_ptr<CVolumeOutMaster*> m_alive;  // cleared on destruction; queued tasks test it
    VolumeCallback m_volumeCb = nullptr;
    std::intptr_t m_volumeUser = 0;
    MuteCallback m_muteCb = nullptr;
    std::intptr_t m_muteUser = 0;
};

}  // namespace tl
