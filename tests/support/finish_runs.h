#pragma once

// Generated polish runs for the finish estimate's benchmark: the half-cycle evaluations a run
// leaves, on a simulated clock, so that a seed gives the same run every time. Each family is a
// law of the current's decay the estimator may meet; the run ends at the first average below
// the minimum current, as the program ends it.

#include "controller/insight/finish_estimate.h"
#include "tests/support/plateau_sweeps.h"  // SweepRandom, CountMilliamps

#include <cmath>
#include <vector>

namespace velmar::testing {

enum class DecayFamily {
    SingleExponential,  // ln(current) falls in proportion to the charge passed
    Hyperbolic,         // the simulated cell's law: 1 / (1 + I0 t / Q)
    TwoTimeConstants,   // a fast and a slow exponential added
    DriftingFloor,      // a decay toward a floor that itself drifts slowly down
    StepInTheMiddle,    // the current drops by 10 to 20 % at once half-way (a bath change)
    NoisyCounts,        // single exponential read with 1 to 2 counts of noise
};
inline constexpr DecayFamily DecayFamilies[] = {DecayFamily::SingleExponential, DecayFamily::Hyperbolic,
                                                DecayFamily::TwoTimeConstants,  DecayFamily::DriftingFloor,
                                                DecayFamily::StepInTheMiddle,   DecayFamily::NoisyCounts};

inline const char* decayName(DecayFamily f)
{
    switch (f) {
    case DecayFamily::SingleExponential: return "single exponential";
    case DecayFamily::Hyperbolic: return "hyperbolic (cell)";
    case DecayFamily::TwoTimeConstants: return "two time constants";
    case DecayFamily::DriftingFloor: return "drifting floor";
    case DecayFamily::StepInTheMiddle: return "step in the middle";
    case DecayFamily::NoisyCounts: return "noise 1-2 counts";
    }
    return "?";
}

struct GeneratedRun {
    std::vector<HalfCycleRecord> history;  // up to and including the evaluation that ends it
    double minimumCurrent = 0.0;           // mA
    double endSeconds = 0.0;               // the instant of that evaluation
};

// A run of the family: 8 to 30 strokes per dip, 0.4 to 0.8 s per stroke and 2 s more for a dip,
// a fade of 0 to 15 % over the strokes after each dip, a start of 60 to 300 counts, a minimum
// current the decay reaches after 600 to 3000 evaluations, read as whole counts (with 0.3
// counts of noise, or 1 to 2 for the noisy family).
inline GeneratedRun generateRun(SweepRandom& r, DecayFamily family)
{
    for (;;) {
        GeneratedRun run;
        const int strokesPerDip = r.integer(8, 30);
        const double strokeSeconds = r.uniform(0.4, 0.8);
        const double fade = r.uniform(0.0, 0.15);
        const double start = r.uniform(60.0, 300.0);  // counts
        const double noise = family == DecayFamily::NoisyCounts ? r.uniform(1.0, 2.0) : 0.3;
        const int target = r.integer(600, 3000);  // evaluations, about
        // Every law falls to about a third of its start over the target run.
        const double fall = r.uniform(2.0, 4.0);
        const double rate = std::log(fall) / (target * start / std::sqrt(fall));  // per count of total
        const double share = r.uniform(0.3, 0.6), fastRate = rate * r.uniform(4.0, 10.0);
        const double floorShare = r.uniform(0.2, 0.4), floorDrift = r.uniform(0.1, 0.3) / target;
        const double step = r.uniform(0.1, 0.2);
        // Fresh current (counts) after `total` counts passed and `i` evaluations.
        const auto fresh = [&](double total, int i) {
            switch (family) {
            case DecayFamily::Hyperbolic: {
                // Falls by `fall` over the target, as 1 / (1 + k I0 i) in evaluations.
                const double k = (fall - 1.0) / (start * target);
                return start / (1.0 + k * start * i);
            }
            case DecayFamily::TwoTimeConstants:
                return start * (share * std::exp(-fastRate * total) + (1.0 - share) * std::exp(-rate * total / (1.0 - share * 0.5)));
            case DecayFamily::DriftingFloor: {
                const double floor = start * floorShare * (1.0 - floorDrift * i);
                return floor + (start - start * floorShare) * std::exp(-rate * 1.6 * total);
            }
            case DecayFamily::StepInTheMiddle:
                return start * std::exp(-rate * total) * (i >= target / 2 ? 1.0 - step : 1.0);
            default:
                return start * std::exp(-rate * total);
            }
        };
        // The limit: the level the clean law reaches at the target, less a little.
        double total = 0.0, seconds = 0.0;
        std::vector<double> clean;
        for (int i = 0; i < target; ++i) {
            const double c = fresh(total, i);
            clean.push_back(c);
            total += c;
        }
        run.minimumCurrent = clean.back() * CountMilliamps;
        total = 0.0;
        for (int i = 0; i < 4 * target; ++i) {
            const int sinceDip = i % strokesPerDip;
            seconds += strokeSeconds + (sinceDip == 0 ? 2.0 : 0.0);
            const double counts = fresh(total / CountMilliamps, i) * (1.0 - fade * sinceDip / double(strokesPerDip));
            const double average = std::max(0.0, std::round(counts + noise * r.normal())) * CountMilliamps;
            total += average;
            run.history.push_back({seconds, 0.5 * (i + 1), average, total, sinceDip});
            if (average < run.minimumCurrent) {
                run.endSeconds = seconds;
                break;
            }
        }
        if (run.endSeconds > 0.0 && run.history.size() > 200)
            return run;
    }
}

}  // namespace velmar::testing
