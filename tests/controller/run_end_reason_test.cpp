// labels: slow
#include "controller/records/ini_file.h"
#include "tests/controller/wire_watch.h"
#include "tests/support/window_fixture.h"
#include "widgets/dials/tiknob.h"
#include "widgets/dials/tiswitchslider.h"

#include <csignal>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace velmar;
using test::clickFromEventLoop;

// Why a run or test ended, as its record and the status line tell it: a stop by the fail-safe
// is never taken for the operator's.
namespace {

// The same read as elsewhere: an empty array when the file cannot be opened.
QByteArray contents(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Which routine the case starts: a polish run with BitBtn1 or a V-I test with Button10.
enum class What { PolishRun, VoltCurrentTest };
// NumberCycles stands for ending on its own: for a run, the cycle limit; for a test, its last
// step.
enum class Cause { OperatorStop, NumberCycles, StreamStalled, GarbageFrames, NoReply, DataChannelGone, Exit, Signal };

// One row of the table below; a null status means the status line is not checked.
struct EndCase {
    const char* name;
    What what;
    Cause cause;
    const char* trigger;    // the command at which the cause strikes
    const char* endReason;  // record.ini's
    const char* status;     // how the status line ends, once the loop has returned
};

class RunEndReason : public test::WindowTest, public ::testing::WithParamInterface<EndCase> {
protected:
    void SetUp() override
    {
        // A silent instrument is found by the reply watchdog, here on a tick ten times faster.
        if (GetParam().cause == Cause::NoReply)
            platform.tickRate = 10.0;
        WindowTest::SetUp();
        startUpAt12VoltsDc();
        // Position 2 of the slider is the Normal setting.
        form->iSwitchSlider1->setPosition(2);  // Normal
        form->Edit6->setText("4");
        form->Edit7->setText("6");
        // Dialogs from start-up are dropped so only this case's remain.
        platform.dialogs.clear();
    }
};

TEST_P(RunEndReason, IsRecordedAndShownAsItHappened)
{
    const EndCase& c = GetParam();
    // A one-cycle limit lets the run end by itself.
    if (c.cause == Cause::NumberCycles)
        form->Edit1->setText("1");
    QPushButton* button = c.what == What::PolishRun ? form->BitBtn1 : form->Button10;
    bool struck = false;
    // The observer sees every command the instrument takes; struck makes only the first match act,
    // since the trigger command recurs.
    instrument->commandObserver = [&](const QByteArray& text) {
        if (struck || text != QByteArray(c.trigger))
            return;
        struck = true;
        switch (c.cause) {
        // The stop click is queued on a zero timer, so it comes from the event loop after the
        // command has been handled, not inside it.
        case Cause::OperatorStop: QTimer::singleShot(0, button, [button] { button->click(); }); break;
        case Cause::NumberCycles: break;
        case Cause::StreamStalled: instrument->faults.streamStalled = true; break;
        case Cause::GarbageFrames: instrument->faults.garbageFrames = true; break;
        // An empty reply leaves the instrument silent for the reply watchdog to notice.
        case Cause::NoReply: instrument->faults.reply = QByteArray(); break;
        case Cause::DataChannelGone: instrument->unplug(sim::Channel::B); break;
        case Cause::Exit: QTimer::singleShot(0, form.get(), [this] { form->Exit1->trigger(); }); break;
        case Cause::Signal: QTimer::singleShot(0, form.get(), [this] { form->closeForSignal(SIGTERM); }); break;
        }
    };

    clickFromEventLoop(button);  // returns when the loop has wound down
    // A further 300 ms of events before the records folder is read.
    pump(300);

    const QStringList folders = recordFolders();
    // Exactly one record folder, from this run or test alone.
    ASSERT_EQ(folders.size(), 1);
    const IniFile ini(contents(recordsFolder() + "/" + folders[0] + "/record.ini"));
    EXPECT_EQ(ini.value("Record", "EndReason").value_or("<missing>"), c.endReason);
    if (c.status) {
        // refresh() brings the line up to date at once instead of waiting for its timer.
        controller().progress.refresh();
        const QString status = form->statusLine->text();
        EXPECT_TRUE(status.startsWith("Finished after ")) << status.toStdString();
        EXPECT_TRUE(status.contains(QString::fromUtf8(c.status))) << status.toStdString();
        // Only an operator stop may mention the operator.
        EXPECT_FALSE(c.cause != Cause::OperatorStop && status.contains("operator")) << status.toStdString();
    }
}

// Each case is named by its name field, which gives the test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunEndReason,
    ::testing::Values(
        EndCase{"RunStoppedByTheOperator", What::PolishRun, Cause::OperatorStop, "GP -154 2", "stopped",
                ": stopped by the operator"},
        EndCase{"RunMetItsCycles", What::PolishRun, Cause::NumberCycles, "RY 1", "number-of-cycles",
                ": number of cycles reached"},
        EndCase{"RunStalled", What::PolishRun, Cause::StreamStalled, "GP -154 2", "stream-stalled",
                ": stopped: no current readings for 2 s"},
        // Frames that cannot be read are no readings either.
        EndCase{"RunFedGarbage", What::PolishRun, Cause::GarbageFrames, "GP -154 2", "stream-stalled",
                ": stopped: no current readings for 2 s"},
        EndCase{"RunMetSilence", What::PolishRun, Cause::NoReply, "GP -154 2", "reply-timeout",
                ": stopped: no reply from the instrument"},
        // The program ends on a lost link: the status line has nothing more to say.
        EndCase{"RunLostItsLink", What::PolishRun, Cause::DataChannelGone, "GP -154 2", "link-lost", nullptr},
        EndCase{"RunEndedByExit", What::PolishRun, Cause::Exit, "GP -154 2", "program-ended", nullptr},
        EndCase{"RunEndedBySignal", What::PolishRun, Cause::Signal, "GP -154 2", "signal", nullptr},
        EndCase{"TestStoppedByTheOperator", What::VoltCurrentTest, Cause::OperatorStop, "RY 1", "stopped",
                ": stopped by the operator, "},
        EndCase{"TestCompleted", What::VoltCurrentTest, Cause::NumberCycles, "RY 1", "completed", nullptr},
        EndCase{"TestStalled", What::VoltCurrentTest, Cause::StreamStalled, "PO 1", "stream-stalled",
                ": stopped: no current readings for 2 s, "},
        EndCase{"TestMetSilence", What::VoltCurrentTest, Cause::NoReply, "RY 1", "reply-timeout",
                ": stopped: no reply from the instrument, "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
