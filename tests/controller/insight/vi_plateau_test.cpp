#include "controller/insight/vi_plateau.h"
#include "tests/support/plateau_sweeps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace velmar;
using velmar::testing::CountMilliamps;

namespace {

using Curve = std::function<double(double volts)>;

// The curve (in counts) read from `from` to `to` in steps of `step`, rounded to whole counts,
// in mA; `wobble` counts of a fixed pattern that swings both ways within one or two steps.
std::vector<VoltCurrentPoint> sweep(const Curve& counts, double from, double to, double step, double wobble = 0.0)
{
    std::vector<VoltCurrentPoint> points;
    for (int k = 0; from + k * step <= to + 1e-9; ++k) {
        const double v = from + k * step;
        const double swing = ((k * 37) % 11 - 5) / 5.0;  // -1 .. 1
        points.push_back({v, std::max(0.0, std::round(counts(v) + wobble * swing)) * CountMilliamps});
    }
    return points;
}

// Straight etching rise from `onset` to `knee`, flat at `level` counts, straight gas from
// `gasFrom` at `gasSlope` counts per volt.
Curve corners(double onset, double knee, double gasFrom, double level, double gasSlope)
{
    return [=](double v) {
        const double rise = std::clamp((v - onset) / (knee - onset), 0.0, 1.0);
        return level * rise + (v > gasFrom ? gasSlope * (v - gasFrom) : 0.0);
    };
}

}  // namespace

// Edges where the curve puts them, between samples: a corner half-way between two samples is
// the worst case of the plain differences, half a step.
TEST(FindPlateau, EdgesLieWhereTheCurveFlattensAndRisesAgain)
{
    // tanh rise of 100 counts over a = 2.5 V from 3 V: its slope falls to a quarter of the
    // rise's mean (10 % to 90 %) at 3 + 1.62 a = 7.05 V.
    const Curve tanhKnee = [](double v) {
        return (v <= 3 ? 0.0 : 100.0 * std::tanh((v - 3.0) / 2.5)) + (v > 26.0 ? 8.0 * (v - 26.0) : 0.0);
    };
    // Flat at 120 counts from a corner at 6.3 V; gas growing exponentially out of the plateau
    // with no corner (2 counts at 18 V, e-fold every 2 V). Its edge is where the gas slope
    // reaches a quarter of the gas rise's mean, computed as the generator computes it.
    const Curve exponentialGas = [](double v) {
        return 120.0 * std::clamp((v - 2.0) / 4.3, 0.0, 1.0) + 2.0 * std::exp((v - 18.0) / 2.0);
    };
    const auto gasTruth = velmar::testing::truePlateau(exponentialGas, 1.0, 28.0, 12.0);
    ASSERT_TRUE(gasTruth);
    // An etching rise that approaches its plateau exponentially (e-fold every 1.5 V from 3 V)
    // at 40 counts, read with a count of wobble in quarter volts: its edge lies well beyond
    // where the curve bends most, so only a knee whose slope dies away smoothly puts it right.
    const Curve exponentialApproach = [](double v) {
        return (v <= 3.0 ? 0.0 : 40.0 * (1.0 - std::exp(-(v - 3.0) / 1.5))) + (v > 16.0 ? 6.0 * (v - 16.0) : 0.0);
    };
    const auto approachTruth = velmar::testing::truePlateau(exponentialApproach, 1.0, 22.0, 12.0);
    ASSERT_TRUE(approachTruth);
    struct Case {
        const char* name;
        std::vector<VoltCurrentPoint> points;
        double from, to, tolerance;
    } cases[] = {
        {"corners between whole volts", sweep(corners(4.0, 10.5, 20.5, 150.0, 40.0), 2, 30, 1), 10.5, 20.5, 0.55},
        {"a plateau of two samples", sweep(corners(4.0, 9.7, 11.3, 150.0, 60.0), 2, 20, 1), 9.7, 11.3, 0.55},
        {"a plateau at 25 counts", sweep(corners(3.0, 8.4, 19.6, 25.0, 6.0), 2, 30, 1), 8.4, 19.6, 0.55},
        {"25 counts with a count of wobble", sweep(corners(3.0, 8.4, 19.6, 25.0, 6.0), 2, 30, 0.5, 1.0), 8.4, 19.6,
         0.5},
        {"a smooth tanh knee", sweep(tanhKnee, 2, 34, 0.5), 7.05, 26.0, 0.5},
        {"an etching rise approaching its plateau exponentially", sweep(exponentialApproach, 1, 22, 0.25, 1.0),
         approachTruth->first, approachTruth->second, 0.25},
        {"exponential gas without a corner", sweep(exponentialGas, 1, 28, 0.5), gasTruth->first, gasTruth->second, 0.5},
        // Few readings, low and noisy: each edge within its step.
        {"2 V steps at 30 counts with a count of wobble", sweep(corners(2.7, 12.4, 25.4, 30.0, 6.0), 0, 34, 2, 1.0),
         12.4, 25.4, 2.0},
    };
    for (const Case& c : cases) {
        const auto plateau = findPlateau(c.points);
        ASSERT_TRUE(plateau) << c.name;
        EXPECT_NEAR(plateau->fromVolts, c.from, c.tolerance) << c.name;
        EXPECT_NEAR(plateau->toVolts, c.to, c.tolerance) << c.name;
        EXPECT_EQ(plateau->suggestedVolts, std::round(plateau->fromVolts + plateau->toVolts) / 2.0) << c.name;
        EXPECT_GE(plateau->confidence, MinimumPlateauConfidence) << c.name;
        EXPECT_GE(plateau->fromSpread, 0.0) << c.name;
        EXPECT_LT(plateau->fromSpread, 1.0) << c.name;
    }
}

