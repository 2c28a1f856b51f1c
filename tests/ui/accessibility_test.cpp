/*
 * Checks what assistive technology gets from the main window and the about window. It covers the
 * role, name and description of each control, the value interface of the dials, gauges and
 * displays, how often change notifications reach the accessibility bus, and how wide and how
 * contrasting the keyboard focus ring is on push buttons. Each test builds its own TForm1 with no
 * instrument attached. Small helpers query Qt's accessibility interfaces, wait on the event loop
 * and compute a colour contrast ratio.
 */
#include "platform/named_colours.h"
#include "tests/support/accessibility_listener.h"
#include "tests/support/recording_platform.h"
#include "timers/tithreadtimers.h"
#include "ui/about_window.h"
#include "ui/main_window.h"
#include "widgets/dials/tiangulargauge.h"
#include "widgets/dials/tiknob.h"
#include "widgets/dials/tilineargauge.h"
#include "widgets/dials/tiswitchslider.h"
#include "widgets/displays/tiledround.h"
#include "widgets/displays/tisevensegmentanalog.h"
#include "widgets/plot/tiplot.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

struct Accessibility : ::testing::Test {
    // The fixture only keeps a RecordingPlatform alive for the length of each test; the windows
    // are built inside the tests themselves.
    test::RecordingPlatform platform;
};

QString accessibleText(QObject* object, QAccessible::Text which)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(which) : QStringLiteral("<none>");
}

QAccessible::Role accessibleRole(QObject* object)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    // NoRole stands in for a missing interface, so the role check fails cleanly rather than
    // crashing.
    return accessible ? accessible->role() : QAccessible::NoRole;
}

// The window on the screen, without its start-up sequence (no instrument here).
void showWithoutStartUp(TForm1& form)
{
    // Timer 1 is turned off before showing, so putting the window on screen starts no sequence
    // against an instrument that is not there.
    form.iThreadTimers1->setEnabled(1, false);
    form.show();
    form.activateWindow();
    // The wait's result is dropped; a test that depends on activation checks the active window
    // itself.
    static_cast<void>(QTest::qWaitForWindowActive(&form));
}

// Runs the event loop until `done` holds or `limitMs` have passed.
bool waitFor(const std::function<bool()>& done, int limitMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    // Polls in 20 ms steps. done is evaluated once more after the loop, so a condition that became
    // true during the last wait still counts even if the limit has passed.
    while (!done() && clock.elapsed() < limitMs)
        QTest::qWait(20);
    return done();
}

// Contrast ratio of two colours, as the accessibility guidelines define it.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        // Linearises an sRGB channel in the range 0 to 1: values up to 0.04045 are scaled
        // linearly, the rest follow the 2.4 power curve.
        const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking max over min makes the order of the two colours irrelevant, and the ratio always
    // comes out at 1 or more. White on black gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

