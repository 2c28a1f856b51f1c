// labels: slow
// A click whose routine starts while another routine waits runs to its end before the other goes
// on, and a click that would start a set-up of its own while a command awaits its reply is
// turned away: each case clicks at a measured moment inside another routine and reads the wire.
#include "tests/controller/wire_watch.h"
#include "tests/support/log_capture.h"
#include "tests/support/window_fixture.h"
#include "widgets/dials/tiknob.h"
#include "widgets/plot/tiplot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace velmar;
using test::clickFromEventLoop;
using test::list;
using test::OnCommand;

namespace {

// Which routine the case interrupts.
enum class Outer { ViTest, PowerOn, MoveToElectrolyte };

struct NestedClick {
    const char* name;
    Outer outer;
    const char* trigger;  // the click comes once the instrument has taken this command...
    int afterMs;          // ...this much later
    QPushButton* TForm1::*button;
    int lateReplyMs;      // the instrument's replies from the start of the case on
    QStringList wire;     // everything the instrument takes from the case's start on
    const char* logged;   // a line the run log must hold ("" for none)
};

// One V-I step at 4 V from Home with the default positions, and the test's end.
const QStringList StepBeforeZero = list({"GT -2187", "RY 0", "SP 1024 64", "DC", "PO 1"});
const QStringList StepAfterZero = list({"PO 0", "GT 2187", "PO 1", "RY 1"});
const QStringList EndOfTest = list({"RY 0", "PO 0", "SP 1024 0"});
// A run of one stroke per dip to "Number Cycles 1" at 12 V DC from Home, up to its "RY 0".
const QStringList OneCycleRun = list({"RY 0", "SP 1024 192", "DC", "RY 1", "SS 2", "GT -2187", "GT 2187", "SS 2",
                                      "GP -154 2", "GP 154 2", "SS 2", "GT -2187", "GT 2187", "SS 2", "GP -2 2",
                                      "RY 0"});

class RoutineOrder : public test::WindowTest, public ::testing::WithParamInterface<NestedClick> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        startUpAt12VoltsDc();  // at Home (156 steps) with the default positions
        state().CurrentCal = 2.9;
        mark_ = int(commands().size());
        platform.dialogs.clear();
        form->Edit6->setText(QStringLiteral("4"));
        form->Edit7->setText(QStringLiteral("5"));
        form->Edit1->setText(QStringLiteral("1"));
        form->Edit4->setText(QStringLiteral("1"));
    }
    QStringList sent() const { return commands().mid(mark_); }
    QPushButton* outerButton(Outer outer) const
    {
        switch (outer) {
        case Outer::ViTest:
            return form->Button10;
        case Outer::PowerOn:
            return form->Button11;
        case Outer::MoveToElectrolyte:
            return form->Button3;
        }
        return nullptr;
    }
    // Starts `outer` and clicks `button` `afterMs` after the instrument has taken `trigger`;
    // returns when everything either started has ended.
    void nest(Outer outer, const char* trigger, int afterMs, QPushButton* button)
    {
        OnCommand clickInside(instrument, QString::fromLatin1(trigger), [&] {
            QTimer::singleShot(afterMs, Qt::PreciseTimer, button, [button] { button->click(); });
        });
        clickFromEventLoop(outerButton(outer));
        settle();
        ASSERT_TRUE(clickInside.fired());
    }
    double lastPoint() const
    {
        const TiPlotChannel& current = *form->iPlot1->ChannelAt(0);
        return current.Count() > 0 ? current.DataY(current.Count() - 1) : -1.0;
    }

private:
    int mark_ = 0;
};

