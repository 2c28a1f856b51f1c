// labels: slow
#include "controller/insight/status_text.h"
#include "controller/insight/vi_plateau.h"
#include "controller/settings_file.h"
#include "platform/number_format.h"
#include "sim/current_model.h"
#include "tests/controller/wire_watch.h"
#include "tests/support/window_fixture.h"
#include "widgets/dials/tiknob.h"
#include "widgets/dials/tiswitchslider.h"
#include "widgets/plot/tiplot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include <functional>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace velmar;
using test::clickFromEventLoop;
using test::OnCommand;

namespace {

class ProgressOnTheInstrument : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        startUpAt12VoltsDc();
    }
    // What the status line shows once its timer (on the real clock) has had time to catch up.
    QString shown()
    {
        pump(static_cast<int>((velmar::Progress::RefreshMs + 100) * platform.tickRate));
        return form->statusLine->text();
    }
    static testing::AssertionResult matches(const QString& text, const char* pattern)
    {
        if (QRegularExpression(QStringLiteral("^%1$").arg(QString::fromUtf8(pattern))).match(text).hasMatch())
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << '"' << text.toStdString() << "\" is not \"" << pattern << '"';
    }
};

}  // namespace

// Outside a run the line says what is switched on: never just "Ready" with current flowing,
// nor after a run that left the supply output on.
TEST_F(ProgressOnTheInstrument, StatusLineSaysWhatIsSwitchedOn)
{
    const QString simulated = QStringLiteral(" \u00b7 Simulated instrument");
    click(form->Button11);  // Power On
    EXPECT_EQ(shown(), "Ready \u00b7 supply output on" + simulated);
    click(form->Button9);  // Relay On
    EXPECT_EQ(shown(), "Ready \u00b7 supply output on \u00b7 relay on" + simulated);
    click(form->Button9);  // Relay Off
    EXPECT_EQ(shown(), "Ready \u00b7 supply output on" + simulated);

    form->Edit1->setText(QStringLiteral("1"));
    clickFromEventLoop(form->BitBtn1);  // the run switches the relay off at its end, not the output
    EXPECT_TRUE(matches(shown(), "Finished after 0:0\\d: number of cycles reached · supply output on · Simulated instrument"));

    click(form->Button11);  // Power Off
    EXPECT_TRUE(matches(shown(), "Finished after 0:0\\d: number of cycles reached · Simulated instrument"));
}

// Three cycles with the supply output off: the line counts the cycles and expects the cycle
// limit to end the run, then says how the run ended; in the background that is also a desktop
// notification, sent as the limit is met, while the dialog that announces it waits.
TEST_F(ProgressOnTheInstrument, StatusLineFollowsAShortRun)
{
    EXPECT_EQ(shown(), QStringLiteral("Ready \u00b7 Simulated instrument"));
    form->Edit1->setText(QStringLiteral("3"));
    QString midRun;
    // Read at once: the run goes on while the test waits.
    OnCommand third(instrument, QStringLiteral("GP 154 2"), [&] {
        controller().progress.refresh();
        midRun = form->statusLine->text();
    }, 3);
    QStringList notifiedBeforeDialog;
    platform.onDialog = [&](const QString&) { notifiedBeforeDialog = platform.notifications; };

    clickFromEventLoop(form->BitBtn1);

    EXPECT_TRUE(matches(midRun, "Polishing: cycle 3 of 3 · elapsed 0:0\\d · finish in about 0:0\\d \\(number of "
                                "cycles\\) · supply output is off · Simulated instrument"));
    EXPECT_TRUE(matches(shown(), "Finished after 0:0\\d: number of cycles reached · Simulated instrument"));
    ASSERT_EQ(platform.notifications.size(), 1);
    EXPECT_TRUE(matches(platform.notifications[0], "Polish run finished: Finished after 0:0\\d: number of cycles "
                                                   "reached\nRecord: .*_polish"));
    EXPECT_EQ(notifiedBeforeDialog, platform.notifications);
}