TEST_F(Accessibility, EveryControlIsAnnouncedByItsCaptionOrRole)
{
    // The form is never shown in this test; the accessible interfaces are queried on the widgets
    // as constructed.
    TForm1 form;
    struct Case {
        QWidget* control;
        QAccessible::Role role;
        const char* name;
        const char* description;  // nullptr: any, as long as there is one
    } cases[] = {
        {form.Button1, QAccessible::Button, "Top", "Move to the Top and rezero"},
        {form.Button3, QAccessible::Button, "Electrolyte", "Move to the Electrolyte Position"},
        {form.BitBtn1, QAccessible::Button, "Run", "Starts or stops a polish run"},
        {form.Button6, QAccessible::Button, "Set Power and Zero Current", nullptr},
        {form.Button11, QAccessible::Button, "Power On", nullptr},
        {form.Edit1, QAccessible::EditableText, "Number Cycles", nullptr},
        {form.Edit5, QAccessible::EditableText, "Chart title", nullptr},
        {form.Edit6, QAccessible::EditableText, "Min", nullptr},
        {form.iKnob1, QAccessible::Dial, "Set-point", "Supply voltage set-point, 4 to 55 V"},
        {form.iSwitchSlider2, QAccessible::Slider, "Output", "AC or DC output"},
        {form.iSwitchSlider1, QAccessible::Slider, "Speed", nullptr},
        {form.iLinearGauge1, QAccessible::Slider, "Position gauge", nullptr},
        {form.iAngularGauge1, QAccessible::ProgressBar, "Current meter", nullptr},
        {form.iSevenSegmentAnalog1, QAccessible::StaticText, "Current", nullptr},
        {form.iLedRound1, QAccessible::StatusBar, "Polish", nullptr},
        {form.iPlot1, QAccessible::Chart, "Chart", nullptr},
        {form.Label5, QAccessible::StaticText, "0.00", "Position in mm"},
        {form.StaticText6, QAccessible::StaticText, "Cycles per Electrolyte:", ""},
    };
    for (const Case& c : cases) {
        const std::string id = c.control->objectName().toStdString();
        EXPECT_EQ(accessibleRole(c.control), c.role) << id;
        EXPECT_EQ(accessibleText(c.control, QAccessible::Name), QString::fromLatin1(c.name)) << id;
        const QString description = accessibleText(c.control, QAccessible::Description);
        // nullptr accepts any non-empty description, whereas an empty string, as for StaticText6,
        // requires the description to be empty.
        if (c.description) {
            EXPECT_EQ(description, QString::fromLatin1(c.description)) << id;
        } else {
            EXPECT_FALSE(description.isEmpty()) << id;
        }
    }

    // Nothing the operator can see is left unnamed, and every control says what it is for.
    for (QWidget* w : form.clientArea->findChildren<QWidget*>()) {
        QWidget* parent = w->parentWidget();
        // A widget counts as a control when it sits directly in the client area, in the status
        // band, or in a group box. Group boxes, the status band itself and hidden widgets are
        // skipped below.
        const bool control = parent == form.clientArea || parent == form.statusBand ||
                             qobject_cast<QGroupBox*>(parent) != nullptr;
        if (!control || w->isHidden() || w == form.statusBand || qobject_cast<QGroupBox*>(w))
            continue;
        const std::string id = w->objectName().toStdString();
        EXPECT_FALSE(accessibleText(w, QAccessible::Name).isEmpty()) << id;
        // Labels only need a name; every other control must also carry a description.
        if (!qobject_cast<QLabel*>(w)) {
            EXPECT_FALSE(accessibleText(w, QAccessible::Description).isEmpty()) << id;
        }
    }

    // The menu reads as drawn, without its mnemonic marks.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form.menuBar());
    ASSERT_NE(bar, nullptr);
    QStringList entries;
    // The entries are collected in order, so an extra, missing or reordered menu changes the list
    // and fails the comparison.
    for (int i = 0; i < bar->childCount(); ++i)
        entries << bar->child(i)->text(QAccessible::Name);
    EXPECT_EQ(entries, QStringList({"File", "About"}));
}

TEST_F(Accessibility, TheAboutWindowNamesItsPictureAndButtons)
{
    TForm1 form;
    // The about window is built with the main form as its parent, as the main program would give
    // it.
    TForm2 about(&form);
    EXPECT_EQ(accessibleText(about.Image1, QAccessible::Name), QStringLiteral("Logo"));
    EXPECT_EQ(accessibleText(about.Button1, QAccessible::Name), QStringLiteral("OK"));
    EXPECT_EQ(accessibleText(about.Button2, QAccessible::Description), QStringLiteral("Opens the maker's web site"));
}

