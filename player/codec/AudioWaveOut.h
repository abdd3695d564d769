// Sound output of 1x forward play: a feeder thread pulls the following audio
// records of the recording, expands their μ-law bytes and keeps three 100 ms
// buffers queued on a PCM sink. Every pause, speed change or restart closes
// the output; the playback clock reopens it at the frame then shown.
#pragma once

#include "player/codec/G711Codec.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tl {

class CInfoFrameIdx;

// Where the samples go. Queue copies the samples. WaitForFreeBuffer returns
// true when a queued buffer has finished playing (a slot is free), false when
// timeoutMs passed first; it is called from the feeder thread only. Queue
// (feeder) and Pause/Resume (user-interface thread) may overlap: a sink
// guards its own state.
class PcmSink {
public:
    virtual ~PcmSink() = default;
    virtual bool Open(unsigned sampleRate, int channels) = 0;
    virtual bool Queue(const std::int16_t* samples, std::size_t count) = 0;
    virtual bool WaitForFreeBuffer(int timeoutMs) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Close() = 0;
};

// No sound device: the open fails and playback runs silent.
class NullPcmSink final : public PcmSink {
public:
    bool Open(unsigned, int) override { return false; }
    bool Queue(const std::int16_t*, std::size_t) override { return false; }
    bool WaitForFreeBuffer(int) override { return false; }
    void Pause() override {}
    void Resume() override {}
    void Close() override {}
};

// Where the coded bytes come from: the next audio record of the chosen
// channel when it starts at most 1000 ms after the current one. Returns the
// bytes copied to dest, 0 when there is none. Called from the feeder thread.
class AudioFrameSource {
public:
    virtual ~AudioFrameSource() = default;
    virtual std::size_t NextAudioFrame(std::uint8_t* dest, std::size_t capacity) = 0;
};

// The frame index as a source (its reads take the index's own lock).
class InfoFrameIdxAudioSource final : public AudioFrameSource {
public:
    explicit InfoFrameIdxAudioSource(CInfoFrameIdx& index) : m_index(index) {}
    std::size_t NextAudioFrame(std::uint8_t* dest, std::size_t capacity) override;

private:
    CInfoFrameIdx& m_index;
};

class CAudioWaveOut {
public:
    static constexpr int kBuffers = 3;

    CAudioWaveOut(std::unique_ptr<PcmSink> sink, const CG711Codec& codec);
    ~CAudioWaveOut();
    CAudioWaveOut(const CAudioWaveOut&) = delete;
    CAudioWaveOut& operator=(const CAudioWaveOut&) = delete;

    // Closes an open output first; queues three buffers from the source
    // (silent where it has nothing) and starts the feeder. True when the sink
    // plays; false (nothing running) otherwise.
    bool Open(AudioFrameSource& source, unsigned sampleRate, int bufferBytes, int channels);
    void Start();  // playing = true, resumes the sink
    void Pause();  // playing = false, pauses the sink when open
    // Stops the feeder and waits for it, then closes the sink. Safe when closed.
    void Close();

    bool IsPlaying() const { return m_playing.load(); }
    bool IsOpen() const { return !m_closed.load(); }
    // The wait before the feeder gives up when the audio ran out (1000 ms).
    void SetRunOutWaitMs(int ms) { m_runOutWaitMs = ms; }

private:
    void FeederLoop();
    bool FillNext();  // false ends the feeder
    void FillBuffer(int i);

    std::unique_ptr<PcmSink> m_sink;
    const CG711Codec& m_codec;
    AudioFrameSource* m_source = nullptr;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_closed{true};
    std::mutex m_waitLock;
    std::condition_variable m_wake;
    std::thread m_feeder;
    std::array<std::vector<std::int16_t>, kBuffers> m_samples;
    std::vector<std::uint8_t> m_coded;  // one record; longer ones than a buffer are cut
    bool m_sinkOpen = false;  // user-interface thread only
    int m_current = 0;
    int m_runOutWaitMs = 1000;
};

}  // namespace tl
