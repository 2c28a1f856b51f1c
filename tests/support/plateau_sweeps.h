#pragma once

// Generated volt-versus-current sweeps, with and without a polishing plateau, for the plateau
// finder's property test and its benchmark. Deterministic for a given seed on every platform:
// the random numbers come from std::mt19937_64's raw output, not from the standard
// distributions, whose algorithms differ between libraries.
//
// What "the plateau" of a curve is, written down before any finder looks at it: where the
// noise-free curve's slope is below a quarter of the mean slope of the rise beside it, that
// mean taken between 10 % and 90 % of the rise (the etching rise from the sweep's first current
// up to the plateau's level; the gas rise from that level up to the sweep's last current). A
// sharp knee is then the knee itself; a smooth one ends where its slope has fallen to a quarter
// of the rise's. The edges are computed on a fine grid of the curve, not on the sweep's samples.

#include "controller/insight/vi_plateau.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace velmar::testing {

class SweepRandom {
public:
    explicit SweepRandom(std::uint64_t seed) : engine_(seed) {}
    double uniform(double from, double to) { return from + (to - from) * double(engine_() >> 11) * 0x1.0p-53; }
    int integer(int from, int to) { return from + int(engine_() % std::uint64_t(to - from + 1)); }
    // Box-Muller: one standard normal deviate.
    double normal()
    {
        const double u = uniform(0x1.0p-53, 1.0), w = uniform(0.0, 1.0);
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * w);
    }

private:
    std::mt19937_64 engine_;
};

// The readout's resolution: one raw count of the current, in mA.
inline constexpr double CountMilliamps = 2.9;

enum class SweepFamily {
    // with a plateau
    SharpKnees,      // straight etching rise, straight gas rise: both knees corners
    TanhRise,        // a saturating (tanh) etching rise
    LogisticRise,    // an S-shaped (logistic) etching rise
    ExponentialGas,  // gas evolution growing exponentially from below the plateau, no corner
    SlopedPlateau,   // corners, the plateau rising by up to 2 % of its level per volt
    // without one
    Linear,
    Convex,
    Concave,
    NoisyConvex,  // convex at a low current read with 1 to 2 counts of noise
};
inline constexpr SweepFamily PlateauFamilies[] = {SweepFamily::SharpKnees, SweepFamily::TanhRise,
                                                  SweepFamily::LogisticRise, SweepFamily::ExponentialGas,
                                                  SweepFamily::SlopedPlateau};
inline constexpr SweepFamily FlatlessFamilies[] = {SweepFamily::Linear, SweepFamily::Convex, SweepFamily::Concave,
                                                   SweepFamily::NoisyConvex};

inline const char* familyName(SweepFamily f)
{
    switch (f) {
    case SweepFamily::SharpKnees: return "sharp knees";
    case SweepFamily::TanhRise: return "tanh rise";
    case SweepFamily::LogisticRise: return "logistic rise";
    case SweepFamily::ExponentialGas: return "exponential gas";
    case SweepFamily::SlopedPlateau: return "sloped plateau";
    case SweepFamily::Linear: return "linear";
    case SweepFamily::Convex: return "convex";
    case SweepFamily::Concave: return "concave";
    case SweepFamily::NoisyConvex: return "noisy convex";
    }
    return "?";
}

struct GeneratedSweep {
    SweepFamily family = SweepFamily::SharpKnees;
    std::vector<VoltCurrentPoint> points;
    bool hasPlateau = false;
    double fromVolts = 0.0, toVolts = 0.0;  // the true edges, off the sample grid as a rule
    int plateauPoints = 0;                  // samples between the true edges
    double step = 1.0;
    std::string shape;  // what was generated, for a failure message
};

