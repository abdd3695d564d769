// The driving database's driver slots and its analysis result: plain values
// that the windows and reports copy.
#pragma once

#include "common/SystemTime.h"

#include <QString>

#include <array>
#include <cstdint>

namespace tl {

// The first 12 units of an id are what a slot and the result keep.
inline constexpr int kEDAKeptIdUnits = 12;
inline constexpr int kEDAMaxSlots = 11;    // in the database; slot 10 takes every driver after the tenth
inline constexpr int kEDAResultSlots = 10;  // in the result

// The text of a NUL-padded UTF-16 field (up to its first NUL).
template <std::size_t N>
QString EDAIdText(const std::array<char16_t, N>& units)
{
    std::size_t n = 0;
    while (n < N && units[n] != 0)
        ++n;
    return QString::fromUtf16(units.data(), qsizetype(n));
}

// One driver's part of the loaded data.
struct EDADriverSlot {
    std::array<char16_t, 30> driverId{};  // the first 12 units of the file's id, zero after them
    std::uint8_t checkGroup = 0;
    SYSTEMTIME firstTime;  // local time of the first record of the file that opened the slot
    SYSTEMTIME lastTime;   // local time of the last record loaded into the slot
    int firstIndex = 0;    // index in the records of that first record
    int lastIndex = 0;
    std::int64_t distance = 0;  // metres

    QString driverIdText() const { return EDAIdText(driverId); }
    bool operator==(const EDADriverSlot&) const = default;
};

// The analysis result. Speeds in km/h, distances in metres, times local.
struct EDAResult {
    std::array<char16_t, 32> vehicleId{};  // the first 12 units of the first file's id
    std::array<EDADriverSlot, kEDAResultSlots> driverSlots{};
    int driverCount = 0;
    SYSTEMTIME firstTime;
    SYSTEMTIME lastTime;
    int distance = 0;
    int recordCount = 0;  // seconds of driving data
    int topSpeed = 0;
    int averageSpeed = 0;
    int maxExcess = 0;      // most km/h above the limit; -100 when no record is counted
    int averageExcess = 0;  // may be negative
    int suddenAccelCount = 0;
    int suddenStartCount = 0;
    int unused = 0;  // always 0
    int idlingCount = 0;
    int suddenBrakeCount = 0;
    int overEcoCount = 0;
    int klaxonCount = 0;  // always 0: no rule counts horn events
    int overSpeedCount = 0;
    int overSpeedSeconds = 0;
    int overRpmCount = 0;
    int overEcoSeconds = 0;
    int overRpmSeconds = 0;
    int economyScore = 0;
    int safetyScore = 0;
    int totalScore = 0;

    QString vehicleIdText() const { return EDAIdText(vehicleId); }
    bool operator==(const EDAResult&) const = default;
};

}  // namespace tl
