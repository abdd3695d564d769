/*
 * Converts between a sound backend's raw level and the slider's 0 to 100 percent, and passes level
 * and mute changes on to two registered callbacks. Calls go straight to the backend once it
 * reports itself available; otherwise they do nothing or return a failure value. Changes travel
 * the other way: the backend's notification posts a task, and that task reads the current state
 * again before it calls back.
 */
#include "player/core/VolumeOutMaster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tl {

int VolumePercent(long value, long minimum, long maximum)
{
    if (maximum <= minimum)
        return 0;
    // The clamp covers a raw value outside the range: 250 in 0..200 gives 125, then 100.
    const double p = std::round(double(value - minimum) * 100.0 / double(maximum - minimum));
    return int(std::clamp(p, 0.0, 100.0));
}

long VolumeValue(int percent, long minimum, long maximum)
{
    if (maximum <= minimum)
        return minimum;
    // A coarse range doesn't keep every percent: 34 in 0..10 gives 3.4, stored as 3, which reads
    // back as 30.
    const int p = std::clamp(percent, 0, 100);
    return minimum + long(std::lround(double(maximum - minimum) * p / 100.0));
}

CVolumeOutMaster::CVolumeOutMaster(std::unique_ptr<VolumeBackend> backend, Post post)
    : m_backend(backend ? std::move(backend) : std::make_unique<NullVolumeBackend>()),
      m_post(std::move(post)),
      m_alive(std::make_shared<CVolumeOutMaster*>(this))
{
    // Notifications may arrive on the sound system's thread: they only queue
    // a task; the callbacks run on the user-interface thread, and not at all
    // once this object is gone.
    std::weak_ptr<CVolumeOutMaster*> alive = m_alive;
    auto forward = [alive, this](void (CVolumeOutMaster::*handler)()) {
        if (!m_post)
            return;
        // The task captures the weak pointer and not this, because it may run after the
        // destructor.
        m_post([alive, handler] {
            if (auto self = alive.lock(); self && *self)
                ((*self)->*handler)();
        });
    };
    m_backend->onVolumeChanged = [forward] { forward(&CVolumeOutMaster::VolumeChangedOnUiThread); };
    m_backend->onMuteChanged = [forward] { forward(&CVolumeOutMaster::MuteChangedOnUiThread); };
}

// The pointer in m_alive is cleared without a lock, so destruction belongs on the thread that runs
// the posted tasks.
CVolumeOutMaster::~CVolumeOutMaster()
{
    *m_alive = nullptr;
    // The backend goes first: its notification thread ends before the
    // callbacks it calls are gone.
    m_backend.reset();
}

int CVolumeOutMaster::GetVolumeLevel()
{
    if (!IsVolumeUsable())
        return 0;
    const long v = ReadVolume();
    if (v == -1)
        return 0;
    return VolumePercent(v, GetVolumeMin(), GetVolumeMax());
}

void CVolumeOutMaster::SetVolumeLevel(int percent)
{
    if (IsVolumeUsable())
        WriteVolume(VolumeValue(percent, GetVolumeMin(), GetVolumeMax()));
}

bool CVolumeOutMaster::IsVolumeUsable() const
{
    return m_backend->Available();
}

void CVolumeOutMaster::SwitchLineOn()
{
    if (IsVolumeUsable())
        m_backend->WriteMute(false);
}

void CVolumeOutMaster::SwitchLineOff()
{
    if (IsVolumeUsable())
        m_backend->WriteMute(true);
}

long CVolumeOutMaster::GetVolumeStepCount() const
{
    return IsVolumeUsable() ? m_backend->StepCount() : -1;
}

long CVolumeOutMaster::GetVolumeMin() const
{
    return IsVolumeUsable() ? m_backend->Minimum() : -1;
}

long CVolumeOutMaster::GetVolumeMax() const
{
    return IsVolumeUsable() ? m_backend->Maximum() : -1;
}

long CVolumeOutMaster::ReadVolume()
{
    long v = 0;
    if (!IsVolumeUsable() || !m_backend->Read(v))
        return -1;
    return v;
}

void CVolumeOutMaster::WriteVolume(long value)
{
    // A value outside the range is dropped, not clamped. With an inverted range nothing passes, so
    // SetVolumeLevel then writes nothing.
    if (IsVolumeUsable() && GetVolumeMin() <= value && value <= GetVolumeMax())
        m_backend->Write(value);
}

// A null callback turns the reports off; user is handed back unchanged with each call.
void CVolumeOutMaster::SetVolumeCallback(VolumeCallback cb, std::intptr_t user)
{
    m_volumeCb = cb;
    m_volumeUser = user;
}

void CVolumeOutMaster::SetMuteCallback(MuteCallback cb, std::intptr_t user)
{
    m_muteCb = cb;
    m_muteUser = user;
}

// Returns 1 on success; on 0 the caller's value is left untouched.
int CVolumeOutMaster::ReadMute(long& value)
{
    bool muted = false;
    if (!IsVolumeUsable() || !m_backend->ReadMute(muted))
        return 0;
    value = muted ? 1 : 0;
    return 1;
}

int CVolumeOutMaster::WriteMute(long value)
{
    if (!IsVolumeUsable())
        return 0;
    return m_backend->WriteMute(value != 0) ? 1 : 0;
}

void CVolumeOutMaster::VolumeChangedOnUiThread()
{
    // Reading here, not at notification time, means a late task reports the present level.
    const long v = ReadVolume();
    if (v != -1 && m_volumeCb)
        m_volumeCb(VolumePercent(v, GetVolumeMin(), GetVolumeMax()), m_volumeUser);
}

void CVolumeOutMaster::MuteChangedOnUiThread()
{
    long muted = 0;
    // The callback takes "sound on", the reverse of mute: muted 1 is passed as 0.
    if (ReadMute(muted) && m_muteCb)
        m_muteCb(muted == 0 ? 1 : 0, m_muteUser);
}

}  // namespace tl
