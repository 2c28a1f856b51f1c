#pragma once

#include <optional>
#include <span>

namespace velmar {

// One point of a volt-versus-current sweep.
struct VoltCurrentPoint {
    double volts = 0.0;
    double current = 0.0;  // mA
};

// The polishing plateau of a sweep: the limiting-current region between the etching rise and
// the rise of gas evolution, where the electrode polishes rather than etches or pits.
struct VoltPlateau {
    double fromVolts = 0.0;  // where the etching rise has flattened out; between samples as a rule
    double toVolts = 0.0;    // where the gas rise takes over
    double suggestedVolts = 0.0;  // the middle, rounded to 0.5 V
    // One standard deviation of each edge, in volts, from the reading noise: how far the edge
    // would move on another sweep of the same cell.
    double fromSpread = 0.0;
    double toSpread = 0.0;
    // How many times flatter the plateau is than the gentler of the two rises (their mean
    // slopes over the plateau's mean slope, or its standard error when flatter), at most 100.
    double confidence = 0.0;
};

// A plateau is where the curve's slope stays below this share of the mean slope of the rise
// beside it (taken between 10 % and 90 % of that rise): a smooth knee ends where the slope has
// fallen to a quarter of what the rise climbed at.
inline constexpr double FlatShareOfRise = 0.25;
// Every plateau found is at least this many times flatter than both rises.
inline constexpr double MinimumPlateauConfidence = 1.0 / FlatShareOfRise;

// The plateau of a sweep, in two stages. Finding it: the slope between neighbouring readings
// (or, where the reading noise would drown it, the least-squares slope over a few neighbours) is
// followed out from its lowest point to where it reaches a quarter of the mean slope of each
// rise; where the slopes are too noisy for that, a fit of three straight segments joined at two
// joints anywhere between samples may still show a middle segment that much flatter than both
// rises. A sweep that does not rise clearly on both sides of its flattest stretch has none:
// where the plateau ends is not known. The widest of several flat stretches wins.
//
// Placing its edges: each knee is modelled on the readings from the plateau's middle some way
// up its rise, as a corner, a corner whose slope keeps growing, or a smooth knee whose slope
// grows exponentially; the edge is where the models' slopes cross the flat line (their mean,
// weighed by an information criterion, over the widest reach they fit within the noise),
// between samples as a rule. Where no model crosses it, the slopes' own crossing stays.
//
// Points may come in any order; repeated voltages are averaged; non-finite points are ignored.
// Cost: linear in the points for each flat stretch tried and each knee model (running sums make
// each joint tried cost the same), plus a fixed grid of joint pairs for the segments.
std::optional<VoltPlateau> findPlateau(std::span<const VoltCurrentPoint> points);

}  // namespace velmar
