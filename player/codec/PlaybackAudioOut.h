// The playback clock's sound output: the wave-out player on a PCM sink,
// opened on the navigator's frame index at 8000 Hz mono with 100 ms buffers.
#pragma once

#include "player/codec/AudioWaveOut.h"
#include "player/core/MgrPlayback.h"

#include <memory>

namespace tl {

class CPlaybackAudioOut final : public PlaybackAudio {
public:
    static constexpr unsigned kSampleRate = 8000;
    static constexpr int kBufferBytes = 1600;
    static constexpr int kChannels = 1;

    // codec is borrowed (the main frame's) and must outlive the output.
    CPlaybackAudioOut(std::unique_ptr<PcmSink> sink, const CG711Codec& codec);
    ~CPlaybackAudioOut() override;

    bool Open(CInfoFrameIdx& index) override;
    void Start() override { m_out.Start(); }
    void Pause() override { m_out.Pause(); }
    void Stop() override;
    bool IsPlaying() const override { return m_out.IsPlaying(); }

    CAudioWaveOut& WaveOut() { return m_out; }

private:
    std::unique_ptr<InfoFrameIdxAudioSource> m_source;
    CAudioWaveOut m_out;
};

// The PC's sound output when there is one (Qt Multimedia's default audio
// output), else the null sink; the choice is logged once per process.
std::unique_ptr<PcmSink> MakeSystemPcmSink();

}  // namespace tl
