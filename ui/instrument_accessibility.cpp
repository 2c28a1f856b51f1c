#include "ui/instrument_accessibility.h"

#include "platform/platform_services.h"
#include "ui/keyboard_access.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace velmar {
namespace {

class InstrumentAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    InstrumentAccessible(QWidget* widget, InstrumentReading reading)
        : QAccessibleWidget(widget, reading.role), reading_(std::move(reading))
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text which) const override
    {
        if (which == QAccessible::Value)
            return reading_.spoken();
        return QAccessibleWidget::text(which);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = !reading_.set;
        return s;
    }

    QVariant currentValue() const override { return reading_.value(); }
    QVariant minimumValue() const override { return reading_.minimum(); }
    QVariant maximumValue() const override { return reading_.maximum(); }
    QVariant minimumStepSize() const override { return reading_.step; }
    void setCurrentValue(const QVariant& value) override
    {
        // A reader that sets a shown-only value is refused, as the mouse is.
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (reading_.set && ok && widget()->isEnabled())
            reading_.set(v);
    }

private:
    InstrumentReading reading_;
};

// The name a watched label goes by: its text, or a blank for none, for an empty name would let
// Qt announce every new text again.
QString labelName(const QLabel* label)
{
    return label->text().isEmpty() ? QStringLiteral(" ") : label->text();
}

}  // namespace

void describeInstrument(QWidget* widget, InstrumentReading reading)
{
    replaceAccessible(widget, new InstrumentAccessible(widget, std::move(reading)));
}

AccessibilityAnnouncer::AccessibilityAnnouncer(QObject* parent) : QObject(parent), labelTimer_(new QTimer(this))
{
    labelTimer_->setInterval(LabelIntervalMs);
    connect(labelTimer_, &QTimer::timeout, this, &AccessibilityAnnouncer::refreshLabels);
    QAccessible::installActivationObserver(this);
    accessibilityActiveChanged(QAccessible::isActive());
}

AccessibilityAnnouncer::~AccessibilityAnnouncer()
{
    QAccessible::removeActivationObserver(this);
}

void AccessibilityAnnouncer::accessibilityActiveChanged(bool active)
{
    // Without a listener the labels are left alone: no timer wakes the program for nobody.
    if (active) {
        labelTimer_->start();
        refreshLabels();
    } else {
        labelTimer_->stop();
    }
}

int AccessibilityAnnouncer::addValue(QWidget* widget, int intervalMs)
{
    values_.push_back({widget, intervalMs});
    return static_cast<int>(values_.size()) - 1;
}

void AccessibilityAnnouncer::valueChanged(int index)
{
    // The poll cycle comes here with every frame: with nobody listening, or the control out of
    // sight, that is one test and back.
    if (!QAccessible::isActive())
        return;
    Watched& w = values_[index];
    if (w.pending || !w.widget || !w.widget->isVisible())
        return;
    const std::uint32_t now = platform().tickCount();
    const std::uint32_t since = now - w.lastTick;
    if (!w.announced || since >= static_cast<std::uint32_t>(w.intervalMs)) {
        announce(w);
        return;
    }
    // Too soon after the last one: the value as it is then, once the interval is over.
    w.pending = true;
    const int wait = static_cast<int>(platform().wallMsForTicks(w.intervalMs - since));
    QTimer::singleShot(wait, this, [this, index] {
        Watched& later = values_[index];
        later.pending = false;
        if (later.widget && later.widget->isVisible() && QAccessible::isActive())
            announce(later);
    });
}

void AccessibilityAnnouncer::announce(Watched& watched)
{
    watched.lastTick = platform().tickCount();
    watched.announced = true;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(watched.widget);
    QAccessibleValueInterface* value = accessible ? accessible->valueInterface() : nullptr;
    if (!value)
        return;
    QAccessibleValueChangeEvent event(watched.widget, value->currentValue());
    QAccessible::updateAccessibility(&event);
}

void AccessibilityAnnouncer::watchLabels(QWidget* root)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->accessibleName().isEmpty())
            continue;
        // Named from here on: Qt then no longer announces each new text by itself.
        label->setAccessibleName(labelName(label));
        label->installEventFilter(this);
        labels_.push_back(label);
    }
}

void AccessibilityAnnouncer::refreshLabel(QLabel* label)
{
    // setAccessibleName announces the change itself.
    if (label && label->isVisible() && label->accessibleName() != labelName(label))
        label->setAccessibleName(labelName(label));
}

void AccessibilityAnnouncer::refreshLabels()
{
    for (const QPointer<QLabel>& label : std::as_const(labels_))
        refreshLabel(label);
}

bool AccessibilityAnnouncer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        refreshLabel(static_cast<QLabel*>(watched));
    return QObject::eventFilter(watched, event);
}

}  // namespace velmar
