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

struct Found {
    VoltPlateau plateau;
    std::size_t low = 0, high = 0, centre = 0;  // the flat intervals' first and last, and the lowest
    double lowLine = 0.0, highLine = 0.0;
    double line = 0.0;  // the flat line the slope was compared with (the lower of the two)
    double bottom = 0.0, level = 0.0, top = 0.0;  // the sweep's lowest, the plateau's and the highest current
    double noise = 0.0;                           // the reading noise's deviation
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
    f.bottom = bottom;
    f.level = level;
    f.top = top;
    f.noise = noise;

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


// Solves the normal equations m (k unknowns, right-hand side in column k) in place; false when
// they are singular.
template <int K>
bool solveNormal(double (&m)[K][K + 1], double (&x)[K])
{
    for (int col = 0; col < K; ++col) {
        int pivot = col;
        for (int r = col + 1; r < K; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col]))
                pivot = r;
        if (!(std::abs(m[pivot][col]) > 1e-12 * (1.0 + std::abs(m[col][col]))))
            return false;
        std::swap(m[col], m[pivot]);
        for (int r = col + 1; r < K; ++r) {
            const double factor = m[r][col] / m[col][col];
            for (int q = col; q <= K; ++q)
                m[r][q] -= factor * m[col][q];
        }
    }
    for (int r = K; r-- > 0;) {
        double sum = m[r][K];
        for (int q = r + 1; q < K; ++q)
            sum -= m[r][q] * x[q];
        x[r] = sum / m[r][r];
    }
    return true;
}

// A knee modelled near its joint c: the plateau side a straight line, the rise side the same
// line plus a bend that starts at c, as a corner (a change of slope) and, for a smooth knee, a
// slope that keeps growing into the rise (a quadratic term):
//   current = a + b (v - c) + d u + q u^2,  u = the distance from c into the rise (0 on the plateau)
struct KneeFit {
    double joint = 0.0, a = 0.0, b = 0.0, d = 0.0, q = 0.0;
    double squares = std::numeric_limits<double>::infinity();
};

// Running sums of the powers of the volts (taken from the window's first reading), and of the
// currents times them, over the readings of one window: every joint's fit then costs the same
// however many readings the window holds.
class KneeSums {
public:
    KneeSums(const std::vector<Point>& p, std::size_t first, std::size_t last)
        : p_(p), first_(first), origin_(p[first].v)
    {
        const std::size_t n = last - first + 1;
        for (auto& s : v_)
            s.assign(n + 1, 0.0);
        for (auto& s : vi_)
            s.assign(n + 1, 0.0);
        for (std::size_t k = 0; k < n; ++k) {
            const double x = p[first + k].v - origin_, i = p[first + k].i;
            double power = 1.0;
            for (int j = 0; j < 5; ++j) {
                v_[j][k + 1] = v_[j][k] + power;
                if (j < 3)
                    vi_[j][k + 1] = vi_[j][k] + power * i;
                power *= x;
            }
            squares_ += i * i;
        }
    }
    // Within the window's readings [from, to) (window indices): the sums of (v - c)^k, k = 0..4,
    // and of (v - c)^k i, k = 0..2.
    void moments(std::size_t from, std::size_t to, double c, double (&m)[5], double (&t)[3]) const
    {
        const double shift = origin_ - c;  // (v - c) = x + shift
        double raw[5], rawI[3];
        for (int j = 0; j < 5; ++j)
            raw[j] = v_[j][to] - v_[j][from];
        for (int j = 0; j < 3; ++j)
            rawI[j] = vi_[j][to] - vi_[j][from];
        constexpr double binomial[5][5] = {{1}, {1, 1}, {1, 2, 1}, {1, 3, 3, 1}, {1, 4, 6, 4, 1}};
        for (int k = 0; k < 5; ++k) {
            m[k] = 0.0;
            if (k < 3)
                t[k] = 0.0;
            double power = 1.0;  // shift^(k - j), j from k down
            for (int j = k; j >= 0; --j) {
                m[k] += binomial[k][j] * raw[j] * power;
                if (k < 3)
                    t[k] += binomial[k][j] * rawI[j] * power;
                power *= shift;
            }
        }
    }
    // The window index of the first reading above `v`.
    std::size_t above(double v) const
    {
        const auto begin = p_.begin() + std::ptrdiff_t(first_);
        return std::size_t(std::upper_bound(begin, begin + std::ptrdiff_t(size()), v,
                                            [](double x, const Point& q) { return x < q.v; })
                           - begin);
    }
    std::size_t size() const { return v_[0].size() - 1; }
    double squares() const { return squares_; }

private:
    const std::vector<Point>& p_;
    std::size_t first_;
    double origin_, squares_ = 0.0;
    std::vector<double> v_[5], vi_[3];
};

