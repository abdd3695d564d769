/*
 * Maps the analysis settings to keys of a profile file and back, driven by tables instead of code
 * for each setting. BuildKeys expands the families below once into a flat list of keys, each with
 * its section, text format, default and pointer to member. The constructor, ReadEDRSettings and
 * WriteEDRSettings walk that list and reach the members through SetEDRValue and GetEDRValue, with
 * a double as the common form of every value. A default or key name is therefore changed in the
 * tables alone, and their order is the order of writing.
 */
#include "player/EDR/EDRSettings.h"

#include "common/Profile.h"
#include "common/Text.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tl {
namespace {

using S = EDRSettings;
using G = EDRCheckGroup;

constexpr char16_t kEdrSection[] = u"EDR";

// A family of values: one key, or a stem with the suffixes A.. appended.
struct Family {
    // The full key for a single value; for several, the letter follows directly, so JUD_SPEED_
    // gives JUD_SPEED_A to JUD_SPEED_D.
    const char16_t* stem;
    EDRFormat format;
    EDRField field;
    // Entries left out of an initializer are 0, so a family with four bounds has an unused 0 in
    // fifth place.
    std::array<double, 5> defaults;  // as many as the field has members
};

constexpr std::array<double, 5> kCountBounds{0.4, 0.6, 0.8, 1.0};
constexpr std::array<double, 5> kDurationBounds{20, 30, 40, 50};
constexpr std::array<double, 5> kPoints{100, 80, 70, 60, 50};

// The families in the order SaveEDRSettings writes them.
const Family kGrid[] = {
    {u"GRID_SPEED", EDRFormat::Int, &S::GRID_SPEED, {100}},
    {u"GRID_RPM", EDRFormat::Int, &S::GRID_RPM, {3000}},
    {u"GRID_GVALUE", EDRFormat::Int, &S::GRID_GVALUE, {1}},
    {u"GRID_MINVALUE", EDRFormat::Int, &S::GRID_MINVALUE, {2}},
};

// Written into each of the sections CHKGRP0 .. CHKGRP9.
const Family kCheckGroup[] = {
    {u"ECOSPEED", EDRFormat::Int, &G::ECOSPEED, {60}},
    {u"SPEED", EDRFormat::Int, &G::SPEED, {80}},
    {u"RPM", EDRFormat::Int, &G::RPM, {2400}},
    {u"GX", EDRFormat::Int, &G::GX, {400}},
    {u"CNTSPDSEC", EDRFormat::Int, &G::CNTSPDSEC, {10}},
    {u"CNTECOSPDSEC", EDRFormat::Int, &G::CNTECOSPDSEC, {10}},
    {u"CNTRPMSEC", EDRFormat::Int, &G::CNTRPMSEC, {10}},
    {u"IDLE_TIME", EDRFormat::Int, &G::IDLE_TIME, {600}},
};

// Plus1000 is used for the bounds in whole numbers, which may be negative: -50 stands in the file
// as 950.
const Family kBounds[] = {
    {u"JUD_START", EDRFormat::Fixed2, &S::JUD_START, kCountBounds},
    {u"JUD_ACCEL", EDRFormat::Fixed2, &S::JUD_ACCEL, kCountBounds},
    {u"JUD_BRAKE", EDRFormat::Fixed2, &S::JUD_BRAKE, kCountBounds},
    {u"JUD_SPEED_", EDRFormat::Fixed2, &S::JUD_SPEED_, kCountBounds},
    {u"JUD_SPEEDDURATION_P", EDRFormat::Fixed2, &S::JUD_SPEEDDURATION_P, kDurationBounds},
    {u"JUD_TOPSPEED_G", EDRFormat::Plus1000, &S::JUD_TOPSPEED_G, {10, 20, 30, 40}},
    {u"JUD_AVGSPEED", EDRFormat::Plus1000, &S::JUD_AVGSPEED, {-50, -20, -10, 0}},
    {u"JUD_KLAXON", EDRFormat::Fixed2, &S::JUD_KLAXON, kCountBounds},
    {u"JUD_OVERECO", EDRFormat::Fixed2, &S::JUD_OVERECO, kCountBounds},
    {u"JUD_ECODURATION_P", EDRFormat::Fixed2, &S::JUD_ECODURATION_P, kDurationBounds},
    {u"JUD_OVERRPM", EDRFormat::Fixed2, &S::JUD_OVERRPM, kCountBounds},
    {u"JUD_RPMDURATION_P", EDRFormat::Fixed2, &S::JUD_RPMDURATION_P, kDurationBounds},
    {u"JUD_IDLING", EDRFormat::Fixed2, &S::JUD_IDLING, kCountBounds},
};

// The defaults of the first eight weights add up to 100, and so do those of the last eight. With
// its weight of 0, SKLAXON adds nothing to the first sum.
const Family kWeights[] = {
    {u"POINTWEIGHT_SACCEL", EDRFormat::Int, &S::POINTWEIGHT_SACCEL, {15}},
    {u"POINTWEIGHT_SBRAKE", EDRFormat::Int, &S::POINTWEIGHT_SBRAKE, {15}},
    {u"POINTWEIGHT_SSTART", EDRFormat::Int, &S::POINTWEIGHT_SSTART, {14}},
    {u"POINTWEIGHT_OVERSPEEDDUR", EDRFormat::Int, &S::POINTWEIGHT_OVERSPEEDDUR, {14}},
    {u"POINTWEIGHT_OVERSPEED", EDRFormat::Int, &S::POINTWEIGHT_OVERSPEED, {14}},
    {u"POINTWEIGHT_STOPSPEED", EDRFormat::Int, &S::POINTWEIGHT_STOPSPEED, {14}},
    {u"POINTWEIGHT_SAVGSPEED", EDRFormat::Int, &S::POINTWEIGHT_SAVGSPEED, {14}},
    {u"POINTWEIGHT_SKLAXON", EDRFormat::Int, &S::POINTWEIGHT_SKLAXON, {0}},
    {u"POINTWEIGHT_EACCEL", EDRFormat::Int, &S::POINTWEIGHT_EACCEL, {13}},
    {u"POINTWEIGHT_EBRAKE", EDRFormat::Int, &S::POINTWEIGHT_EBRAKE, {13}},
    {u"POINTWEIGHT_ESTART", EDRFormat::Int, &S::POINTWEIGHT_ESTART, {13}},
    {u"POINTWEIGHT_EECOSPEED", EDRFormat::Int, &S::POINTWEIGHT_EECOSPEED, {13}},
    {u"POINTWEIGHT_EECOSPEEDDUR", EDRFormat::Int, &S::POINTWEIGHT_EECOSPEEDDUR, {12}},
    {u"POINTWEIGHT_EOVERRPM", EDRFormat::Int, &S::POINTWEIGHT_EOVERRPM, {12}},
    {u"POINTWEIGHT_ERPMDUR", EDRFormat::Int, &S::POINTWEIGHT_ERPMDUR, {12}},
    {u"POINTWEIGHT_EIDLING", EDRFormat::Int, &S::POINTWEIGHT_EIDLING, {12}},
};

// The stems are the literal key names in the file. Under another spelling a stored value would not
// be found and the default would take its place.
const Family kPointFamilies[] = {
    {u"POINT_SSTART", EDRFormat::Int, &S::POINT_SSTART, kPoints},
    {u"POINT_SSCCEL", EDRFormat::Int, &S::POINT_SSCCEL, kPoints},
    {u"POINT_SBRAKE", EDRFormat::Int, &S::POINT_SBRAKE, kPoints},
    {u"POINT_SOVERSPEED", EDRFormat::Int, &S::POINT_SOVERSPEED, kPoints},
    {u"POINT_SOVERSPEEDDUR", EDRFormat::Int, &S::POINT_SOVERSPEEDDUR, kPoints},
    {u"POINT_STOPSPEED", EDRFormat::Int, &S::POINT_STOPSPEED, kPoints},
    {u"POINT_SAVGSPEED", EDRFormat::Int, &S::POINT_SAVGSPEED, kPoints},
    {u"POINT_SKLAXON", EDRFormat::Int, &S::POINT_SKLAXON, kPoints},
    {u"POINT_ESTART", EDRFormat::Int, &S::POINT_ESTART, kPoints},
    {u"POINT_EACCEL", EDRFormat::Int, &S::POINT_EACCEL, kPoints},
    {u"POINT_EBRAKE", EDRFormat::Int, &S::POINT_EBRAKE, kPoints},
    {u"POINT_EECOSPEED", EDRFormat::Int, &S::POINT_EECOSPEED, kPoints},
    {u"POINT_EECOSPEEDDUR", EDRFormat::Int, &S::POINT_EECOSPEEDDUR, kPoints},
    {u"POINT_ERPM", EDRFormat::Int, &S::POINT_ERPM, kPoints},
    {u"POINT_ERPMDUR", EDRFormat::Int, &S::POINT_ERPMDUR, kPoints},
    {u"POINT_EIDLING", EDRFormat::Int, &S::POINT_EIDLING, kPoints},
    {u"POINT_JUDGMENT", EDRFormat::Int, &S::POINT_JUDGMENT, {90, 80, 70, 60}},
};

// Joins several lambdas into one callable, so that std::visit picks the branch by the type of the
// member pointer. A new alternative in EDRField does not compile until each visit has a branch
// that accepts it.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Only the type of the pointer matters here, so no settings object is needed. The count decides
// both whether the keys get letters and how many defaults are read, so it must not exceed the five
// that a Family holds.
int MemberCount(const EDRField& field)
{
    return std::visit(Overloaded{
                          [](std::int32_t S::*) { return 1; },
                          [](EDRFloatBounds S::*) { return 4; },
                          [](EDRIntBounds S::*) { return 4; },
                          [](EDRPoints S::*) { return 5; },
                          [](std::int32_t G::*) { return 1; },
                      },
                      field);
}

// Appends one key for each member: JUD_KLAXON becomes JUD_KLAXONA to JUD_KLAXOND with members 0 to
// 3, while GRID_SPEED keeps its plain name and member 0. The group is -1 for families that belong
// to EDRSettings itself; it is used as an index only for members of EDRCheckGroup.
void AddFamily(std::vector<EDRSettingKey>& keys, const QString& section, const Family& f, int group)
{
    const int members = MemberCount(f.field);
    for (int m = 0; m < members; ++m) {
        QString key = QString::fromUtf16(f.stem);
        if (members > 1)
            key += QChar(u'A' + m);
        keys.push_back({section, key, f.format, f.defaults[std::size_t(m)], f.field, m, group});
    }
}

std::vector<EDRSettingKey> BuildKeys()
{
    std::vector<EDRSettingKey> keys;
    const QString edr = QString::fromUtf16(kEdrSection);
    for (const Family& f : kGrid)
        AddFamily(keys, edr, f, -1);
    // The group number goes into both the section name and the key, so SPEED in CHKGRP3 reaches
    // checkGroups[3].
    for (int g = 0; g < kEDRCheckGroups; ++g)
        for (const Family& f : kCheckGroup)
            AddFamily(keys, QStringLiteral("CHKGRP%1").arg(g), f, g);
    for (const Family& f : kBounds)
        AddFamily(keys, edr, f, -1);
    for (const Family& f : kWeights)
        AddFamily(keys, edr, f, -1);
    for (const Family& f : kPointFamilies)
        AddFamily(keys, edr, f, -1);
    return keys;
}

// A stored whole number in memory form, with the 32-bit wrap of the
// recorder's tools for values at the ends of the range.
std::int32_t ToInt32(double value)
{
    // The negated comparison also catches NaN, for which every comparison is false, and the
    // infinities. The limit lies below 2^63, so the conversion to 64 bits that follows is defined.
    if (!(std::fabs(value) < 9.0e18))
        return 0;  // no whole number of the file: not a value at all
    // The fraction is cut toward zero first, then the low 32 bits are kept: -20.9 gives -20, and
    // 4294967295 gives -1.
    return std::int32_t(std::uint32_t(std::int64_t(value)));
}

}  // namespace

