#include "player/core/SoundCapture.h"

#include "player/core/Log.h"

#include <algorithm>
#include <cstring>

namespace tl {

CDSoundCapture::CDSoundCapture(SoundSourceFactory factory) : m_factory(std::move(factory))
{
    if (!m_factory)
        m_factory = [] { return MakeSystemSoundSource(); };
}

CDSoundCapture::~CDSoundCapture()
{
    Close();
}

bool CDSoundCapture::Open(AudioTarget& owner)
{
    if (m_source)
        return false;
    std::unique_ptr<ISoundSource> source = m_factory();
    if (!source)
        return false;
    {
        std::lock_guard lock(m_ringLock);
        m_stop = false;
        m_ring.assign(kBufferSize, 0);
        m_readOffset = 0;
        m_pending = 0;
        m_dropped = 0;
    }
    m_owner = &owner;
    if (!source->Open([this](const std::uint8_t* data, std::size_t size) { onData(data, size); })) {
        m_owner = nullptr;
        return false;
    }
    m_source = std::move(source);
    m_thread = std::thread([this] { captureThread(); });
    return true;
}

void CDSoundCapture::StartCapture()
{
    if (m_source)
        m_source->Start();
}

void CDSoundCapture::StopCapture()
{
    if (m_source)
        m_source->Stop();
}

void CDSoundCapture::Close()
{
    if (!m_source)
        return;
    // The input first, so that nothing arrives any more, then the thread.
    m_source->Stop();
    m_source->Close();
    {
        std::lock_guard lock(m_ringLock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_source.reset();
    m_owner = nullptr;
}

std::uint64_t CDSoundCapture::DroppedBytes() const
{
    std::lock_guard lock(m_ringLock);
    return m_dropped;
}

void CDSoundCapture::onData(const std::uint8_t* data, std::size_t size)
{
    if (!data || size == 0)
        return;
    bool wake = false;
    {
        std::lock_guard lock(m_ringLock);
        if (m_ring.empty() || m_stop)
            return;
        // More than the ring holds: only the newest bytes can be kept.
        if (size > kBufferSize) {
            m_dropped += size - kBufferSize;
            data += size - kBufferSize;
            size = kBufferSize;
        }
        // A writer sixteen seconds behind loses the oldest sound.
        if (m_pending + size > kBufferSize) {
            const std::size_t lost = m_pending + size - kBufferSize;
            m_readOffset = (m_readOffset + lost) % kBufferSize;
            m_pending -= lost;
            m_dropped += lost;
        }
        std::size_t writeOffset = (m_readOffset + m_pending) % kBufferSize;
        std::size_t left = size;
        while (left > 0) {
            const std::size_t n = std::min(left, kBufferSize - writeOffset);
            std::memcpy(m_ring.data() + writeOffset, data, n);
            data += n;
            left -= n;
            writeOffset = (writeOffset + n) % kBufferSize;
        }
        m_pending += size;
        wake = m_pending >= kBlockSize;
    }
    if (wake)
        m_wake.notify_one();
}

void CDSoundCapture::captureThread()
{
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> second;
    for (;;) {
        {
            std::unique_lock lock(m_ringLock);
            m_wake.wait(lock, [this] { return m_stop || m_pending >= kBlockSize; });
            // Whole blocks that came in before the stop are still written.
            if (m_pending < kBlockSize)
                break;
            // Whole blocks only; a range that wraps comes out in two parts,
            // the one at the old offset first.
            const std::size_t available = m_pending - m_pending % kBlockSize;
            const std::size_t firstSize = std::min(available, kBufferSize - m_readOffset);
            const std::size_t secondSize = available - firstSize;
            first.assign(m_ring.begin() + std::ptrdiff_t(m_readOffset),
                         m_ring.begin() + std::ptrdiff_t(m_readOffset + firstSize));
            second.assign(m_ring.begin(), m_ring.begin() + std::ptrdiff_t(secondSize));
            m_readOffset = (m_readOffset + available) % kBufferSize;
            m_pending -= available;
        }
        if (!second.empty())
            TL_WRITE_LOG("Exist capturedata2 size of %d", int(second.size()));
        // Nothing waiting means nothing is written: silence would put the
        // sound out of step with the pictures.
        for (const std::vector<std::uint8_t>* part : {&first, &second}) {
            if (!part->empty() && m_owner->WritingAllowed() && m_owner->WriteAudio(part->data(), part->size()))
                m_written += part->size();
        }
    }
}

}  // namespace tl