template <int K>
KneeFit fitKneeAt(const KneeSums& sums, double joint, double direction)
{
    const std::size_t n = sums.size(), split = sums.above(joint);
    double w[5], wt[3], r[5], rt[3];  // moments over the window and over the rise's side of the joint
    sums.moments(0, n, joint, w, wt);
    if (direction > 0)
        sums.moments(split, n, joint, r, rt);
    else
        sums.moments(0, split, joint, r, rt);
    const double s = direction;  // u = s x on the rise's side
    double m[4][5] = {
        {w[0], w[1], s * r[1], r[2], wt[0]},
        {w[1], w[2], s * r[2], r[3], wt[1]},
        {s * r[1], s * r[2], r[2], s * r[3], s * rt[1]},
        {r[2], r[3], s * r[3], r[4], rt[2]},
    };
    double reduced[K][K + 1];
    for (int i = 0; i < K; ++i) {
        for (int j = 0; j < K; ++j)
            reduced[i][j] = m[i][j];
        reduced[i][K] = m[i][4];
    }
    const double rhs[4] = {m[0][4], m[1][4], m[2][4], m[3][4]};
    double coefficients[K];
    KneeFit fit;
    if (!solveNormal<K>(reduced, coefficients))
        return fit;
    fit.joint = joint;
    fit.a = coefficients[0];
    fit.b = coefficients[1];
    fit.d = coefficients[2];
    fit.q = K > 3 ? coefficients[K - 1] : 0.0;
    double explained = 0.0;
    for (int i = 0; i < K; ++i)
        explained += coefficients[i] * rhs[i];
    fit.squares = std::max(0.0, sums.squares() - explained);
    return fit;
}

// The best joint for the model with K terms: a coarse grid over the readings' span, then a
// fine one round the best of it.
template <int K>
KneeFit fitKnee(const std::vector<Point>& p, const KneeSums& sums, std::size_t first, std::size_t last,
                double direction)
{
    KneeFit best;
    double from = p[first].v, to = p[last].v;
    for (int round = 0; round < 2; ++round) {
        constexpr int Tries = 24;
        const double step = (to - from) / Tries;
        for (int t = 0; t <= Tries; ++t) {
            const KneeFit fit = fitKneeAt<K>(sums, from + step * t, direction);
            if (fit.squares < best.squares)
                best = fit;
        }
        from = std::max(p[first].v, best.joint - step);
        to = std::min(p[last].v, best.joint + step);
    }
    return best;
}

// Where the knee's modelled slope (current per volt) crosses `line`: on the plateau side it is b,
// which must be below the line; on the rise side b + d + 2 q u for the gas rise, b - d - 2 q u
// for the etching rise (u grows to the left there). Nothing when the model does not cross the
// line within the readings fitted.
std::optional<double> kneeCrossing(const KneeFit& fit, double direction, double line, double reach)
{
    const double flat = fit.b, atJoint = fit.b + direction * fit.d, growth = direction * 2.0 * fit.q;
    if (!(flat < line))
        return std::nullopt;
    if (atJoint >= line)
        return fit.joint;
    if (!(growth > 0.0))
        return std::nullopt;
    const double u = (line - atJoint) / growth;
    if (u > reach)
        return std::nullopt;
    return fit.joint + direction * u;
}

// A smooth knee whose slope grows exponentially into the rise (a tanh or logistic rise
// approaching its plateau, gas evolution growing out of it):
//   current = a + b v + d exp((v - far) / tau)  toward the gas, exp((far - v) / tau) toward the etching
// with `far` the reading furthest into the rise, so the exponential is at most 1 there.
struct ExponentialKnee {
    double a = 0.0, b = 0.0, d = 0.0, tau = 0.0, far = 0.0;
    double squares = std::numeric_limits<double>::infinity();
};

