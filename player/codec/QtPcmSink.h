// The PC's sound output through Qt Multimedia: a QAudioSink that pulls the
// queued 16-bit buffers from a queue device. The audio sink lives on a
// thread of its own with an event loop, so the feeder thread and the
// user-interface thread only ever touch the queue (under its lock) or post
// calls to that thread.
#pragma once

#include "player/codec/AudioWaveOut.h"

#include <QIODevice>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class QAudioSink;
class QObject;
class QThread;

namespace tl {

// The buffers waiting for the device, read by the audio sink's thread.
// Queue and WaitForFreeBuffer run on the feeder's (or opener's) thread;
// m_lock guards every member below it.
class PcmQueueDevice final : public QIODevice {
public:
    PcmQueueDevice();
    void Push(const std::int16_t* samples, std::size_t count);
    // True when a buffer was used up since the last call (consumed), false
    // after timeoutMs or once closed.
    bool WaitForFree(int timeoutMs);
    void Shut();  // wakes every waiter; reads give nothing from now on
    std::size_t QueuedBuffers() const;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_freed;
    std::deque<std::vector<std::int16_t>> m_queue;
    std::size_t m_offset = 0;  // bytes of the front buffer already read
    int m_free = 0;
    bool m_shut = false;
};

class QtPcmSink final : public PcmSink {
public:
    QtPcmSink();
    ~QtPcmSink() override;

    bool Open(unsigned sampleRate, int channels) override;
    bool Queue(const std::int16_t* samples, std::size_t count) override;
    bool WaitForFreeBuffer(int timeoutMs) override;
    void Pause() override;
    void Resume() override;
    void Close() override;

private:
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;    // lives on m_thread
    QAudioSink* m_audio = nullptr;   // created, used and deleted on m_thread
    PcmQueueDevice* m_device = nullptr;
};

// True when Qt Multimedia reports a default sound output.
bool HasSoundOutput();

}  // namespace tl
