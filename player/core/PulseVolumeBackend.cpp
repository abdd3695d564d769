/*
 * Controls the level and mute state of the server's default sink and tells its owner when either
 * changes. Connecting starts a threaded main loop and hands out a backend only once the sink has
 * answered. Calls such as Read lock the loop, send a request and wait until a callback on the
 * loop's thread has stored the answer in Impl and signalled. The first successful Refresh also
 * subscribes to server events; after that, each sink or server event fetches the sink again and
 * Take compares it with the last announced values.
 */
#include "player/core/PulseVolumeBackend.h"

#include "player/core/Log.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <mutex>

namespace tl {

namespace {
constexpr const char* kDefaultSink = "@DEFAULT_SINK@";
}

struct PulseVolumeBackend::Impl {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    bool subscribed = false;
    // The sink's values, written by the main-loop thread's callbacks and
    // read under the main loop's lock; stateLock also makes that hand-over
    // visible to checkers that cannot see into the library's own locking.
    std::mutex stateLock;
    bool known = false;
    pa_cvolume volume{};
    int mute = 0;
    std::uint32_t steps = 0;
    // What the owner was last told. A change is announced against these, not
    // against the values a read of our own stored meanwhile: such a read
    // (the owner asking for the level inside a callback) must not swallow
    // the announcement of a change it happened to see first.
    bool announcedKnown = false;
    pa_cvolume announcedVolume{};
    int announcedMute = 0;
    PulseVolumeBackend* owner = nullptr;

    struct Lock {
        explicit Lock(pa_threaded_mainloop* l) : loop(l) { pa_threaded_mainloop_lock(loop); }
        ~Lock() { pa_threaded_mainloop_unlock(loop); }
        pa_threaded_mainloop* loop;
    };

    bool Ready() const { return context && pa_context_get_state(context) == PA_CONTEXT_READY; }

    // Waits (lock held) for an operation to end.
    void Finish(pa_operation* op)
    {
        // A request that could not be sent gives null. Returning at once leaves known or ok at its
        // preset false or 0, which reads and writes report as failure.
        if (!op)
            return;
        // The wait gives up the lock so that the loop's thread can run the callback. A signal may
        // belong to something else, such as a state change, hence the loop around it.
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(loop);
        pa_operation_unref(op);
    }

    static void StateChanged(pa_context*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<Impl*>(self)->loop, 0);
    }

    static void SinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self)
    {
        auto* impl = static_cast<Impl*>(self);
        // A good answer is the sink with eol 0 and then an end mark without data; an error has a
        // negative eol. Signalling for all of them wakes Finish after a failure too.
        if (eol == 0 && info)
            impl->Take(*info, false);
        pa_threaded_mainloop_signal(impl->loop, 0);
    }

    // A sink change announced by the server: compare and tell the owner.
    static void ChangedSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self)
    {
        if (eol == 0 && info)
            static_cast<Impl*>(self)->Take(*info, true);
    }

    void Take(const pa_sink_info& info, bool announce)
    {
        std::unique_lock state(stateLock);
        volume = info.volume;
        mute = info.mute;
        steps = info.n_volume_steps;
        known = true;
        if (!announce) {
            // The first read sets the baseline and later reads leave it alone: with 30000
            // announced, a read that stores 40000 first still lets the event compare 40000 with
            // 30000 and announce it.
            if (!announcedKnown) {
                announcedKnown = true;
                announcedVolume = info.volume;
                announcedMute = info.mute;
            }
            return;
        }
        const bool volumeChanged = !announcedKnown || !pa_cvolume_equal(&announcedVolume, &info.volume);
        const bool muteChanged = !announcedKnown || announcedMute != int(info.mute);
        announcedKnown = true;
        announcedVolume = info.volume;
        announcedMute = info.mute;
        // The mutex is not recursive, so the owner's callbacks run only after it is released.
        state.unlock();
        if (volumeChanged && owner->onVolumeChanged)
            owner->onVolumeChanged();
        if (muteChanged && owner->onMuteChanged)
            owner->onMuteChanged();
    }

    static void Event(pa_context* c, pa_subscription_event_type_t type, std::uint32_t, void* self)
    {
        // Server events count as well, because another sink may have become the default. An event
        // for some other sink leads to equal values and so to no announcement.
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK
            && (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SERVER)
            return;
        // This runs on the loop's own thread, which must not wait, so the answer goes to
        // ChangedSinkInfo later. Dropping the reference does not cancel the request.
        if (pa_operation* op = pa_context_get_sink_info_by_name(c, kDefaultSink, ChangedSinkInfo, self))
            pa_operation_unref(op);
    }

    static void Done(pa_context*, int, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<Impl*>(self)->loop, 0);
    }

    // Lock held: the sink's current values; starts the notifications once.
    bool Refresh()
    {
        if (!Ready())
            return false;
        // Without this reset a failed request would pass off the previous values as current.
        SetKnown(false);
        Finish(pa_context_get_sink_info_by_name(context, kDefaultSink, SinkInfo, this));
        if (Known() && !subscribed) {
            subscribed = true;
            // The callback is set before subscribing so that no event is missed, and after a good
            // read, when Take has a baseline to compare with.
            pa_context_set_subscribe_callback(context, Event, this);
            Finish(pa_context_subscribe(context,
                                        pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
                                        Done, this));
        }
        return Known();
    }

    void SetKnown(bool value)
    {
        std::lock_guard state(stateLock);
        known = value;
    }
    bool Known()
    {
        std::lock_guard state(stateLock);
        return known;
    }
};

PulseVolumeBackend::PulseVolumeBackend() : m(std::make_unique<Impl>())
{
    m->owner = this;
}

