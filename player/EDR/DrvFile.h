// The recorder's driving log (.drv in the card's "driving" folder): a 179-byte
// header, then one 127-byte record per second of driving, packed and
// little-endian. Records are kept raw, every byte preserved, behind
// accessors at the fixed offsets of the fields the analysis reads; nothing
// else in the program touches their bytes. DrvFile reads one file.
#pragma once

#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tl {

static_assert(std::endian::native == std::endian::little, "the driving log is little-endian");

inline constexpr int kDrvHeaderSize = 179;
inline constexpr int kDrvRecordSize = 127;
// The part of the header the database keeps (bytes 36-178).
inline constexpr int kDrvHeaderCopyOffset = 36;
inline constexpr int kDrvHeaderCopySize = kDrvHeaderSize - kDrvHeaderCopyOffset;
inline constexpr int kDrvIdUnits = 30;  // driver and vehicle ids, UTF-16 units
inline constexpr std::uint32_t kDrvRecordMagic = 0xE5EF00AA;
// A larger file is refused: it would be more than a month of seconds.
inline constexpr qint64 kDrvMaxFileBytes = qint64(kDrvHeaderSize) + qint64(kDrvRecordSize) * 31 * 86400;

namespace drv_detail {
template <typename T, std::size_t N>
T Get(const std::array<std::uint8_t, N>& bytes, std::size_t offset)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}
template <typename T, std::size_t N>
void Put(std::array<std::uint8_t, N>& bytes, std::size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}
// The text of a UTF-16LE field of up to units code units, ending at the first NUL.
QString FieldText(const std::uint8_t* field, int units);
}  // namespace drv_detail

// The 179-byte header.
struct DB_DRV_Header {
    std::array<std::uint8_t, kDrvHeaderSize> bytes{};

    static constexpr std::size_t kDriverIdOffset = 50;
    static constexpr std::size_t kVehicleIdOffset = 110;

    // Up to 30 units, ending at the first NUL (a 30-unit id has none).
    QString driverId() const { return drv_detail::FieldText(bytes.data() + kDriverIdOffset, kDrvIdUnits); }
    QString vehicleId() const { return drv_detail::FieldText(bytes.data() + kVehicleIdOffset, kDrvIdUnits); }
    // The 30 units of a field as stored.
    std::array<char16_t, kDrvIdUnits> driverIdUnits() const { return units(kDriverIdOffset); }
    std::array<char16_t, kDrvIdUnits> vehicleIdUnits() const { return units(kVehicleIdOffset); }
    void setDriverId(std::u16string_view id) { setUnits(kDriverIdOffset, id); }
    void setVehicleId(std::u16string_view id) { setUnits(kVehicleIdOffset, id); }

private:
    std::array<char16_t, kDrvIdUnits> units(std::size_t offset) const
    {
        std::array<char16_t, kDrvIdUnits> out;
        std::memcpy(out.data(), bytes.data() + offset, sizeof out);
        return out;
    }
    void setUnits(std::size_t offset, std::u16string_view id)
    {
        std::array<char16_t, kDrvIdUnits> field{};
        std::memcpy(field.data(), id.data(), std::min(id.size(), field.size()) * sizeof(char16_t));
        std::memcpy(bytes.data() + offset, field.data(), sizeof field);
    }
};
static_assert(sizeof(DB_DRV_Header) == kDrvHeaderSize);

// One second of driving, 127 bytes. In the database four fields hold their
// loaded form: time is local (time zone applied), checkGroup the group that
// judges the record, fileGX the file's gX and gX the derived longitudinal G.
struct DB_DRV_FrameInfo {
    std::array<std::uint8_t, kDrvRecordSize> bytes{};

