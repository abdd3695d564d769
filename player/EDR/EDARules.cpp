#include "player/EDR/EDARules.h"

#include "player/core/GpsHelpers.h"
#include "player/core/TimeHelpers.h"

#include <QDate>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tl {
namespace {

// km/h per second to milli-g: 1000 / (3.6 x 9.8).
constexpr double kMilliGPerKmhPerSecond = 1000.0 * 0.028344671201814057;

std::int16_t ClampToInt16(double value)
{
    return std::int16_t(std::clamp(value, double(INT16_MIN), double(INT16_MAX)));
}

// The seconds from one record to the next, as the recorder's unsigned clock counts them.
std::uint32_t Step(const DB_DRV_FrameInfo& a, const DB_DRV_FrameInfo& b)
{
    return b.time() - a.time();
}

// The thresholds of a record's check group (group 0 for a byte outside the groups).
const EDRCheckGroup& GroupOf(const DB_DRV_FrameInfo& r, const std::array<EDRCheckGroup, kEDRCheckGroups>& t)
{
    const std::size_t g = r.checkGroup();
    return t[g < t.size() ? g : 0];
}

// One run of seconds at or above a limit (over-speed, economy speed, RPM).
// A run opens on a rise from below the limit to at or above it and grows by
// one for each following pair at or above it one second apart; any other
// pair closes it, and a closed run of at least minRun pairs counts.
struct Run {
    int pairs = 0;

    void pair(bool open, int a, int b, int limitA, int limitB, bool oneSecond, bool riseNeedsOneSecond,
              int minRun, int& count)
    {
        if (open && a >= limitA && oneSecond)
            ++pairs;
        else if (a < limitA && b >= limitB && (oneSecond || !riseNeedsOneSecond))
            ++pairs;
        else
            close(minRun, count);
    }
    void close(int minRun, int& count)
    {
        if (pairs >= minRun)
            ++count;
        pairs = 0;
    }
};

}  // namespace

std::int32_t EDAMetres(double speedSum)
{
    const double metres = std::trunc(speedSum * 10.0 * (1.0 / 36.0));
    return std::int32_t(std::clamp(metres, double(INT32_MIN), double(INT32_MAX)));
}

void EDADeriveForward(std::span<DB_DRV_FrameInfo> r, std::size_t first, EDASpeedSource source,
                      std::vector<std::uint32_t>& afterGap)
{
    for (std::size_t i = first; i < r.size(); ++i) {
        DB_DRV_FrameInfo& rec = r[i];
        rec.setFileGX(rec.gX());
        if (i == 0)
            continue;
        const DB_DRV_FrameInfo& prev = r[i - 1];
        if (Step(prev, rec) != 1) {
            afterGap.push_back(std::uint32_t(i));  // keeps its own value until the finish
            continue;
        }
        int p, q;
        if (source == EDASpeedSource::Gps) {
            if (prev.gpsFix() == 0 || rec.gpsFix() == 0) {
                rec.setGX(0);
                continue;
            }
            p = prev.gpsSpeed();
            q = rec.gpsSpeed();
        } else {
            p = prev.pulseSpeed();
            q = rec.pulseSpeed();
        }
        double g = 0;
        if (q > p)
            g = std::trunc(double(q - p) * kMilliGPerKmhPerSecond);
        else if (q < p)
            g = std::trunc(double(p - q) * kMilliGPerKmhPerSecond * -1.0);
        rec.setGX(ClampToInt16(g));
    }
}

void EDADeriveFinish(std::span<DB_DRV_FrameInfo> r, const std::vector<std::uint32_t>& afterGap)
{
    const std::size_t n = r.size();
    if (n == 0)
        return;
    if (n == 1) {
        r[0].setGX(0);
        return;
    }
    // Latest first, so that a chain of records after gaps takes the value of
    // the first record after them that follows its predecessor by one
    // second. The last record keeps its own.
    for (auto it = afterGap.rbegin(); it != afterGap.rend(); ++it)
        if (*it >= 1 && *it + 1 < n)
            r[*it].setGX(r[*it + 1].gX());
    r[0].setGX(r[1].gX());
}