ExponentialKnee fitExponentialAt(const std::vector<Point>& p, std::size_t first, std::size_t last, double direction,
                                 double tau)
{
    ExponentialKnee fit;
    fit.far = direction > 0 ? p[last].v : p[first].v;
    double m[3][4] = {}, squares = 0.0;
    for (std::size_t k = first; k <= last; ++k) {
        const double basis[3] = {1.0, p[k].v - fit.far, std::exp(direction * (p[k].v - fit.far) / tau)};
        for (int r = 0; r < 3; ++r) {
            for (int c = r; c < 3; ++c)
                m[r][c] += basis[r] * basis[c];
            m[r][3] += basis[r] * p[k].i;
        }
        squares += p[k].i * p[k].i;
    }
    for (int r = 1; r < 3; ++r)
        for (int c = 0; c < r; ++c)
            m[r][c] = m[c][r];
    const double rhs[3] = {m[0][3], m[1][3], m[2][3]};
    double x[3];
    if (!solveNormal<3>(m, x))
        return fit;
    fit.a = x[0];
    fit.b = x[1];
    fit.d = x[2];
    fit.tau = tau;
    fit.squares = std::max(0.0, squares - (x[0] * rhs[0] + x[1] * rhs[1] + x[2] * rhs[2]));
    return fit;
}

// The best growth length: a coarse grid from a tenth of the readings' step to their whole
// span (evenly in its logarithm), then a fine one round the best of it.
ExponentialKnee fitExponential(const std::vector<Point>& p, std::size_t first, std::size_t last, double direction)
{
    const double span = p[last].v - p[first].v;
    double from = std::log(0.1 * span / double(last - first)), to = std::log(span);
    ExponentialKnee best;
    for (int round = 0; round < 2; ++round) {
        constexpr int Tries = 10;
        const double step = (to - from) / Tries;
        double bestAt = from;
        for (int t = 0; t <= Tries; ++t) {
            const ExponentialKnee fit = fitExponentialAt(p, first, last, direction, std::exp(from + step * t));
            if (fit.squares < best.squares) {
                best = fit;
                bestAt = from + step * t;
            }
        }
        from = bestAt - step;
        to = bestAt + step;
    }
    return best;
}

// Where its slope crosses `line`: the slope is b + direction d / tau exp(direction (v - far) / tau),
// its rising part largest at `far`, where the rise is steepest.
std::optional<double> exponentialCrossing(const ExponentialKnee& fit, double direction, double line, double from,
                                          double to)
{
    const double growth = direction * fit.d / fit.tau;  // the slope's rising part at `far`
    if (!(growth > 0.0) || !(line > fit.b))
        return std::nullopt;
    const double at = fit.far + direction * fit.tau * std::log((line - fit.b) / growth);
    if (!(at >= from && at <= to))
        return std::nullopt;
    return at;
}

// The edge of one knee from a model fitted to the readings between the plateau's middle and
// some way up the rise: a corner, a corner whose slope keeps growing (a quadratic term), or a
// smooth knee whose slope grows exponentially. Each model's edge is where its slope crosses
// the flat line inside the readings; the edge is their mean, weighed by Schwarz's information
// criterion (nothing when no model crosses). `misfit` is the models' residual variance over the
// noise's, weighed alike: about 1 where they hold over the whole reach.
struct KneeEdge {
    std::optional<double> at;
    double misfit = std::numeric_limits<double>::infinity();
    double count = 0.0;
};

KneeEdge placeKnee(const std::vector<Point>& p, std::size_t first, std::size_t last, double direction, double line,
                   double noise)
{
    KneeEdge edge;
    if (last < first + 4)
        return edge;
    const KneeSums sums(p, first, last);
    const KneeFit corner = fitKnee<3>(p, sums, first, last, direction);
    const KneeFit bent = fitKnee<4>(p, sums, first, last, direction);
    const ExponentialKnee smooth = fitExponential(p, first, last, direction);
    const double count = double(last - first + 1);
    const double reach = std::abs(p[last].v - p[first].v);
    // The joint and the growth length count as parameters.
    const auto criterion = [&](double squares, int parameters) {
        return count * std::log(std::max(squares, 1e-300) / count) + parameters * std::log(count);
    };
    const double forCorner = criterion(corner.squares, 4), forBent = criterion(bent.squares, 5),
                 forSmooth = criterion(smooth.squares, 4);
    edge.count = count;
    // Each model weighs exp(-criterion / 2) against the best: where the readings cannot tell a
    // corner from a smooth knee, neither decides alone (a corner fitted to a smooth knee puts its
    // joint where the curve bends most, short of where its slope reaches the line).
    const std::optional<double> crossings[3] = {kneeCrossing(corner, direction, line, reach),
                                                kneeCrossing(bent, direction, line, reach),
                                                exponentialCrossing(smooth, direction, line, p[first].v, p[last].v)};
    const double criteria[3] = {forCorner, forBent, forSmooth};
    const double squares[3] = {corner.squares, bent.squares, smooth.squares};
    const double parameters[3] = {4.0, 5.0, 4.0};
    double least = std::numeric_limits<double>::infinity();
    for (int m = 0; m < 3; ++m)
        if (crossings[m])
            least = std::min(least, criteria[m]);
    double weights = 0.0, sum = 0.0, misfit = 0.0;
    for (int m = 0; m < 3; ++m) {
        if (!crossings[m])
            continue;
        const double w = std::exp(-(criteria[m] - least) / 2.0);
        weights += w;
        sum += w * *crossings[m];
        misfit += w * squares[m] / std::max(1.0, count - parameters[m]) / (noise * noise);
    }
    if (weights > 0.0) {
        edge.at = sum / weights;
        edge.misfit = misfit / weights;
    }
    return edge;
}

