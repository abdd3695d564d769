/*
 * Turns the event counts and seconds of a drive into grades, points and scores. Evaluate makes
 * hourly rates and percentages from the counts, grades the values against four bounds each, and
 * hands the grades to Score, once for safety and once for economy. Score looks up the points of a
 * grade, stores both in the EDAJudgement and returns the weighed sum. The scores go back into the
 * same EDAResult the counts came from, so the counts must be complete before Evaluate runs.
 */
#include "player/EDR/EDAJudgement.h"

#include "player/core/DrawHelpers.h"

#include <cstdint>

namespace tl {
namespace {

// The first bound that the value does not exceed sets the grade, so the bounds must rise for each
// grade to be reachable. With bounds 1, 2, 3, 4 a value of 2 gets 5 - 1 = 4, and 4.5 passes them
// all and gets 1.
template <typename T, typename Bounds>
int GradeOf(T value, const Bounds& b)
{
    for (int i = 0; i < 4; ++i)
        if (value <= b[std::size_t(i)])
            return 5 - i;
    return 1;
}

// Count per hour: a drive shorter than an hour is judged on its raw count;
// without records there is nothing to rate.
float Rate(int count, std::uint32_t seconds)
{
    const auto n = std::uint32_t(count);
    if (seconds == 0)
        return 0;
    // 6 events in 7200 seconds give 3 an hour, while 6 in 1800 seconds stay 6 and do not become
    // 12.
    if (seconds >= 3600)
        return float(double(n) * 3600.0 / double(seconds));
    return float(n);
}

// Whole percent of the seconds, in the unsigned 32-bit arithmetic of the
// recorder's tools.
float Percent(int part, std::uint32_t seconds)
{
    if (seconds == 0)
        return 0;
    // The integer division drops the fraction before the cast: 50 of 3600 seconds give 5000 / 3600
    // = 1. The product fits 32 bits up to a part of 42949672.
    return float(std::uint32_t(std::uint32_t(part) * 100u) / seconds);
}

struct Pass {
    EDACriterion criterion;
    int grade;
    // Refers to the points in the settings, which must outlive the Score call.
    const EDRPoints& points;
    std::int32_t weight;
};

// Grades each criterion, stores its grade and points, and returns the
// weighed sum / 100 (32-bit products, unsigned division).
int Score(EDAJudgement& j, std::initializer_list<Pass> passes)
{
    std::uint32_t sum = 0;
    for (const Pass& p : passes) {
        const int points = EDAGradePoints(p.grade, p.points);
        j.grades[std::size_t(p.criterion)] = p.grade;
        j.points[std::size_t(p.criterion)] = points;
        sum += std::uint32_t(p.weight) * std::uint32_t(points);
    }
    // Points of 80 at weight 25 and 100 at weight 10 sum to 3000 and score 30. The fraction is
    // dropped once, after the sum, and not for each criterion.
    return int(sum / 100u);
}

}  // namespace

int EDAGrade(float value, const EDRFloatBounds& bounds)
{
    return GradeOf(value, bounds);
}

int EDAGrade(int value, const EDRIntBounds& bounds)
{
    return GradeOf(value, bounds);
}

int EDAGradePoints(int grade, const EDRPoints& points)
{
    // The points are stored best grade first, and a grade outside 2 to 5 takes the last entry.
    switch (grade) {
    case 5: return points[0];
    case 4: return points[1];
    case 3: return points[2];
    case 2: return points[3];
    default: return points[4];
    }
}

QString EDAScoreLetter(int score, const EDRSettings& s)
{
    const JudgementBounds bounds{s.POINT_JUDGMENT[0], s.POINT_JUDGMENT[1], s.POINT_JUDGMENT[2],
                                 s.POINT_JUDGMENT[3]};
    return GetGradeLetterFromScore(score, bounds);
}

void EDAJudgement::Evaluate(EDAResult& r, const EDRSettings& s)
{
    // The record count serves as the seconds driven, at one record a second. With no records the
    // rates and percentages all become 0.
    const auto t = r.recordCount > 0 ? std::uint32_t(r.recordCount) : 0u;
    accelRate = Rate(r.suddenAccelCount, t);
    brakeRate = Rate(r.suddenBrakeCount, t);
    startRate = Rate(r.suddenStartCount, t);
    overSpeedRate = Rate(r.overSpeedCount, t);
    overEcoRate = Rate(r.overEcoCount, t);
    overRpmRate = Rate(r.overRpmCount, t);
    idlingRate = Rate(r.idlingCount, t);
    klaxonRate = Rate(r.klaxonCount, t);
    overSpeedDurationPct = Percent(r.overSpeedSeconds, t);
    overEcoDurationPct = Percent(r.overEcoSeconds, t);
    overRpmDurationPct = Percent(r.overRpmSeconds, t);
    maxExcess = r.maxExcess;
    averageExcess = r.averageExcess;

    using C = EDACriterion;
    // Graded once, as both passes use these three with their own points and weights. Their safety
    // points survive only inside safetyScore.
    const int start = EDAGrade(startRate, s.JUD_START);
    const int accel = EDAGrade(accelRate, s.JUD_ACCEL);
    const int brake = EDAGrade(brakeRate, s.JUD_BRAKE);
    r.safetyScore = Score(*this, {
        {C::start, start, s.POINT_SSTART, s.POINTWEIGHT_SSTART},
        {C::accel, accel, s.POINT_SSCCEL, s.POINTWEIGHT_SACCEL},
        {C::brake, brake, s.POINT_SBRAKE, s.POINTWEIGHT_SBRAKE},
        {C::overSpeed, EDAGrade(overSpeedRate, s.JUD_SPEED_), s.POINT_SOVERSPEED, s.POINTWEIGHT_OVERSPEED},
        {C::overSpeedDuration, EDAGrade(overSpeedDurationPct, s.JUD_SPEEDDURATION_P), s.POINT_SOVERSPEEDDUR,
         s.POINTWEIGHT_OVERSPEEDDUR},
        {C::topSpeed, EDAGrade(maxExcess, s.JUD_TOPSPEED_G), s.POINT_STOPSPEED, s.POINTWEIGHT_STOPSPEED},
        {C::averageSpeed, EDAGrade(averageExcess, s.JUD_AVGSPEED), s.POINT_SAVGSPEED, s.POINTWEIGHT_SAVGSPEED},
        {C::klaxon, EDAGrade(klaxonRate, s.JUD_KLAXON), s.POINT_SKLAXON, s.POINTWEIGHT_SKLAXON},
    });
    // The economy pass replaces the points of start, accel and brake.
    r.economyScore = Score(*this, {
        {C::start, start, s.POINT_ESTART, s.POINTWEIGHT_ESTART},
        {C::accel, accel, s.POINT_EACCEL, s.POINTWEIGHT_EACCEL},
        {C::brake, brake, s.POINT_EBRAKE, s.POINTWEIGHT_EBRAKE},
        {C::overEco, EDAGrade(overEcoRate, s.JUD_OVERECO), s.POINT_EECOSPEED, s.POINTWEIGHT_EECOSPEED},
        {C::overEcoDuration, EDAGrade(overEcoDurationPct, s.JUD_ECODURATION_P), s.POINT_EECOSPEEDDUR,
         s.POINTWEIGHT_EECOSPEEDDUR},
        {C::overRpm, EDAGrade(overRpmRate, s.JUD_OVERRPM), s.POINT_ERPM, s.POINTWEIGHT_EOVERRPM},
        {C::overRpmDuration, EDAGrade(overRpmDurationPct, s.JUD_RPMDURATION_P), s.POINT_ERPMDUR,
         s.POINTWEIGHT_ERPMDUR},
        {C::idling, EDAGrade(idlingRate, s.JUD_IDLING), s.POINT_EIDLING, s.POINTWEIGHT_EIDLING},
    });
    // The mean rounds down: 81 and 70 give 151 / 2 = 75.
    r.totalScore = int((std::uint32_t(r.safetyScore) + std::uint32_t(r.economyScore)) / 2u);
}

}  // namespace tl
