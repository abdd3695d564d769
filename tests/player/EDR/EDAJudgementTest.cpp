// The judgement: rates, duration percentages, grades, points, scores.
#include "player/EDR/EDAJudgement.h"

#include <gtest/gtest.h>

namespace tl {
namespace {

using C = EDACriterion;

// A drive of t seconds with no events, its excesses inside grade A.
EDAResult Quiet(int seconds)
{
    EDAResult r;
    // There is one record per second, so the record count doubles as the length of the drive in
    // seconds.
    r.recordCount = seconds;
    // Lower is better for both excesses. The default settings still give grade 5 at a top excess
    // of 10 and an average of -50, so neither value here costs points.
    r.maxExcess = -100;
    r.averageExcess = -60;
    return r;
}

TEST(EDAJudgement, AQuietDriveScoresFullMarks)
{
    EDAResult r = Quiet(7200);
    EDAJudgement j;
    // Evaluate writes the three scores into the result it is given, while grades and points stay
    // in the judgement object.
    j.Evaluate(r, EDRSettings());
    for (int g : j.grades)
        EXPECT_EQ(g, 5);
    for (int p : j.points)
        EXPECT_EQ(p, 100);
    EXPECT_EQ(r.safetyScore, 100);
    EXPECT_EQ(r.economyScore, 100);
    EXPECT_EQ(r.totalScore, 100);
    EXPECT_EQ(EDAScoreLetter(r.totalScore, EDRSettings()), "A");
}

TEST(EDAJudgement, RatesPercentagesAndGrades)
{
    struct Case {
        const char* name;
        int seconds;
        // Pointers to members let one loop serve every criterion: `count` is the result field to
        // fill, `measure` the rate or percentage expected from it.
        int EDAResult::*count;
        int value;
        float EDAJudgement::*measure;
        float want;
        C criterion;
        int grade;
    };
    // Three events in 7200 seconds are 1.5 per hour, but one in 1800 seconds stays 1.0 and is not
    // scaled up to 2. A value equal to a bound keeps the better grade: 1 in 2.5 hours is 0.4,
    // still grade 5. For percentages, 2 of 3 seconds is 66.67, cut to 66.
    const Case cases[] = {
        // Per hour from an hour on; below it the count itself.
        {"3 in two hours", 7200, &EDAResult::suddenAccelCount, 3, &EDAJudgement::accelRate, 1.5f, C::accel, 1},
        {"1 in half an hour", 1800, &EDAResult::suddenAccelCount, 1, &EDAJudgement::accelRate, 1.0f, C::accel, 2},
        {"equal to bound A", 9000, &EDAResult::suddenBrakeCount, 1, &EDAJudgement::brakeRate, 0.4f, C::brake, 5},
        {"4 starts in 5 hours", 18000, &EDAResult::suddenStartCount, 4, &EDAJudgement::startRate, 0.8f, C::start, 3},
        {"3 runs in 5 hours", 18000, &EDAResult::overSpeedCount, 3, &EDAJudgement::overSpeedRate, 0.6f, C::overSpeed, 4},
        {"idling", 3600, &EDAResult::idlingCount, 1, &EDAJudgement::idlingRate, 1.0f, C::idling, 2},
        {"over RPM", 3600, &EDAResult::overRpmCount, 2, &EDAJudgement::overRpmRate, 2.0f, C::overRpm, 1},
        {"over economy", 7200, &EDAResult::overEcoCount, 1, &EDAJudgement::overEcoRate, 0.5f, C::overEco, 4},
        // Whole percent, the fraction dropped.
        {"2 of 3 seconds", 3, &EDAResult::overSpeedSeconds, 2, &EDAJudgement::overSpeedDurationPct, 66.0f,
         C::overSpeedDuration, 1},
        {"25 %", 100, &EDAResult::overSpeedSeconds, 25, &EDAJudgement::overSpeedDurationPct, 25.0f,
         C::overSpeedDuration, 4},
        {"45 %", 100, &EDAResult::overRpmSeconds, 45, &EDAJudgement::overRpmDurationPct, 45.0f, C::overRpmDuration, 2},
        {"55 %", 100, &EDAResult::overEcoSeconds, 55, &EDAJudgement::overEcoDurationPct, 55.0f, C::overEcoDuration, 1},
        {"20 % is still A", 100, &EDAResult::overEcoSeconds, 20, &EDAJudgement::overEcoDurationPct, 20.0f,
         C::overEcoDuration, 5},
        // Without records nothing is rated.
        {"no records", 0, &EDAResult::suddenAccelCount, 4, &EDAJudgement::accelRate, 0.0f, C::accel, 5},
        {"no records, seconds", 0, &EDAResult::overSpeedSeconds, 4, &EDAJudgement::overSpeedDurationPct, 0.0f,
         C::overSpeedDuration, 5},
    };
    for (const Case& c : cases) {
        EDAResult r = Quiet(c.seconds);
        r.*c.count = c.value;
        EDAJudgement j;
        j.Evaluate(r, EDRSettings());
        // The rate may differ in its last bits, but the grade below has no such tolerance: a rate
        // just above bound A would turn the 0.4 case from 5 into 4.
        EXPECT_FLOAT_EQ(j.*c.measure, c.want) << c.name;
        EXPECT_EQ(j.grade(c.criterion), c.grade) << c.name;
    }
}

TEST(EDAJudgement, ExcessesAreGradedAsWholeNumbers)
{
    struct Case {
        int maxExcess, averageExcess;
        int topGrade, averageGrade;
    };
    // Neighbouring values pin the bounds: a top excess of 10 is grade 5 and 11 is 4, 40 is 2 and
    // 41 is 1; an average of 0 is 2 and 1 is 1.
    const Case cases[] = {
        {-100, -30, 5, 4}, {10, -50, 5, 5}, {11, -20, 4, 4}, {40, 0, 2, 2}, {41, 1, 1, 1},
    };
    for (const Case& c : cases) {
        EDAResult r = Quiet(3600);
        r.maxExcess = c.maxExcess;
        r.averageExcess = c.averageExcess;
        EDAJudgement j;
        j.Evaluate(r, EDRSettings());
        EXPECT_EQ(j.maxExcess, c.maxExcess);
        EXPECT_EQ(j.grade(C::topSpeed), c.topGrade) << c.maxExcess;
        EXPECT_EQ(j.grade(C::averageSpeed), c.averageGrade) << c.averageExcess;
    }
}

TEST(EDAJudgement, PointsAndWeightsMakeTheScores)
{
    // Three accelerations in two hours: grade E, 50 points in both scores.
    EDAResult r = Quiet(7200);
    r.suddenAccelCount = 3;
    EDAJudgement j;
    j.Evaluate(r, EDRSettings());
    EXPECT_EQ(j.point(C::accel), 50);  // the economy points
    // Acceleration weighs 15 of 100 in safety and 13 in economy. Integer division drops the
    // halves: 92.5 becomes 92 and 93.5 becomes 93.
    EXPECT_EQ(r.safetyScore, (15 * 50 + 85 * 100) / 100);
    EXPECT_EQ(r.economyScore, (13 * 50 + 87 * 100) / 100);
    // The total averages the two scores after their fractions are dropped, giving 92; averaging
    // 92.5 and 93.5 would give 93.
    EXPECT_EQ(r.totalScore, (92 + 93) / 2);

    // The safety points of an acceleration change only the safety score.
    EDRSettings s;
    // Index 0 holds the points for grade 5, the grade a quiet drive gets, so safety falls to (900
    // + 8500) / 100 = 94.
    s.POINT_SSCCEL[0] = 60;
    EDAResult quiet = Quiet(7200);
    j.Evaluate(quiet, s);
    EXPECT_EQ(quiet.safetyScore, (15 * 60 + 85 * 100) / 100);
    EXPECT_EQ(quiet.economyScore, 100);
    // The same object scored 50 here before, so this also shows that Evaluate replaces earlier
    // points.
    EXPECT_EQ(j.point(C::accel), 100);

    // Klaxon weighs nothing by default.
    s = EDRSettings();
    // With no points at any grade, even a small klaxon weight would pull the score below 100.
    s.POINT_SKLAXON = {0, 0, 0, 0, 0};
    quiet = Quiet(7200);
    j.Evaluate(quiet, s);
    EXPECT_EQ(quiet.safetyScore, 100);
}

TEST(EDAJudgement, TheFirstBoundThatHoldsDecides)
{
    EXPECT_EQ(EDAGrade(0.4f, EDRFloatBounds{0.4f, 0.6f, 0.8f, 1.0f}), 5);
    EXPECT_EQ(EDAGrade(0.41f, EDRFloatBounds{0.4f, 0.6f, 0.8f, 1.0f}), 4);
    EXPECT_EQ(EDAGrade(1.01f, EDRFloatBounds{0.4f, 0.6f, 0.8f, 1.0f}), 1);
    // Bounds need not ascend.
    EXPECT_EQ(EDAGrade(0.5f, EDRFloatBounds{0.2f, 1.0f, 0.6f, 0.1f}), 4);
    // -5 is above -50, -20 and -10 and first fits under 0, the fourth bound, hence grade 2.
    EXPECT_EQ(EDAGrade(-5, EDRIntBounds{-50, -20, -10, 0}), 2);
    // Points run from grade 5 down to grade 1, so grade 3 takes the middle entry. Grade 0 gets the
    // last entry, as grade 1 does.
    const EDRPoints points{100, 80, 70, 60, 50};
    EXPECT_EQ(EDAGradePoints(5, points), 100);
    EXPECT_EQ(EDAGradePoints(3, points), 70);
    EXPECT_EQ(EDAGradePoints(1, points), 50);
    EXPECT_EQ(EDAGradePoints(0, points), 50);
}

TEST(EDAJudgement, LettersOfScores)
{
    const EDRSettings s;
    // Here the bounds are minimums, unlike those of the grades: 90 is still an A and 89 is a B.
    const std::pair<int, const char*> cases[] = {{100, "A"}, {90, "A"}, {89, "B"}, {70, "C"}, {60, "D"}, {59, "E"}};
    for (const auto& [score, letter] : cases)
        EXPECT_EQ(EDAScoreLetter(score, s), letter) << score;
    EDRSettings strict;
    // 92 would be an A by default; with A starting at 95 it reaches only the second bound, 90.
    strict.POINT_JUDGMENT = {95, 90, 85, 80};
    EXPECT_EQ(EDAScoreLetter(92, strict), "B");
}

}  // namespace
}  // namespace tl
