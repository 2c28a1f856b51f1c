#include "controller/motion.h"

#include "controller/controller.h"
#include "device/protocol.h"
#include "platform/dialogs.h"
#include "platform/log.h"
#include "platform/number_format.h"
#include "platform/platform_services.h"
#include "widgets/dials/tilineargauge.h"

#include <QLabel>
#include <QScopeGuard>

#include <algorithm>

namespace velmar {

double Motion::ShowPosition(std::int32_t steps)
{
    // Extended precision, so every 32-bit count comes back unchanged through MmToSteps.
    const double mm = static_cast<double>(steps * MmPerStep);
    c_.ui.Label3->setText(QString::number(steps));
    c_.ui.Label5->setText(FormatNumber(mm, 4, 2));
    setReadoutColour(Navy);
    c_.ui.iLinearGauge1->setPosition(mm);
    return mm;
}

std::int32_t Motion::MmToSteps(double mm)
{
    const std::int32_t steps =
        RoundToInt(static_cast<double>(static_cast<long double>(mm) / MmPerStep));
    c_.ui.Label3->setText(QString::number(steps));
    return steps;
}

bool Motion::followMove(CommandOutcome outcome, std::int32_t target)
{
    ControllerState& s = c_.state;
    switch (outcome) {
    case CommandOutcome::Acknowledged:
        s.CurrentSteps = target;
        ShowPosition(s.CurrentSteps);
        return true;
    case CommandOutcome::NotSent:
        // Nothing went out: the electrode is where it was.
        return false;
    case CommandOutcome::Unanswered:
    case CommandOutcome::ChannelLost:
        break;
    }
    // The instrument may or may not have moved: only the homing tells where it is now.
    if (!s.PositionUnknown)
        qCWarning(lcRun).noquote() << QStringLiteral("no reply to a move to %1 steps: the position is unknown until Top").arg(target);
    s.PositionUnknown = true;
    return false;
}

bool Motion::refuseWhilePositionUnknown()
{
    if (!c_.state.PositionUnknown)
        return false;
    openDialog(DialogKind::Info, PositionUnknownMessage);
    return true;
}

Task<bool> Motion::MoveTo(std::int32_t target)
{
    ControllerState& s = c_.state;
    if (s.MoveBusy || s.PositionUnknown)
        co_return false;
    s.MoveBusy = true;
    const auto moved = qScopeGuard([&s] { s.MoveBusy = false; });
    // 64 bits: two far-apart 32-bit positions differ by more than 32 bits hold.
    const std::int64_t delta = std::int64_t(s.CurrentSteps) - target;
    if (delta == 0) {
        ShowPosition(s.CurrentSteps);
        co_return true;
    }
    const CommandOutcome outcome = co_await c_.commands.Exchange(protocol::goTo(delta));
    co_return followMove(outcome, target);
}

Task<bool> Motion::MovePolish(std::int32_t target)
{
    ControllerState& s = c_.state;
    // The device overshoots a "GP" stroke by 2 steps, so the command asks for 2 fewer; the count
    // keeps the true target, so a down stroke and its matching up stroke cancel out.
    constexpr int Correction = 2;
    std::int64_t delta = std::int64_t(s.CurrentSteps) - target;
    delta += delta >= 0 ? -Correction : Correction;
    if (s.MoveBusy || s.PositionUnknown)
        co_return false;
    s.MoveBusy = true;
    const auto moved = qScopeGuard([&s] { s.MoveBusy = false; });
    co_await c_.pause(10);
    const CommandOutcome outcome = co_await c_.commands.Exchange(protocol::goPolish(delta, Correction));
    co_return followMove(outcome, target);
}

Task<void> Motion::ApplyPendingMoves()
{
    ControllerState& s = c_.state;
    // A move that was not made stays due for the next release.
    if (s.HomeMovePending) {
        const bool made = co_await MoveTo(s.HomeSteps);
        s.HomeMovePending = !made;
    }
    if (s.PolishMovePending) {
        const bool made = co_await MoveTo(s.PolishSteps);
        s.PolishMovePending = !made;
    }
    if (s.ElectrolyteMovePending) {
        const bool made = co_await MoveTo(s.ElectrolyteSteps);
        s.ElectrolyteMovePending = !made;
    }
}

Task<CommandOutcome> Motion::GoToTop()
{
    const CommandOutcome outcome = co_await c_.commands.Exchange(protocol::top());
    // Top is the way to a known count again; a "TP" that never went out changes nothing.
    if (outcome == CommandOutcome::Acknowledged) {
        c_.state.CurrentSteps = 0;
        c_.state.PositionUnknown = false;
        ShowPosition(0);
    } else if (outcome != CommandOutcome::NotSent) {
        c_.state.PositionUnknown = true;
    }
    co_return outcome;
}

void Motion::Button1Click()
{
    c_.routines.launch([](Motion& m) -> Task<void> {
        if (co_await m.GoToTop() != CommandOutcome::NotSent)
            platform().beep();
    }(*this));
}

void Motion::moveClick(std::int32_t target)
{
    if (refuseWhilePositionUnknown())
        return;
    c_.routines.launch([](Motion& m, std::int32_t target) -> Task<void> { co_await m.MoveTo(target); }(*this, target));
}

void Motion::Button2Click() { moveClick(c_.state.HomeSteps); }
void Motion::Button7Click() { moveClick(c_.state.PolishSteps); }
void Motion::Button3Click() { moveClick(c_.state.ElectrolyteSteps); }

void Motion::iLinearGauge1PointerPositionChanged(int index)
{
    const double mm = c_.ui.iLinearGauge1->pointerPosition(index);
    if (holdDraggedPointerOnScale(index, mm))
        return;
    // For every pointer, so the step label always shows the one moved last.
    const std::int32_t steps = MmToSteps(mm);
    ControllerState& s = c_.state;
    switch (index) {
    case HomePointer:
        s.HomeSteps = steps;
        setReadoutColour(Red);
        s.HomeMovePending = true;
        break;
    case PolishPointer:
        s.PolishSteps = steps;
        setReadoutColour(Red);
        s.PolishMovePending = true;
        break;
    case ElectrolytePointer:
        s.ElectrolyteSteps = steps;
        setReadoutColour(Lime);
        s.ElectrolyteMovePending = true;
        break;
    default:
        break;
    }
}

bool Motion::holdDraggedPointerOnScale(int index, double mm)
{
    if (placing_ || (index != HomePointer && index != PolishPointer && index != ElectrolytePointer))
        return false;
    TiLinearGauge& gauge = *c_.ui.iLinearGauge1;
    // The gauge passes on drags beyond its ends, and the electrode would be sent outside its
    // travel; only the operator's drags are held, positions from the settings file stay.
    if (gauge.interaction() != PositionControl::Interaction::Dragging ||
        !gauge.pointer(index).dragging())
        return false;
    const double held = std::clamp(mm, gauge.positionMin(), gauge.positionMax());
    if (held == mm)
        return false;
    gauge.setPointerPosition(index, held);
    return true;
}

void Motion::iLinearGauge1MouseUp()
{
    const ControllerState& s = c_.state;
    if ((s.HomeMovePending || s.PolishMovePending || s.ElectrolyteMovePending) && refuseWhilePositionUnknown())
        return;
    c_.routines.launch(ApplyPendingMoves());
}

void Motion::Button4Click()
{
    c_.routines.launch([](CommandChannel& commands) -> Task<void> {
        for (int i = 0; i < 5; ++i) {
            co_await commands.SendCommand(protocol::goTo(-200));
            co_await commands.SendCommand(protocol::goTo(200));
        }
    }(c_.commands));
}

void Motion::Button5Click() { c_.routines.launch(c_.commands.SendCommand(protocol::speed(2))); }

void Motion::PlaceTeachPointer(int index, double mm)
{
    placing_ = true;
    try {
        c_.ui.iLinearGauge1->setPointerPosition(index, mm);
    } catch (...) {
        placing_ = false;
        throw;
    }
    placing_ = false;
}

void Motion::setReadoutColour(const QColor& colour)
{
    if (colour == readoutColour_)
        return;
    readoutColour_ = colour;
    // The window gives the readout its design colour through a style sheet, which outranks the
    // palette; so the colour is set the same way.
    c_.ui.Label5->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
}

}  // namespace velmar
