#include "controller/volt_current_test.h"

#include "controller/controller.h"
#include "device/protocol.h"
#include "platform/conversions.h"
#include "widgets/dials/tiknob.h"
#include "widgets/dials/tiswitchslider.h"
#include "widgets/plot/tiplot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmar {
namespace {

const QString StartCaption = QStringLiteral("Start Test");
const QString StopCaption = QStringLiteral("Stop Test");

}  // namespace

VoltCurrentTest::VoltCurrentTest(Controller& c)
    : c_(c),
      loop_(c.failSafe, [&c] { c.updateStartButtons(); },
            [&c](LoopState state) { c.ui.Button10->setText(state == LoopState::Running ? StopCaption : StartCaption); })
{
}

bool VoltCurrentTest::offersStop() const { return loop_.state() == LoopState::Running; }

void VoltCurrentTest::Button10Click()
{
    if (loop_.state() == LoopState::Running) {
        // The loop sees this at the top of its next step.
        loop_.stop();
        c_.records.noteEnd(RecordKind::ViTest, RecordEnd::Stopped);
        return;
    }
    // A run, or a test still winding down: the button is disabled then; this guards the rest.
    // Likewise a fault has just stopped the last test or run, whose loop is still winding down
    // with its commands held back: a test started now could send nothing.
    if (c_.loopRunning() || c_.state.CommandsHeld || c_.refuseWhileBusy("Start Test") ||
        c_.motion.refuseWhilePositionUnknown())
        return;
    // A bad Min or Max ends the click with its message before the first step: nothing has
    // been sent, and the button offers the start again.
    loop_.start(RunVoltCurrentTest(), {});
}

Task<void> VoltCurrentTest::RunVoltCurrentTest()
{
    ControllerState& s = c_.state;
    TiPlot* plot = c_.ui.iPlot1;
    CommandChannel& commands = c_.commands;

    plot->ClearData();
    plot->YAxisAt(0)->setTitle(QStringLiteral("Current (mA)"));
    plot->XAxisAt(0)->setTitle(QStringLiteral("Volts"));
    plot->XAxisAt(0)->setMin(0.0);
    plot->LabelAt(1)->setCaption(QStringLiteral("Current = ") + c_.power.modeText());

    // Max first: with both fields bad, the message names Max's text.
    const int vmax = StrToInt(c_.ui.Edit7->text());
    const int vmin = StrToInt(c_.ui.Edit6->text());
    plot->XAxisAt(0)->setMin(vmin);
    plot->XAxisAt(0)->setSpan(static_cast<double>(vmax) - static_cast<double>(vmin));
    c_.progress.testStarted(vmin, vmax);
    c_.records.begin(RecordKind::ViTest);

    bool turnedAway = false;
    for (int v = vmin; v < vmax && loop_.state() == LoopState::Running && !c_.failSafe.loopsMustEnd();) {
        c_.progress.testStepStarted(v);
        co_await c_.motion.MoveTo(s.ElectrolyteSteps);
        c_.ui.iKnob1->setPosition(v);  // the knob clamps to its range; the commands use v
        // Zero at this voltage: output on with the relay off, the way the supply's own
        // zero capture does it. A step whose set-up was turned away (nothing went out) takes
        // no point: the test ends there.
        QStringList setUp;
        setUp << protocol::relay(false) << protocol::setPoint(static_cast<std::int64_t>(v) * 16) << c_.power.modeText();
        turnedAway = !co_await sendAll(setUp);
        if (!turnedAway)
            turnedAway = !co_await c_.power.CaptureZero();
        if (turnedAway)
            break;

        co_await c_.motion.MoveTo(s.HomeSteps);
        QStringList switchOn;
        switchOn << protocol::output(true) << protocol::relay(true);
        turnedAway = !co_await sendAll(switchOn);
        if (turnedAway)
            break;
        // The poll cycles meanwhile refresh the samples we average. A fault that cuts the wait
        // short leaves them unsettled: no point then.
        const std::uint64_t readingsMark = s.FlaggedReadings;
        if (co_await c_.pause(2000)) {
            TakenPoint point{RecordKind::ViTest, static_cast<double>(v), AverageOfLastThree(s)};
            point.zeroOffset = s.ZeroOffset;
            point.measured = AverageOfFreshReadings(s, s.FlaggedReadings - readingsMark);
            c_.takePoint(point);
        }
        ++v;
        co_await c_.motion.MoveTo(s.ElectrolyteSteps);
    }

    // A fault noted its own reason first; a command turned away otherwise means the channel
    // could not take it.
    if (!c_.failSafe.loopFinished() && loop_.state() == LoopState::Running)
        c_.records.noteEnd(RecordKind::ViTest, turnedAway ? RecordEnd::LinkLost : RecordEnd::Completed);
    loop_.stop();
    co_await commands.SendCommand(protocol::relay(false));
    co_await commands.SendCommand(protocol::output(false));
    co_await commands.SendCommand(protocol::setPoint(0));
    c_.ui.iKnob1->setPosition(4.0);
    // Output and relay are off now, whatever the Power and Relay buttons said before the test.
    c_.power.showSwitchedOff(true, true);
    c_.progress.testEnded();
    c_.records.end(RecordKind::ViTest);
}

Task<bool> VoltCurrentTest::sendAll(QStringList commands)
{
    for (const QString& command : commands) {
        if (co_await c_.commands.Exchange(command) == CommandOutcome::NotSent)
            co_return false;
    }
    co_return true;
}

bool VoltCurrentTest::stop() { return loop_.stop(); }

bool VoltCurrentTest::stopNow() { return loop_.stopNow(); }

}  // namespace velmar
