// How well the finish estimate foretells the end of a polish run on "Minimum Current", family by
// family of decay (tests/support/finish_runs.h), on a simulated clock: the same seed gives the
// same figures every time.
//
//   bench_finish_estimate [--quick | runs-per-family] [seed]
//
// For each run, the estimate made at 25 %, 50 % and 75 % of its duration is compared with the
// instant it ended, as a share of the time that was still to go. Prints, per family and over
// all, the median and the 90th percentile of that error. Goals: median at most 10 % at 25 %,
// 5 % at 50 % and 75 %; 90th percentile at most 25 %.
#include "controller/insight/finish_estimate.h"
#include "tests/support/finish_runs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

using namespace velmar;
using namespace velmar::testing;

namespace {

constexpr double Shares[] = {0.25, 0.5, 0.75};

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    return values[std::size_t(q * double(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int runs = quick ? 10 : argc > 1 ? std::atoi(argv[1]) : 60;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: bench_finish_estimate [--quick | runs-per-family] [seed]\n");
        return 2;
    }
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 7;
    SweepRandom random(seed);

    std::printf("|error| of the estimated finish as a share of the time still to go, %d runs per family\n", runs);
    std::printf("%-20s %21s %21s %21s %8s\n", "", "at 25 %: median p90", "at 50 %: median p90", "at 75 %: median p90",
                "none");
    std::vector<double> all[3];
    int allMissing = 0;
    for (const DecayFamily family : DecayFamilies) {
        std::vector<double> errors[3];
        int missing = 0;
        for (int r = 0; r < runs; ++r) {
            const GeneratedRun run = generateRun(random, family);
            FinishLimits limits;
            limits.minimumCurrent = run.minimumCurrent;
            for (int k = 0; k < 3; ++k) {
                const double now = Shares[k] * run.endSeconds;
                std::size_t seen = 0;
                while (seen < run.history.size() && run.history[seen].seconds <= now)
                    ++seen;
                const auto estimate = estimateFinish(std::span(run.history).first(seen), limits);
                if (!estimate) {
                    ++missing;
                    errors[k].push_back(1.0);  // no estimate counts as wrong by the whole time left
                    continue;
                }
                errors[k].push_back(std::abs(estimate->atSeconds - run.endSeconds) / (run.endSeconds - now));
            }
        }
        std::printf("%-20s", decayName(family));
        for (int k = 0; k < 3; ++k) {
            std::printf("       %5.1f %% %5.1f %%", 100 * quantile(errors[k], 0.5), 100 * quantile(errors[k], 0.9));
            all[k].insert(all[k].end(), errors[k].begin(), errors[k].end());
        }
        std::printf(" %8d\n", missing);
        allMissing += missing;
    }
    std::printf("%-20s", "all");
    for (int k = 0; k < 3; ++k)
        std::printf("       %5.1f %% %5.1f %%", 100 * quantile(all[k], 0.5), 100 * quantile(all[k], 0.9));
    std::printf(" %8d\n", allMissing);
    std::printf("goals: median 10 %% at 25 %%, 5 %% at 50 %% and 75 %%; 90th percentile 25 %%\n");
    return 0;
}
