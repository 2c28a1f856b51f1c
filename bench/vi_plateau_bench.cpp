// How often the plateau finder is right on generated sweeps, family by family (see
// tests/support/plateau_sweeps.h for the families and for what the true plateau is), and what
// one call costs as the sweep grows.
//
//   bench_vi_plateau [--quick | sweeps-per-family] [seed] [failures-to-list-per-family]
//
// Prints, per family with a plateau, the share found with both edges within one step of the
// true ones ("right") and the share where anything was found, for plateaus of 3 or more samples
// and apart for those of 2, with the right-rate by step and by level (under 50 counts, where a
// count is 2 % of the level or more, and above); per family without one, the share reported as
// none; then the time per call at 10 to 640 points (the median of many calls), and what a whole test that asks
// after every point costs. Goals: at least 90 % right in each family (plateaus of 3 or more
// samples), 95 % overall, 95 % none in each family without a plateau, 1 ms per call at 640
// points.
#include "controller/insight/vi_plateau.h"
#include "tests/support/plateau_sweeps.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace velmar;
using namespace velmar::testing;

namespace {

double secondsPerCall(const std::vector<VoltCurrentPoint>& points)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    const auto until = Clock::now() + std::chrono::milliseconds(200);
    volatile double sink = 0.0;
    while (times.size() < 15 || (Clock::now() < until && times.size() < 2000)) {
        const auto start = Clock::now();
        const auto found = findPlateau(points);
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        sink = sink + (found ? found->fromVolts : 0.0);
    }
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int sweeps = quick ? 400 : argc > 1 ? std::atoi(argv[1]) : 4000;
    if (sweeps <= 0) {
        std::fprintf(stderr, "usage: bench_vi_plateau [--quick | sweeps-per-family] [seed] [failures-to-list-per-family]\n");
        return 2;
    }
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 19;
    const int listed = argc > 3 ? std::atoi(argv[3]) : 0;

    SweepRandom random(seed);
    int overallRight = 0, overallAll = 0;
    std::printf("%-16s %9s %9s   %-38s %s\n", "family", "right", "found", "(plateaus of 2 samples: right, found)",
                "right by step 0.25 / 0.5 / 1 / 2 V; under 50 counts, 50 and over");
    for (const SweepFamily family : PlateauFamilies) {
        int right = 0, found = 0, all = 0, right2 = 0, found2 = 0, all2 = 0, shown = 0;
        // Right and all, by step and by level (plateaus of 3 or more samples).
        int byStep[4][2] = {}, byLevel[2][2] = {};
        for (int i = 0; i < sweeps; ++i) {
            const GeneratedSweep g = generateSweep(random, family);
            const auto plateau = findPlateau(g.points);
            const bool ok = judgedRight(g, plateau);
            if (g.plateauPoints >= 3) {
                ++all;
                right += ok;
                found += bool(plateau);
                const int step =
                    int(std::find(std::begin(SweepSteps), std::end(SweepSteps), g.step) - std::begin(SweepSteps));
                if (step < 4) {
                    byStep[step][0] += ok;
                    ++byStep[step][1];
                }
                // The plateau's level: the reading nearest the middle of the true plateau.
                const double middle = (g.fromVolts + g.toVolts) / 2.0;
                const auto nearer = [&](const auto& a, const auto& b) {
                    return std::abs(a.volts - middle) < std::abs(b.volts - middle);
                };
                const auto nearest = std::min_element(g.points.begin(), g.points.end(), nearer);
                const int low = nearest->current / CountMilliamps < 50.0 ? 0 : 1;
                byLevel[low][0] += ok;
                ++byLevel[low][1];
            } else {
                ++all2;
                right2 += ok;
                found2 += bool(plateau);
            }
            if (!ok && shown < listed) {
                ++shown;
                std::printf("  wrong: %s; ", g.shape.c_str());
                if (plateau)
                    std::printf("found %.2f-%.2f V\n", plateau->fromVolts, plateau->toVolts);
                else
                    std::printf("found none\n");
            }
        }
        overallRight += right;
        overallAll += all;
        char twos[64];
        std::snprintf(twos, sizeof twos, "(%.1f %%, %.1f %% of %d)", 100.0 * right2 / std::max(1, all2),
                      100.0 * found2 / std::max(1, all2), all2);
        std::printf("%-16s %8.1f%% %8.1f%%   %-38s", familyName(family), 100.0 * right / all, 100.0 * found / all, twos);
        for (const auto& s : byStep)
            std::printf(" %5.1f", 100.0 * s[0] / std::max(1, s[1]));
        std::printf(";");
        for (const auto& l : byLevel)
            std::printf(" %5.1f", 100.0 * l[0] / std::max(1, l[1]));
        std::printf("\n");
    }
    std::printf("%-16s %8.1f%%\n", "overall", 100.0 * overallRight / overallAll);
    std::printf("%-16s %9s\n", "family", "none");
    for (const SweepFamily family : FlatlessFamilies) {
        int none = 0, shown = 0;
        for (int i = 0; i < sweeps; ++i) {
            const GeneratedSweep g = generateSweep(random, family);
            const auto plateau = findPlateau(g.points);
            none += !plateau;
            if (plateau && shown < listed) {
                ++shown;
                std::printf("  wrong: %s; found %.2f-%.2f V\n", g.shape.c_str(), plateau->fromVolts, plateau->toVolts);
            }
        }
        std::printf("%-16s %8.1f%%\n", familyName(family), 100.0 * none / sweeps);
    }

    // A tanh rise from 4 V, flat to 40 V, gas above, at about 100 counts with a count of noise,
    // read in ever finer steps over 4 to 54 V.
    std::printf("\ncost per call (median):\n");
    const auto curve = [](double v) {
        return 100.0 * std::tanh((v - 4.0) / 3.0) + 0.2 * v + (v > 40.0 ? 4.0 * (v - 40.0) * (v - 40.0) : 0.0);
    };
    for (const int n : {10, 80, 160, 320, 640}) {
        SweepRandom r(seed);
        const double step = 50.0 / (n - 1);
        const std::vector<VoltCurrentPoint> points = readSweep(r, curve, 4.0, 54.0 + 1e-6, step, 1.0);
        const double perCall = secondsPerCall(points);
        // A test asks after every point: the sum over the growing sweep.
        double whole = 0.0;
        if (n <= 640) {
            const auto start = std::chrono::steady_clock::now();
            for (std::size_t k = 1; k <= points.size(); ++k)
                (void)findPlateau(std::span(points).first(k));
            whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        std::printf("  %4d points: %8.1f us per call, %8.1f ms for a whole test (a call after each point)\n", n,
                    perCall * 1e6, whole * 1e3);
    }
    return 0;
}