// Takes the defaults from the key list, so building that list must not create an EDRSettings: the
// static in EDRSettingKeys would be entered again during its own initialization.
EDRSettings::EDRSettings()
{
    for (const EDRSettingKey& key : EDRSettingKeys())
        SetEDRValue(*this, key, key.def);
}

const std::vector<EDRSettingKey>& EDRSettingKeys()
{
    // Built on the first call, which the language makes safe between threads, and unchanged
    // afterwards, so the returned reference stays valid.
    static const std::vector<EDRSettingKey> keys = BuildKeys();
    return keys;
}

// A double holds each 32-bit integer and float exactly, so passing the result to SetEDRValue
// restores the same value.
double GetEDRValue(const EDRSettings& s, const EDRSettingKey& key)
{
    const auto m = std::size_t(key.member);
    return std::visit(Overloaded{
                          [&](std::int32_t S::*p) { return double(s.*p); },
                          [&](EDRFloatBounds S::*p) { return double((s.*p)[m]); },
                          [&](EDRIntBounds S::*p) { return double((s.*p)[m]); },
                          [&](EDRPoints S::*p) { return double((s.*p)[m]); },
                          [&](std::int32_t G::*p) { return double(s.checkGroups[std::size_t(key.checkGroup)].*p); },
                      },
                      key.field);
}

