/*
 * Plays queued sample buffers through Qt, with back-pressure on whoever fills the queue. Queue
 * puts a copy in the queue device and posts a readyRead; the audio sink then pulls bytes through
 * readData, and each buffer used up adds one to a count that WaitForFreeBuffer takes from. Open
 * builds the thread, context and audio sink in that order, and Close undoes them in an order that
 * lets blocked waiters go and lets posted calls run out before anything they use is deleted.
 */
#include "player/codec/QtPcmSink.h"

#include "player/codec/PlaybackAudioOut.h"
#include "player/core/Log.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace tl {

PcmQueueDevice::PcmQueueDevice()
{
    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so m_offset and the
    // freed count follow what the sink really took.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void PcmQueueDevice::Push(const std::int16_t* samples, std::size_t count)
{
    std::lock_guard lock(m_lock);
    if (!m_shut)
        m_queue.emplace_back(samples, samples + count);
}

bool PcmQueueDevice::WaitForFree(int timeoutMs)
{
    std::unique_lock lock(m_lock);
    // m_free is a count, not a flag: if three buffers were used up between calls, the next three
    // calls return true without waiting. The predicate also covers spurious wake-ups.
    m_freed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_free > 0 || m_shut; });
    if (m_shut || m_free == 0)
        return false;
    --m_free;
    return true;
}

void PcmQueueDevice::Shut()
{
    {
        std::lock_guard lock(m_lock);
        m_shut = true;
        m_queue.clear();
        m_offset = 0;
    }
    m_freed.notify_all();
}

std::size_t PcmQueueDevice::QueuedBuffers() const
{
    std::lock_guard lock(m_lock);
    return m_queue.size();
}

qint64 PcmQueueDevice::bytesAvailable() const
{
    std::lock_guard lock(m_lock);
    qint64 n = 0;
    for (const auto& b : m_queue)
        n += qint64(b.size() * sizeof(std::int16_t));
    // m_offset belongs to the front buffer and is 0 when the queue is empty. Two buffers of 1600
    // bytes with 600 already read leave 2600.
    return n - qint64(m_offset) + QIODevice::bytesAvailable();
}

qint64 PcmQueueDevice::readData(char* data, qint64 maxSize)
{
    qint64 done = 0;
    int freed = 0;
    {
        std::lock_guard lock(m_lock);
        // One read may span buffers. With 1000 of 1600 bytes already read and 2000 wanted, it
        // takes 600, drops that buffer and takes up to 1400 from the next. An empty or shut queue
        // gives 0 bytes.
        while (!m_shut && done < maxSize && !m_queue.empty()) {
            const auto& front = m_queue.front();
            const std::size_t bytes = front.size() * sizeof(std::int16_t);
            const std::size_t take = std::min<std::size_t>(bytes - m_offset, std::size_t(maxSize - done));
            std::memcpy(data + done, reinterpret_cast<const char*>(front.data()) + m_offset, take);
            done += qint64(take);
            m_offset += take;
            if (m_offset >= bytes) {
                m_queue.pop_front();
                m_offset = 0;
                ++freed;
            }
        }
        m_free += freed;
    }
    // Notified after the lock is released, so a woken waiter does not run straight into it.
    if (freed > 0)
        m_freed.notify_all();
    return done;
}

QtPcmSink::QtPcmSink() = default;

QtPcmSink::~QtPcmSink()
{
    Close();
}

bool QtPcmSink::Open(unsigned sampleRate, int channels)
{
    // Makes a second Open start from nothing instead of leaking the first thread and sink.
    Close();
    if (!QCoreApplication::instance())
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(int(sampleRate));
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);

    m_device = new PcmQueueDevice;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("PcmSink"));
    m_thread->start(QThread::TimeCriticalPriority);
    m_context = new QObject;
    // Calls invoked on the context run in the event loop of m_thread, which is how the other
    // methods reach the audio sink.
    m_context->moveToThread(m_thread);
    bool ok = false;
    // Blocking keeps the locals captured by reference alive and has ok set before it is tested.
    // Calling this from m_thread itself would deadlock.
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            m_audio = new QAudioSink(device, format);
            // Three buffers' worth: the device holds about what we queue.
            m_audio->setBufferSize(int(sampleRate) * channels * 2 * 3 / 10);
            m_audio->start(m_device);
            ok = m_audio->error() == QAudio::NoError;
        },
        Qt::BlockingQueuedConnection);
    if (!ok) {
        Close();
        return false;
    }
    return true;
}

bool QtPcmSink::Queue(const std::int16_t* samples, std::size_t count)
{
    if (!m_device)
        return false;
    m_device->Push(samples, count);
    // A sink in pull mode stops asking once it has found the queue empty
    // (at the start, or when the feeder fell behind) and asks again only when
    // its device says it has data: say so on the sink's own thread.
    QMetaObject::invokeMethod(
        m_context, [device = m_device] { emit device->readyRead(); }, Qt::QueuedConnection);
    return true;
}

bool QtPcmSink::WaitForFreeBuffer(int timeoutMs)
{
    return m_device && m_device->WaitForFree(timeoutMs);
}

void QtPcmSink::Pause()
{
    // May come from the feeder thread: the sink is told on its own thread.
    if (m_context)
        QMetaObject::invokeMethod(m_context, [this] { if (m_audio) m_audio->suspend(); }, Qt::QueuedConnection);
}

void QtPcmSink::Resume()
{
    if (m_context)
        QMetaObject::invokeMethod(m_context, [this] { if (m_audio) m_audio->resume(); }, Qt::QueuedConnection);
}

void QtPcmSink::Close()
{
    // The thread stands for the whole open state, so closing twice or before any Open does
    // nothing.
    if (!m_thread)
        return;
    // Shut comes first, so a thread blocked in WaitForFree returns at once instead of sitting out
    // its timeout.
    if (m_device)
        m_device->Shut();
    // Calls posted earlier by Queue, Pause or Resume run before this one, while the sink and
    // device still exist. The sink is deleted on the thread that made it.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            if (m_audio)
                m_audio->stop();
            delete m_audio;
            m_audio = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // The thread has ended: its objects may go from here.
    delete m_context;
    m_context = nullptr;
    delete m_thread;
    m_thread = nullptr;
    delete m_device;
    m_device = nullptr;
}

bool HasSoundOutput()
{
    return QCoreApplication::instance() && !QMediaDevices::defaultAudioOutput().isNull();
}

std::unique_ptr<PcmSink> MakeSystemPcmSink()
{
    if (HasSoundOutput())
        return std::make_unique<QtPcmSink>();
    static std::atomic<bool> logged{false};
    // exchange returns the old value, so one caller logs even if several arrive together.
    if (!logged.exchange(true))
        TL_WRITE_LOG("[MakeSystemPcmSink()] no sound output device: playback runs silent");
    return std::make_unique<NullPcmSink>();
}

}  // namespace tl
