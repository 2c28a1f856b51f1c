/*
 * Drives the controller's half-cycle evaluation directly from a prepared run state and checks what
 * it leaves behind. It checks the bool that says whether the run goes on, the stop dialogs and
 * their order, and the commands sent. It also checks the start button's caption, the paired beeps,
 * the counters, the chart points and the status line. The fixture puts the window in a running,
 * twelve-volt DC state with every limit out of reach, so each test lowers only the limit it
 * studies. Dialogs are watched through the platform hook, which also captures the status line at
 * the moment each one opens.
 */
#include "tests/support/window_fixture.h"

#include "widgets/dials/tiknob.h"
#include "widgets/dials/tiswitchslider.h"
#include "widgets/plot/tiplot.h"

#include <QLabel>
#include <QPushButton>

#include <array>
#include <vector>

using namespace velmar;

namespace {

// EvaluateHalfCycle driven directly, with the samples and limits a run would have left.
class HalfCycleTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        setTwelveVoltsDc();
        // A finish turns this caption back to "Run", so it must read "STOP" before any evaluation
        // for the caption checks to mean anything.
        form->BitBtn1->setText("STOP");
        // Limits far away, as with the run's fields left empty.
        state().CycleLimit = 1000000;
        state().MinCurrentLimit = -1000000.0;
        state().TotalLimit = 1000000.0;
        // The status line as it stands when each dialog opens.
        platform.onDialog = [this](const QString&) { statusAtDialog << statusLine(); };
    }
    // Fills slots 1 to 3 of the samples that the evaluation averages: 10, 11 and 12 give an
    // average of 11.
    void setReadings(double a, double b, double c)
    {
        state().CurrentSamples[1] = a;
        state().CurrentSamples[2] = b;
        state().CurrentSamples[3] = c;
    }
    // True while no finish criterion is met and false on a finish, as the cases' passing calls
    // show.
    bool evaluate() { return test::finish(controller().halfCycle.EvaluateHalfCycle()); }
    QString statusLine() const { return form->iPlot1->LabelAt(1)->caption(); }
    TiPlotChannel* channel(int i) const { return form->iPlot1->ChannelAt(i); }

    QStringList statusAtDialog;
};

