#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QTimer;
class QWidget;

namespace velmar {

// What assistive technology reads from an instrument control that has no text of its own: its
// role, a number within bounds, the words a screen reader speaks for it ("12 volts") and, for a
// control the operator sets, how to set it and by how much a key moves it.
struct InstrumentReading {
    QAccessible::Role role = QAccessible::Indicator;
    std::function<double()> value = {};
    std::function<double()> minimum = {};
    std::function<double()> maximum = {};
    std::function<QString()> spoken = {};
    // Empty: the control only shows a value (read-only to assistive technology as well).
    std::function<void(double)> set = {};
    double step = 0;
};

// From now on assistive technology reads `widget` through `reading` (role, value interface,
// spoken value), in place of the plain interface Qt makes for an unknown widget.
void describeInstrument(QWidget* widget, InstrumentReading reading);

// Keeps the accessibility bus to what a person can follow. Nothing is sent while no assistive
// technology listens, and nothing for a control that cannot be seen.
//
// - A value control announces a change of its value at most once per `intervalMs` (0: every
//   change, for the controls the operator turns); changes between two announcements end in one
//   announcement of the latest value.
// - A label announces its text as a name change, but its text is read at most once per
//   LabelIntervalMs and only while it shows: the diagnostic labels are rewritten with every
//   frame, mostly hidden. A label is named by a copy of its text, kept current while it shows
//   (so Qt's own announcement of every new text stays silent) and brought up to date the moment
//   it is shown.
class AccessibilityAnnouncer : public QObject, private QAccessible::ActivationObserver {
    Q_OBJECT
public:
    static constexpr int LabelIntervalMs = 1000;

    explicit AccessibilityAnnouncer(QObject* parent = nullptr);
    ~AccessibilityAnnouncer() override;

    // `changed` is the control's signal that its value changed.
    template <typename Widget, typename Signal>
    void watchValue(Widget* widget, Signal changed, int intervalMs)
    {
        const int index = addValue(widget, intervalMs);
        connect(widget, changed, this, [this, index] { valueChanged(index); });
    }
    // Every label under `root` that has no accessible name of its own.
    void watchLabels(QWidget* root);

    // Brings every shown label's name up to its text now (the timer does it once a second).
    void refreshLabels();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watched {
        QPointer<QWidget> widget;
        int intervalMs;
        std::uint32_t lastTick = 0;
        bool announced = false;
        bool pending = false;
    };
    int addValue(QWidget* widget, int intervalMs);
    void valueChanged(int index);
    void announce(Watched& watched);
    void accessibilityActiveChanged(bool active) override;
    void refreshLabel(QLabel* label);

    QList<Watched> values_;
    QList<QPointer<QLabel>> labels_;
    QTimer* labelTimer_;
};

}  // namespace velmar