// The true plateau of `curve` (counts against volts) over first..last, searched for around
// `near` (a volt inside the flat region by construction). Nothing when the curve's slope never
// falls below the line there, or the sweep does not rise past it on both sides.
inline std::optional<std::pair<double, double>> truePlateau(const std::function<double(double)>& curve,
                                                            double first, double last, double near)
{
    const int steps = 20000;
    const double dv = (last - first) / steps;
    std::vector<double> v(steps + 1), f(steps + 1), slope(steps + 1);
    for (int k = 0; k <= steps; ++k) {
        v[k] = first + k * dv;
        f[k] = curve(v[k]);
    }
    for (int k = 0; k <= steps; ++k) {
        const int a = std::max(0, k - 1), b = std::min(steps, k + 1);
        slope[k] = (f[b] - f[a]) / (v[b] - v[a]);
    }
    const int centre = std::clamp(int(std::round((near - first) / dv)), 1, steps - 1);
    const double level = f[centre];
    // Mean slope of the rise from `from` toward the centre between 10 % and 90 % of its climb
    // from `bottom` to `top`.
    const auto riseSlope = [&](int from, int direction, double bottom, double top) {
        const auto crossing = [&](double share) {
            const double target = bottom + share * (top - bottom);
            for (int k = from; k != centre; k += direction)
                if ((f[k] - target) * (top - bottom) >= 0.0)
                    return v[k];
            return v[centre];
        };
        return 0.8 * std::abs(top - bottom) / std::max(std::abs(crossing(0.9) - crossing(0.1)), dv);
    };
    const double etching = riseSlope(0, +1, f[0], level), gas = riseSlope(steps, -1, f[steps], level);
    const double lowLine = FlatShareOfRise * etching, highLine = FlatShareOfRise * gas;
    if (!(slope[centre] < lowLine && slope[centre] < highLine))
        return std::nullopt;
    int low = centre, high = centre;
    while (low > 0 && slope[low - 1] < lowLine)
        --low;
    while (high < steps && slope[high + 1] < highLine)
        ++high;
    if (low == 0 || high == steps)
        return std::nullopt;
    return std::pair{v[low] - dv / 2, v[high] + dv / 2};
}

// Reads the curve (in counts) at every step from `first` to `last`, with Gaussian noise of
// `noise` counts, rounded to whole counts as the readout gives them, in mA.
inline std::vector<VoltCurrentPoint> readSweep(SweepRandom& r, const std::function<double(double)>& curve,
                                               double first, double last, double step, double noise)
{
    std::vector<VoltCurrentPoint> points;
    for (int k = 0; first + k * step <= last + 1e-9; ++k) {
        const double v = first + k * step;
        const double counts = std::max(0.0, std::round(curve(v) + noise * r.normal()));
        points.push_back({v, counts * CountMilliamps});
    }
    return points;
}

inline constexpr double SweepSteps[] = {0.25, 0.5, 1.0, 2.0};