TEST_F(Accessibility, InstrumentsTellTheirValueAndTheSettableOnesTakeOne)
{
    TForm1 form;
    struct Case {
        QWidget* control;
        std::function<void()> change;  // as the operator or the instrument changes it
        double value, minimum, maximum, step;
        const char* spoken;
        double setTo;  // through the value interface
        double afterSet;  // what the control then holds: a shown-only value keeps its own
    } cases[] = {
        {form.iKnob1, [&] { form.iKnob1->setPosition(12); }, 12, 4, 55, form.iKnob1->keyArrowStepSize(),
         "12.0 volts", 20, 20},
        {form.iSwitchSlider2, [&] { form.iSwitchSlider2->setPosition(0); }, 0, 0, 1, 1, "AC", 1, 1},
        {form.iSwitchSlider1, [&] { form.iSwitchSlider1->setPosition(1); }, 1, 0, 2, 1, "Medium", 2, 2},
        {form.iLinearGauge1, [&] { form.iLinearGauge1->setPosition(3.5); }, 3.5, 0, 20, 0,
         "3.50 millimetres", 7, 3.5},
        {form.iAngularGauge1, [&] { form.iAngularGauge1->setPosition(46.4); }, 46.4, 0, 500, 0,
         "46.4 milliamperes", 100, 46.4},
        {form.iSevenSegmentAnalog1, [&] { form.iSevenSegmentAnalog1->setValue(46.4); }, 46.4,
         -TiSevenSegmentAnalog::MaxValue, TiSevenSegmentAnalog::MaxValue, 0, "46.40 milliamperes", 1, 46.4},
        {form.iLedRound1, [&] { form.iLedRound1->setActive(true); }, 1, 0, 1, 0, "on", 0, 1},
    };
    for (const Case& c : cases) {
        const std::string id = c.control->objectName().toStdString();
        // The change runs before the interface is queried, so the value checks read the state set
        // here rather than a construction default.
        c.change();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(accessible, nullptr) << id;
        QAccessibleValueInterface* value = accessible->valueInterface();
        ASSERT_NE(value, nullptr) << id;
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), c.value) << id;
        EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), c.minimum) << id;
        EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), c.maximum) << id;
        EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), c.step) << id;
        EXPECT_EQ(accessible->text(QAccessible::Value), QString::fromLatin1(c.spoken)) << id;
        // Read-only must hold exactly when the step is zero. That means the linear gauge, angular
        // gauge, seven-segment readout and LED report read-only, while the knob and both switches
        // do not.
        EXPECT_EQ(accessible->state().readOnly, c.step == 0) << id;
        value->setCurrentValue(c.setTo);
        // A settable control takes the new value (the knob asked for 20 holds 20). A shown-only
        // one keeps its own (the linear gauge asked for 7 still holds 3.5).
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), c.afterSet) << id;
    }
}