PulseVolumeBackend::~PulseVolumeBackend()
{
    if (m->loop) {
        // Ends the main-loop thread: no notification runs after this.
        pa_threaded_mainloop_stop(m->loop);
    }
    // The context uses the loop's API, so it goes before the loop. Its callbacks are cleared first
    // because disconnecting is itself a state change. Either pointer is null when
    // ConnectPulseVolume gave up early.
    if (m->context) {
        pa_context_set_subscribe_callback(m->context, nullptr, nullptr);
        pa_context_set_state_callback(m->context, nullptr, nullptr);
        pa_context_disconnect(m->context);
        pa_context_unref(m->context);
    }
    if (m->loop)
        pa_threaded_mainloop_free(m->loop);
}

std::unique_ptr<PulseVolumeBackend> ConnectPulseVolume()
{
    std::unique_ptr<PulseVolumeBackend> backend(new PulseVolumeBackend);
    auto* impl = backend->m.get();
    impl->loop = pa_threaded_mainloop_new();
    if (!impl->loop)
        return nullptr;
    impl->context = pa_context_new(pa_threaded_mainloop_get_api(impl->loop), "Tracklens");
    if (!impl->context)
        return nullptr;
    pa_context_set_state_callback(impl->context, PulseVolumeBackend::Impl::StateChanged, impl);
    if (pa_context_connect(impl->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;
    if (pa_threaded_mainloop_start(impl->loop) < 0)
        return nullptr;
    {
        // Held from the state test to the wait, so that a signal cannot fall between them. On an
        // early return it is released before backend is destroyed, whose destructor stops the
        // loop's thread and must not run with the lock held.
        PulseVolumeBackend::Impl::Lock lock(impl->loop);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(impl->context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state))
                return nullptr;
            pa_threaded_mainloop_wait(impl->loop);
        }
        PulseVolumeBackend::Impl* self = impl;
        // Asks directly instead of through Refresh, which would subscribe before the owner could
        // set its callbacks.
        self->SetKnown(false);
        self->Finish(pa_context_get_sink_info_by_name(impl->context, kDefaultSink, PulseVolumeBackend::Impl::SinkInfo, impl));
        if (!self->Known())
            return nullptr;  // a server without an output
    }
    return backend;
}

std::unique_ptr<VolumeBackend> MakeSystemVolumeBackend()
{
    if (auto pulse = ConnectPulseVolume())
        return pulse;
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        TL_WRITE_LOG("[MakeSystemVolumeBackend()] no sound server: the master volume is not available");
    return std::make_unique<NullVolumeBackend>();
}

bool PulseVolumeBackend::Available() const
{
    Impl::Lock lock(m->loop);
    return m->Ready();
}

long PulseVolumeBackend::Minimum() const
{
    return long(PA_VOLUME_MUTED);
}

long PulseVolumeBackend::Maximum() const
{
    return long(PA_VOLUME_NORM);
}

long PulseVolumeBackend::StepCount() const
{
    Impl::Lock lock(m->loop);
    std::lock_guard state(m->stateLock);
    // Uses the last stored step count without asking the server. Without one, the levels 0 to
    // 65536 count as 65537 steps.
    return m->known && m->steps > 0 ? long(m->steps) : long(PA_VOLUME_NORM) + 1;
}

bool PulseVolumeBackend::Read(long& value)
{
    Impl::Lock lock(m->loop);
    if (!m->Refresh())
        return false;
    std::lock_guard state(m->stateLock);
    if (m->volume.channels == 0)
        return false;
    value = long(m->volume.values[0]);
    return true;
}

bool PulseVolumeBackend::Write(long value)
{
    if (value < Minimum() || value > Maximum())
        return false;
    Impl::Lock lock(m->loop);
    if (!m->Refresh())
        return false;
    pa_cvolume volume;
    {
        std::lock_guard state(m->stateLock);
        volume = m->volume;
    }
    if (volume.channels == 0)
        return false;
    // Every channel gets the same level: for a stereo sink 32768 becomes {32768, 32768}. The
    // channel count comes from the fresh read above.
    pa_cvolume_set(&volume, volume.channels, pa_volume_t(value));
    std::atomic<int> ok{0};
    struct Result {
        Impl* impl;
        std::atomic<int>* ok;
    } result{m.get(), &ok};
    // The callback writes into this stack frame, so Finish must not return while it can still
    // come. ok stays 0 if the request was never sent.
    m->Finish(pa_context_set_sink_volume_by_name(
        m->context, kDefaultSink, &volume,
        [](pa_context*, int success, void* r) {
            auto* res = static_cast<Result*>(r);
            *res->ok = success;
            pa_threaded_mainloop_signal(res->impl->loop, 0);
        },
        &result));
    return ok != 0;
}

bool PulseVolumeBackend::ReadMute(bool& muted)
{
    Impl::Lock lock(m->loop);
    if (!m->Refresh())
        return false;
    std::lock_guard state(m->stateLock);
    muted = m->mute != 0;
    return true;
}

bool PulseVolumeBackend::WriteMute(bool muted)
{
    Impl::Lock lock(m->loop);
    // No Refresh is needed, as a mute carries no channel count. The stored mute value stays as it
    // was; ReadMute asks the server anew.
    if (!m->Ready())
        return false;
    std::atomic<int> ok{0};
    struct Result {
        Impl* impl;
        std::atomic<int>* ok;
    } result{m.get(), &ok};
    m->Finish(pa_context_set_sink_mute_by_name(
        m->context, kDefaultSink, muted ? 1 : 0,
        [](pa_context*, int success, void* r) {
            auto* res = static_cast<Result*>(r);
            *res->ok = success;
            pa_threaded_mainloop_signal(res->impl->loop, 0);
        },
        &result));
    return ok != 0;
}

}  // namespace tl
