#include "controller/insight/vi_plateau.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velmar {

namespace {

// The slope is taken over this many neighbouring readings, the fewest whose noise is small
// enough: two (the plain difference, which keeps a plateau of two readings and puts a sharp knee
// within half a step) unless the noise needs more.
constexpr int Neighbourhoods[] = {2, 4, 6, 8, 12, 16};
// The slope's standard error must be at most this share of the flat line it is compared with,
// or a dip of noise would pass for a plateau and a flat reading for a rise.
constexpr double SlopeErrorShareOfLine = 1.0 / 3.0;
// Each rise must climb by at least this many noise deviations: less is no rise.
constexpr double SignificantRise = 6.0;
// The reading noise is never taken as less than this share of the typical level, even on a
// sweep whose readings repeat exactly.
constexpr double LeastRelativeNoise = 1e-4;

struct Point {
    double v, i;
};

// Sorted by volts, repeated voltages averaged, non-finite points dropped.
std::vector<Point> prepared(std::span<const VoltCurrentPoint> points)
{
    std::vector<Point> sorted;
    sorted.reserve(points.size());
    for (const VoltCurrentPoint& p : points)
        if (std::isfinite(p.volts) && std::isfinite(p.current))
            sorted.push_back({p.volts, p.current});
    std::stable_sort(sorted.begin(), sorted.end(), [](const Point& a, const Point& b) { return a.v < b.v; });
    std::vector<Point> merged;
    merged.reserve(sorted.size());
    for (std::size_t a = 0; a < sorted.size();) {
        std::size_t b = a;
        double sum = 0.0;
        for (; b < sorted.size() && sorted[b].v == sorted[a].v; ++b)
            sum += sorted[b].i;
        merged.push_back({sorted[a].v, sum / double(b - a)});
        a = b;
    }
    return merged;
}

// The root mean square of the lower three quarters of `offsets` (absolute values of normal
// noise of deviation 1 leave 0.607), as a deviation: the upper quarter holds the knees, which in
// a short sweep are many, and rounding makes many offsets exactly zero, which a quantile would
// take for no noise at all.
double trimmedDeviation(std::vector<double> offsets)
{
    if (offsets.empty())
        return std::numeric_limits<double>::infinity();
    std::sort(offsets.begin(), offsets.end());
    const std::size_t kept = std::max<std::size_t>(1, offsets.size() * 3 / 4);
    double squares = 0.0;
    for (std::size_t k = 0; k < kept; ++k)
        squares += offsets[k] * offsets[k];
    return std::sqrt(squares / double(kept)) / 0.607;
}

// The deviation of the reading noise, in mA, the lesser of two estimates: each reading against
// the line through its two neighbours (the noise times sqrt(1.5) on equal steps, plus what the
// curve bends there), and the third differences of four neighbours (the noise times sqrt(20),
// plus next to nothing from a smooth curve, however much it bends, but more from a corner).
// Never less than what rounding to the readout's resolution leaves (that resolution over
// sqrt(12)).
double readingNoise(const std::vector<Point>& p)
{
    std::vector<double> second, third, currents;
    for (std::size_t k = 1; k + 1 < p.size(); ++k) {
        const double w = (p[k].v - p[k - 1].v) / (p[k + 1].v - p[k - 1].v);
        const double expected = p[k - 1].i + w * (p[k + 1].i - p[k - 1].i);
        second.push_back(std::abs(p[k].i - expected) / std::sqrt(1.0 + w * w + (1.0 - w) * (1.0 - w)));
    }
    for (std::size_t k = 0; k + 3 < p.size(); ++k)
        third.push_back(std::abs(p[k + 3].i - 3.0 * p[k + 2].i + 3.0 * p[k + 1].i - p[k].i) / std::sqrt(20.0));
    // The readout's resolution shows in the smallest change between neighbours, or between
    // neighbouring changes where the curve itself moves on by large steps.
    double resolution = std::numeric_limits<double>::infinity();
    for (std::size_t k = 1; k < p.size(); ++k) {
        const double change = std::abs(p[k].i - p[k - 1].i);
        if (change > 0.0)
            resolution = std::min(resolution, change);
        if (k + 1 < p.size()) {
            const double bend = std::abs(p[k + 1].i - 2.0 * p[k].i + p[k - 1].i);
            if (bend > 0.0)
                resolution = std::min(resolution, bend);
        }
    }
    for (const Point& point : p)
        currents.push_back(point.i);
    std::sort(currents.begin(), currents.end());
    const double typical = std::abs(currents[currents.size() / 2]);
    double noise = std::min(trimmedDeviation(std::move(second)), trimmedDeviation(std::move(third)));
    if (!std::isfinite(noise))
        noise = 0.0;
    if (std::isfinite(resolution))
        noise = std::max(noise, resolution / std::sqrt(12.0));
    return std::max(noise, LeastRelativeNoise * typical);
}

// The slope of the sweep on each interval between neighbouring readings, placed at its middle:
// the least-squares slope of the `width` readings centred on the interval (shifted inwards at
// the ends of the sweep), with its standard error for the reading noise.
struct Slopes {
    std::vector<double> at, slope, error, level;