TEST(FindPlateau, NothingWithoutAFlatStretchBetweenTwoRises)
{
    struct Case {
        const char* name;
        std::vector<VoltCurrentPoint> points;
    } cases[] = {
        {"straight rise", sweep([](double v) { return 8.0 * v; }, 4, 54, 1)},
        {"exponential rise", sweep([](double v) { return 5.0 * std::exp(0.1 * v); }, 4, 54, 1)},
        {"concave rise that levels off", sweep([](double v) { return 60.0 * std::sqrt(v); }, 4, 54, 1)},
        {"the whole sweep on the plateau", sweep(corners(4.0, 10.0, 30.0, 150.0, 40.0), 12, 28, 1)},
        {"a plateau never left", sweep(corners(4.0, 10.0, 80.0, 150.0, 40.0), 2, 40, 1)},
        {"nothing flowing", sweep([](double) { return 0.0; }, 4, 54, 1)},
        {"three points", {{10, 0}, {11, 100}, {12, 100}}},
        {"no points", {}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(findPlateau(c.points)) << c.name;
}

TEST(FindPlateau, OrderRepeatsAndNonFinitePointsDoNotMatter)
{
    const std::vector<VoltCurrentPoint> points = sweep(corners(4.0, 10.5, 20.5, 150.0, 40.0), 2, 30, 1);
    std::vector<VoltCurrentPoint> shuffled(points.rbegin(), points.rend());
    shuffled.push_back(points[12]);  // a repeated voltage, same reading
    shuffled.push_back({std::nan(""), 5.0});
    shuffled.push_back({15.0, INFINITY});
    const auto a = findPlateau(points);
    const auto b = findPlateau(shuffled);
    ASSERT_TRUE(a && b);
    EXPECT_DOUBLE_EQ(a->fromVolts, b->fromVolts);
    EXPECT_DOUBLE_EQ(a->toVolts, b->toVolts);
}

// Generated sweeps of every family, fixed seeds: the rates must not fall below what the finder
// reached when this was written (bench_vi_plateau prints them, with the goals, for any seed).
// A floor per family, so that a change that trades one family for another shows.
TEST(FindPlateau, GeneratedSweepsFamilyByFamily)
{
    using namespace velmar::testing;
    struct Floor {
        SweepFamily family;
        double rate;  // right (plateaus of 3 or more samples), or none for the flatless
    } floors[] = {
        {SweepFamily::SharpKnees, 0.84},     {SweepFamily::TanhRise, 0.74},   {SweepFamily::LogisticRise, 0.75},
        {SweepFamily::ExponentialGas, 0.78}, {SweepFamily::SlopedPlateau, 0.83}, {SweepFamily::Linear, 0.97},
        {SweepFamily::Convex, 0.97},         {SweepFamily::Concave, 0.97},    {SweepFamily::NoisyConvex, 0.97},
    };
    SweepRandom random(25);
    for (const Floor& floor : floors) {
        int right = 0, all = 0;
        for (int i = 0; i < 300; ++i) {
            const GeneratedSweep g = generateSweep(random, floor.family);
            if (g.hasPlateau && g.plateauPoints < 3)
                continue;
            ++all;
            right += judgedRight(g, findPlateau(g.points));
        }
        EXPECT_GE(double(right) / all, floor.rate) << familyName(floor.family);
    }
}

// The generator's truth, on a curve whose edges are known in closed form.
TEST(FindPlateau, GeneratorTruthOfATanhKnee)
{
    const auto truth = velmar::testing::truePlateau(
        [](double v) { return (v <= 3 ? 0.0 : 100.0 * std::tanh((v - 3.0) / 2.5)) + (v > 26.0 ? 8.0 * (v - 26.0) : 0.0); },
        2.0, 34.0, 15.0);
    ASSERT_TRUE(truth);
    EXPECT_NEAR(truth->first, 3.0 + 2.5 * std::acosh(std::sqrt(1.0 / (0.25 * 0.8 / (std::atanh(0.9) - std::atanh(0.1))))),
                0.02);
    EXPECT_NEAR(truth->second, 26.0, 0.02);
}
