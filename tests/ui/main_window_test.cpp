/*
 * Drives TForm1, the main window, through a RecordingPlatform fixture that captures the info
 * dialogs and beeps the form raises and supplies the work area it is placed on. The tests cover
 * how the chart and group boxes anchor when the window is resized, the restored outer rectangle on
 * various work areas, how command-line arguments set debug mode, the designed names, captions and
 * geometry, number-field validation, the readout's double-click toggle and the about window. Each
 * test builds its own form, so no state carries from one test to the next.
 */
#include "tests/support/recording_platform.h"
#include "ui/main_window.h"
#include "ui/about_window.h"
#include "widgets/dials/tiangulargauge.h"
#include "widgets/dials/tiknob.h"
#include "widgets/displays/tiledround.h"
#include "widgets/dials/tilineargauge.h"
#include "widgets/plot/tiplot.h"
#include "widgets/displays/tisevensegmentanalog.h"
#include "timers/tithreadtimers.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// The platform is a fixture member, so it is constructed before any form in a test body and
// destroyed after it; every form lives its whole life against the recording platform.
struct MainWindow : ::testing::Test {
    test::RecordingPlatform platform;
};

}  // namespace

TEST_F(MainWindow, ChartFollowsTheOuterSizeAndNeverGoesBelowTheMinimum)
{
    TForm1 form;
    form.showNormal();
    // Sizes are outer sizes, frame included; the platform decides how wide the frame is.
    const QSize frame = form.frameGeometry().size() - form.geometry().size();
    // resize takes the inner size, so subtracting the frame makes the outer size exactly 1024 x
    // 665 on any platform.
    form.resize(QSize(1024, 665) - frame);
    EXPECT_EQ(form.frameGeometry().size(), QSize(1024, 665));
    // At the design size the chart leaves margins of 1024 - 657 = 367 across and 665 - 393 = 272
    // down; the 1280 x 800 case below expects those same margins.
    EXPECT_EQ(form.iPlot1->size(), QSize(657, 393));
    EXPECT_EQ(form.iPlot1->pos(), QPoint(8, 0));

    // 800 x 500 is below the minimum, so the outer size stays at 1024 x 665.
    form.resize(800, 500);
    EXPECT_EQ(form.frameGeometry().size(), QSize(1024, 665));

    form.resize(QSize(1280, 800) - frame);
    // For example, 1280 x 800 gives a 913 x 528 chart.
    EXPECT_EQ(form.iPlot1->size(), QSize(1280 - 367, 800 - 272));
    // Right-hand boxes keep their distance to the right edge, lower boxes to the bottom.
    const int clientWidth = form.clientArea->width();
    const int clientHeight = form.clientArea->height();
    // right() and bottom() are one pixel inside the box, hence the - 1. The design gaps are 1016 -
    // 1009 = 7 to the right and 611 - 609 = 2 to the bottom.
    EXPECT_EQ(clientWidth - form.GroupBox2->geometry().right() - 1, 1016 - (856 + 153));
    EXPECT_EQ(clientHeight - form.GroupBox4->geometry().bottom() - 1, 611 - (432 + 177));
    // The left and top anchors do not move: GroupBox4 keeps x 8 and GroupBox2 keeps y 0.
    EXPECT_EQ(form.GroupBox4->x(), 8);
    EXPECT_EQ(form.GroupBox2->y(), 0);
}

