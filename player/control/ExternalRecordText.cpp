/*
 * Keeps the raw bytes of one tachograph record and turns them into ten positioned text lines. Set
 * picks a buffer by type; ExternalRecordLines reads the type, copies that buffer into its struct
 * and brings both layouts to one Fields value, which linesOf formats. The stored type decides
 * which layout is read, so type and bytes are set together.
 */
#include "ExternalRecordText.h"

#include "common/LangText.h"
#include "common/Text.h"

#include <algorithm>
#include <cstring>

namespace tl {

void ExternalRecordStore::Set(int type, const std::uint8_t* data, std::size_t size)
{
    m_type = type;
    // Only the chosen buffer is written; the other keeps its earlier bytes, which
    // ExternalRecordLines does not read under the new type.
    std::uint8_t* dest = type == kExternalType4 ? m_type4.data() : m_other.data();
    const std::size_t capacity = type == kExternalType4 ? m_type4.size() : m_other.size();
    // Null data counts as no bytes, so the whole buffer becomes zero. The test of n also keeps a
    // null pointer away from memcpy.
    const std::size_t n = data ? std::min(size, capacity) : 0;
    if (n)
        std::memcpy(dest, data, n);
    // Twenty bytes of type 3 leave 12 of the 32 to be zeroed here.
    std::memset(dest + n, 0, capacity - n);
}

void ExternalRecordStore::Clear()
{
    m_type = 0;
    m_other.fill(0);
    m_type4.fill(0);
}

// Copied out, not cast: the byte array promises no alignment for the struct.
ExternalRecordType3 ExternalRecordStore::Type3() const
{
    ExternalRecordType3 r;
    std::memcpy(&r, m_other.data(), sizeof r);
    return r;
}

ExternalRecordType4 ExternalRecordStore::Type4() const
{
    ExternalRecordType4 r;
    std::memcpy(&r, m_type4.data(), sizeof r);
    return r;
}

QString ExternalPositionText(std::int64_t raw, const char* positive, const char* negative)
{
    // The record holds ddmm.mmmm times 10000 as an integer: split it in
    // integers, so that no rounding of a fraction can cost a hundredth.
    const bool ahead = raw >= 0;
    const std::int64_t v = ahead ? raw : -raw;
    // 37247392 gives 37 degrees, 3724 % 100 = 24 minutes and 7392 * 6000 / 10000 = 4435
    // hundredths, shown as 44.35. The largest fraction, 9999, gives 5999, so the seconds never
    // reach 60.
    const std::int64_t degrees = v / 1000000;
    const std::int64_t minutes = (v / 10000) % 100;
    const std::int64_t hundredths = (v % 10000) * 6000 / 10000;  // of a second
    return FormatC("%lld\u02DA%02lld\u2032%02lld.%02lld\" %s", (long long)degrees, (long long)minutes,
                   (long long)(hundredths / 100), (long long)(hundredths % 100), ahead ? positive : negative);
}

namespace {

// The common form of both record types. The initialisers in ExternalRecordLines go by position, so
// a change of member order must be made there too.
struct Fields {
    int year, month, day, hour, minute, second;
    unsigned speed, rpm, trip;
    long long odometer;  // -1: none
    std::int64_t latitude, longitude;  // ddmm.mmmm x 10000
    unsigned heading;
    bool brake;
};

ExternalLines linesOf(const QString& title, const Fields& f)
{
    const QString space = QStringLiteral(" ");
    ExternalLines l;
    l[0] = {0, title};
    // The year byte counts from 2000: print the whole year, not "20" and the byte.
    l[1] = {25, GetLangText(u"GUI", u"DATE/TIME", QStringLiteral("DATE/TIME")) + space +
                    FormatC("%d.%02d.%02d %02d:%02d:%02d", 2000 + f.year, f.month, f.day, f.hour, f.minute,
                            f.second)};
    l[2] = {55, GetLangText(u"GUI", u"SPEED", QStringLiteral("SPEED")) + FormatC(" %02u km/h", f.speed)};
    l[3] = {70, FormatC("RPM %02u rpm", f.rpm)};
    l[4] = {85, FormatC("TRIP %02u Km", f.trip)};
    l[5] = {100, f.odometer >= 0 ? FormatC("ODO %03lld Km", f.odometer) : QString()};
    l[6] = {115, GetLangText(u"GUI", u"LATITUDE", QStringLiteral("LATITUDE")) + space +
                     ExternalPositionText(f.latitude, "N", "S")};
    l[7] = {130, GetLangText(u"GUI", u"LONGITUDE", QStringLiteral("LONGITUDE")) + space +
                     ExternalPositionText(f.longitude, "E", "W")};
    l[8] = {145, GetLangText(u"GUI", u"HEADING", QStringLiteral("HEADING")) + FormatC(" %03u\u02DA ", f.heading)};
    l[9] = {160, FormatC("Brake %s", f.brake ? "on" : "off")};
    return l;
}

}  // namespace

ExternalLines ExternalRecordLines(const ExternalRecordStore& store)
{
    if (store.Type() == kExternalType3) {
        const ExternalRecordType3 r = store.Type3();
        const Fields f{r.year, r.month, r.day, r.hour, r.minute, r.second, r.speed, r.rpm, r.trip,
                       (long long)r.odometer, r.latitude, r.longitude, r.heading, r.brake != 0};
        return linesOf(GetLangText(u"GUI", u"ZUZAVOVUZOZU", QStringLiteral("ZUZAVOVUZOZU")), f);
    }
    if (store.Type() == kExternalType4) {
        const ExternalRecordType4 r = store.Type4();
        // Type 4 holds the position in two parts: 3724 and 7392 join to 37247392. Widening to 64
        // bits comes before the multiplication, so the product cannot overflow. The -1 leaves the
        // odometer line empty.
        const Fields f{r.year, r.month, r.day, r.hour, r.minute, r.second, r.speed, r.rpm, r.trip, -1,
                       std::int64_t(r.latitudeDegMin) * 10000 + r.latitudeFrac,
                       std::int64_t(r.longitudeDegMin) * 10000 + r.longitudeFrac, r.heading, r.brake != 0};
        return linesOf(GetLangText(u"GUI", u"HARNOXTACHO", QStringLiteral("HARNOXTACHO")), f);
    }
    return {};
}

}  // namespace tl