    Slopes(const std::vector<Point>& p, int width, double noise)
    {
        const std::ptrdiff_t n = std::ptrdiff_t(p.size());
        for (std::ptrdiff_t k = 0; k + 1 < n; ++k) {
            std::ptrdiff_t first = std::clamp<std::ptrdiff_t>(k - (width / 2 - 1), 0, n - width);
            const std::ptrdiff_t last = first + width - 1;
            double meanV = 0.0, meanI = 0.0;
            for (std::ptrdiff_t j = first; j <= last; ++j) {
                meanV += p[j].v;
                meanI += p[j].i;
            }
            meanV /= width;
            meanI /= width;
            double sxx = 0.0, sxy = 0.0;
            for (std::ptrdiff_t j = first; j <= last; ++j) {
                sxx += (p[j].v - meanV) * (p[j].v - meanV);
                sxy += (p[j].v - meanV) * (p[j].i - meanI);
            }
            const double middle = (p[k].v + p[k + 1].v) / 2.0;
            at.push_back(middle);
            slope.push_back(sxy / sxx);
            error.push_back(noise / std::sqrt(sxx));
            level.push_back(meanI + sxy / sxx * (middle - meanV));
        }
    }
    std::size_t size() const { return slope.size(); }
};

// One rise beside the plateau: the mean slope between 10 % and 90 % of its climb from `far` (its
// current at the far end, reading `from`) to `level` (the plateau's, reading `to`), read where the
// readings first cross those shares going from the far end toward the plateau.
double riseSlope(const std::vector<Point>& p, double far, double level, std::ptrdiff_t from, std::ptrdiff_t to)
{
    const std::ptrdiff_t direction = to > from ? 1 : -1;
    const auto crossing = [&](double share) {
        const double target = far + share * (level - far);
        for (std::ptrdiff_t k = from; k != to + direction; k += direction) {
            if ((p[std::size_t(k)].i - target) * (far - level) <= 0.0) {
                if (k == from)
                    return p[std::size_t(k)].v;
                const Point& a = p[std::size_t(k - direction)];
                const Point& b = p[std::size_t(k)];
                return a.v + (b.v - a.v) * (target - a.i) / (b.i - a.i);
            }
        }
        return p[std::size_t(to)].v;
    };
    const double run = std::abs(crossing(0.9) - crossing(0.1));
    const double shortest = 1e-6 * std::max(1.0, std::abs(p.back().v - p.front().v));
    return 0.8 * std::abs(level - far) / std::max(run, shortest);
}

// Where a corner joins two straight lines through the readings from `first` to `last` (a
// least-squares fit of the two lines meeting at the joint, the joint tried on a fine grid
// between `from` and `to` volts); nothing when the readings bend more than the noise allows
// about any such corner: the knee is smooth, and its slope tells better where it ends.
struct Corner {
    double at = 0.0, before = 0.0, after = 0.0;  // the joint and the slopes either side
};
std::optional<Corner> cornerBetween(const std::vector<Point>& p, std::size_t first, std::size_t last, double from,
                                    double to, double noise)
{
    const std::size_t count = last - first + 1;
    if (count < 5)
        return std::nullopt;
    constexpr int Tries = 64;
    std::optional<Corner> best;
    double bestSquares = std::numeric_limits<double>::infinity();
    for (int t = 0; t <= Tries; ++t) {
        const double joint = from + (to - from) * t / Tries;
        // Normal equations of current = a + b min(v - joint, 0) + d max(v - joint, 0).
        double m[3][4] = {};
        for (std::size_t k = first; k <= last; ++k) {
            const double x[3] = {1.0, std::min(p[k].v - joint, 0.0), std::max(p[k].v - joint, 0.0)};
            for (int r = 0; r < 3; ++r) {
                for (int q = 0; q < 3; ++q)
                    m[r][q] += x[r] * x[q];
                m[r][3] += x[r] * p[k].i;
            }
        }
        // Gaussian elimination with partial pivoting.
        bool singular = false;
        for (int col = 0; col < 3 && !singular; ++col) {
            int pivot = col;
            for (int r = col + 1; r < 3; ++r)
                if (std::abs(m[r][col]) > std::abs(m[pivot][col]))
                    pivot = r;
            if (!(std::abs(m[pivot][col]) > 1e-12)) {
                singular = true;
                break;
            }
            std::swap(m[col], m[pivot]);
            for (int r = 0; r < 3; ++r) {
                if (r == col)
                    continue;
                const double factor = m[r][col] / m[col][col];
                for (int q = col; q < 4; ++q)
                    m[r][q] -= factor * m[col][q];
            }
        }
        if (singular)
            continue;
        const double a = m[0][3] / m[0][0], b = m[1][3] / m[1][1], d = m[2][3] / m[2][2];
        double squares = 0.0;
        for (std::size_t k = first; k <= last; ++k) {
            const double fitted = a + b * std::min(p[k].v - joint, 0.0) + d * std::max(p[k].v - joint, 0.0);
            squares += (p[k].i - fitted) * (p[k].i - fitted);
        }
        if (squares < bestSquares) {
            bestSquares = squares;
            best = Corner{joint, b, d};
        }
    }
    const double freedom = double(count) - 3.0;
    // The misfit a corner leaves with the noise alone, up to about its 99th percentile.
    if (!best || bestSquares / freedom > noise * noise * (1.0 + 2.5 * std::sqrt(2.0 / freedom)))
        return std::nullopt;
    return best;
}

struct Found {
    VoltPlateau plateau;
    std::size_t low = 0, high = 0, centre = 0;  // the flat intervals' first and last, and the lowest
    double lowLine = 0.0, highLine = 0.0;
    double line = 0.0;  // the flat line the slope was compared with (the lower of the two)
};

// The plateau around interval c, if the slope there is below both lines and the sweep rises
// clearly on both sides.
std::optional<Found> plateauAround(const std::vector<Point>& p, const Slopes& s, std::size_t c, double noise,
                                   const std::vector<double>& lowestBefore, const std::vector<double>& highestAfter)
{
    const std::size_t n = p.size();
    const double bottom = lowestBefore[c], top = highestAfter[c + 1];
    double level = s.level[c], etching = 0.0, gas = 0.0, lowLine = 0.0, highLine = 0.0;
    std::size_t low = c, high = c;
    // Twice: first with the level where the slope is least, then with the level half-way
    // across the flat intervals found: the rises climb to the plateau's middle, not to wherever
    // along a sloped plateau the slope happens to be least.
    for (int pass = 0; pass < 2; ++pass) {
        if (!(level - bottom > SignificantRise * noise) || !(top - level > SignificantRise * noise))
            return std::nullopt;
        etching = riseSlope(p, bottom, level, 0, std::ptrdiff_t(c));
        gas = riseSlope(p, top, level, std::ptrdiff_t(n - 1), std::ptrdiff_t(c + 1));
        lowLine = FlatShareOfRise * etching;
        highLine = FlatShareOfRise * gas;
        if (!(s.slope[c] < lowLine) || !(s.slope[c] < highLine))
            return std::nullopt;

        // Out from c on each side to the first interval whose slope reaches the line; the edge
        // is where the slope, taken as straight between the middles of the two intervals,
        // crosses it.
        low = c;
        while (low > 0 && s.slope[low - 1] < lowLine)
            --low;
        high = c;
        while (high + 1 < s.size() && s.slope[high + 1] < highLine)
            ++high;
        if (low == 0 || high + 1 == s.size())
            return std::nullopt;  // the sweep never left the plateau there
        const double middle = (s.at[low] + s.at[high]) / 2.0;
        std::size_t k = low;
        while (k < high && s.at[k + 1] <= middle)
            ++k;
        level = k < high ? s.level[k] + (s.level[k + 1] - s.level[k]) * (middle - s.at[k]) / (s.at[k + 1] - s.at[k])
                         : s.level[k];
    }
    const auto edge = [&](std::size_t outside, std::size_t inside, double line, double& spread) {
        const double rise = s.slope[outside] - s.slope[inside];
        const double share = (s.slope[outside] - line) / rise;
        const double gradient = rise / std::abs(s.at[outside] - s.at[inside]);
        spread = std::hypot(s.error[outside], s.error[inside]) / 2.0 / gradient;
        return s.at[outside] + (s.at[inside] - s.at[outside]) * share;
    };
    Found f;
    f.plateau.fromVolts = edge(low - 1, low, lowLine, f.plateau.fromSpread);
    f.plateau.toVolts = edge(high + 1, high, highLine, f.plateau.toSpread);

    f.low = low;
    f.high = high;
    f.centre = c;
    f.lowLine = lowLine;
    f.highLine = highLine;
    f.line = std::min(lowLine, highLine);

    // The plateau's own mean slope, from the readings inside it.
    double meanSlope = 0.0;
    if (high > low)
        meanSlope = (s.level[high] - s.level[low]) / (s.at[high] - s.at[low]);
    else
        meanSlope = s.slope[c];
    const double flatness = std::max(std::abs(meanSlope), s.error[c]);
    f.plateau.confidence = std::min(100.0, std::min(etching, gas) / flatness);
    return f;
}

// Slopes over several readings round a corner off, and the crossing then moves into the
// plateau by up to half their reach: where the readings meet at a corner, the corner is the
// edge. The readings tried reach a few steps into the rise and at most to the plateau's middle.
void placeCorners(const std::vector<Point>& p, const Slopes& s, int width, double noise, Found& f)
{
    const std::size_t n = p.size(), low = f.low, high = f.high;
    const std::size_t reach = std::size_t(std::max(3, width));
    const double middle = s.at[f.centre];
    {
        std::size_t first = low >= reach ? low - reach : 0, last = low + reach;
        while (last > first && p[last].v > middle)
            --last;
        const double step = p[low + 1].v - p[low].v;
        const double from = std::max(p[first].v, f.plateau.fromVolts - 1.5 * step);
        const double to = std::min(p[last].v, f.plateau.fromVolts + 1.5 * step);
        if (last > first && to > from)
            if (const auto corner = cornerBetween(p, first, last, from, to, noise);
                corner && corner->before >= f.lowLine && corner->after < f.lowLine)
                f.plateau.fromVolts = corner->at;
    }
    {
        std::size_t first = high + 1 >= reach ? high + 1 - reach : 0, last = std::min(n - 1, high + 1 + reach);
        while (first < last && p[first].v < middle)
            ++first;
        const double step = p[high + 1].v - p[high].v;
        const double from = std::max(p[first].v, f.plateau.toVolts - 1.5 * step);
        const double to = std::min(p[last].v, f.plateau.toVolts + 1.5 * step);
        if (last > first && to > from)
            if (const auto corner = cornerBetween(p, first, last, from, to, noise);
                corner && corner->after >= f.highLine && corner->before < f.highLine)
                f.plateau.toVolts = corner->at;
    }
}

// The widest plateau the slopes over `width` neighbours show, and whether their noise was
// small enough to tell it.
std::optional<Found> plateauWith(const std::vector<Point>& p, int width, double noise)
{
    const Slopes s(p, width, noise);
    const std::size_t n = p.size();
    std::vector<double> lowestBefore(n), highestAfter(n);
    for (std::size_t k = 0; k < n; ++k)
        lowestBefore[k] = k == 0 ? p[0].i : std::min(lowestBefore[k - 1], p[k].i);
    for (std::size_t k = n; k-- > 0;)
        highestAfter[k] = k + 1 == n ? p[k].i : std::max(highestAfter[k + 1], p[k].i);

    std::optional<Found> best;
    for (std::size_t c = 1; c + 1 < s.size(); ++c) {
        // Only where the slope is lowest among its neighbours: every flat stretch has such an
        // interval, and each is followed out once.
        if (s.slope[c] > s.slope[c - 1] || s.slope[c] > s.slope[c + 1])
            continue;
        const std::optional<Found> f = plateauAround(p, s, c, noise, lowestBefore, highestAfter);
        if (!f || s.error[c] > SlopeErrorShareOfLine * f->line)
            continue;
        if (!best || f->plateau.toVolts - f->plateau.fromVolts > best->plateau.toVolts - best->plateau.fromVolts)
            best = f;
    }
    // The plain differences keep a corner within half a step; only wider slopes need it placed.
    if (best && width > 2)
        placeCorners(p, s, width, noise, *best);
    return best;
}

}  // namespace

std::optional<VoltPlateau> findPlateau(std::span<const VoltCurrentPoint> input)
{
    const std::vector<Point> p = prepared(input);
    if (p.size() < 4)  // a rise, two flat readings, a rise
        return std::nullopt;
    const double noise = readingNoise(p);

    for (const int width : Neighbourhoods) {
        // The neighbourhood must fit the sweep with an interval to spare.
        if (std::size_t(width) + 1 > p.size())
            break;
        if (std::optional<Found> found = plateauWith(p, width, noise)) {
            VoltPlateau& plateau = found->plateau;
            plateau.suggestedVolts = std::round(plateau.fromVolts + plateau.toVolts) / 2.0;
            return plateau;
        }
    }
    return std::nullopt;
}

}  // namespace velmar
