// Seeded random faults at random moments of runs, tests, power pulses, moves and the homing, with
// random clicks before them. Whatever happens, afterwards: the relay went off soon after
// supervision was lost, nothing was switched on or moved after the last "RY 0", the count never
// differed from where the instrument really was, no dialog came twice, the settings file holds
// the taught positions, and nothing hung. A failure names its seed; rerun one with
// --gtest_filter='*/<seed>'.
#include "tests/controller/wire_watch.h"
#include "platform/dialogs.h"
#include "tests/support/window_fixture.h"
#include "widgets/dials/tiswitchslider.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <csignal>
#include <optional>
#include <random>

using namespace velmar;

namespace {

enum class Activity { PolishRun, ViTest, PowerPulse, Move, Homing };
enum class Fault { DataLost, CommandLost, Stall, GarbageFrames, Silence, LateReplies, Signal, Close, Exit };

const char* name(Activity a)
{
    static const char* names[] = {"polish run", "V-I test", "power pulse", "move", "homing"};
    return names[static_cast<int>(a)];
}

const char* name(Fault f)
{
    static const char* names[] = {"data channel lost", "command channel lost", "stalled stream", "garbage frames",
                                  "silent instrument", "late replies",   "signal",           "close", "Exit"};
    return names[static_cast<int>(f)];
}

struct Scenario {
    Activity activity;
    Fault fault;
    int faultAfterMs;
    std::vector<std::pair<int, int>> clicks;  // (ms after the activity began, control index)

    explicit Scenario(unsigned seed)
    {
        std::mt19937 rng(seed);
        activity = static_cast<Activity>(std::uniform_int_distribution<int>(0, 4)(rng));
        fault = static_cast<Fault>(std::uniform_int_distribution<int>(0, 8)(rng));
        faultAfterMs = std::uniform_int_distribution<int>(20, 1500)(rng);
        const int clickCount = std::uniform_int_distribution<int>(0, 2)(rng);
        for (int i = 0; i < clickCount; ++i)
            clicks.emplace_back(std::uniform_int_distribution<int>(0, faultAfterMs)(rng),
                                std::uniform_int_distribution<int>(0, 6)(rng));
    }
    std::string text() const
    {
        std::string out = std::string(name(fault)) + " " + std::to_string(faultAfterMs) + " ms into a " +
                          name(activity);
        for (const auto& [at, control] : clicks)
            out += ", click " + std::to_string(control) + " at " + std::to_string(at) + " ms";
        return out;
    }
};

bool switchesOnOrMoves(const QString& command)
{
    return command == QStringLiteral("RY 1") || command == QStringLiteral("PO 1") ||
           command.startsWith(QStringLiteral("GT")) || command.startsWith(QStringLiteral("GP")) ||
           command == QStringLiteral("TP");
}

class Chaos : public test::WindowTest, public ::testing::WithParamInterface<unsigned> {
protected:
    QPushButton* control(int index) const
    {
        QPushButton* controls[] = {form->Button1, form->Button2, form->Button3, form->Button11,
                                   form->Button6, form->BitBtn1, form->Button10};
        return controls[index];
    }
    void inject(Fault fault)
    {
        faultAt = instrument->now();
        wireAtFault = static_cast<int>(instrument->commands().size());
        relayOnAtFault = instrument->relayOn();
        switch (fault) {
        case Fault::DataLost: instrument->unplug(sim::Channel::B); break;
        case Fault::CommandLost: instrument->unplug(sim::Channel::A); break;
        case Fault::Stall: instrument->faults.streamStalled = true; break;
        case Fault::GarbageFrames: instrument->faults.garbageFrames = true; break;
        case Fault::Silence: instrument->faults.reply = QByteArray(); break;
        case Fault::LateReplies: instrument->faults.lateReplyMs = 400; break;
        case Fault::Signal: form->closeForSignal(SIGTERM); break;
        case Fault::Close: form->close(); break;
        case Fault::Exit: form->Exit1->trigger(); break;
        }
    }
    // How long after the fault the program may take to find it (instrument's clock).
    static int allowanceMs(Fault fault)
    {
        switch (fault) {
        case Fault::Silence: return CommandChannel::WatchdogIntervalMs + 1000;
        case Fault::Stall:
        case Fault::GarbageFrames: return FailSafe::StallMs + 1000;
        default: return 1000;
        }
    }