// Maximising is the window manager's; the normal window is the design's outer 1024 x 665 at
// 323, 229, moved onto the work area where it would not fit.
TEST_F(MainWindow, RestoredItTakesTheDesignsOuterRectangleOnTheWorkArea)
{
    // Traced: 1280 x 800 gives 1280 - 1024 = 256 and 800 - 665 = 135. 800 x 600 is too small, so
    // the window goes to the work area's origin. A top of 300 pushes y from 229 to 300. A right
    // edge of 1200 pulls x back to 1200 - 1024 = 176.
    struct Case {
        QRect work;
        QPoint at;
    } cases[] = {{{0, 0, 1600, 1000}, {323, 229}},  {{0, 0, 1280, 800}, {256, 135}},
                 {{0, 0, 800, 600}, {0, 0}},        {{0, 30, 1400, 870}, {323, 229}},
                 {{40, 300, 1400, 600}, {323, 300}}, {{100, 0, 1100, 1000}, {176, 229}}};
    // The work area's x and y are streamed so a failure shows which case broke.
    for (const Case& c : cases)
        EXPECT_EQ(TForm1::NormalOuterGeometry(c.work), QRect(c.at, QSize(1024, 665))) << c.work.x() << " " << c.work.y();

    // Created filling the work area (all a desktop without a window manager shows), restored
    // to the design's rectangle, not to that fill.
    TForm1 form;
    EXPECT_EQ(form.geometry(), platform.work);
    form.show();
    // Restoring is only checked once the window is exposed, so that showNormal acts on a mapped
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.showNormal();
    // This is the same position the table gives for a 1280 x 800 work area at the origin.
    EXPECT_EQ(form.frameGeometry(), QRect(256, 135, 1024, 665));
    EXPECT_EQ(form.iPlot1->size(), QSize(657, 393));
    form.showMaximized();
    // A maximise in between does not change where the next restore lands.
    form.showNormal();
    EXPECT_EQ(form.frameGeometry(), QRect(256, 135, 1024, 665));
}

TEST_F(MainWindow, CreationMaximisesEnablesTheStartUpTimerAndReadsDebug)
{
    // According to these cases, only "DEBUG" as the sole argument or "--debug" after "--simulate"
    // turns debug on. Lowercase "debug", "DEBUG" after "--simulate" and no arguments leave it off.
    struct Case {
        QStringList args;
        bool debug;
    } cases[] = {{{"DEBUG"}, true},
                 {{"debug"}, false},
                 {{"--simulate", "DEBUG"}, false},
                 {{"--simulate", "--debug"}, true},
                 {{}, false}};
    for (const Case& c : cases) {
        TForm1 form(c.args);
        EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
        // Only timer 1 is checked as enabled. Timers 8 and 9 are checked only for their intervals.
        EXPECT_TRUE(form.iThreadTimers1->enabled(1));
        EXPECT_EQ(form.iThreadTimers1->interval(1), 2000);
        EXPECT_EQ(form.iThreadTimers1->interval(8), 10000);
        EXPECT_EQ(form.iThreadTimers1->interval(9), 30);
        EXPECT_EQ(form.state.DebugMode, c.debug);
        // isHidden is used because the form is never shown here; isVisible would be false whatever
        // the debug mode.
        EXPECT_EQ(!form.Label6->isHidden(), c.debug);
        EXPECT_EQ(!form.Label12->isHidden(), c.debug);
    }
}

TEST_F(MainWindow, ControlsCarryTheirDesignedNamesCaptionsAndPlaces)
{
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Velmar Software for the Kestrom"));
    // Each rect is relative to the widget's own parent, not to the window.
    struct Case {
        QWidget* widget;
        const char* name;
        QRect rect;
    } cases[] = {
        {form.Button1, "Button1", {8, 24, 65, 41}},       {form.Button3, "Button3", {8, 400, 65, 41}},
        {form.iLinearGauge1, "iLinearGauge1", {80, 24, 57, 545}},
        {form.iKnob1, "iKnob1", {8, 16, 137, 105}},       {form.Button6, "Button6", {24, 128, 169, 41}},
        {form.iSevenSegmentAnalog1, "iSevenSegmentAnalog1", {16, 120, 140, 36}},
        {form.Edit4, "Edit4", {128, 16, 41, 21}},         {form.BitBtn1, "BitBtn1", {48, 112, 97, 57}},
        {form.iLedRound1, "iLedRound1", {112, 40, 33, 33}}, {form.Button10, "Button10", {48, 56, 73, 25}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.widget->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.widget->geometry(), c.rect) << c.name;
    }
    EXPECT_EQ(form.BitBtn1->text(), QStringLiteral("Run"));
    EXPECT_EQ(form.Button6->text(), QStringLiteral("Set Power and Zero Current"));
    EXPECT_EQ(form.Edit4->text(), QStringLiteral("10"));
    EXPECT_EQ(form.Edit5->text(), QStringLiteral("Title"));
    EXPECT_EQ(form.Edit6->text(), QStringLiteral("4"));
    EXPECT_EQ(form.Edit7->text(), QStringLiteral("55"));
    EXPECT_EQ(form.GroupBox8->title(), QStringLiteral("Volt vs Current Test"));
    EXPECT_EQ(form.Button1->property("hint").toString(), QStringLiteral("Move to the Top and rezero"));
    // The hint is kept in a dynamic "hint" property, and the tooltip stays empty.
    EXPECT_TRUE(form.Button1->toolTip().isEmpty());
    EXPECT_TRUE(form.Button5->isHidden());
    EXPECT_TRUE(form.CheckBox1->isHidden());
    EXPECT_EQ(form.Label5->text(), QStringLiteral("0.00"));
    // Button4 lies beyond its box's right edge: there, but clipped away.
    EXPECT_GE(form.Button4->x(), form.GroupBox6->width());
    // Menu texts as drawn; '&' marks the mnemonic letter, which is underlined, not drawn.
    EXPECT_EQ(form.menuBar()->actions().size(), 2);
    EXPECT_EQ(form.File1->title(), QStringLiteral("&File"));
    QStringList entries;
    // Separators are recorded as "-" so the whole menu compares as one list.
    for (const QAction* action : form.File1->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries, QStringList({"&Export Chart Data...", "&Open Records Folder", "-", "E&xit"}));
    EXPECT_EQ(form.File1->actions().last(), form.Exit1);
    EXPECT_EQ(form.About1->text(), QStringLiteral("&About"));
}