// A sweep of the family: steps of 0.25 to 2 V, a plateau level of 20 to 300 counts, noise of 0
// to 2 counts, the knees anywhere between samples, the plateau 2 to 20 samples wide (shapes
// whose true flat region holds fewer than two samples are drawn again).
inline GeneratedSweep generateSweep(SweepRandom& r, SweepFamily family)
{
    for (;;) {
        GeneratedSweep g;
        g.family = family;
        const double h = g.step = SweepSteps[r.integer(0, 3)];
        const double noise = family == SweepFamily::NoisyConvex ? r.uniform(1.0, 2.0) : r.uniform(0.0, 2.0);
        const double level = family == SweepFamily::NoisyConvex ? std::exp(r.uniform(std::log(20.0), std::log(60.0)))
                                                                : std::exp(r.uniform(std::log(20.0), std::log(300.0)));
        char text[256];

        const bool flatless = std::find(std::begin(FlatlessFamilies), std::end(FlatlessFamilies), family)
                              != std::end(FlatlessFamilies);
        if (flatless) {
            const double first = std::round(r.uniform(0.0, 6.0) / h) * h;
            const double span = std::max(r.uniform(10.0, 50.0), 8.0 * h);
            const double onset = first - r.uniform(0.5 * h, 4.0);
            double power = 1.0;
            if (family == SweepFamily::Convex || family == SweepFamily::NoisyConvex)
                power = r.uniform(1.5, 3.0);
            else if (family == SweepFamily::Concave)
                power = r.uniform(0.3, 0.7);
            const bool exponential = family != SweepFamily::Linear && family != SweepFamily::Concave && r.integer(0, 1);
            const double rate = r.uniform(2.0, 6.0) / span;
            const auto curve = [=](double v) {
                if (exponential)
                    return level * std::exp(rate * (v - first - span));
                return level * std::pow(std::max(0.0, v - onset) / (first + span - onset), power);
            };
            g.points = readSweep(r, curve, first, first + span, h, noise);
            std::snprintf(text, sizeof text, "%s %s %.2f to %.0f counts, step %g V, noise %.2f counts",
                          familyName(family), exponential ? "exponential rate" : "power", exponential ? rate : power,
                          level, h, noise);
            g.shape = text;
            return g;
        }

        const double onset = r.uniform(1.0, 6.0);  // where the cell starts to conduct
        const double riseVolts = r.uniform(1.0, 10.0);
        const double flatSlope = family == SweepFamily::SlopedPlateau ? r.uniform(0.0, 0.02) : r.uniform(0.0, 0.005);
        const double width = std::min(r.uniform(1.5, 20.5) * h, 30.0);
        const double gasSlope = r.uniform(0.05, 0.5);  // share of the level per volt past the knee
        const int gasKind = r.integer(0, 1);          // straight from a corner, or quadratic from one

        std::function<double(double)> etch;
        double knee = onset + riseVolts;  // where the etching rise is done, about
        switch (family) {
        case SweepFamily::TanhRise: {
            const double a = riseVolts / 2.0;
            etch = [=](double v) { return v <= onset ? 0.0 : std::tanh((v - onset) / a); };
            knee = onset + 1.62 * a;  // sech^2 down to a quarter of the mean slope
            break;
        }
        case SweepFamily::LogisticRise: {
            const double a = riseVolts / 6.0, middle = onset + riseVolts / 2.0;
            etch = [=](double v) { return 1.0 / (1.0 + std::exp(-(v - middle) / a)); };
            knee = middle + 3.0 * a;
            break;
        }
        default:
            etch = [=](double v) { return std::clamp((v - onset) / riseVolts, 0.0, 1.0); };
            break;
        }
        const double gasFrom = knee + width;
        std::function<double(double)> gas;
        double gasEnd = 0.0;
        if (family == SweepFamily::ExponentialGas) {
            const double scale = r.uniform(1.0, 4.0);
            // 2 % of the level at the plateau's planned end, rising exponentially with no corner.
            gas = [=](double v) { return 0.02 * std::exp((v - gasFrom) / scale); };
            gasEnd = gasFrom + scale * std::log(r.uniform(25.0, 150.0));
        } else if (gasKind == 0) {
            gas = [=](double v) { return v <= gasFrom ? 0.0 : gasSlope * (v - gasFrom); };
            gasEnd = gasFrom + r.uniform(1.0, 3.0) / gasSlope;
        } else {
            const double curvature = gasSlope * gasSlope / 2.0;
            gas = [=](double v) { return v <= gasFrom ? 0.0 : curvature * (v - gasFrom) * (v - gasFrom); };
            gasEnd = gasFrom + std::sqrt(r.uniform(1.0, 3.0) / curvature);
        }
        const auto curve = [=](double v) { return level * (etch(v) * (1.0 + flatSlope * (v - knee)) + gas(v)); };

        // From a little before the cell conducts, on the step's grid, to past the gas knee.
        const double first = std::max(0.0, std::floor((onset - r.uniform(0.0, 3.0)) / h) * h);
        const double last = std::max(gasEnd, gasFrom + 3.0 * h);
        const auto truth = truePlateau(curve, first, last, (knee + gasFrom) / 2.0);
        if (!truth)
            continue;
        g.hasPlateau = true;
        g.fromVolts = truth->first;
        g.toVolts = truth->second;
        g.points = readSweep(r, curve, first, last, h, noise);
        for (const VoltCurrentPoint& p : g.points)
            g.plateauPoints += p.volts >= g.fromVolts && p.volts <= g.toVolts;
        // At least a sample past each edge, and the plateau 2 to 20 samples wide.
        if (g.plateauPoints < 2 || g.plateauPoints > 20 || g.fromVolts < first + h || g.toVolts > last - h)
            continue;
        std::snprintf(text, sizeof text,
                      "%s: onset %.2f V, rise %.2f V, plateau %.2f-%.2f V (%d samples) at %.0f counts, %.2f %%/V, "
                      "%s gas %.2f/V, step %g V, noise %.2f counts",
                      familyName(family), onset, riseVolts, g.fromVolts, g.toVolts, g.plateauPoints, level,
                      flatSlope * 100, family == SweepFamily::ExponentialGas ? "exponential" : gasKind ? "quadratic" : "straight",
                      gasSlope, h, noise);
        g.shape = text;
        return g;
    }
}

// Whether the finder's answer for a generated sweep is right: a plateau with both edges within
// one step of the true ones, or none where there is none.
inline bool judgedRight(const GeneratedSweep& g, const std::optional<VoltPlateau>& found)
{
    if (!g.hasPlateau)
        return !found;
    return found && std::abs(found->fromVolts - g.fromVolts) <= g.step + 1e-9
        && std::abs(found->toVolts - g.toVolts) <= g.step + 1e-9;
}

}  // namespace velmar::testing
