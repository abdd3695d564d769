/*
 * Turns a description file into a map from control number to record and cuts single pictures out
 * of the image store on request. LoadDescription has to run first, because it sets both paths and
 * fills the map that Find, Cut and LoadBitmap depend on. Pictures are not cached: Cut opens the
 * store for every number it finds and hands the record's byte offset to ReadSkinPicture, which
 * answers with an RGB32 image or a null one. The two readers work on a QIODevice and keep no
 * state.
 */
#include "SkinStore.h"

#include "common/LangText.h"
#include "player/core/BmpCtrl.h"

#include <QFile>

#include <bit>
#include <cstring>
#include <vector>

namespace tl {

namespace {

constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::int64_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

std::uint16_t U16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
// Each byte is widened before its shift; a byte of 0x80 or more shifted left by 24 as a plain int
// would run into the sign bit.
std::uint32_t U32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// A short read counts as failure, so callers never decode a buffer that is only partly filled.
bool ReadAt(QIODevice& dev, std::int64_t offset, void* out, std::int64_t size)
{
    if (!dev.seek(offset))
        return false;
    return dev.read(static_cast<char*>(out), size) == size;
}

// A colour mask of a bit-field bitmap: where its bits lie and how many.
struct Mask {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

// Accepts a mask only if its set bits are adjacent. 0x7C00 gives shift 10 and 5 bits, and 0x7C00
// >> 10 is 31, which equals (1 << 5) - 1. 0x0500 gives shift 8 and 2 bits, but 5 is not 3, so it
// is refused.
bool MakeMask(std::uint32_t m, Mask& out)
{
    // A zero mask must go first: its count of trailing zeros is 32, and shifting a 32-bit value
    // that far is undefined.
    if (m == 0)
        return false;
    out.mask = m;
    out.shift = std::countr_zero(m);
    out.bits = std::popcount(m);
    // Only one run of bits, at most eight of them used.
    return (m >> out.shift) == ((out.bits >= 32) ? 0xFFFFFFFFu : ((1u << out.bits) - 1));
}

// Scales one colour field to 0..255. The mask must have at least one bit, as MakeMask ensures, or
// the loop would not end.
int Expand(std::uint32_t pixel, const Mask& m)
{
    std::uint32_t v = (pixel & m.mask) >> m.shift;
    if (m.bits >= 8)
        return int(v >> (m.bits - 8));
    // Widen to eight bits by repeating the pattern.
    std::uint32_t out = 0;
    int have = 0;
    // With five bits, 10101 becomes 1010110101 after two rounds; dropping the two surplus bits
    // leaves 10101101, or 173. A full field of 31 gives exactly 255.
    while (have < 8) {
        out = (out << m.bits) | v;
        have += m.bits;
    }
    return int(out >> (have - 8));
}

SkinPictureResult Fail(SkinPictureError e)
{
    return {QImage(), e};
}

}  // namespace

SkinPictureResult ReadSkinPicture(QIODevice& store, std::uint64_t offset)
{
    const std::int64_t storeSize = store.size();
    // The comparison is made unsigned, before the offset is narrowed, so a huge offset cannot turn
    // negative.
    if (storeSize < 0 || offset > std::uint64_t(storeSize))
        return Fail(SkinPictureError::OutOfBounds);
    const std::int64_t p = std::int64_t(offset);
    if (storeSize - p < kFileHeaderSize + kInfoHeaderSize)
        return Fail(SkinPictureError::OutOfBounds);

    unsigned char head[kFileHeaderSize + kInfoHeaderSize];
    if (!ReadAt(store, p, head, sizeof head))
        return Fail(SkinPictureError::Unreadable);

    const unsigned char* info = head + kFileHeaderSize;
    if (head[0] != 'B' || head[1] != 'M')
        return Fail(SkinPictureError::BadHeader);
    // Sizes are held in 64 bits, so the sums and differences below cannot wrap as 32-bit ones
    // could.
    const std::int64_t totalSize = U32(head + 2);
    const std::int64_t bitsOffset = U32(head + 10);
    const std::uint32_t infoSize = U32(info);
    const std::int64_t width = std::int32_t(U32(info + 4));
    // The sign is kept because a negative height marks rows stored top to bottom. In 64 bits even
    // the lowest 32-bit value can be negated.
    const std::int64_t rawHeight = std::int32_t(U32(info + 8));
    const int planes = U16(info + 12);
    const int bitCount = U16(info + 14);
    const std::uint32_t compression = U32(info + 16);

    // The bitmap file must lie inside the store, and its bits inside the file,
    // after the headers.
    if (totalSize > storeSize - p)
        return Fail(SkinPictureError::OutOfBounds);
    if (bitsOffset > totalSize || bitsOffset < kFileHeaderSize + kInfoHeaderSize)
        return Fail(SkinPictureError::OutOfBounds);
    // Longer info headers are accepted, since the later Windows versions begin with the same 40
    // bytes.
    if (infoSize < kInfoHeaderSize || planes != 1)
        return Fail(SkinPictureError::BadHeader);
    if (bitCount != 16 && bitCount != 24 && bitCount != 32)
        return Fail(SkinPictureError::Unsupported);
    if (compression != kBiRgb && !(compression == kBiBitfields && bitCount != 24))
        return Fail(SkinPictureError::Unsupported);

    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -rawHeight : rawHeight;
    // Both sides are limited before they are multiplied. A picture of 16384 by 2048 pixels just
    // reaches the pixel limit.
    if (width <= 0 || height <= 0 || width > kSkinMaxSide || height > kSkinMaxSide ||
        width * height > kSkinMaxPixels)
        return Fail(SkinPictureError::BadHeader);

    // Colour masks: given after the 40-byte header for bit fields, else the
    // Windows defaults (5-5-5 for 16 bits, 8-8-8 for 32).
    Mask red, green, blue;
    if (compression == kBiBitfields) {
        unsigned char masks[12];
        // The three masks take 12 bytes after the headers, so the pixels may start at byte 66 at
        // the earliest.
        if (bitsOffset < kFileHeaderSize + kInfoHeaderSize + 12)
            return Fail(SkinPictureError::OutOfBounds);
        if (!ReadAt(store, p + kFileHeaderSize + kInfoHeaderSize, masks, sizeof masks))
            return Fail(SkinPictureError::Unreadable);
        if (!MakeMask(U32(masks), red) || !MakeMask(U32(masks + 4), green) || !MakeMask(U32(masks + 8), blue))
            return Fail(SkinPictureError::Unsupported);
    } else if (bitCount == 16) {
        MakeMask(0x7C00, red);
        MakeMask(0x03E0, green);
        MakeMask(0x001F, blue);
    } else {
        MakeMask(0xFF0000, red);
        MakeMask(0x00FF00, green);
        MakeMask(0x0000FF, blue);
    }

    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits need 15 bytes, and (120 +
    // 31) / 32 * 4 gives 16.
    const std::int64_t stride = ((width * bitCount + 31) / 32) * 4;
    const std::int64_t needed = stride * height;
    // Checked before the buffer is made, so its size never exceeds what the store really holds.
    if (needed > totalSize - bitsOffset)
        return Fail(SkinPictureError::OutOfBounds);

    std::vector<unsigned char> bits(static_cast<std::size_t>(needed));
    if (!ReadAt(store, p + bitsOffset, bits.data(), needed))
        return Fail(SkinPictureError::Unreadable);

    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return Fail(SkinPictureError::BadHeader);
    const int bytesPerPixel = bitCount / 8;
    for (std::int64_t y = 0; y < height; ++y) {
        // Bottom-up files keep the last row first: with height 3, image row 0 comes from stored
        // row 2.
        const std::int64_t srcRow = topDown ? y : height - 1 - y;
        const unsigned char* src = bits.data() + srcRow * stride;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (std::int64_t x = 0; x < width; ++x, src += bytesPerPixel) {
            if (bitCount == 24) {
                // The file stores blue, green, red. Depths of 16 and 32 bits go through the masks
                // instead.
                dst[x] = qRgb(src[2], src[1], src[0]);
                continue;
            }
            const std::uint32_t px = bitCount == 16 ? U16(src) : U32(src);
            dst[x] = qRgb(Expand(px, red), Expand(px, green), Expand(px, blue));
        }
    }
    return {image, SkinPictureError::None};
}

bool ReadSkinDescription(QIODevice& description, std::unordered_map<int, SkinControl_Info>& map)
{
    unsigned char countBytes[4];
    if (description.read(reinterpret_cast<char*>(countBytes), 4) != 4)
        return false;
    const std::uint32_t count = U32(countBytes);
    // Cleared only once the count is known, which is what keeps the old records when the file is
    // too short for it.
    map.clear();
    unsigned char record[kSkinRecordSize];
    // Records past the end of the file cannot be read in full and are skipped;
    // the count itself never sizes anything.
    for (std::uint32_t i = 0; i < count; ++i) {
        // A count of 5 followed by 100 bytes yields two records, and the result is still true.
        if (description.read(reinterpret_cast<char*>(record), kSkinRecordSize) != kSkinRecordSize)
            break;
        SkinControl_Info info;
        for (int v = 0; v < 12; ++v)
            info.value[v] = U32(record + 4 * v);
        map[info.ControlNumber()] = info;
    }
    return true;
}

// The case of the suffix is carried over because file names may be case-sensitive: "a.DSC" gives
// "a.CHK", while a mixed "a.Dsc" gives "a.chk". A path without the suffix just gets ".chk" added.
QString SkinImagePathFor(const QString& descriptionPath)
{
    if (descriptionPath.endsWith(QLatin1String(".dsc")))
        return descriptionPath.chopped(4) + QLatin1String(".chk");
    if (descriptionPath.endsWith(QLatin1String(".DSC")))
        return descriptionPath.chopped(4) + QLatin1String(".CHK");
    if (descriptionPath.endsWith(QLatin1String(".dsc"), Qt::CaseInsensitive))
        return descriptionPath.chopped(4) + QLatin1String(".chk");
    return descriptionPath + QLatin1String(".chk");
}

void CSkinStore::LoadDescription(const QString& descriptionPath)
{
    m_descriptionPath = descriptionPath;
    m_imagePath = SkinImagePathFor(descriptionPath);
    QFile file(descriptionPath);
    m_descriptionRead = file.open(QIODevice::ReadOnly);
    if (!m_descriptionRead)
        return;
    ReadSkinDescription(file, m_map);
}

// The pointer leads into the map and is valid only until a later LoadDescription clears it.
const SkinControl_Info* CSkinStore::Find(int number) const
{
    const auto it = m_map.find(number);
    return it == m_map.end() ? nullptr : &it->second;
}

QString CSkinStore::MissingMessage(MissingText text)
{
    const QString lang = text == MissingText::CheckButton
                             ? GetLangText(u"Message", u"CheckFile", QStringLiteral("Check File"))
                             : GetLangText(u"Message", u"CHECKFILE", QStringLiteral("CHECKFILE"));
    // All three places are filled in one pass, so a "%2" inside the language text stays as it is.
    return QStringLiteral("%1 : %2,%3").arg(lang, QStringLiteral(".dsc"), QStringLiteral(".chk"));
}

const SkinControl_Info* CSkinStore::Cut(int number, QImage& image) const
{
    // Emptied first, so a caller who reuses an image never sees the previous picture.
    image = QImage();
    const SkinControl_Info* info = Find(number);
    if (!info)
        return nullptr;
    QFile store(m_imagePath);
    // The error code is dropped here; callers learn of a failed read only from the null image.
    if (store.open(QIODevice::ReadOnly))
        image = ReadSkinPicture(store, info->ImageOffset()).image;
    return info;
}

// A damaged picture still returns true, with size 0 but the placement from the record. For a
// missing number the owner's value is left alone, like the bitmap.
bool CSkinStore::LoadBitmap(int number, CBmpCtrl& holder) const
{
    QImage image;
    const SkinControl_Info* info = Cut(number, image);
    if (!info) {
        holder.width = holder.height = 0;
        holder.left = holder.top = holder.right = holder.bottom = 0;
        return false;
    }
    holder.bitmap = image;
    holder.width = image.width();
    holder.height = image.height();
    holder.left = info->Left();
    holder.top = info->Top();
    holder.right = info->Right();
    holder.bottom = info->Bottom();
    holder.value = info->OwnerValue();
    return true;
}

}  // namespace tl