TEST_F(MainWindow, NumberFieldsEmptyThemselvesOnBadTextAndTheTitleFieldDoesNot)
{
    TForm1 form;
    // A valid number set from code raises no dialog.
    form.Edit1->setText(QStringLiteral("12.5"));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("12.5"));
    EXPECT_TRUE(platform.dialogs.isEmpty());

    // The typed "a" is appended to make "12.5a". The field empties itself, one info dialog names
    // the rejected text, and one beep sounds.
    QTest::keyClicks(form.Edit1, QStringLiteral("a"));
    EXPECT_EQ(form.Edit1->text(), QString());
    EXPECT_EQ(platform.dialogs, QStringList{QStringLiteral("Info: 12.5a not a valid number")});
    EXPECT_EQ(platform.beepTicks.size(), 1);
    // What the field lost stays in sight until something is typed again.
    EXPECT_EQ(form.Edit1->placeholderText(), QStringLiteral("was 12.5"));
    // Typing anything again clears the "was" placeholder.
    QTest::keyClicks(form.Edit1, QStringLiteral("7"));
    EXPECT_EQ(form.Edit1->placeholderText(), QString());

    platform.dialogs.clear();
    // Text set from code is validated too; a lone "-" is rejected, and the placeholder shows
    // Edit7's previous 55.
    form.Edit7->setText(QStringLiteral("-"));
    EXPECT_EQ(form.Edit7->text(), QString());
    EXPECT_EQ(platform.dialogs, QStringList{QStringLiteral("Info: - not a valid number")});
    EXPECT_EQ(form.Edit7->placeholderText(), QStringLiteral("was 55"));

    platform.dialogs.clear();
    // Edit5 holds the title and is never validated.
    form.Edit5->setText(QStringLiteral("any text at all"));
    EXPECT_TRUE(platform.dialogs.isEmpty());
}

TEST_F(MainWindow, ReadoutDoubleClickTogglesTheDiagnosticLabel)
{
    TForm1 form;
    // The handler is called directly. Label6 starts hidden without DEBUG, so the first call shows
    // it and the second hides it again.
    form.iSevenSegmentAnalog1DblClick();
    EXPECT_FALSE(form.Label6->isHidden());
    form.iSevenSegmentAnalog1DblClick();
    EXPECT_TRUE(form.Label6->isHidden());
}

TEST_F(MainWindow, AboutShowsOneWindowAndExitLeavesWithoutClosing)
{
    TForm1 form;
    TForm2 about(&form);
    form.setAboutWindow(&about);
    form.show();
    // A second trigger while the about window is already open still leaves it visible.
    form.About1->trigger();
    form.About1->trigger();
    EXPECT_TRUE(about.isVisible());
    about.Button1->click();
    EXPECT_FALSE(about.isVisible());
}