// Integer members go through ToInt32, which drops fractions and turns NaN into 0; float bounds
// keep fractions, infinities and NaN.
void SetEDRValue(EDRSettings& s, const EDRSettingKey& key, double value)
{
    const auto m = std::size_t(key.member);
    std::visit(Overloaded{
                   [&](std::int32_t S::*p) { s.*p = ToInt32(value); },
                   [&](EDRFloatBounds S::*p) {
                       // Beyond the float range a value becomes infinite rather than undefined.
                       if (std::isfinite(value) && std::fabs(value) > double(FLT_MAX))
                           value = std::copysign(HUGE_VAL, value);
                       (s.*p)[m] = float(value);
                   },
                   [&](EDRIntBounds S::*p) { (s.*p)[m] = ToInt32(value); },
                   [&](EDRPoints S::*p) { (s.*p)[m] = ToInt32(value); },
                   [&](std::int32_t G::*p) { s.checkGroups[std::size_t(key.checkGroup)].*p = ToInt32(value); },
               },
               key.field);
}

EDRSettings ReadEDRSettings(const ProfileFile& file)
{
    EDRSettings s;
    for (const EDRSettingKey& key : EDRSettingKeys()) {
        double value = key.def;
        switch (key.format) {
        case EDRFormat::Int:
            value = file.readInt(key.section, key.key, int(key.def));
            break;
        case EDRFormat::Plus1000:
            // The default is shifted as well, so that an absent key comes back unshifted: -50 is
            // passed as 950 and returns to -50. Subtracting in 64 bits keeps a stored number near
            // the lower end of int from overflowing.
            value = double(std::int64_t(file.readInt(key.section, key.key, int(key.def) + 1000)) - 1000);
            break;
        case EDRFormat::Fixed2: {
            // Read as text into a buffer of 256 characters, the default as "%f" text.
            const QString text = file.readString(key.section, key.key, FormatC("%f", key.def)).left(255);
            // The default takes the same way as stored text, 0.4 as "0.400000". Text that is
            // present but does not begin with a number gives 0, not the default.
            value = ParseLeadingDouble(text);
            break;
        }
        }
        SetEDRValue(s, key, value);
    }
    return s;
}

