// libFuzzer target for the media walker: the input is a media data file.
#include "player/core/MediaWalker.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = tl::fuzz::WriteInput(QStringLiteral("0000000001_20240315_095800_001.mdt"), data, size);
    const tl::WalkResult result = tl::WalkMediaFile(path);
    (void)result;
    return 0;
}
