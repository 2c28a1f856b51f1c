#include "device/command_channel.h"

#include "device/channel_setup.h"
#include "device/current_stream.h"
#include "device/link_state.h"
#include "device/usb_channel_driver.h"
#include "platform/dialogs.h"
#include "platform/log.h"
#include "platform/platform_services.h"
#include "timers/tithreadtimers.h"

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace velmar {

namespace {

// Runs one driver call without its error dialog.
template <typename Call>
auto quietly(UsbChannelDriver& driver, Call call)
{
    const bool report = driver.ReportErrors;
    driver.ReportErrors = false;
    const auto result = call();
    driver.ReportErrors = report;
    return result;
}

}  // namespace


CommandChannel::CommandChannel(LinkState& link, UsbChannelDriver& driver, TiThreadTimers& timers)
    : state_(link), driver_(driver), timers_(timers)
{
    timers_.setInterval(WatchdogTimer, WatchdogIntervalMs);
    timers_.setOnTimer(WatchdogTimer, [this](QObject* sender) { iThreadTimers1Timer8(sender); });
}

void CommandChannel::showReply(const QString& text)
{
    if (onReply)
        onReply(text);
}

void CommandChannel::OpenCommandChannel()
{
    OpenChannel(driver_, state_, UsbChannel::A, 100);
}

void CommandChannel::noteFailure(std::uint32_t status)
{
    if (status != d2xx::FT_IO_ERROR)
        return;
    state_.CommandChannelLost = true;
    state_.LinkFailed = true;
}

void CommandChannel::noteUrgentFailure(std::uint32_t status)
{
    // Nothing more can go out; the link is declared failed where the exchanges find out, after
    // their own dialogs, so the operator is told in the usual order.
    if (status == d2xx::FT_IO_ERROR) {
        state_.CommandChannelLost = true;
        wakeExchange();
    }
}

bool CommandChannel::usable() const
{
    return state_.CommandChannelOpen && driver_.HandleA != nullptr && !state_.CommandChannelLost;
}

bool CommandChannel::writeCommand(const QString& command)
{
    // The last byte of the buffer is kept for the carriage return.
    const QByteArray text = command.toLatin1();
    const auto length = static_cast<std::uint32_t>(std::min<qsizetype>(text.size(), UsbChannelDriver::BufferSize - 1));
    std::memcpy(driver_.TxBuffer.data(), text.constData(), length);
    driver_.TxBuffer[length] = '\r';
    return driver_.WriteBytes(length + 1) == length + 1;
}

void CommandChannel::tellFree()
{
    // Each looks again when it resumes: another exchange may have begun meanwhile.
    waitingForFree_.wakeAll();
}

Task<void> CommandChannel::untilFree()
{
    const std::function<bool()> free = [this] { return !state_.CommandBusy; };
    co_await waitingForFree_.until(free);
}

void CommandChannel::wakeOnReceive(const Wake::WakeFunction& wake)
{
    // A backend that cannot tell is looked at again after a pause.
    if (!driver_.NotifyOnReceive(UsbChannel::A, wake))
        QTimer::singleShot(10, Qt::PreciseTimer, wake);
}

Wake CommandChannel::replyWake()
{
    return Wake([this](Wake::WakeFunction wake) {
        wake_ = wake;
        wakeOnReceive(wake);
    });
}

void CommandChannel::wakeExchange()
{
    if (waiting_ && wake_)
        wake_();
}

Task<bool> CommandChannel::SendCommand(QString command)
{
    const CommandOutcome outcome = co_await Exchange(std::move(command));
    co_return outcome == CommandOutcome::Acknowledged || outcome == CommandOutcome::ChannelLost;
}

Task<CommandOutcome> CommandChannel::Exchange(QString command)
{
    CommandOutcome outcome;
    {
        // The reply is awaited whatever routine has begun above the caller meanwhile: that
        // one may be waiting for the channel. The caller goes on in its turn.
        const OutOfTurn replyFirst;
        outcome = co_await exchange(std::move(command));
    }
    co_await yourTurn();
    co_return outcome;
}

void CommandChannel::release()
{
    waiting_ = false;
    wake_ = {};
    if (driver_.HandleA)
        driver_.NotifyOnReceive(UsbChannel::A, {});
    timers_.setEnabled(WatchdogTimer, false);
    state_.CommandBusy = false;
    ++exchangesEnded_;
    tellFree();
}

Task<CommandOutcome> CommandChannel::exchange(QString command)
{
    // CommandsHeld: a fault has stopped the run or test in progress, and what its loop would
    // still send on the way out (moves, the supply back on) must not go out. A cancelled
    // routine sends nothing more either.
    if (state_.CommandBusy || state_.LinkFailed || state_.CommandsHeld || abandoned_ || routineCancelled())
        co_return CommandOutcome::NotSent;

    state_.CommandBusy = true;
    // However the exchange ends (its routine's frame may even be destroyed while it waits),
    // the channel is given back and the watchdog disarmed.
    const auto ended = qScopeGuard([this] { release(); });
    QString reply(13, QLatin1Char(' '));
    showReply(QStringLiteral(" "));

    if (!state_.CommandChannelOpen) {
        OpenCommandChannel();
        state_.CommandChannelOpen = true;
        co_await delay(1000);
        if (routineCancelled())
            co_return CommandOutcome::NotSent;
        // Its bytes would pass for every reply, and the homing would "succeed" on a line that
        // takes no commands: nothing is sent on it, and nothing after.
        if (streamsFrames()) {
            qCWarning(lcDevice) << "channel A streams current frames: the channels seem swapped";
            state_.LinkFailed = true;
            state_.CommandFailed = true;
            showReply(reply);
            co_await dialog(DialogKind::Message, QStringLiteral("Kestrom channel A sends current readings: the "
                                                                "channels seem swapped. Check USB connection and "
                                                                "restart"));
            co_return CommandOutcome::NotSent;
        }
    }

    if (const d2xx::FT_STATUS purged = driver_.PurgeTx(UsbChannel::A); purged != d2xx::FT_OK) {
        noteFailure(purged);
        state_.CommandFailed = true;
        showReply(reply);
        co_await dialog(DialogKind::Info, QStringLiteral("USB Communications Error with the KS Command Channel"));
        co_return CommandOutcome::NotSent;
    }
    driver_.PurgeRx(UsbChannel::A);

    const bool written = writeCommand(command);
    if (written && onCommandWritten)
        onCommandWritten(command);

    // restart(), not a plain enable: the watchdog must measure its full interval from the
    // write, and enabling a paused timer would only resume its previous wait. Its interval is
    // measured on the platform's tick (a test may run it faster).
    state_.ReplyTimedOut = false;
    if (const int wallMs = static_cast<int>(platform().wallMsForTicks(WatchdogIntervalMs));
        timers_.interval(WatchdogTimer) != wallMs)
        timers_.setInterval(WatchdogTimer, wallMs);
    timers_.restart(WatchdogTimer);

    // A safe-state command sent from inside this wait may find the device gone; asking again
    // would only show the same failure once more.
    waiting_ = true;
    // A device found gone while the command went out (by whoever acted on that failure) need
    // not be asked again: one dialog for one fault.
    d2xx::FT_STATUS status = state_.CommandChannelLost ? d2xx::FT_OK : driver_.GetQueueStatus(UsbChannel::A);
    const auto over = [&] { return state_.ReplyTimedOut || state_.CommandChannelLost || abandoned_; };
    while (driver_.QueueCountA < 2 && status == d2xx::FT_OK && !over()) {
        co_await replyWake();
        if (over())
            break;
        status = driver_.GetQueueStatus(UsbChannel::A);
    }
    waiting_ = false;
    wake_ = {};
    driver_.NotifyOnReceive(UsbChannel::A, {});
    noteFailure(status);
    if (state_.CommandChannelLost)
        state_.LinkFailed = true;

    timers_.setEnabled(WatchdogTimer, false);

    if (abandoned_ || state_.ReplyTimedOut) {
        if (written && onCommandSent)
            onCommandSent(command, false);
        // The watchdog has already told whoever must act on a silent device (onReplyTimeout);
        // an exchange abandoned because the program is ending says nothing.
        if (!abandoned_)
            co_await dialog(DialogKind::Info, QStringLiteral("Communications Timeout"));
        co_return CommandOutcome::Unanswered;
    }

    // With the device gone the read can only fail as the query did: one dialog for one fault.
    const bool acknowledged = !state_.CommandChannelLost;
    if (acknowledged)
        readQueued();
    for (int i = 0; i < 4 && acknowledged; ++i)
        reply[i] = QLatin1Char(driver_.RxBufferA[static_cast<std::size_t>(i)]);
    showReply(reply);

    state_.CommandFailed = false;
    if (written && onCommandSent)
        onCommandSent(command, acknowledged && status == d2xx::FT_OK);
    if (!acknowledged)
        co_return CommandOutcome::ChannelLost;
    co_return written ? CommandOutcome::Acknowledged : CommandOutcome::Unanswered;
}

bool CommandChannel::streamsFrames()
{
    if (state_.LinkFailed)
        return false;
    const bool queued = quietly(driver_, [this] { return driver_.GetQueueStatus(UsbChannel::A); }) == d2xx::FT_OK
                        && driver_.QueueCountA >= 2 * CurrentStream::FrameSize;
    if (queued)
        quietly(driver_, [this] { return readQueued(); });
    return queued && CurrentStream::carriesFrames(recentA_);
}

std::uint32_t CommandChannel::readQueued()
{
    const std::uint32_t n = std::min<std::uint32_t>(driver_.QueueCountA, UsbChannelDriver::BufferSize);
    const std::uint32_t got = std::min(driver_.ReadBytes(UsbChannel::A, n), n);
    bytesReadA_ += got;
    recentA_.append(driver_.RxBufferA.data(), static_cast<qsizetype>(got));
    if (recentA_.size() > RecentBytes)
        recentA_.remove(0, recentA_.size() - RecentBytes);
    return got;
}

Task<bool> CommandChannel::SendUrgent(QString command, std::uint32_t replyWaitMs, UrgentOutcome* outcome)
{
    UrgentOutcome ignored;
    UrgentOutcome& result = outcome ? *outcome : ignored;
    result = {};
    if (!usable())
        co_return false;
    // Whatever else tries to send meanwhile is turned away, as during any exchange; an
    // exchange this one interrupts is left to find its own reply afterwards.
    const bool interrupted = state_.CommandBusy;
    const std::uint64_t endedBefore = exchangesEnded_;
    state_.CommandBusy = true;
    // The interrupted exchange may end while this one waits (its reply wakes it): then there
    // is nothing left to keep busy for.
    const auto done = [&](bool result) {
        state_.CommandBusy = interrupted && exchangesEnded_ == endedBefore;
        tellFree();
        return result;
    };

    d2xx::FT_STATUS status = quietly(driver_, [&] { return driver_.GetQueueStatus(UsbChannel::A); });
    if (status != d2xx::FT_OK) {
        noteUrgentFailure(status);
        co_return done(false);
    }
    if (!interrupted) {
        // Late bytes of an earlier exchange would pass for this reply.
        quietly(driver_, [&] { return driver_.PurgeRx(UsbChannel::A); });
        driver_.QueueCountA = 0;
    }
    // Replies are counted as they arrive, whoever reads them: the bytes read so far and those
    // queued. An exchange still waiting has its own reply coming first, as much of it as has
    // not yet arrived.
    const std::uint64_t before = bytesReadA_ + driver_.QueueCountA;
    const std::uint32_t exchangeStillDue = interrupted && waiting_ ? 2 - std::min<std::uint32_t>(driver_.QueueCountA, 2) : 0;
    if (!quietly(driver_, [&] { return writeCommand(command); })) {
        noteUrgentFailure(quietly(driver_, [&] { return driver_.GetQueueStatus(UsbChannel::A); }));
        co_return done(false);
    }
    result.written = true;
    if (onCommandWritten)
        onCommandWritten(command);

    const auto arrivedForThis = [&]() -> std::uint64_t {
        const std::uint64_t arrived = bytesReadA_ + driver_.QueueCountA - before;
        return arrived > exchangeStillDue ? arrived - exchangeStillDue : 0;
    };
    // The tick, not the reply watchdog: an interrupted exchange may be using that.
    const std::uint32_t start = platform().tickCount();
    bool acknowledged = false;
    for (;;) {
        status = quietly(driver_, [&] { return driver_.GetQueueStatus(UsbChannel::A); });
        if (status != d2xx::FT_OK) {
            noteUrgentFailure(status);
            break;
        }
        if (arrivedForThis() >= 2) {
            acknowledged = true;
            break;
        }
        const std::uint32_t waited = platform().tickCount() - start;
        if (waited >= replyWaitMs)
            break;
        const std::uint32_t rest = replyWaitMs - waited;
        if (waiting_) {
            // The receive notification is the waiting exchange's: looked at again after a
            // short pause (the wait is short and rare).
            co_await delay(std::min<std::uint32_t>(10, rest));
        } else {
            co_await Wake([this, rest](Wake::WakeFunction wake) {
                wakeOnReceive(wake);
                QTimer::singleShot(static_cast<int>(platform().wallMsForTicks(rest)), Qt::PreciseTimer, wake);
            });
        }
    }
    if (!waiting_)
        driver_.NotifyOnReceive(UsbChannel::A, {});
    result.acknowledged = acknowledged;
    const std::uint64_t arrived = status == d2xx::FT_OK ? arrivedForThis() : 0;
    result.bytesArrived = static_cast<std::uint32_t>(std::min<std::uint64_t>(arrived, UINT32_MAX));
    // An exchange still waiting reads everything queued, its own reply first: taking these
    // bytes would leave it to time out. What it has read already is in the recent bytes.
    result.leftToExchange = waiting_ && driver_.QueueCountA > 0 && !state_.ReplyTimedOut && !abandoned_;
    if (arrived > 0 && !result.leftToExchange) {
        if (driver_.QueueCountA > 0)
            quietly(driver_, [&] { return readQueued(); });
        result.reply = recentA_.right(static_cast<qsizetype>(std::min<std::uint64_t>(arrived, RecentBytes)));
    }
    if (onCommandSent)
        onCommandSent(command, acknowledged);
    co_return done(acknowledged);
}

void CommandChannel::abandonExchanges()
{
    abandoned_ = true;
    wakeExchange();
}

void CommandChannel::iThreadTimers1Timer8(QObject* /*sender*/)
{
    timers_.setEnabled(WatchdogTimer, false);
    state_.ReplyTimedOut = true;
    // Acted on here, not where the waiting exchange notices the flag: that exchange may lie
    // below a dialog nobody answers. A late notification after the wait has ended is no
    // time-out of anything.
    if (waiting_ && onReplyTimeout)
        onReplyTimeout();
    wakeExchange();
}

}  // namespace velmar
