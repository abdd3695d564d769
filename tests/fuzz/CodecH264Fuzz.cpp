// libFuzzer target for the H.264 wrapper. An input that starts like a media
// data file is loaded as one and the first video frames of channel 0 are
// decoded as the player decodes them; any other input is one frame of a
// small picture, its first byte choosing the size.
#include "common/Folders.h"
#include "player/codec/CodecH264.h"
#include "player/core/InfoFrameIdx.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool once = [] {
        tl::SetFolderOverride(tl::Folder::Temp, tl::fuzz::Folder().filePath(QStringLiteral("private")));
        return true;
    }();
    (void)once;
    tl::CCodecH264 codec;
    std::uint32_t magic = 0;
    if (size >= 4)
        std::memcpy(&magic, data, 4);
    if (magic == tl::kMediaFileMagic) {
        QDir(tl::fuzz::Folder().filePath(QStringLiteral("private"))).removeRecursively();
        const QString path = tl::fuzz::WriteInput(QStringLiteral("0000000001_20240315_095800_001.mdt"), data, size);
        tl::CInfoFrameIdx index;
        if (index.ScanMediaFile(path) != 1)
            return 0;
        int decoded = 0;
        for (std::uint32_t i = 0; i < index.Count() && decoded < 8; ++i) {
            const tl::MediaFrameInfo info = index.Record(int(i))->info;
            if (info.channel != 0 || info.kind != tl::kFrameVideo)
                continue;
            const std::uint8_t* frame = index.ReadFrameData(int(i), 0);
            if (!frame)
                continue;
            ++decoded;
            if (codec.Decode(info.width, info.height, frame, info.dataSize))
                (void)codec.GetPicture(decoded % 2 == 0, decoded % 3);
        }
        return 0;
    }
    if (size < 1)
        return 0;
    const int width = 16 * (1 + data[0] % 8);
    const int height = 16 * (1 + (data[0] >> 3) % 8);
    if (codec.Decode(width, height, data + 1, size - 1))
        (void)codec.GetPicture(false, 2);
    return 0;
}