TEST_F(Accessibility, TheBusCarriesOnlyWhatCanBeSeenAtAPaceAPersonCanFollow)
{
    TForm1 form;
    test::AccessibilityListener listener;
    // The listener has to be registered before the window shows. Its events are cleared
    // afterwards, so only what the frames cause is counted.
    ASSERT_TRUE(listener.listening());
    showWithoutStartUp(form);
    ASSERT_TRUE(form.Label7->isHidden());
    listener.events.clear();

    // The poll cycle's writes: hidden labels rewritten with every frame, the readout's value.
    for (int frame = 0; frame < 30; ++frame) {
        // All 30 frames run without returning to the event loop, as a burst of poll writes would.
        // Label7 stays hidden throughout, and no event may come from it.
        form.Label7->setText(QString::number(frame));
        form.Label12->setText(QString::number(frame));
        form.iSevenSegmentAnalog1->setValue(40 + frame);
        form.Label5->setText(QString::number(frame));
    }
    EXPECT_EQ(listener.countFromHidden(), 0);
    // Only the first readout change is announced during the burst; the label's text changes are
    // held back entirely.
    EXPECT_EQ(listener.count(QAccessible::ValueChanged, form.iSevenSegmentAnalog1), 1);
    EXPECT_EQ(listener.count(QAccessible::NameChanged, form.Label5), 0);
    // The pause ends in one announcement of the latest value and the label's latest text.
    EXPECT_TRUE(waitFor([&] {
        // waitFor gives the deferred announcements up to its default 5 s to arrive: one more value
        // and one label name.
        return listener.count(QAccessible::ValueChanged, form.iSevenSegmentAnalog1) == 2 &&
               listener.count(QAccessible::NameChanged, form.Label5) == 1;
    }));
    QList<double> announced;
    for (const auto& e : listener.events) {
        if (e.object == form.iSevenSegmentAnalog1 && e.type == QAccessible::ValueChanged)
            announced << e.value.toDouble();
    }
    // 40 is frame 0's value (40 + 0) and 69 is frame 29's (40 + 29). Only the first and the latest
    // are announced, nothing in between.
    EXPECT_EQ(announced, QList<double>({40, 69}));
    // The label is read with the last frame's text, "29".
    EXPECT_EQ(accessibleText(form.Label5, QAccessible::Name), QStringLiteral("29"));
    EXPECT_EQ(listener.countFromHidden(), 0);

    // What the operator turns is told at every step.
    listener.events.clear();
    for (double volts : {13.0, 14.0, 15.0})
        form.iKnob1->setPosition(volts);
    // The knob is something the operator turns, so unlike the readout each of the three positions
    // is announced at once.
    EXPECT_EQ(listener.count(QAccessible::ValueChanged, form.iKnob1), 3);

    // A label that shows is read as it is then, at once.
    form.Label6->setText(QStringLiteral("raw 123"));
    // Label6 is hidden, so changing its text announces nothing until the double-click shows it.
    // Then exactly one name change carries the text it shows.
    EXPECT_EQ(listener.count(QAccessible::NameChanged, form.Label6), 0);
    form.iSevenSegmentAnalog1DblClick();
    ASSERT_TRUE(form.Label6->isVisible());
    EXPECT_EQ(listener.count(QAccessible::NameChanged, form.Label6), 1);
    EXPECT_EQ(accessibleText(form.Label6, QAccessible::Name), form.Label6->text());
}

TEST_F(Accessibility, AButtonWithTheKeyboardFocusShowsATwoPixelRingThatStandsOut)
{
    TForm1 form;
    showWithoutStartUp(form);
    // Activation matters here: the focus-ring drawing depends on the window being active and on
    // the focus having moved by key.
    ASSERT_EQ(QApplication::activeWindow(), &form);
    // The ring is for the keyboard's focus: it shows once a key has moved the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (QPushButton* button : {form.Button6, form.Button1, form.BitBtn1}) {
        const std::string id = button->objectName().toStdString();
        // Moving the focus to the chart first means the plain grab shows the button without focus.
        // The two grabs then differ only by the focus drawing.
        form.iPlot1->setFocus(Qt::TabFocusReason);
        const QImage plain = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus()) << id;
        const QImage focused = button->grab().toImage();
        ASSERT_EQ(plain.size(), focused.size()) << id;

        // From the left edge to the middle and from the top edge to the middle: among the
        // pixels the focus changed, at least two in a row at 3:1 or more against the face.
        const auto ringWidth = [&](QPoint p, QPoint step, int steps) {
            int width = 0, widest = 0;
            for (int i = 0; i < steps; ++i, p += step) {
                const bool ring = plain.pixel(p) != focused.pixel(p) &&
                                  contrast(focused.pixelColor(p), colours::ButtonFace) >= 3.0;
                // Counts consecutive qualifying pixels; any failing pixel resets the run. For
                // ring, ring, plain, ring, widest ends at 2.
                width = ring ? width + 1 : 0;
                widest = std::max(widest, width);
            }
            return widest;
        };
        // Scans along the horizontal centre line from the left edge to the middle, then along the
        // vertical centre line from the top edge to the middle. The ring must be at least two
        // pixels thick on both paths.
        EXPECT_GE(ringWidth({0, plain.height() / 2}, {1, 0}, plain.width() / 2), 2) << id;
        EXPECT_GE(ringWidth({plain.width() / 2, 0}, {0, 1}, plain.height() / 2), 2) << id;
    }
}
