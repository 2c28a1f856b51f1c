#pragma once

#include <cstdint>

namespace velmar {

struct ControllerState;
struct MainWindowControls;
struct StreamRead;
class CurrentStream;

// The mean of the last three flagged readings (sample slots 1 to 3), summed from zero in slot
// order as it always was, so the result is the same to the last bit.
double AverageOfLastThree(const ControllerState& state);
// The mean of those of the last three flagged readings that are among the `fresh` newest ones
// (the readings taken since a moment the caller marked, by FlaggedReadings): the same as
// AverageOfLastThree when three or more are fresh, NaN when none is. With the supply output
// off no flagged reading comes, and the slots still hold the last current that flowed.
double AverageOfFreshReadings(const ControllerState& state, std::uint64_t fresh);

// What a frame of the current stream means for the window: the queue count in Label12, the
// frame's text in Label6, the "Polish" lamp from the flag, the calibrated current in sample
// slot 0, and the rotation of the last three flagged readings through slots 1 to 3 and their
// labels (Label7 to Label9).
class CurrentReadout {
public:
    CurrentReadout(ControllerState& state, CurrentStream& stream, MainWindowControls& ui)
        : state_(state), stream_(stream), ui_(ui)
    {
    }

    // Reads at most one frame from the stream and shows it. Returns the calibrated current as
    // it stands afterwards (sample slot 0): the new reading, 0 for an unflagged frame, the last
    // one when no frame came.
    double ReadCurrentFrame();
    double show(const StreamRead& read);

private:
    // Adds the current held since the last frame, over the time since it, to ChargeCoulombs.
    void integrate(double current);

    ControllerState& state_;
    CurrentStream& stream_;
    MainWindowControls& ui_;
    double heldCurrent_ = 0.0;
    std::uint32_t lastFrameTick_ = 0;
    bool frameSeen_ = false;
};

}  // namespace velmar
