#include "player/codec/AudioWaveOut.h"

#include "player/core/InfoFrameIdx.h"

#include <algorithm>
#include <chrono>

namespace tl {

namespace {
// Room for one audio record of any size the index hands out; only the
// samples of one buffer are decoded from it.
constexpr std::size_t kCodedCapacity = 64 * 1024;
constexpr int kFeederPollMs = 50;
}  // namespace

std::size_t InfoFrameIdxAudioSource::NextAudioFrame(std::uint8_t* dest, std::size_t capacity)
{
    std::size_t copied = 0;
    return m_index.GetNextAudioFrame(dest, capacity, &copied) ? copied : 0;
}

CAudioWaveOut::CAudioWaveOut(std::unique_ptr<PcmSink> sink, const CG711Codec& codec)
    : m_sink(sink ? std::move(sink) : std::make_unique<NullPcmSink>()), m_codec(codec)
{
}

CAudioWaveOut::~CAudioWaveOut()
{
    Close();
}

void CAudioWaveOut::FillBuffer(int i)
{
    auto& block = m_samples[std::size_t(i)];
    const std::size_t got = m_source->NextAudioFrame(m_coded.data(), m_coded.size());
    m_codec.Decode(m_coded.data(), got, block.data(), block.size());
}

bool CAudioWaveOut::Open(AudioFrameSource& source, unsigned sampleRate, int bufferBytes, int channels)
{
    Close();
    if (bufferBytes < 2 || channels < 1 || sampleRate == 0)
        return false;
    m_source = &source;
    for (auto& block : m_samples)
        block.assign(std::size_t(bufferBytes / 2), 0);
    m_coded.assign(kCodedCapacity, 0);
    if (!m_sink->Open(sampleRate, channels))
        return false;
    m_sinkOpen = true;
    for (int i = 0; i < kBuffers; ++i) {
        m_current = i;
        FillBuffer(i);
        if (!m_sink->Queue(m_samples[std::size_t(i)].data(), m_samples[std::size_t(i)].size())) {
            m_sink->Close();
            m_sinkOpen = false;
            return false;
        }
    }
    m_current = kBuffers - 1;
    m_closed = false;
    m_feeder = std::thread([this] { FeederLoop(); });
    return true;
}

void CAudioWaveOut::Start()
{
    m_playing = true;
    if (!m_closed)
        m_sink->Resume();
}

void CAudioWaveOut::Pause()
{
    m_playing = false;
    if (!m_closed)
        m_sink->Pause();
}

void CAudioWaveOut::Close()
{
    {
        std::lock_guard lock(m_waitLock);
        m_closed = true;
    }
    m_wake.notify_all();
    if (m_feeder.joinable())
        m_feeder.join();
    // The feeder has ended: the sink and the blocks are ours alone again.
    if (m_sinkOpen)
        m_sink->Close();
    m_sinkOpen = false;
    m_source = nullptr;
}

void CAudioWaveOut::FeederLoop()
{
    while (!m_closed) {
        if (!m_sink->WaitForFreeBuffer(kFeederPollMs))
            continue;
        if (!FillNext())
            return;
    }
}

bool CAudioWaveOut::FillNext()
{
    if (m_closed)
        return false;
    m_current = (m_current + 1) % kBuffers;
    auto& block = m_samples[std::size_t(m_current)];
    const std::size_t got = m_source->NextAudioFrame(m_coded.data(), m_coded.size());
    if (got > 0) {
        m_codec.Decode(m_coded.data(), got, block.data(), block.size());
        return !m_closed && m_sink->Queue(block.data(), block.size());
    }
    // The audio ran out (or the next record is over 1000 ms away): silence,
    // a last wait (cut short by a close), then stop; the clock reopens the
    // output at the frame shown on a later tick.
    for (auto& b : m_samples)
        std::fill(b.begin(), b.end(), std::int16_t{0});
    {
        std::unique_lock lock(m_waitLock);
        m_wake.wait_for(lock, std::chrono::milliseconds(m_runOutWaitMs), [this] { return m_closed.load(); });
    }
    m_playing = false;
    if (!m_closed)
        m_sink->Pause();
    return false;
}

}  // namespace tl
