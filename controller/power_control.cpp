#include "controller/power_control.h"

#include "controller/controller.h"
#include "device/protocol.h"
#include "platform/number_format.h"
#include "widgets/dials/tiangulargauge.h"
#include "widgets/dials/tiknob.h"
#include "widgets/dials/tiswitchslider.h"
#include "widgets/plot/tiplot.h"

#include <QLabel>
#include <QPushButton>

namespace velmar {

namespace {
const QString kPowerOn = QStringLiteral("Power On");
const QString kPowerOff = QStringLiteral("Power Off");
const QString kRelayOn = QStringLiteral("Relay On");
const QString kRelayOff = QStringLiteral("Relay Off");
}  // namespace

std::int32_t PowerControl::setPointCount(double volts)
{
    return RoundToInt(volts * 16.0);
}

QString PowerControl::modeText() const
{
    return protocol::mode(c_.ui.iSwitchSlider2->position() == 1);
}

Task<bool> PowerControl::send(QString command)
{
    const CommandOutcome outcome = co_await c_.commands.Exchange(std::move(command));
    co_return outcome != CommandOutcome::NotSent;
}

Task<bool> PowerControl::ApplyPower()
{
    if (!co_await send(protocol::relay(false)))
        co_return false;
    const std::int32_t count = setPointCount(c_.ui.iKnob1->position());
    c_.ui.Label4->setText(QString::number(count));
    if (!co_await send(protocol::setPoint(count)))
        co_return false;
    const bool sent = co_await send(modeText());
    co_return sent;
}

Task<bool> PowerControl::ApplyPowerAndZero()
{
    if (!co_await ApplyPower())
        co_return false;
    const bool zeroed = co_await CaptureZero();
    co_return zeroed;
}

Task<bool> PowerControl::CaptureZero()
{
    if (!co_await send(protocol::output(true)))
        co_return false;
    // The poll cycles running during this pause read the frames sent with the output on and
    // the relay off: that count is what zero current reads as. A pause cut short by a fault
    // takes no zero.
    if (!co_await c_.pause(500))
        co_return false;
    c_.state.ZeroOffset = c_.state.RawCurrent;
    c_.ui.Label2->setText(QString::number(c_.state.ZeroOffset));
    const bool sent = co_await send(protocol::output(false));
    co_return sent;
}

void PowerControl::Button6Click()
{
    if (c_.refuseWhileBusy("Set Power and Zero Current"))
        return;
    c_.routines.launch(ApplyPowerAndZero());
}

void PowerControl::Button9Click()
{
    if (c_.state.CommandBusy)
        return;
    QPushButton* button = c_.ui.Button9;
    const bool on = button->text() == kRelayOn;
    button->setText(on ? kRelayOff : kRelayOn);
    c_.routines.launch(c_.commands.SendCommand(protocol::relay(on)));
}

void PowerControl::showSwitchedOff(bool relayOff, bool outputOff)
{
    if (relayOff)
        c_.ui.Button9->setText(kRelayOn);
    if (outputOff && c_.ui.Button11->text() != kPowerOn) {
        c_.ui.Button11->setText(kPowerOn);
        c_.ui.iAngularGauge1->setPosition(0.0);
        c_.ui.iKnob1->setEnabled(true);
        c_.ui.iSwitchSlider2->setEnabled(true);
    }
}

void PowerControl::Button11Click()
{
    if (c_.refuseWhileBusy(c_.ui.Button11->text() == kPowerOn ? "Power On" : "Power Off"))
        return;
    c_.routines.launch(switchPower());
}

Task<void> PowerControl::switchPower()
{
    QPushButton* button = c_.ui.Button11;
    if (button->text() == kPowerOn) {
        // Set-point and mode stay as programmed for as long as the output is on.
        c_.ui.iKnob1->setEnabled(false);
        c_.ui.iSwitchSlider2->setEnabled(false);
        if (!co_await ApplyPowerAndZero()) {
            // Turned away on the way (a fault, the program's end): the output stays off.
            c_.ui.iKnob1->setEnabled(true);
            c_.ui.iSwitchSlider2->setEnabled(true);
            co_return;
        }
        c_.ui.iPlot1->LabelAt(1)->setCaption(QStringLiteral("Power = ")
                                             + FormatNumber(c_.ui.iKnob1->position(), 4, 1)
                                             + QStringLiteral("Volts") + modeText());
        button->setText(kPowerOff);
        if (!co_await send(protocol::output(true))) {
            showSwitchedOff(false, true);
            co_return;
        }
        // The pulse switched the relay off; put it back if the operator had it on.
        if (c_.ui.Button9->text() == kRelayOff)
            co_await send(protocol::relay(true));
    } else {
        button->setText(kPowerOn);
        co_await c_.commands.SendCommand(protocol::output(false));
        // Drop the meter now rather than at the next poll cycle.
        c_.ui.iAngularGauge1->setPosition(0.0);
        c_.ui.iKnob1->setEnabled(true);
        c_.ui.iSwitchSlider2->setEnabled(true);
    }
}

}  // namespace velmar