TEST_P(RoutineOrder, TheWireShowsTheClicksRoutineWholeInsideTheOther)
{
    const NestedClick& c = GetParam();
    test::LogCapture log;
    instrument->faults.lateReplyMs = c.lateReplyMs;

    nest(c.outer, c.trigger, c.afterMs, form.get()->*c.button);

    EXPECT_EQ(sent(), c.wire);
    if (*c.logged) {
        EXPECT_TRUE(log.messages(QStringLiteral("velmar.run"), QtInfoMsg).contains(QString::fromLatin1(c.logged)))
            << log.messages(QStringLiteral("velmar.run"), QtInfoMsg).join(u'\n').toStdString();
    }
    EXPECT_EQ(form->BitBtn1->text(), QStringLiteral("Run"));
    EXPECT_EQ(form->Button10->text(), QStringLiteral("Start Test"));
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, RoutineOrder,
    ::testing::Values(
        // Inside the test's 500 ms zero pulse: the click's whole sequence, then the test's.
        NestedClick{"PowerOnInTheTestsZeroPulse", Outer::ViTest, "PO 1", 200, &TForm1::Button11, 0,
                    StepBeforeZero + list({"RY 0", "SP 1024 64", "DC", "PO 1", "PO 0", "PO 1"}) + StepAfterZero
                        + list({"GT -2187"}) + EndOfTest,
                    ""},
        NestedClick{"SetPowerAndZeroInTheTestsZeroPulse", Outer::ViTest, "PO 1", 200, &TForm1::Button6, 0,
                    StepBeforeZero + list({"RY 0", "SP 1024 64", "DC", "PO 1", "PO 0"}) + StepAfterZero
                        + list({"GT -2187"}) + EndOfTest,
                    ""},
        // Top and Electrolyte inside the test's 2 s settling: the move, then the test's own.
        NestedClick{"TopInTheTestsSettling", Outer::ViTest, "RY 1", 1000, &TForm1::Button1, 0,
                    StepBeforeZero + StepAfterZero + list({"TP", "GT -2343"}) + EndOfTest, ""},
        NestedClick{"ElectrolyteInTheTestsSettling", Outer::ViTest, "RY 1", 1000, &TForm1::Button3, 0,
                    StepBeforeZero + StepAfterZero + list({"GT -2187"}) + EndOfTest, ""},
        // Run inside Power On's zero pulse: the run whole, then the rest of Power On.
        NestedClick{"RunInPowerOnsZeroPulse", Outer::PowerOn, "PO 1", 250, &TForm1::BitBtn1, 0,
                    list({"RY 0", "SP 1024 192", "DC", "PO 1"}) + OneCycleRun + list({"PO 0", "PO 1"}), ""},
        // While a move awaits a slow reply, a set-up of its own is turned away whole.
        NestedClick{"RunWhileAMoveAwaitsItsReply", Outer::MoveToElectrolyte, "GT -2187", 0, &TForm1::BitBtn1, 600,
                    list({"GT -2187"}), "Run clicked while a move is being made: ignored"},
        NestedClick{"StartTestWhileAMoveAwaitsItsReply", Outer::MoveToElectrolyte, "GT -2187", 0, &TForm1::Button10,
                    600, list({"GT -2187"}), "Start Test clicked while a move is being made: ignored"},
        NestedClick{"SetPowerAndZeroWhileAMoveAwaitsItsReply", Outer::MoveToElectrolyte, "GT -2187", 0,
                    &TForm1::Button6, 600, list({"GT -2187"}),
                    "Set Power and Zero Current clicked while a move is being made: ignored"},
        NestedClick{"PowerOnWhileAMoveAwaitsItsReply", Outer::MoveToElectrolyte, "GT -2187", 0, &TForm1::Button11,
                    600, list({"GT -2187"}), "Power On clicked while a move is being made: ignored"}),
    [](const ::testing::TestParamInfo<NestedClick>& info) { return std::string(info.param.name); });

// The test's point at 4 V is the same whether or not Power On was clicked inside its zero pulse:
// the click's own zero is taken and its output switched, and only then does the test take its
// zero and its reading.
TEST_F(RoutineOrder, APowerOnInsideTheZeroPulseLeavesTheTestsPointAsItWas)
{
    clickFromEventLoop(form->Button10);
    const int zeroAlone = state().ZeroOffset;
    const double pointAlone = lastPoint();
    ASSERT_GT(pointAlone, 0.0);

    nest(Outer::ViTest, "PO 1", 200, form->Button11);

    const int noise = instrument->currentModel().noise;
    EXPECT_NEAR(state().ZeroOffset, zeroAlone, 2 * noise);
    EXPECT_NEAR(lastPoint(), pointAlone, 2 * 2 * noise * state().CurrentCal);
    EXPECT_EQ(form->Label2->text(), QString::number(state().ZeroOffset));
}

}  // namespace
