// The judgement of a drive: rates per hour and duration percentages from the
// result's counts, a grade from 5 (A) to 1 (E) for each of 13 criteria, the
// grades' points, and the weighed safety, economy and total scores. Pure
// functions of a result and the settings.
#pragma once

#include "player/EDR/EDAResult.h"
#include "player/EDR/EDRSettings.h"

#include <QString>

#include <array>

namespace tl {

// The order of the criteria in the points and grades of a judgement.
enum class EDACriterion {
    accel,
    brake,
    start,
    overSpeedDuration,
    overSpeed,
    topSpeed,
    averageSpeed,
    klaxon,
    overEcoDuration,
    overEco,
    overRpmDuration,
    overRpm,
    idling,
};
inline constexpr int kEDACriteria = 13;

// Grade of a value against the bounds of grades A to D: the first bound the
// value does not exceed decides (5 for A .. 2 for D); above all of them 1.
int EDAGrade(float value, const EDRFloatBounds& bounds);
int EDAGrade(int value, const EDRIntBounds& bounds);
// The points of a grade: A for 5, B for 4, .. E for 1 (and anything else).
int EDAGradePoints(int grade, const EDRPoints& points);

// The letter of a score by the settings' lowest scores of grades A to D.
QString EDAScoreLetter(int score, const EDRSettings& settings);

struct EDAJudgement {
    float accelRate = 0;
    float brakeRate = 0;
    float startRate = 0;
    float overSpeedDurationPct = 0;
    float overSpeedRate = 0;
    float overEcoDurationPct = 0;
    float overEcoRate = 0;
    float overRpmDurationPct = 0;
    float overRpmRate = 0;
    float idlingRate = 0;
    float klaxonRate = 0;
    int maxExcess = 0;
    int averageExcess = 0;
    // By EDACriterion. Accel, brake and start hold their economy points.
    std::array<int, kEDACriteria> points{};
    std::array<int, kEDACriteria> grades{};

    // Fills the judgement from the result and writes the result's three
    // scores. A result without records judges every rate and percentage as 0.
    void Evaluate(EDAResult& result, const EDRSettings& settings);

    int point(EDACriterion c) const { return points[std::size_t(c)]; }
    int grade(EDACriterion c) const { return grades[std::size_t(c)]; }
};

}  // namespace tl
