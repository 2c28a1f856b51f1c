/*
 * Keeps the coroutines started from the window as Started handles in one list. Each launch first
 * drops those that have ended, then starts the new one with a callback that passes its error to
 * `ended`, or else to reportRoutineError. An ended routine stays listed until the next launch,
 * because the callback runs inside its last step.
 */
#include "controller/routines.h"

#include "platform/handler_error.h"

#include <algorithm>

namespace velmar {

void reportRoutineError(std::exception_ptr error)
{
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        reportHandlerError(thrown);
    }
}

void Routines::launch(Task<void> task, std::function<void(std::exception_ptr)> ended, Nesting nesting)
{
    prune();
    running_.push_back(start(
        std::move(task),
        [ended = std::move(ended)](std::exception_ptr error) {
            // Told from inside the routine's last step: its frame is let go later (prune), never
            // from in here.
            if (ended)
                ended(error);
            else
                reportRoutineError(error);
        },
        nesting));
}

void Routines::cancelStacked()
{
    for (Started& routine : running_)
        if (routine.stacked() && routine.running())
            routine.cancel();
}

void Routines::launch(Task<bool> command)
{
    // The command's bool is awaited and dropped; only an error it ends by reaches the error path.
    launch([](Task<bool> sent) -> Task<void> { co_await std::move(sent); }(std::move(command)));
}

void Routines::prune()
{
    running_.remove_if([](const Started& routine) { return !routine.running(); });
}

bool Routines::idle() const
{
    return std::none_of(running_.begin(), running_.end(), [](const Started& routine) { return routine.running(); });
}

}  // namespace velmar
