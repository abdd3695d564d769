// The PC's sound input written into a recording: 8000 Hz, mono, 16-bit PCM,
// moved to the writer in whole one-second blocks.
//
// Threads: Open, StartCapture, StopCapture and Close belong to the recording
// thread. The sound source delivers bytes on a thread of its own into the
// ring; the capture thread takes whole blocks out of it and writes them.
// m_ringLock guards the ring, its offsets and the stop flag.
#pragma once

#include "player/core/AviWriter.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tl {

// A sound input delivering 8000 Hz mono 16-bit PCM (the system's default
// input, or a fake in tests).
class ISoundSource {
public:
    using Sink = std::function<void(const std::uint8_t* data, std::size_t size)>;
    virtual ~ISoundSource() = default;
    // False when there is no input device or it cannot take the format.
    // The sink may be called on any thread until Close returns.
    virtual bool Open(Sink sink) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
};

// The default input through Qt Multimedia.
std::unique_ptr<ISoundSource> MakeSystemSoundSource();
// Lets Qt Multimedia find its devices on the calling thread (the
// user-interface thread, before a recording starts), so that its services
// belong to a thread that lives as long as the program.
void PrepareSystemSoundInput();

using SoundSourceFactory = std::function<std::unique_ptr<ISoundSource>()>;

class CDSoundCapture {
public:
    static constexpr int kSampleRate = 8000;
    static constexpr std::size_t kBlockSize = 16000;    // one second
    static constexpr std::size_t kBufferSize = 256000;  // sixteen blocks

    // A null factory takes the system's default input.
    explicit CDSoundCapture(SoundSourceFactory factory = {});
    virtual ~CDSoundCapture();
    CDSoundCapture(const CDSoundCapture&) = delete;
    CDSoundCapture& operator=(const CDSoundCapture&) = delete;

    // True when the input is ready and the capture thread runs; false on
    // any failure or when already open (the running capture goes on).
    bool Open(AudioTarget& owner);
    void StartCapture();
    void StopCapture();
    // Ends the capture thread and releases the input. Nothing when not open.
    void Close();
    bool IsOpen() const { return m_source != nullptr; }

    // Bytes lost because the ring was full (the writer fell 16 s behind).
    std::uint64_t DroppedBytes() const;
    // Bytes handed to the writer since the object was made.
    std::uint64_t WrittenBytes() const { return m_written.load(); }

private:
    void onData(const std::uint8_t* data, std::size_t size);
    void captureThread();

    SoundSourceFactory m_factory;
    std::unique_ptr<ISoundSource> m_source;
    AudioTarget* m_owner = nullptr;
    std::thread m_thread;

    mutable std::mutex m_ringLock;
    std::condition_variable m_wake;
    std::vector<std::uint8_t> m_ring;
    std::size_t m_readOffset = 0;
    std::size_t m_pending = 0;
    std::uint64_t m_dropped = 0;
    bool m_stop = false;
    std::atomic<std::uint64_t> m_written{0};
};

}  // namespace tl