// A two-step test (too short for a plateau), then a recording. The test's waits run four
// times faster than real time.
TEST_F(ProgressOnTheInstrument, StatusLineFollowsAVoltCurrentTestAndARecording)
{
    platform.tickRate = 4.0;
    form->Edit6->setText(QStringLiteral("4"));
    form->Edit7->setText(QStringLiteral("6"));
    QString secondStep;
    OnCommand settling(instrument, QStringLiteral("RY 1"), [&] {
        controller().progress.refresh();
        secondStep = form->statusLine->text();
    }, 2);

    clickFromEventLoop(form->Button10);

    EXPECT_TRUE(matches(secondStep, "V-I test: 5 V \\(4 to 6\\) · elapsed 0:0\\d · about 0:0\\d left · Simulated instrument"));
    EXPECT_TRUE(matches(shown(), "Finished after 0:0\\d: no plateau found · Simulated instrument"));
    EXPECT_EQ(form->iPlot1->AnnotationCount(), 0);
    EXPECT_TRUE(form->useSuggestedVoltage->isHidden());
    EXPECT_EQ(platform.notifications.size(), 1);

    platform.tickRate = 1.0;
    form->Button8->click();  // Chart On
    pump(1000);
    const QString recording = shown();
    const QString points = QString::number(form->iPlot1->ChannelAt(0)->Count());
    EXPECT_TRUE(matches(recording, "Recording: 0:01, \\d+ points · Simulated instrument")) << recording.toStdString();
    form->Button8->click();  // Chart Off
    const QString stopped = shown();
    EXPECT_TRUE(matches(stopped, "Finished after 0:01: \\d+ points recorded · Simulated instrument"));
    EXPECT_TRUE(stopped.contains(QString::number(form->iPlot1->ChannelAt(0)->Count()) + QStringLiteral(" points")));
    EXPECT_EQ(platform.notifications.size(), 1);  // the operator ended that one
}

// A sweep across the simulated cell's plateau finds it where the cell has it, draws it on the
// chart, and offers its middle for the knob. The waits of each step run four times faster than
// real time. The cell's own curve is what is tested here, the same on every run: its reading
// noise is off (the finder's tolerance of noise is measured on generated sweeps, which vary it
// over many shapes), and so is its polishing fade, which follows the instrument's clock and on
// a loaded machine, where each step takes longer in real time, tilts the plateau by more than
// the flat limit.
TEST_F(ProgressOnTheInstrument, SweepOnTheSimulatedCellFindsItsPlateau)
{
    platform.tickRate = 4.0;
    instrument->currentModel().noise = 0;
    instrument->currentModel().fallCharge = 1e12;  // a fade too slow to show in a minute
    form->Edit6->setText(QStringLiteral("6"));
    form->Edit7->setText(QStringLiteral("32"));

    clickFromEventLoop(form->Button10);

    const sim::VoltRange cell = sim::polishPlateauVolts();
    const auto plateau = controller().progress.plateau();
    ASSERT_TRUE(plateau);
    EXPECT_LE(plateau->fromVolts, cell.centre());
    EXPECT_GE(plateau->toVolts, cell.centre());
    // The gas rise sets in smoothly (2 % above the plateau 1 V past where its slope passes
    // 1.5 % per volt, 8 % at 3 V): the high end is found where the readings clearly leave the
    // plateau, up to 3 V later.
    EXPECT_GE(plateau->fromVolts, cell.from - 2.0);
    EXPECT_LE(plateau->toVolts, cell.to + 3.0);

    TiPlotAnnotation* band = controller().progress.plateauBand();
    TiPlotAnnotation* label = controller().progress.plateauLabel();
    ASSERT_TRUE(band && label);
    EXPECT_EQ(band->x1(), plateau->fromVolts);
    EXPECT_EQ(band->x2(), plateau->toVolts);
    EXPECT_EQ(label->text(), plateauText(*plateau));
    EXPECT_EQ(label->x1(), plateau->suggestedVolts);
    EXPECT_EQ(shown().section(QStringLiteral(": "), 1), plateauText(*plateau) + QStringLiteral(" \u00b7 Simulated instrument"));
    // The notification of its end names the voltage the plateau suggests.
    ASSERT_EQ(platform.notified.size(), 1);
    EXPECT_EQ(platform.notified[0].summary,
              QStringLiteral("V-I test: suggested voltage %1 V").arg(FormatGeneral(plateau->suggestedVolts)));

    // The knob takes the suggestion; nothing goes to the supply until power is applied.
    ASSERT_FALSE(form->useSuggestedVoltage->isHidden());
    ASSERT_TRUE(form->useSuggestedVoltage->isEnabled());
    const int sent = commands().size();
    form->useSuggestedVoltage->click();
    EXPECT_EQ(form->iKnob1->position(), plateau->suggestedVolts);
    pump(100);
    EXPECT_EQ(commands().size(), sent);

    // Clear Chart takes the band, and the suggestion with it.
    form->Button13->click();
    EXPECT_EQ(form->iPlot1->AnnotationCount(), 0);
    shown();
    EXPECT_TRUE(form->useSuggestedVoltage->isHidden());
}

