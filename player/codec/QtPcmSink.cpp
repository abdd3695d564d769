#include "player/codec/PlaybackAudioOut.h"

namespace tl {

std::unique_ptr<PcmSink> MakeSystemPcmSink()
{
    return std::make_unique<NullPcmSink>();
}

}  // namespace tl
