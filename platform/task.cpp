#include "platform/task.h"

#include "platform/platform_services.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace velmar {

void Cancellation::cancel()
{
    if (cancelled_)
        return;
    cancelled_ = true;
    // Each is told once; an awaiter told here unsubscribes as it resumes, later.
    const auto waiting = std::exchange(waiting_, {});
    for (const auto& [id, onCancel] : waiting)
        onCancel();
}

int Cancellation::subscribe(std::function<void()> onCancel)
{
    const int id = nextId_++;
    waiting_.emplace(id, std::move(onCancel));
    return id;
}

void Cancellation::unsubscribe(int id) { waiting_.erase(id); }

void detail::LaterDelete::operator()(QTimer* timer) const
{
    timer->stop();
    QObject::disconnect(timer, nullptr, nullptr, nullptr);
    timer->deleteLater();
}

struct detail::RoutineFrame {
    // Before the task: the task's awaiters unsubscribe from it as they go.
    Cancellation cancellation;
    Nesting nesting = Nesting::Stacked;
    std::uint64_t order = 0;
    bool ended = false;
    int outOfTurn = 0;
    // A resumption held back until the routines started after this one have ended.
    std::coroutine_handle<> held;
    Task<void> task;
};

namespace {

QTimer* preciseSingleShot()
{
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

}  // namespace

namespace {

// The routines on their way that take part in the stack, in the order they were started.
std::vector<std::weak_ptr<detail::RoutineFrame>>& stackedRoutines()
{
    static std::vector<std::weak_ptr<detail::RoutineFrame>> routines;
    return routines;
}

detail::RoutineFrame* runningRoutine = nullptr;
std::uint64_t routinesStarted = 0;

void resumeAs(detail::RoutineFrame* routine, std::coroutine_handle<> waiting)
{
    detail::RoutineFrame* const outer = std::exchange(runningRoutine, routine);
    waiting.resume();
    runningRoutine = outer;
}

// A routine started after `routine` has yet to end.
bool heldBack(const detail::RoutineFrame* routine)
{
    if (!routine || routine->nesting != Nesting::Stacked || routine->outOfTurn > 0)
        return false;
    for (const auto& weak : stackedRoutines()) {
        const auto other = weak.lock();
        if (other && !other->ended && other->order > routine->order)
            return true;
    }
    return false;
}

// A routine has ended: the one now on top goes on, from the event loop, if it was held back.
void releaseTop()
{
    auto& routines = stackedRoutines();
    routines.erase(std::remove_if(routines.begin(), routines.end(),
                                  [](const auto& weak) {
                                      const auto routine = weak.lock();
                                      return !routine || routine->ended;
                                  }),
                   routines.end());
    if (routines.empty())
        return;
    const std::weak_ptr<detail::RoutineFrame> top = routines.back();
    const auto routine = top.lock();
    if (!routine || !routine->held)
        return;
    QTimer::singleShot(0, [top] {
        const auto routine = top.lock();
        if (!routine || !routine->held || heldBack(routine.get()))
            return;
        resumeAs(routine.get(), std::exchange(routine->held, {}));
    });
}

}  // namespace

detail::RoutineFrame* detail::currentRoutine() { return runningRoutine; }

void detail::resumeInTurn(RoutineFrame* routine, std::coroutine_handle<> waiting)
{
    if (heldBack(routine)) {
        routine->held = waiting;
        return;
    }
    resumeAs(routine, waiting);
}

bool routineCancelled() { return runningRoutine && runningRoutine->cancellation.cancelled(); }

OutOfTurn::OutOfTurn() : routine_(runningRoutine)
{
    if (routine_)
        ++routine_->outOfTurn;
}

OutOfTurn::~OutOfTurn()
{
    if (routine_)
        --routine_->outOfTurn;
}

bool TurnAwaiter::await_ready() const { return !heldBack(routine_); }

void TurnAwaiter::await_suspend(std::coroutine_handle<> waiting) { routine_->held = waiting; }

detail::CancelWatch::CancelWatch(Cancellation* given, RoutineFrame* routine) : given_(given), routine_(routine) {}

detail::CancelWatch::CancelWatch(CancelWatch&& other) noexcept
    : given_(other.given_), routine_(other.routine_)
{
    // Only ever moved before it waits.
}

detail::CancelWatch::~CancelWatch() { unsubscribe(); }

bool detail::CancelWatch::cancelled() const
{
    return (given_ && given_->cancelled()) || (routine_ && routine_->cancellation.cancelled());
}

void detail::CancelWatch::subscribe(std::function<void()> onCancel)
{
    // Whichever comes first tells; the other is taken back then.
    auto once = std::make_shared<std::function<void()>>(std::move(onCancel));
    auto tell = [this, once] {
        if (!*once)
            return;
        const auto call = std::exchange(*once, {});
        unsubscribe();
        call();
    };
    if (given_)
        givenId_ = given_->subscribe([this, tell] {
            givenId_ = -1;
            tell();
        });
    if (routine_)
        routineId_ = routine_->cancellation.subscribe([this, tell] {
            routineId_ = -1;
            tell();
        });
}

void detail::CancelWatch::unsubscribe()
{
    if (given_ && givenId_ >= 0)
        given_->unsubscribe(std::exchange(givenId_, -1));
    if (routine_ && routineId_ >= 0)
        routine_->cancellation.unsubscribe(std::exchange(routineId_, -1));
}

DelayAwaiter::DelayAwaiter(std::uint32_t ms, Cancellation* cancellation)
    : cancel_(cancellation, detail::currentRoutine())
{
    start_ = platform().tickCount();
    end_ = start_ + ms;
}

DelayAwaiter::DelayAwaiter(DelayAwaiter&& other) noexcept
    : start_(other.start_), end_(other.end_), cancel_(std::move(other.cancel_))
{
    // Only ever moved before it waits (returned from delay()).
}

DelayAwaiter::~DelayAwaiter() = default;

bool DelayAwaiter::await_ready()
{
    // A zero wait, or one whose end lies past the counter's wrap, is over before it begins.
    return end_ <= start_ || cancel_.cancelled();
}

void DelayAwaiter::await_suspend(std::coroutine_handle<> waiting)
{
    waiting_ = waiting;
    timer_.reset(preciseSingleShot());
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { check(); });
    cancel_.subscribe([this] { timer_->start(0); });  // resumed from the event loop, not inside cancel()
    arm();
}

