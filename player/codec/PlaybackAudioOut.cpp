#include "player/codec/PlaybackAudioOut.h"

#include <utility>

namespace tl {

CPlaybackAudioOut::CPlaybackAudioOut(std::unique_ptr<PcmSink> sink, const CG711Codec& codec)
    : m_out(std::move(sink), codec)
{
}

CPlaybackAudioOut::~CPlaybackAudioOut()
{
    m_out.Close();
}

bool CPlaybackAudioOut::Open(CInfoFrameIdx& index)
{
    // The feeder of the previous open reads the old source: end it first.
    m_out.Close();
    m_source = std::make_unique<InfoFrameIdxAudioSource>(index);
    return m_out.Open(*m_source, kSampleRate, kBufferBytes, kChannels);
}

void CPlaybackAudioOut::Stop()
{
    m_out.Pause();
    m_out.Close();
}

}  // namespace tl