// The sweep a new user makes first on the simulated instrument: 4 to 30 V with the cell's
// reading noise and its polishing fade on, as `--simulate` gives them. The gas rise must stand
// clear of both for the plateau to be found at all. Read frame by frame on the instrument's own
// clock, as a V-I test at full speed reads them, so each noise seed gives the same sweep on
// every machine: through the window, which frames land in the three slots would follow the
// real clock, and the fade with them.
TEST(SimulatedCellSweep, NoisySweepFindsThePlateauForEverySeed)
{
    constexpr int home = 156, electrolyte = 2343, framePeriod = sim::KestromSim::FramePeriodMs;
    const double moveMs = (electrolyte - home) * 1000.0 / sim::KestromSim::stepRate(2);
    const sim::VoltRange cell = sim::polishPlateauVolts();
    std::string missed;
    for (unsigned seed = 1; seed <= 50; ++seed) {
        sim::CurrentModel model;
        std::mt19937 rng(seed);
        sim::SupplyState s;
        s.positionSteps = s.deepestSteps = electrolyte;
        double travel = 0.0;
        // The next frame, the electrode at `at` (having come from `from`).
        const auto frame = [&](int from, int at) {
            s.atMs += framePeriod;
            travel += std::abs(at - from);
            s.travelSteps = travel;
            s.positionSteps = at;
            s.deepestSteps = std::max(from, at);
            return model.frameValue(s, rng) - 10000;
        };
        // The way between the two positions, a frame at a time.
        const auto move = [&](int from, int to) {
            const int frames = int(std::ceil(moveMs / framePeriod));
            int at = from;
            for (int k = 1; k <= frames; ++k) {
                const int next = from + (to - from) * k / frames;
                frame(at, next);
                at = next;
            }
        };
        std::vector<VoltCurrentPoint> sweep;
        for (int v = 4; v < 30; ++v) {
            s.setPoint = v * 16;
            s.relayOn = false;
            s.outputOn = true;
            int zero = 0;
            for (int t = 0; t < 500; t += framePeriod)  // the zero capture at this voltage
                zero = frame(electrolyte, electrolyte);
            s.outputOn = false;
            move(electrolyte, home);
            s.outputOn = s.relayOn = true;
            int last[3] = {};
            for (int t = 0; t < 2000; t += framePeriod) {
                last[0] = last[1];
                last[1] = last[2];
                last[2] = frame(home, home);
            }
            // The test's average of the three slots, each calibrated against this step's zero.
            const double cal = kDefaultCurrentCal;
            const double average =
                (0.0 + (last[0] - zero) * cal + (last[1] - zero) * cal + (last[2] - zero) * cal) / 3.0;
            sweep.push_back({double(v), average});
            move(home, electrolyte);  // with the output and the relay still on
        }
        const auto plateau = findPlateau(sweep);
        if (!plateau)
            missed += " " + std::to_string(seed) + ": none;";
        else if (!(plateau->fromVolts <= cell.centre() && plateau->toVolts >= cell.centre()
                   && std::abs(plateau->toVolts - cell.to) <= 2.0))
            missed += " " + std::to_string(seed) + ": " + std::to_string(plateau->fromVolts) + " to "
                      + std::to_string(plateau->toVolts) + " V;";
    }
    EXPECT_EQ(missed, "") << "the cell's plateau is " << cell.from << " to " << cell.to << " V";
}

// The notification at the end of a run or a test names the record it left and offers to open
// it, as "Open Records Folder" opens theirs; a record that has gone since leaves the records
// folder to look in.
TEST_F(ProgressOnTheInstrument, EndNotificationsOpenTheirRecord)
{
    platform.tickRate = 4.0;
    struct Case {
        const char* what;
        QPushButton* button;
        std::function<void()> setUp;
        const char* summary;
        const char* kind;
    } cases[] = {
        {"a run to its cycle limit", form->BitBtn1, [this] { form->Edit1->setText(QStringLiteral("1")); },
         "Polish run finished", "polish"},
        {"a V-I test too short for a plateau", form->Button10,
         [this] {
             form->Edit6->setText(QStringLiteral("4"));
             form->Edit7->setText(QStringLiteral("5"));
         },
         "V-I test: no plateau found", "vi-test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform.notified.clear();
        platform.opened.clear();
        c.setUp();

        clickFromEventLoop(c.button);

        ASSERT_EQ(platform.notified.size(), 1);
        const DesktopNotification notification = platform.notified[0];
        const QString record = recordFolders().constLast();
        EXPECT_TRUE(record.endsWith(QStringLiteral("_") + QLatin1String(c.kind))) << record.toStdString();
        EXPECT_EQ(notification.summary, QLatin1String(c.summary));
        EXPECT_TRUE(notification.body.endsWith(QStringLiteral("\nRecord: ") + record)) << notification.body.toStdString();
        ASSERT_EQ(notification.actions.size(), 1);
        EXPECT_EQ(notification.actions[0].label, QStringLiteral("Open Record"));

        const QString folder = QDir(recordsFolder()).filePath(record);
        notification.actions[0].invoked();
        EXPECT_EQ(platform.opened, QStringList{QUrl::fromLocalFile(folder).toString()});
        ASSERT_TRUE(QDir(folder).removeRecursively());
        notification.actions[0].invoked();
        EXPECT_EQ(platform.opened.value(1), QUrl::fromLocalFile(recordsFolder()).toString());
        EXPECT_TRUE(platform.dialogs.filter(QStringLiteral("file manager")).isEmpty());
    }
}
