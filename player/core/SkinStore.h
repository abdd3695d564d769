// The skin pack: a description file (Tracklens.dsc) listing, per skinned
// control number, where its picture lies in the image store (Tracklens.chk),
// and the image store itself, Windows bitmap files placed back to back.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <unordered_map>

class QIODevice;

namespace tl {

class CBmpCtrl;

// One record of the description file: twelve little-endian u32 values.
struct SkinControl_Info {
    std::uint32_t value[12] = {};

    int ControlNumber() const { return int(value[0]); }
    // Placement rectangle of the picture in its window (left, top, right, bottom).
    int Left() const { return int(value[2]); }
    int Top() const { return int(value[3]); }
    int Right() const { return int(value[4]); }
    int Bottom() const { return int(value[5]); }
    // Kept unchanged for the picture's owner.
    int OwnerValue() const { return int(value[6]); }
    // Byte offset of the control's bitmap file in the image store.
    std::uint32_t ImageOffset() const { return value[8]; }
    // Initial visibility of a button or check button window.
    bool Visible() const { return value[9] != 0; }
};
static_assert(sizeof(SkinControl_Info) == 48);

inline constexpr std::uint32_t kSkinRecordSize = 48;
// Limits on a picture from the image store: the largest side and pixel count
// accepted before anything is allocated.
inline constexpr std::int64_t kSkinMaxSide = 16384;
inline constexpr std::int64_t kSkinMaxPixels = 32 * 1024 * 1024;

// Why a picture could not be read (for tests and the fuzz target).
enum class SkinPictureError {
    None,
    Unreadable,       // store missing or a seek/read failed
    BadHeader,        // type, planes, sizes or depth not acceptable
    OutOfBounds,      // total size, bits offset or bits beyond the store
    Unsupported,      // compression or bit layout we do not read
};

struct SkinPictureResult {
    QImage image;  // Format_RGB32; null on failure
    SkinPictureError error = SkinPictureError::None;
};

// Reads the bitmap file that starts at `offset` of `store` (which must be open
// for reading). Every header field that drives a read or an allocation is
// checked against the store's size first.
SkinPictureResult ReadSkinPicture(QIODevice& store, std::uint64_t offset);

// The description file's records, later duplicates replacing earlier ones.
// Returns false (and leaves `map` unchanged) when the count cannot be read.
bool ReadSkinDescription(QIODevice& description, std::unordered_map<int, SkinControl_Info>& map);

class CSkinStore {
public:
    // Stores the path, derives the image store path (".dsc" -> ".chk") and
    // loads the records. A description that cannot be opened, or is too short
    // for its count, leaves the map as it was.
    void LoadDescription(const QString& descriptionPath);

    const QString& DescriptionPath() const { return m_descriptionPath; }
    // Whether the last LoadDescription could open its file. Without it the
    // skin pack is missing, which the start-up check reports once; the
    // loaders then report no number.
    bool DescriptionRead() const { return m_descriptionRead; }
    const QString& ImagePath() const { return m_imagePath; }

    const SkinControl_Info* Find(int number) const;
    std::size_t Count() const { return m_map.size(); }

    // Which message a loader shows for a number that is not in the map.
    enum class MissingText { CheckFile, CheckButton };

    // Cuts picture `number` out of the image store. Returns the record, or
    // null when the number is not in the map (the caller shows
    // MissingMessage). `image` is null when the store is missing or damaged.
    const SkinControl_Info* Cut(int number, QImage& image) const;

    // Fills the holder: bitmap, its size, the placement rectangle and the
    // owner's value. A missing number zeroes size and placement, keeps the
    // holder's bitmap and returns false (the caller shows MissingMessage); a
    // damaged picture leaves the holder without a bitmap.
    bool LoadBitmap(int number, CBmpCtrl& holder) const;

    // The text shown for a number that is not in the map.
    static QString MissingMessage(MissingText text);

private:
    QString m_descriptionPath;
    QString m_imagePath;
    bool m_descriptionRead = false;
    std::unordered_map<int, SkinControl_Info> m_map;
};

// The image store path beside a description path.
QString SkinImagePathFor(const QString& descriptionPath);

}  // namespace tl