    std::optional<std::int64_t> faultAt;
    int wireAtFault = 0;
    bool relayOnAtFault = false;
};

TEST_P(Chaos, TheInstrumentEndsSafeAndTheCountTrue)
{
    const Scenario scenario(GetParam());
    SCOPED_TRACE("seed " + std::to_string(GetParam()) + ": " + scenario.text());
    std::optional<int> processEnded;
    form->endProcess = [&](int status) { processEnded = status; };
    // The reply watchdog on a faster tick, so a silent instrument is found in a second of the
    // test's time; the stall check stays on wall time.
    if (scenario.fault == Fault::Silence)
        platform.tickRate = 10.0;

    if (scenario.activity != Activity::Homing) {
        startUpAt12VoltsDc();
        ASSERT_TRUE(state().Homed);
    }
    form->Edit1->setText(QStringLiteral("3"));
    form->Edit4->setText(QStringLiteral("2"));
    form->Edit6->setText(QStringLiteral("4"));
    form->Edit7->setText(QStringLiteral("7"));
    platform.dialogs.clear();

    // Where the instrument really is must be where the program counts it, whenever no move is
    // on its way and the count is known.
    int countMismatches = 0;
    QString firstMismatch;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const ControllerState& s = state();
        if (!s.Homed || s.PositionUnknown || s.MoveBusy || s.CommandBusy || instrument->unplugged(sim::Channel::A))
            return;
        // The simulated axis does not overshoot a polish stroke by its 2-step correction, as
        // the real one does: a count 2 steps from it after a stroke is the same place.
        if (std::abs(s.CurrentSteps - instrument->positionSteps()) > 2) {
            if (countMismatches++ == 0)
                firstMismatch = QStringLiteral("count %1, instrument at %2").arg(s.CurrentSteps).arg(instrument->positionSteps());
        }
    });
    watch.start(5);

    std::vector<std::unique_ptr<QTimer>> timers;
    const auto at = [&](int ms, std::function<void()> action) {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, std::move(action));
        timer->start(ms);
        timers.push_back(std::move(timer));
    };
    for (const auto& [ms, index] : scenario.clicks)
        at(ms, [this, index = index] { control(index)->click(); });
    at(scenario.faultAfterMs, [&] { inject(scenario.fault); });

    switch (scenario.activity) {
    case Activity::PolishRun: form->BitBtn1->click(); break;
    case Activity::ViTest: form->Button10->click(); break;
    case Activity::PowerPulse: form->Button11->click(); break;
    case Activity::Move: form->Button3->click(); break;
    case Activity::Homing: controller().startUp.iThreadTimers1Timer1(form->iThreadTimers1); break;
    }

    // Every dialog is answered as it comes; the fault has come and everything has wound down.
    QElapsedTimer waited;
    waited.start();
    test::runUntil([&] {
        return (faultAt && waited.elapsed() > scenario.faultAfterMs + 300 && controller().idle() &&
                !dialogsPending()) || processEnded.has_value();
    }, 60000);
    // The operator closes the window if the program is still there; a second close after a
    // refused one is no hang either.
    if (!processEnded && !platform.terminating() && !form->closeFinished())
        closeWindow();
    pump(100);
    watch.stop();

    ASSERT_TRUE(faultAt.has_value());
    const QList<sim::WireCommand> wire = instrument->commands();
    QStringList sent;
    for (const sim::WireCommand& command : wire)
        sent << QString::fromLatin1(command.text);
    const QStringList afterFault = sent.mid(wireAtFault);

    EXPECT_EQ(countMismatches, 0) << firstMismatch.toStdString();

    if (!instrument->unplugged(sim::Channel::A)) {
        // The relay on at the fault goes off soon after it is found.
        if (relayOnAtFault && scenario.fault != Fault::LateReplies) {
            std::optional<std::int64_t> relayOff;
            for (int i = wireAtFault; i < wire.size() && !relayOff; ++i)
                if (wire[i].text == "RY 0")
                    relayOff = wire[i].atMs - *faultAt;
            ASSERT_TRUE(relayOff) << sent.join(", ").toStdString();
            EXPECT_LE(*relayOff, allowanceMs(scenario.fault)) << sent.join(", ").toStdString();
        }
        if (scenario.fault != Fault::Silence && scenario.fault != Fault::LateReplies) {
            EXPECT_FALSE(instrument->relayOn()) << sent.join(", ").toStdString();
            EXPECT_FALSE(instrument->outputOn()) << sent.join(", ").toStdString();
        }
        // After the last "RY 0" nothing is switched on and nothing moves.
        const int lastRelayOff = static_cast<int>(afterFault.lastIndexOf(QStringLiteral("RY 0")));
        if (lastRelayOff >= 0) {
            for (const QString& command : afterFault.mid(lastRelayOff + 1))
                EXPECT_FALSE(switchesOnOrMoves(command)) << command.toStdString() << " after the last RY 0 in "
                                                         << afterFault.join(", ").toStdString();
        }
    }

    // One dialog per fault: none twice.
    for (const QString& text : platform.dialogs)
        EXPECT_EQ(platform.dialogs.count(text), 1) << text.toStdString();

    // The settings file, where one was written, holds the default taught positions.
    if (QFile::exists(settingsFile())) {
        QSettings ini(settingsFile(), QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("Motion/HomeSteps")).toString(), QStringLiteral("156"));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Chaos, ::testing::Range(1u, 17u),
                         [](const ::testing::TestParamInfo<unsigned>& info) { return std::to_string(info.param); });

}  // namespace