// Each edge from its knee's models. How far up the rise they may reach is the data's to
// say: the widest of three reaches (three quarters, half, a quarter of the climb) over which
// the models fit within the noise, for the wider the reach the steadier the fit, as long
// as the model still holds there. Where no model crosses the line, the slopes' edge stays.
void placeKnees(const std::vector<Point>& p, Found& f)
{
    const std::size_t n = p.size();
    const double middle = (f.plateau.fromVolts + f.plateau.toVolts) / 2.0;
    std::size_t centre = 0;
    while (centre + 1 < n && p[centre + 1].v <= middle)
        ++centre;
    constexpr double Reaches[] = {0.75, 0.5, 0.25};
    // Within the noise: below about the 99th percentile of a residual variance with that many
    // readings.
    const auto fits = [](const KneeEdge& e) {
        return e.misfit <= 1.0 + 2.5 * std::sqrt(2.0 / std::max(1.0, e.count - 4.0));
    };
    const auto choose = [&](auto place) {
        std::optional<double> fallback;
        for (const double reach : Reaches) {
            const KneeEdge e = place(reach);
            if (!e.at)
                continue;
            if (fits(e))
                return e.at;
            fallback = e.at;
        }
        return fallback;
    };
    const auto etching = choose([&](double reach) {
        const double until = f.level - reach * (f.level - f.bottom);
        std::size_t first = std::min(f.low, centre);
        while (first > 0 && p[first].i > until)
            --first;
        return placeKnee(p, first, centre, -1.0, f.lowLine, f.noise);
    });
    if (etching)
        f.plateau.fromVolts = *etching;
    const auto gas = choose([&](double reach) {
        const double until = f.level + reach * (f.top - f.level);
        std::size_t last = std::max(f.high + 1, centre + 1);
        while (last + 1 < n && p[last].i < until)
            ++last;
        return placeKnee(p, centre + 1, last, 1.0, f.highLine, f.noise);
    });
    if (gas)
        f.plateau.toVolts = *gas;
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
    if (best)
        placeKnees(p, *best);
    return best;
}

// Three straight segments joined continuously at two joints, fitted by least squares: what a
// sweep with a plateau between two rises looks like when the noise hides the slope's detail.
// Sums over the readings above each possible joint make every fit cost the same, however many
// readings there are.
class ThreeSegments {
public:
    explicit ThreeSegments(const std::vector<Point>& p) : p_(p)
    {
        const std::size_t n = p.size();
        for (const Point& q : p)
            centre_ += q.v / double(n);
        p0_.assign(n + 1, 0.0);
        p1_ = p2_ = q0_ = q1_ = p0_;
        for (std::size_t k = n; k-- > 0;) {
            const double x = p[k].v - centre_, i = p[k].i;
            p0_[k] = p0_[k + 1] + 1.0;
            p1_[k] = p1_[k + 1] + x;
            p2_[k] = p2_[k + 1] + x * x;
            q0_[k] = q0_[k + 1] + i;
            q1_[k] = q1_[k + 1] + x * i;
            squares_ += i * i;
        }
    }

    struct Fit {
        double joints[2] = {};
        double slopes[3] = {};
        double squares = std::numeric_limits<double>::infinity();
        double atJoint[2] = {};  // the fitted current at each joint
    };