TEST_F(HalfCycleTest, FinishCriteria)
{
    struct Case {
        const char* name;
        std::int32_t cycleLimit;
        double minCurrent;
        double totalLimit;
        double totalBefore;
        std::array<double, 3> readings;
        int calls;                  // evaluations made; the last one is the one checked
        int passingCalls;           // how many of them return true, first ones first
        QStringList dialogs;
        QStringList commands;
    };
    // Each evaluation counts half a cycle, and a run stops once the count passes the limit. With a
    // limit of 1, the counts 0.5 and 1.0 pass and 1.5 stops, and a limit of 0 stops on the first
    // call. The minimum stops only when the average falls below it, while a total that equals its
    // limit already stops (89 + 11 = 100). Only the minimum-current stop sends "RY 0".
    const Case cases[] = {
        {"one cycle: the third call stops", 1, -1e6, 1e6, 0, {5, 5, 5}, 3, 2,
         {"Info: Run Stopped: Number Cycles"}, {}},
        {"two cycles: four pass", 2, -1e6, 1e6, 0, {5, 5, 5}, 5, 4, {"Info: Run Stopped: Number Cycles"}, {}},
        {"three cycles: six pass", 3, -1e6, 1e6, 0, {5, 5, 5}, 7, 6, {"Info: Run Stopped: Number Cycles"}, {}},
        {"average below the minimum", 1000000, 12, 1e6, 0, {10, 11, 12}, 1, 0,
         {"Info: Run Stopped:  Minimum Current=11.00"}, {"RY 0"}},
        {"average equal to the minimum", 1000000, 11, 1e6, 0, {10, 11, 12}, 1, 1, {}, {}},
        {"total past its limit", 1000000, -1e6, 10000, 12345.6, {0, 0, 0}, 1, 0,
         {"Info: Run Stopped:  Total Current=1.235E4"}, {}},
        {"total equal to its limit", 1000000, -1e6, 100, 89, {10, 11, 12}, 1, 0,
         {"Info: Run Stopped:  Total Current=100"}, {}},
        {"cycles and total at once: two dialogs in order", 0, -1e6, 10, 0, {10, 11, 12}, 1, 0,
         {"Info: Run Stopped: Number Cycles", "Info: Run Stopped:  Total Current=11"}, {}},
        {"all three at once", 0, 50, 10, 0, {10, 11, 12}, 1, 0,
         {"Info: Run Stopped: Number Cycles", "Info: Run Stopped:  Minimum Current=11.00",
          "Info: Run Stopped:  Total Current=11"},
         {"RY 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.dialogs.clear();
        platform.beepTicks.clear();
        platform.beepSounds.clear();
        // Commands pile up across cases, so counting them first lets the check below compare only
        // what this case sent.
        const int commandsBefore = int(commands().size());
        // Every field a previous case may have changed is set again, since a finish leaves the
        // caption at "Run" and the counts moved on.
        form->BitBtn1->setText("STOP");
        state().CycleLimit = c.cycleLimit;
        state().CyclesDone = 0.0;
        state().MinCurrentLimit = c.minCurrent;
        state().TotalLimit = c.totalLimit;
        state().TotalCharge = c.totalBefore;
        setReadings(c.readings[0], c.readings[1], c.readings[2]);

        std::vector<bool> results;
        for (int i = 0; i < c.calls; ++i)
            results.push_back(evaluate());

        for (int i = 0; i < c.calls; ++i)
            EXPECT_EQ(results[i], i < c.passingCalls) << "call " << i + 1;
        EXPECT_EQ(platform.dialogs, c.dialogs);
        EXPECT_EQ(commands().mid(commandsBefore), c.commands);
        // Any dialog means a finish, and every finish sets the caption back to "Run".
        EXPECT_EQ(form->BitBtn1->text(), c.dialogs.isEmpty() ? "STOP" : "Run");
        // Two beeps before every message, 250 ms apart.
        ASSERT_EQ(platform.beepTicks.size(), 2 * c.dialogs.size());
        // Beeps come in pairs, one pair per message, and at least 240 ms must separate the two of
        // a pair.
        for (int i = 0; i + 1 < platform.beepTicks.size(); i += 2)
            EXPECT_GE(platform.beepTicks[i + 1] - platform.beepTicks[i], 240u);
        // The desktop's "something finished" sound, not its bell.
        EXPECT_EQ(platform.beepSounds.filter(QStringLiteral("complete")).size(), platform.beepSounds.size());
        // A cycle-count finish leaves the count of cycles done at zero.
        if (c.dialogs.contains("Info: Run Stopped: Number Cycles")) {
            EXPECT_EQ(state().CyclesDone, 0.0);
        }
    }
}

TEST_F(HalfCycleTest, CountsAveragesChartsAndWritesTheStatusLine)
{
    state().CycleNumber = 1.5;
    state().TotalCharge = 2.0;
    state().CycleLimit = 0;  // a finish, to see the first form of the status line in its dialog
    setReadings(10, 11, 12);

    // One evaluation: cycle 1.5 + 0.5 = 2 and total 2 + 11 = 13. The limit of 0 ends the run, so
    // the result is false.
    EXPECT_FALSE(evaluate());

    // The dialog sees the status line before this evaluation rewrites it, still in its short form
    // with the old cycle of 1.5.
    EXPECT_EQ(statusAtDialog, QStringList{"Power = 12.0Volts DC Cycle=1.5"});
    EXPECT_EQ(state().CycleNumber, 2.0);
    EXPECT_EQ(state().TotalCharge, 13.0);
    EXPECT_EQ(form->Label10->text(), "11");
    // Channel 0 charts the average and channel 1 the running total, both against the cycle number.
    ASSERT_EQ(channel(0)->Count(), 1);
    ASSERT_EQ(channel(1)->Count(), 1);
    EXPECT_EQ(channel(0)->DataX(0), 2.0);
    EXPECT_EQ(channel(0)->DataY(0), 11.0);
    EXPECT_EQ(channel(1)->DataX(0), 2.0);
    EXPECT_EQ(channel(1)->DataY(0), 13.0);
    // After the dialog the line is rewritten in full, with the voltage, DC, the new total and the
    // new cycle.
    EXPECT_EQ(statusLine(), "Power = 12.0 Volts  DC        Total Current= 13       Cycle=2");

    // AC, and a total big enough for its thousands separator.
    form->iSwitchSlider2->setPosition(0);
    state().CycleLimit = 1000000;
    state().TotalCharge = 1234.0;
    // 1234 + 11 = 1245 is shown as "1,245" and the cycle moves on to 2.5. The limits are far away
    // again, so the run goes on.
    EXPECT_TRUE(evaluate());
    EXPECT_EQ(statusLine(), "Power = 12.0 Volts  AC        Total Current= 1,245       Cycle=2.5");
}

TEST_F(HalfCycleTest, SentinelAveragesTheLatestCurrentInstead)
{
    // No flagged reading since start-up: slot 1 holds -1, and the average is the latest current.
    state().CurrentSamples = {7.5, -1.0, 0.0, 0.0, 0.0, 0.0};
    EXPECT_TRUE(evaluate());
    // The -1 in slot 1 is not kept: all six slots are filled with the latest current.
    EXPECT_EQ(state().CurrentSamples, (std::array<double, 6>{7.5, 7.5, 7.5, 7.5, 7.5, 7.5}));
    EXPECT_EQ(form->Label10->text(), "7.5");
    EXPECT_EQ(channel(0)->DataY(0), 7.5);
}

}  // namespace