void DelayAwaiter::arm()
{
    const std::uint32_t now = platform().tickCount();
    // The tick may wrap only by passing `end_` first, so a tick below `start_` is past it too.
    const bool due = now >= end_ || now < start_;
    // The tick is the measure; the timer only wakes the thread when the end should be there.
    const std::uint32_t wallMs = due ? 0 : platform().wallMsForTicks(end_ - now);
    timer_->start(static_cast<int>(std::min<std::uint32_t>(wallMs, std::numeric_limits<int>::max())));
}

void DelayAwaiter::check()
{
    const std::uint32_t now = platform().tickCount();
    const bool due = now >= end_ || now < start_;
    if (!due && !cancel_.cancelled()) {
        arm();
        return;
    }
    if (const std::coroutine_handle<> waiting = std::exchange(waiting_, {}))
        detail::resumeInTurn(cancel_.routine(), waiting);
}

bool DelayAwaiter::await_resume()
{
    cancel_.unsubscribe();
    return !cancel_.cancelled();
}

struct Wake::Shared {
    bool woken = false;
    std::coroutine_handle<> waiting;
    detail::RoutineFrame* routine = nullptr;
    detail::WakeTimer resumer;
};

Wake::Wake(std::function<void(WakeFunction)> arrange, Cancellation* cancellation)
    : shared_(std::make_shared<Shared>()), cancel_(cancellation, detail::currentRoutine())
{
    shared_->routine = cancel_.routine();
    shared_->resumer.reset(preciseSingleShot());
    std::weak_ptr<Shared> weak = shared_;
    QObject::connect(shared_->resumer.get(), &QTimer::timeout, shared_->resumer.get(), [weak] {
        if (const auto shared = weak.lock(); shared && shared->waiting)
            detail::resumeInTurn(shared->routine, std::exchange(shared->waiting, {}));
    });
    // The wake function may outlive the wait (a connection not yet taken down): it holds only
    // a weak reference, and does nothing once the wait is gone.
    arrange([weak] {
        const auto shared = weak.lock();
        if (!shared || shared->woken)
            return;
        shared->woken = true;
        if (shared->waiting)
            shared->resumer->start(0);
    });
}

Wake::Wake(Wake&& other) noexcept : shared_(std::move(other.shared_)), cancel_(std::move(other.cancel_)) {}

Wake::~Wake() = default;

bool Wake::await_ready() const { return shared_->woken || cancel_.cancelled(); }

void Wake::await_suspend(std::coroutine_handle<> waiting)
{
    shared_->waiting = waiting;
    cancel_.subscribe([shared = shared_.get()] { shared->resumer->start(0); });
}

bool Wake::await_resume()
{
    cancel_.unsubscribe();
    return shared_->woken && !cancel_.cancelled();
}

namespace {

Task<void> runToEnd(Task<void> task, std::function<void(std::exception_ptr)> finished)
{
    std::exception_ptr error;
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    if (finished)
        finished(error);
}

}  // namespace

bool Started::running() const { return routine_ && !routine_->ended && !routine_->task.done(); }

bool Started::stacked() const { return routine_ && routine_->nesting == Nesting::Stacked; }

void Started::cancel()
{
    if (routine_)
        routine_->cancellation.cancel();
}

Started start(Task<void> task, std::function<void(std::exception_ptr)> finished, Nesting nesting)
{
    Started started;
    auto routine = std::make_shared<detail::RoutineFrame>();
    routine->nesting = nesting;
    routine->order = ++routinesStarted;
    detail::RoutineFrame* const frame = routine.get();
    routine->task = runToEnd(std::move(task), [frame, nesting, finished = std::move(finished)](std::exception_ptr error) {
        frame->ended = true;
        // `finished` may let the routine go: nothing of it is touched after.
        if (finished)
            finished(error);
        if (nesting == Nesting::Stacked)
            releaseTop();
    });
    if (nesting == Nesting::Stacked)
        stackedRoutines().push_back(routine);
    started.routine_ = routine;
    detail::RoutineFrame* const outer = std::exchange(runningRoutine, frame);
    routine->task.resume();
    runningRoutine = outer;
    return started;
}

Task<void> Waiters::until(std::function<bool()> done)
{
    while (!done() && !routineCancelled())
        co_await next();
}

}  // namespace velmar