// Writes every key of the list, including those that still hold their defaults.
void WriteEDRSettings(ProfileFile& file, const EDRSettings& settings)
{
    for (const EDRSettingKey& key : EDRSettingKeys()) {
        const double value = GetEDRValue(settings, key);
        switch (key.format) {
        case EDRFormat::Int:
            file.writeInt(key.section, key.key, std::int64_t(value));
            break;
        case EDRFormat::Plus1000:
            // Added in 64 bits, so a bound near the upper end of the 32-bit range does not
            // overflow.
            file.writeInt(key.section, key.key, std::int64_t(value) + 1000);
            break;
        case EDRFormat::Fixed2:
            // Two decimals are kept, so a bound of 0.456 is written as 0.46 and reads back as
            // that.
            file.writeString(key.section, key.key, FormatC("%.2f", value));
            break;
        }
    }
}

// Reads the number at the start of the text and ignores what follows: "0.80 x" gives 0.8, and text
// without a number gives 0. A number too large for a double comes back infinite, which SetEDRValue
// passes on to a float bound.
double ParseLeadingDouble(QStringView text)
{
    // The fixed locale makes the point the decimal sign whatever the program's locale is; under
    // one with a decimal comma, "0.80" would stop at the point and read as 0. It is made once and
    // kept for later calls.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // Only ASCII can belong to a number: anything else ends it.
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            break;
        ascii.append(char(c.unicode()));
    }
    return strtod_l(ascii.constData(), nullptr, cLocale);
}

}  // namespace tl