    // The fit with joints at a < b volts.
    Fit at(double a, double b) const
    {
        const std::size_t ka = firstAbove(a), kb = firstAbove(b);
        const double t1 = a - centre_, t2 = b - centre_;
        // Sums over the readings above joint t, from index k: of (x - t), x (x - t), (x - t)^2, (x - t) i.
        const auto h = [&](std::size_t k, double t) { return p1_[k] - t * p0_[k]; };
        const auto xh = [&](std::size_t k, double t) { return p2_[k] - t * p1_[k]; };
        const auto hh = [&](std::size_t k, double t) { return p2_[k] - 2.0 * t * p1_[k] + t * t * p0_[k]; };
        const auto hi = [&](std::size_t k, double t) { return q1_[k] - t * q0_[k]; };
        const double h1h2 = p2_[kb] - (t1 + t2) * p1_[kb] + t1 * t2 * p0_[kb];
        double m[4][5] = {
            {p0_[0], p1_[0], h(ka, t1), h(kb, t2), q0_[0]},
            {p1_[0], p2_[0], xh(ka, t1), xh(kb, t2), q1_[0]},
            {h(ka, t1), xh(ka, t1), hh(ka, t1), h1h2, hi(ka, t1)},
            {h(kb, t2), xh(kb, t2), h1h2, hh(kb, t2), hi(kb, t2)},
        };
        const double rhs[4] = {m[0][4], m[1][4], m[2][4], m[3][4]};
        Fit fit;
        double beta[4];
        if (!solveNormal<4>(m, beta))
            return fit;
        fit.joints[0] = a;
        fit.joints[1] = b;
        fit.slopes[0] = beta[1];
        fit.slopes[1] = beta[1] + beta[2];
        fit.slopes[2] = beta[1] + beta[2] + beta[3];
        fit.atJoint[0] = beta[0] + beta[1] * t1;
        fit.atJoint[1] = fit.atJoint[0] + fit.slopes[1] * (t2 - t1);
        const double explained = beta[0] * rhs[0] + beta[1] * rhs[1] + beta[2] * rhs[2] + beta[3] * rhs[3];
        fit.squares = std::max(0.0, squares_ - explained);
        return fit;
    }

    std::size_t firstAbove(double v) const
    {
        return std::size_t(std::upper_bound(p_.begin(), p_.end(), v, [](double x, const Point& q) { return x < q.v; })
                           - p_.begin());
    }

private:
    const std::vector<Point>& p_;
    double centre_ = 0.0, squares_ = 0.0;
    std::vector<double> p0_, p1_, p2_, q0_, q1_;
};

