// libFuzzer target for the skin pack readers: the first four bytes give the
// picture's offset, the rest is the image store; the whole input is also read
// as a description file.
#include "player/core/SkinStore.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    std::uint32_t offset = 0;
    std::memcpy(&offset, data, 4);
    QByteArray store(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    QBuffer storeBuffer(&store);
    storeBuffer.open(QIODevice::ReadOnly);
    const auto result = tl::ReadSkinPicture(storeBuffer, offset % (std::uint32_t(store.size()) + 64));
    if (!result.image.isNull() && result.image.width() * std::int64_t(result.image.height()) > tl::kSkinMaxPixels)
        __builtin_trap();

    QByteArray description(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer descriptionBuffer(&description);
    descriptionBuffer.open(QIODevice::ReadOnly);
    std::unordered_map<int, tl::SkinControl_Info> map;
    tl::ReadSkinDescription(descriptionBuffer, map);
    return 0;
}
