/*
 * Runs one long controller loop as a started task, keeping its whole state in one value. start
 * sets Running, redraws the button, tells supervision and then the window; the task's completion
 * calls finish, which reverses those steps and wakes whoever awaits ended.
 */
#include "controller/loop_routine.h"

#include "controller/fail_safe.h"
#include "controller/routines.h"

namespace velmar {

LoopRoutine::LoopRoutine(FailSafe& supervision, std::function<void()> changed, std::function<void(LoopState)> draw)
    : supervision_(supervision), changed_(std::move(changed)), draw_(std::move(draw))
{
}

void LoopRoutine::show()
{
    if (draw_)
        draw_(state_);
}

void LoopRoutine::start(Task<void> body, std::function<void()> backToIdle)
{
    state_ = LoopState::Running;
    show();
    supervision_.loopEntered();
    changed_();
    // On completion, backToIdle runs only on an error, before finish, so the controls are restored
    // before the error is reported.
    task_ = velmar::start(std::move(body), [this, backToIdle = std::move(backToIdle)](std::exception_ptr error) {
        if (error && backToIdle)
            backToIdle();
        finish();
        reportRoutineError(error);
    });
}

bool LoopRoutine::stop()
{
    // Only a running loop becomes Stopping; an idle one stays idle, so the call returns false.
    if (state_ == LoopState::Running)
        state_ = LoopState::Stopping;
    show();
    changed_();
    return running();
}

bool LoopRoutine::stopNow()
{
    const bool wasRunning = stop();
    // Cancelling is reserved for a loop that has not yet ended.
    if (wasRunning)
        task_.cancel();
    return wasRunning;
}

void LoopRoutine::finish()
{
    // Supervision first: a close waiting for this loop sends "X", which must not be held back.
    supervision_.loopLeft();
    state_ = LoopState::Idle;
    show();
    changed_();
    waitingForEnd_.wakeAll();
}

Task<void> LoopRoutine::ended()
{
    const std::function<bool()> over = [this] { return !running(); };
    co_await waitingForEnd_.until(over);
}

}  // namespace velmar
