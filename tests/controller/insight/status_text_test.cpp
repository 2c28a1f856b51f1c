/*
 * Checks the one-line status text and the end-of-run texts, each built from a plain state value.
 * It covers each activity's wording, and how cycle limits, elapsed and remaining times and finish
 * estimates are written. It also covers which supply and relay flags are appended, and how an
 * ending and its end notification read for a polish run and a V-I test. Times are written as
 * minutes and seconds, rounded to the nearest second, with a dash where no estimate exists yet.
 */
#include "controller/insight/status_text.h"

#include <gtest/gtest.h>

using namespace velmar;
using Activity = StatusLineState::Activity;

namespace {

// Builds a polishing state; an empty limit leaves the "of N" out of the cycle part.
StatusLineState polishing(int cycle, std::optional<int> limit, double elapsed)
{
    StatusLineState s;
    s.activity = Activity::Polishing;
    s.cycle = cycle;
    s.cycleLimit = limit;
    s.elapsedSeconds = elapsed;
    return s;
}

}  // namespace

TEST(StatusLineText, SaysWhatTheInstrumentIsDoing)
{
    // 754 s is shown as 12:34 and a finish 130.4 s away as about 2:10, followed in brackets by the
    // criterion that sets it.
    StatusLineState estimated = polishing(12, 40, 754);
    estimated.finishInSeconds = 130.4;
    estimated.criterion = FinishCriterion::MinimumCurrent;
    // 59.6 s rounds to 1:00. With no finish time the estimate shows a dash, and an output that is
    // off is told while polishing.
    StatusLineState outputOff = polishing(3, std::nullopt, 59.6);
    outputOff.outputOff = true;
    // 3725 s left is shown as 62:05, because minutes are not carried into hours; the bracketed
    // range comes from minVolts and maxVolts.
    StatusLineState test;
    test.activity = Activity::VoltCurrentTest;
    test.volts = 17;
    test.minVolts = 4;
    test.maxVolts = 55;
    test.elapsedSeconds = 43;
    test.testSecondsLeft = 3725;
    // Without a time left, the test shows a dash where that time would go.
    StatusLineState testStarting = test;
    testStarting.testSecondsLeft.reset();
    StatusLineState recording;
    recording.activity = Activity::Recording;
    recording.elapsedSeconds = 65;
    // A single point is written in the singular.
    recording.points = 1;
    StatusLineState ended;
    ended.activity = Activity::Ended;
    ended.elapsedSeconds = 754;
    // The ending text is put after "Finished after 12:34:".
    ended.ending = polishEndingText(false, true, false, RecordEnd::MinimumCurrent);
    StatusLineState live;  // the supply left on after a run: not just "Ready"
    live.activity = Activity::Ready;
    // Both flags are appended after "Ready".
    live.outputOn = live.relayOn = true;
    // After a finish only the output flag is set, and only that flag is appended.
    StatusLineState endedLive = ended;
    endedLive.outputOn = true;
    // The relay flag is told even with no instrument.
    StatusLineState lostRelay = StatusLineState{};
    lostRelay.activity = Activity::NoInstrument;
    lostRelay.relayOn = true;
    // While polishing, output and relay on are not appended, unlike after Ready or Finished.
    StatusLineState runningLive = polishing(3, 40, 59.6);
    runningLive.outputOn = runningLive.relayOn = true;
    StatusLineState simulated;
    simulated.activity = Activity::Ready;
    simulated.simulated = true;
    // A default-constructed state reads "Homing...".
    StatusLineState homing;
    StatusLineState lost;
    lost.activity = Activity::NoInstrument;

    struct Case {
        StatusLineState state;
        const char* text;
    } cases[] = {
        {homing, "Homing..."},
        {simulated, "Ready \u00b7 Simulated instrument"},
        {lost, "No instrument (restart after connecting it)"},
        {estimated, "Polishing: cycle 12 of 40 \u00b7 elapsed 12:34 \u00b7 finish in about 2:10 (minimum current)"},
        {outputOff, "Polishing: cycle 3 \u00b7 elapsed 1:00 \u00b7 finish in about \u2014 \u00b7 supply output is off"},
        {test, "V-I test: 17 V (4 to 55) \u00b7 elapsed 0:43 \u00b7 about 62:05 left"},
        {testStarting, "V-I test: 17 V (4 to 55) \u00b7 elapsed 0:43 \u00b7 about \u2014 left"},
        {recording, "Recording: 1:05, 1 point"},
        {ended, "Finished after 12:34: minimum current reached"},
        {live, "Ready \u00b7 supply output on \u00b7 relay on"},
        {endedLive, "Finished after 12:34: minimum current reached \u00b7 supply output on"},
        {lostRelay, "No instrument (restart after connecting it) \u00b7 relay on"},
        {runningLive, "Polishing: cycle 3 of 40 \u00b7 elapsed 1:00 \u00b7 finish in about \u2014"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusLineText(c.state).toStdString(), c.text);
}

TEST(StatusLineText, Endings)
{
    // The first three values are the plateau's lower and upper volts and the suggested voltage, as
    // the texts show. Whole volts are written without decimals and halves with one.
    const VoltPlateau plateau{9.0, 13.0, 11.0, 5.0};
    const VoltPlateau halves{9.0, 14.0, 11.5, 5.0};
    // Edges off the volt grid are rounded to a tenth, 13.11 to 13.1 and 22.85 to 22.9, while the
    // suggestion of 18 stays whole.
    const VoltPlateau offGrid{13.1129281804721, 22.8515106429944, 18.0, 5.0};
    // The three flags of polishEndingText name the criteria met. The first and third give "number
    // of cycles and total charge", the second gives "minimum current", and any met criterion
    // outranks a Stopped end.
    struct Case {
        QString text;
        // minutesSeconds clamps a negative time to 0:00 and rounds 59.5 up to 1:00.
        const char* expected;
    } cases[] = {
        {polishEndingText(false, false, false, RecordEnd::Stopped), "stopped by the operator"},
        {polishEndingText(true, false, true, RecordEnd::NumberOfCycles), "number of cycles and total charge reached"},
        // The stop click crossed the last evaluation, which met a criterion.
        {polishEndingText(false, true, false, RecordEnd::Stopped), "minimum current reached"},
        // Ended by the fail-safe: never "stopped by the operator".
        {polishEndingText(false, false, false, RecordEnd::ReplyTimeout), "stopped: no reply from the instrument"},
        {polishEndingText(false, false, false, RecordEnd::StreamStalled), "stopped: no current readings for 2 s"},
        {polishEndingText(true, false, false, RecordEnd::LinkLost), "stopped: USB link lost"},
        {polishEndingText(false, false, false, RecordEnd::Signal), "stopped: the program was asked to end"},
        {polishEndingText(false, false, false, RecordEnd::ProgramEnded), "stopped: the program is ending"},
        {polishEndingText(false, false, false, RecordEnd::WindowClosed), "stopped as the window closed"},
        {voltCurrentEndingText(RecordEnd::Completed, plateau), "plateau 9\u201313 V, use 11 V"},
        {voltCurrentEndingText(RecordEnd::Completed, halves), "plateau 9\u201314 V, use 11.5 V"},
        // Edges found between the steps are told to a tenth of a volt.
        {voltCurrentEndingText(RecordEnd::Completed, offGrid), "plateau 13.1\u201322.9 V, use 18 V"},
        {voltCurrentEndingText(RecordEnd::Stopped, std::nullopt), "stopped by the operator, no plateau found"},
        {voltCurrentEndingText(RecordEnd::StreamStalled, plateau),
         "stopped: no current readings for 2 s, plateau 9\u201313 V, use 11 V"},
        {recordingEndingText(1234), "1234 points recorded"},
        {minutesSeconds(-3), "0:00"},
        {minutesSeconds(59.5), "1:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text.toStdString(), c.expected);
}

// The notification at the end of a run or test: what ended, how, and which record it left; a
// test's summary names the voltage it suggests.
TEST(StatusLineText, EndNotifications)
{
    // The plateau's suggested voltage is what a V-I test's summary names.
    const VoltPlateau plateau{9.0, 14.0, 11.5, 5.0};
    // The ending text becomes the first line of the body, and a record name adds a second line
    // that starts with "Record:".
    const QString polished = QStringLiteral("Finished after 12:34: number of cycles reached");
    const QString swept = QStringLiteral("Finished after 3:02: plateau 9\u201314 V, use 11.5 V");
    const QString flat = QStringLiteral("Finished after 0:40: no plateau found");
    struct Case {
        EndNotificationText text;
        const char* summary;
        const char* body;
    } cases[] = {
        {polishEndNotificationText(polished, QStringLiteral("2024-05-01_10-00-00_polish")), "Polish run finished",
         "Finished after 12:34: number of cycles reached\nRecord: 2024-05-01_10-00-00_polish"},
        // A run whose record has no folder tells no name.
        {polishEndNotificationText(polished, {}), "Polish run finished", "Finished after 12:34: number of cycles reached"},
        {voltCurrentEndNotificationText(swept, plateau, QStringLiteral("2024-05-01_10-00-00_vi-test-2")),
         "V-I test: suggested voltage 11.5 V",
         "Finished after 3:02: plateau 9\u201314 V, use 11.5 V\nRecord: 2024-05-01_10-00-00_vi-test-2"},
        {voltCurrentEndNotificationText(flat, std::nullopt, QStringLiteral("2024-05-01_10-00-00_vi-test")),
         "V-I test: no plateau found", "Finished after 0:40: no plateau found\nRecord: 2024-05-01_10-00-00_vi-test"},
    };
    for (const Case& c : cases) {
        // The summary alone tells a polish run from a V-I test, and a test with a plateau from one
        // without.
        EXPECT_EQ(c.text.summary.toStdString(), c.summary);
        EXPECT_EQ(c.text.body.toStdString(), c.body);
    }
}