// The plateau as the flat middle of the best three-segment fit: the joints tried at most 40
// places apart along the sweep (every gap between readings in a short sweep), then refined
// round the best pair. Found when the middle segment is flatter than a quarter of both rises
// by more than its noise and both rises climb clearly; the edges are then placed on the knees'
// models as the slopes' are.
std::optional<Found> plateauOfSegments(const std::vector<Point>& all, double noise)
{
    // Readings before the cell conducts lie on a floor of their own, a fourth segment: the fit
    // starts at the last of them.
    std::size_t start = 0;
    {
        const auto lower = [](const Point& x, const Point& y) { return x.i < y.i; };
        const double floor = std::min_element(all.begin(), all.end(), lower)->i;
        while (start + 1 < all.size() && all[start + 1].i <= floor + 2.0 * noise)
            ++start;
    }
    const std::vector<Point> p(all.begin() + std::ptrdiff_t(start), all.end());
    const std::size_t n = p.size();
    if (n < 6)
        return std::nullopt;
    const ThreeSegments segments(p);
    constexpr std::size_t MostJoints = 40;
    std::vector<double> joints;
    const std::size_t stride = std::max<std::size_t>(1, (n - 1 + MostJoints - 1) / MostJoints);
    // Each joint with two readings at least on the far side of it.
    for (std::size_t k = 1; k + 2 < n; k += stride)
        joints.push_back((p[k].v + p[k + 1].v) / 2.0);
    ThreeSegments::Fit best;
    std::size_t bestA = 0, bestB = 0;
    for (std::size_t a = 0; a < joints.size(); ++a)
        for (std::size_t b = a + 1; b < joints.size(); ++b) {
            const ThreeSegments::Fit fit = segments.at(joints[a], joints[b]);
            if (fit.squares < best.squares) {
                best = fit;
                bestA = a;
                bestB = b;
            }
        }
    if (!std::isfinite(best.squares))
        return std::nullopt;
    // Refined on a grid reaching to the neighbouring joints tried.
    {
        const double aFrom = joints[bestA > 0 ? bestA - 1 : 0], aTo = joints[std::min(bestA + 1, bestB)];
        const double bFrom = joints[bestB - 1], bTo = joints[std::min(bestB + 1, joints.size() - 1)];
        constexpr int Tries = 12;
        for (int x = 0; x <= Tries; ++x)
            for (int y = 0; y <= Tries; ++y) {
                const double a = aFrom + (aTo - aFrom) * x / Tries, b = bFrom + (bTo - bFrom) * y / Tries;
                if (!(b > a))
                    continue;
                const ThreeSegments::Fit fit = segments.at(a, b);
                if (fit.squares < best.squares)
                    best = fit;
            }
    }
    const double rise = best.slopes[0], flat = best.slopes[1], gas = best.slopes[2];
    // The middle slope's standard error: the noise over the spread of the readings between the
    // joints (two readings at least, taken as a step apart when fewer lie there).
    const std::size_t from = segments.firstAbove(best.joints[0]), to = segments.firstAbove(best.joints[1]);
    double spread = 0.0;
    {
        double mean = 0.0;
        for (std::size_t k = from; k < to; ++k)
            mean += p[k].v;
        const double count = double(to - from);
        if (count >= 2.0) {
            mean /= count;
            for (std::size_t k = from; k < to; ++k)
                spread += (p[k].v - mean) * (p[k].v - mean);
        }
    }
    if (to < from + 2)
        return std::nullopt;
    // The fit's own misfit tells the noise as well, where the estimate from neighbouring
    // readings is inflated by the curve's bends.
    noise = std::min(noise, std::sqrt(best.squares / std::max(1.0, double(n) - 6.0)));
    const double flatError = noise / std::sqrt(std::max(spread, 1e-12));
    if (!(rise > 0.0) || !(gas > 0.0) || !(flat + flatError < FlatShareOfRise * std::min(rise, gas)))
        return std::nullopt;
    const auto lower = [](const Point& x, const Point& y) { return x.i < y.i; };
    const double bottom = std::min_element(p.begin(), p.begin() + std::ptrdiff_t(from), lower)->i;
    const double top = std::max_element(p.begin() + std::ptrdiff_t(to), p.end(), lower)->i;
    if (!(best.atJoint[0] - bottom > SignificantRise * noise) || !(top - best.atJoint[1] > SignificantRise * noise))
        return std::nullopt;

    Found f;
    f.low = from;
    f.high = to - 1 > from ? to - 2 : from;
    f.centre = (f.low + f.high) / 2;
    f.bottom = bottom;
    f.level = (best.atJoint[0] + best.atJoint[1]) / 2.0;
    f.top = top;
    const double etching = riseSlope(p, f.bottom, f.level, 0, std::ptrdiff_t(f.centre));
    const double gasSlope = riseSlope(p, top, f.level, std::ptrdiff_t(n - 1), std::ptrdiff_t(f.centre + 1));
    f.lowLine = FlatShareOfRise * etching;
    f.highLine = FlatShareOfRise * gasSlope;
    f.line = std::min(f.lowLine, f.highLine);
    f.noise = noise;
    f.plateau.fromVolts = best.joints[0];
    f.plateau.toVolts = best.joints[1];
    // The joints' spread from the slopes' change there: a joint moves by the noise over that change.
    f.plateau.fromSpread = noise / std::max(rise - flat, 1e-12) / std::sqrt(double(std::max<std::size_t>(from, 1)));
    f.plateau.toSpread = noise / std::max(gas - flat, 1e-12) / std::sqrt(double(std::max<std::size_t>(n - to, 1)));
    f.plateau.confidence = std::min(100.0, std::min(etching, gasSlope) / std::max(std::abs(flat), flatError));
    placeKnees(p, f);
    return f;
}

}  // namespace

std::optional<VoltPlateau> findPlateau(std::span<const VoltCurrentPoint> input)
{
    const std::vector<Point> p = prepared(input);
    if (p.size() < 4)  // a rise, two flat readings, a rise
        return std::nullopt;
    const double noise = readingNoise(p);
    const auto finished = [](Found& found) {
        VoltPlateau& plateau = found.plateau;
        plateau.suggestedVolts = std::round(plateau.fromVolts + plateau.toVolts) / 2.0;
        return plateau;
    };

    for (const int width : Neighbourhoods) {
        // The neighbourhood must fit the sweep with an interval to spare.
        if (std::size_t(width) + 1 > p.size())
            break;
        if (std::optional<Found> found = plateauWith(p, width, noise))
            return finished(*found);
    }
    // Where the slopes are too noisy to tell a flat stretch, the segments may still show one.
    if (std::optional<Found> found = plateauOfSegments(p, noise))
        return finished(*found);
    return std::nullopt;
}

}  // namespace velmar
