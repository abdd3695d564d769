// The tachograph records a recorder stores as the data of its external
// device records (frame kind 3), chosen by the frame's externalType byte.
// Packed, little-endian, sizes exact.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tl {

inline constexpr std::uint8_t kExternalType3 = 3;  // DONGSUN tachograph, 32 bytes
inline constexpr std::uint8_t kExternalType4 = 4;  // the maker's own tachograph, 39 bytes

#pragma pack(push, 1)

struct ExternalRecordType3 {
    std::uint8_t reserved1[3];
    std::uint8_t year;  // year - 2000
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
    std::uint8_t speed;       // km/h
    std::uint16_t rpm;
    std::uint16_t trip;       // km
    std::uint32_t odometer;   // km
    std::int32_t latitude;    // (degrees*100 + minutes) * 10000, negative = south
    std::int32_t longitude;   // (degrees*100 + minutes) * 10000, negative = west
    std::uint16_t heading;    // degrees
    std::uint16_t brake;      // 0 released, otherwise applied
    std::uint8_t reserved2[2];
};

struct ExternalRecordType4 {
    std::uint8_t reserved1[5];
    std::uint8_t year;  // year - 2000
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
    std::uint8_t reserved2;
    std::uint16_t speed;            // km/h
    std::uint16_t rpm;
    std::uint16_t latitudeDegMin;   // degrees*100 + whole minutes
    std::uint16_t latitudeFrac;     // fraction of a minute * 10000
    std::uint16_t longitudeDegMin;
    std::uint16_t longitudeFrac;
    std::uint8_t reserved3;
    std::uint16_t heading;          // degrees
    std::uint16_t trip;             // km
    std::uint8_t reserved4[4];
    std::uint16_t brake;            // 0 released, otherwise applied
    std::uint8_t reserved5[4];
};

#pragma pack(pop)

static_assert(sizeof(ExternalRecordType3) == 32);
static_assert(sizeof(ExternalRecordType4) == 39);
static_assert(offsetof(ExternalRecordType3, speed) == 9);
static_assert(offsetof(ExternalRecordType3, latitude) == 18);
static_assert(offsetof(ExternalRecordType3, brake) == 28);
static_assert(offsetof(ExternalRecordType4, speed) == 12);
static_assert(offsetof(ExternalRecordType4, heading) == 25);
static_assert(offsetof(ExternalRecordType4, brake) == 33);

}  // namespace tl