    std::uint32_t magic() const { return get<std::uint32_t>(0); }
    std::uint8_t validMark() const { return bytes[4]; }
    std::uint32_t time() const { return get<std::uint32_t>(8); }
    std::int16_t timeZoneMinutes() const { return get<std::int16_t>(12); }
    // 0 GPS off, 1 position fixed, anything else no reception.
    std::uint8_t gpsFix() const { return bytes[18]; }
    double latitude() const { return get<double>(19); }   // NMEA ddmm.mmmm, signed
    double longitude() const { return get<double>(27); }  // NMEA dddmm.mmmm, signed
    std::uint16_t gpsSpeed() const { return get<std::uint16_t>(35); }
    std::int16_t altitude() const { return get<std::int16_t>(37); }
    std::uint16_t heading() const { return get<std::uint16_t>(39); }
    std::int16_t gX() const { return get<std::int16_t>(57); }
    std::int16_t gY() const { return get<std::int16_t>(59); }
    std::int16_t gZ() const { return get<std::int16_t>(61); }
    std::int16_t fileGX() const { return get<std::int16_t>(63); }
    std::uint8_t checkGroup() const { return bytes[117]; }
    std::uint16_t pulseSpeed() const { return get<std::uint16_t>(119); }
    std::uint16_t rpm() const { return get<std::uint16_t>(125); }

    void setMagic(std::uint32_t v) { put(0, v); }
    void setValidMark(std::uint8_t v) { bytes[4] = v; }
    void setTime(std::uint32_t v) { put(8, v); }
    void setTimeZoneMinutes(std::int16_t v) { put(12, v); }
    void setGpsFix(std::uint8_t v) { bytes[18] = v; }
    void setLatitude(double v) { put(19, v); }
    void setLongitude(double v) { put(27, v); }
    void setGpsSpeed(std::uint16_t v) { put(35, v); }
    void setAltitude(std::int16_t v) { put(37, v); }
    void setHeading(std::uint16_t v) { put(39, v); }
    void setGX(std::int16_t v) { put(57, v); }
    void setGY(std::int16_t v) { put(59, v); }
    void setGZ(std::int16_t v) { put(61, v); }
    void setFileGX(std::int16_t v) { put(63, v); }
    void setCheckGroup(std::uint8_t v) { bytes[117] = v; }
    void setPulseSpeed(std::uint16_t v) { put(119, v); }
    void setRpm(std::uint16_t v) { put(125, v); }

private:
    template <typename T>
    T get(std::size_t offset) const
    {
        return drv_detail::Get<T>(bytes, offset);
    }
    template <typename T>
    void put(std::size_t offset, T v)
    {
        drv_detail::Put(bytes, offset, v);
    }
};
static_assert(sizeof(DB_DRV_FrameInfo) == kDrvRecordSize);
static_assert(alignof(DB_DRV_FrameInfo) == 1);

// Records added to an array by resize are left as they come, for the file's
// bytes to be read over them at once (sparing a pass that clears a day's
// worth of memory first). Only for plain byte records.
template <typename T>
struct DrvRecordAllocator : std::allocator<T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    template <typename U>
    struct rebind {
        using other = DrvRecordAllocator<U>;
    };
    DrvRecordAllocator() = default;
    template <typename U>
    DrvRecordAllocator(const DrvRecordAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U*) noexcept
    {
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using DrvRecords = std::vector<DB_DRV_FrameInfo, DrvRecordAllocator<DB_DRV_FrameInfo>>;

// Reads one driving log whole. A file that cannot be opened, is not a
// regular file (a link is refused: it could lead off the card), cannot be read to its full length, holds no whole record or
// is larger than kDrvMaxFileBytes fails with a reason and leaves the reader
// empty. Bytes after the last whole record are ignored.
class DrvFile {
public:
    bool load(const QString& path);
    // The same, with the records appended to `records` instead of kept
    // (read straight into their place); on failure `records` is as it was.
    bool loadInto(const QString& path, DrvRecords& records);
    // The same from bytes in memory (a file's content).
    bool loadBytes(std::span<const std::uint8_t> data);

    QString errorString() const { return m_error; }
    const DB_DRV_Header& header() const { return m_header; }
    int recordCount() const { return int(m_records.size()); }
    // Record i; i must lie in 0 .. recordCount() - 1 (none after loadInto).
    const DB_DRV_FrameInfo& record(int i) const { return m_records.at(std::size_t(i)); }
    std::span<const DB_DRV_FrameInfo> records() const { return m_records; }
    // Hands the records over (the reader keeps none).
    DrvRecords takeRecords() { return std::move(m_records); }
    // Bytes after the last whole record.
    int trailingBytes() const { return m_trailing; }

    // The number of whole records in a file of this size.
    static qint64 RecordCountForSize(qint64 size);

private:
    bool fail(const QString& why);

    DB_DRV_Header m_header;
    DrvRecords m_records;
    int m_trailing = 0;
    QString m_error;
};

}  // namespace tl