void EDADeriveAccel(std::span<DB_DRV_FrameInfo> records, EDASpeedSource source)
{
    std::vector<std::uint32_t> afterGap;
    EDADeriveForward(records, 0, source, afterGap);
    EDADeriveFinish(records, afterGap);
}

std::optional<std::int64_t> EDALogStartFromName(QStringView path)
{
    QStringView title = path.mid(path.lastIndexOf(u'/') + 1);
    if (const qsizetype dot = title.lastIndexOf(u'.'); dot >= 0)
        title = title.left(dot);
    const qsizetype p = title.indexOf(u'_');
    if (p < 0 || title.size() < p + 16)
        return std::nullopt;
    // YYYYMMDD, a separator, hhmmss.
    auto field = [&](qsizetype at, int digits) {
        int value = 0;
        for (int i = 0; i < digits; ++i) {
            const char16_t c = title[at + i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const int year = field(p + 1, 4), month = field(p + 5, 2), day = field(p + 7, 2);
    const int hour = field(p + 10, 2), minute = field(p + 12, 2), second = field(p + 14, 2);
    if (year < 1970 || !QDate::isValid(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    const std::int64_t days = QDate(1970, 1, 1).daysTo(QDate(year, month, day));
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

EDALogHours EDALogHoursOf(QStringView path, std::span<const DB_DRV_FrameInfo> records)
{
    constexpr std::int64_t kHour = 3600;
    if (const std::optional<std::int64_t> start = EDALogStartFromName(path))
        return {*start - *start % kHour, *start + kHour};
    if (records.empty())
        return {};
    std::vector<std::uint32_t> times(records.size());
    std::transform(records.begin(), records.end(), times.begin(), [](const DB_DRV_FrameInfo& r) { return r.time(); });
    const auto middle = times.begin() + std::ptrdiff_t(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    return {std::int64_t(*middle) - kHour + 1, std::int64_t(*middle) + kHour};
}

int EDAHoursSpanned(std::uint32_t earliest, std::uint32_t latest)
{
    return int(latest / 3600 - earliest / 3600 + 1);
}

int EDAHoursSpanned(std::span<const DB_DRV_FrameInfo> records)
{
    if (records.empty())
        return 24;
    std::uint32_t earliest = UINT32_MAX, latest = 0;
    for (const DB_DRV_FrameInfo& r : records) {
        earliest = std::min(earliest, r.time());
        latest = std::max(latest, r.time());
    }
    return EDAHoursSpanned(earliest, latest);
}

std::vector<EDARoutePoint> EDAThinRoute(std::span<const DB_DRV_FrameInfo> records)
{
    std::vector<EDARoutePoint> route;
    const std::size_t n = records.size();
    if (n == 0)
        return route;
    const std::size_t every = n < 100 ? n : n / 100;
    for (std::size_t i = 0; i < n; i += every) {
        const DB_DRV_FrameInfo& r = records[i];
        double latitude = r.latitude(), longitude = r.longitude();
        if (r.gpsFix() != 1 || latitude == 0.0 || longitude == 0.0 || !std::isfinite(latitude)
            || !std::isfinite(longitude))
            continue;
        NmeaToDegrees(latitude, longitude);
        route.push_back({MsToSystemTime(std::int64_t(r.time()) * 1000), latitude, longitude});
    }
    return route;
}

void EDACountEvents(std::span<const DB_DRV_FrameInfo> records,
                    const std::array<EDRCheckGroup, kEDRCheckGroups>& thresholds, EDASpeedSource source,
                    EDAResult& out)
{
    const bool gps = source == EDASpeedSource::Gps;
    Run overSpeed, eco, rpm;
    int idle = 0;
    int moving = 0;
    std::uint64_t speedSum = 0;
    std::int64_t excessSum = 0;
    bool carry = false;  // GPS speed: a pair ended on a record without fix

    const std::size_t n = records.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const DB_DRV_FrameInfo& A = records[i];
        const DB_DRV_FrameInfo& B = records[i + 1];
        // A pair whose first record holds an impossible value is left out.
        if (A.pulseSpeed() > 1000 || A.gpsSpeed() > 1000 || A.rpm() > 10000)
            continue;
        const EDRCheckGroup& gA = GroupOf(A, thresholds);
        const EDRCheckGroup& gB = GroupOf(B, thresholds);
        const bool oneSecond = Step(A, B) == 1;

        // Speed part: without fix the first record has no speed.
        if (!gps || A.gpsFix() != 0) {
            const int a = gps ? A.gpsSpeed() : A.pulseSpeed();
            const int b = gps ? B.gpsSpeed() : B.pulseSpeed();
            // A second followed by a jump of 20 km/h or more is no top speed.
            if (a > out.topSpeed && b - a < 20)
                out.topSpeed = a;
            const std::int64_t excess = std::int64_t(a) - gA.SPEED;
            if (excess > out.maxExcess && b - a < 20)
                out.maxExcess = int(excess);
            if (a != 0) {
                ++moving;
                speedSum += std::uint64_t(a);
                excessSum += excess;
            }
            if (gps && B.gpsFix() == 0) {
                carry = true;
            } else {
                overSpeed.pair(overSpeed.pairs > 0 || (gps && carry), a, b, gA.SPEED, gB.SPEED, oneSecond, false,
                               gA.CNTSPDSEC, out.overSpeedCount);
                if (a >= gA.SPEED)
                    ++out.overSpeedSeconds;
                eco.pair(eco.pairs > 0 || (gps && carry), a, b, gA.ECOSPEED, gB.ECOSPEED, oneSecond, true,
                         gA.CNTECOSPDSEC, out.overEcoCount);
                if (a >= gA.ECOSPEED)
                    ++out.overEcoSeconds;
                // Crossings of the G threshold by the derived longitudinal G.
                if (A.gX() < gA.GX && B.gX() >= gB.GX) {
                    if (a > 10)
                        ++out.suddenAccelCount;
                    else
                        ++out.suddenStartCount;
                }
                if (-A.gX() < gA.GX && -B.gX() >= gB.GX)
                    ++out.suddenBrakeCount;
                carry = false;
            }
        }

        // RPM part.
        rpm.pair(rpm.pairs > 0, A.rpm(), B.rpm(), gA.RPM, gB.RPM, oneSecond, false, gA.CNTRPMSEC,
                 out.overRpmCount);
        if (A.rpm() >= gA.RPM)
            ++out.overRpmSeconds;

        // Idling: standing (no pulse speed) with the engine running.
        if (A.pulseSpeed() == 0 && A.rpm() != 0) {
            if (B.pulseSpeed() == 0 && B.rpm() != 0 && Step(A, B) < 30) {
                ++idle;
            } else {
                if (idle > gA.IDLE_TIME)
                    ++out.idlingCount;
                idle = 0;
            }
        } else {
            idle = 0;
        }
    }

    // The runs still open at the end of the data close with it (also when
    // the last pair was left out).
    const EDRCheckGroup& last = n == 0 ? thresholds[0] : GroupOf(records[n >= 2 ? n - 2 : 0], thresholds);
    if (n >= 2) {
        overSpeed.close(last.CNTSPDSEC, out.overSpeedCount);
        eco.close(last.CNTECOSPDSEC, out.overEcoCount);
        rpm.close(last.CNTRPMSEC, out.overRpmCount);
        if (idle > last.IDLE_TIME)
            ++out.idlingCount;
    }

    // The divisor is one more than the moving seconds, as the recorder's tools have it.
    out.averageSpeed = int(speedSum / std::uint64_t(moving + 1));
    out.averageExcess = int(excessSum / std::int64_t(moving + 1));
    if (speedSum == 0)
        out.averageExcess = int(-std::int64_t(last.SPEED));
}

}  // namespace tl
