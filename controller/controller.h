#pragma once

#include "controller/controller_state.h"
#include "controller/current_readout.h"
#include "controller/fail_safe.h"
#include "controller/half_cycle.h"
#include "controller/main_window_controls.h"
#include "controller/manual_chart.h"
#include "controller/motion.h"
#include "controller/polish_run.h"
#include "controller/poll_cycle.h"
#include "controller/power_control.h"
#include "controller/progress.h"
#include "controller/routines.h"
#include "controller/run_records.h"
#include "controller/start_up_sequence.h"
#include "controller/taken_point.h"
#include "controller/volt_current_test.h"
#include "device/command_channel.h"
#include "device/current_stream.h"
#include "device/usb_channel_driver.h"

#include <QPointer>
#include <functional>
#include <QWidget>

namespace velmar {

// The controller: its state, the device link and the routines behind the operator's controls,
// one part per job. Everything runs on the window's thread. The parts reach each other and the
// shared state through this object, as the routines of one module would.
class Controller {
public:
    Controller(ControllerState& state, MainWindowControls& ui);
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Connects the timer handlers and the controls' events to the parts. Call before the
    // widgets' stored configuration is applied, so its loading-time events are seen.
    void connectControls();

    // The window is closing: a run or test in progress is stopped as its button would and
    // has wound down first; then the instrument is switched off if anything may be on, the
    // taught positions are saved (once they have been read), and "X" goes out. A failed save
    // ends the routine with its error (the close stops there and "X" is not sent).
    Task<void> FormClose();
    // "File" > "Exit": the program ends without "X", but not with the instrument left on and
    // not without the taught positions: a run or test in progress is stopped only once the
    // operator has said so (Yes to ExitQuestion), the safe state sent, the positions saved as
    // the close saves them, then the program asked to end. A failed save ends the routine with
    // its error, and the program stays.
    void Exit();
    static QString ExitQuestion(bool polishing);
    // A signal asks the program to end, and nobody may be there to answer anything: the
    // instrument is switched off at once, an exchange waiting for its reply gives up, and the
    // close that follows (FormClose, now or once a run or test has wound down) sends "X"
    // without waiting long and then ends the program, also when the positions cannot be
    // saved: that is said in the log and on stderr, and the program ends with status 1.
    void beginSignalClose(int signal);
    bool closingForSignal() const { return closingForSignal_; }
    // Non-zero when the ending went wrong (a close after a signal that could not save).
    int exitStatus() const { return exitStatus_; }

    // One long loop drives the relay, the supply and the chart at a time. While a polish run
    // or a volt-versus-current test has begun and not ended (running or winding down), both
    // start buttons are disabled; a loop's own button stays usable while it offers the stop.
    bool loopRunning() const { return polishRun.running() || voltCurrentTest.running(); }
    // A click that starts a routine with a set-up of its own (Run, Start Test, Power On, Set
    // Power and Zero) while a command waits for its reply or a move is being issued: its
    // commands would be turned away and the routine go on without them. The click is refused
    // as the Relay button's is (nothing sent, no caption changed), and the log says why;
    // returns true then.
    bool refuseWhileBusy(const char* control) const;
    void updateStartButtons();
    // Told whenever a run or test begins to offer its stop, or stops offering it: the window's
    // stop keys are live only then, so they take no key from anything else.
    std::function<void(bool offered)> onStopOffered;
    // A stop key: the run or test that offers its stop is stopped as its button stops it.
    void stopKey();

    // Where a taken point goes: its chart channel(s), its row in the open record, and the
    // progress of the run or test that took it.
    void takePoint(const TakenPoint& point);

    // A routine's pause: `ms` on the tick, then until no command waits for its reply (a click
    // may have sent one meanwhile; the routine's next command would be turned away). True when
    // the time has passed, false when `cancellation` cut it short.
    Task<bool> pause(std::uint32_t ms, Cancellation* cancellation = nullptr);
    // Nothing is on its way: no routine (a click's, the homing, the close), run or test.
    bool idle() const;
    // Until a run or test (stopped by whoever calls this) has ended and the safe state's
    // commands have had their replies or their waits have run out: what the close, Exit and
    // the end after a lost link wait for before they go on.
    Task<void> woundDown();

    ControllerState& state;
    MainWindowControls& ui;
    UsbChannelDriver driver;
    CommandChannel commands;
    CurrentStream stream;
    CurrentReadout readout;

    // Before the run and the test, whose loops report to it.
    FailSafe failSafe;
    Motion motion;
    PollCycle poll;
    StartUpSequence startUp;
    PowerControl power;
    HalfCycle halfCycle;
    PolishRun polishRun;
    VoltCurrentTest voltCurrentTest;
    ManualChart manualChart;
    Progress progress;
    // Near the end, so it is gone first: a recording still open at the end draws the chart once more.
    RunRecords records;
    // Last: routines still waiting at the end go before the parts they use.
    Routines routines;

private:
    // Enables or disables a start button without letting the focus wander: a button disabled
    // while it has the keyboard focus would hand it on to the next control in the chain, a
    // number field, where the operator's next Space (meant for the button) clears the field.
    // The focus is parked on no control instead, and given back to the button when it is
    // enabled again, unless the operator has put it somewhere meanwhile.
    void setEnabledKeepingFocus(QWidget* button, bool enabled);
    Task<void> exitAfterWindingDown();
    void exitNow();

    bool closingForSignal_ = false;
    bool exitAsked_ = false;
    QPointer<QWidget> parkedFocus_;
    bool exiting_ = false;
    int exitStatus_ = 0;
};

}  // namespace velmar
