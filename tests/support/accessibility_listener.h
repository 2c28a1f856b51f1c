#pragma once

// What a screen reader on the desktop's accessibility bus would receive: the platform's
// accessibility switched on, as the bus does when a reader starts, and every event the program
// raises recorded with whether its control could be seen at the time. Off again when it goes.
// Reaches Qt's platform layer (private headers, Qt6::GuiPrivate): no public call turns the
// platform's accessibility on, and without it Qt drops every event before any handler.

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>

namespace velmar::test {

class AccessibilityListener {
public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
        bool visible;  // a widget shown on screen when it was raised
        QVariant value;  // a value change's value
    };

    AccessibilityListener()
    {
        current() = this;
        previous_ = QAccessible::installUpdateHandler(&record);
        if (QPlatformAccessibility* a = QGuiApplicationPrivate::platformIntegration()->accessibility())
            a->setActive(true);
    }
    ~AccessibilityListener()
    {
        if (QPlatformAccessibility* a = QGuiApplicationPrivate::platformIntegration()->accessibility())
            a->setActive(false);
        QAccessible::installUpdateHandler(previous_);
        current() = nullptr;
    }
    AccessibilityListener(const AccessibilityListener&) = delete;
    AccessibilityListener& operator=(const AccessibilityListener&) = delete;

    bool listening() const { return QAccessible::isActive(); }

    // Events of `type` (of `object`, when given).
    qsizetype count(QAccessible::Event type, const QObject* object = nullptr) const
    {
        return std::count_if(events.begin(), events.end(), [&](const Event& e) {
            return e.type == type && (!object || e.object == object);
        });
    }
    qsizetype countFromHidden() const
    {
        return std::count_if(events.begin(), events.end(), [](const Event& e) { return !e.visible; });
    }

    QList<Event> events;

private:
    static AccessibilityListener*& current()
    {
        static AccessibilityListener* listener = nullptr;
        return listener;
    }
    static void record(QAccessibleEvent* event)
    {
        AccessibilityListener* self = current();
        if (!self)
            return;
        auto* widget = qobject_cast<QWidget*>(event->object());
        QVariant value;
        if (event->type() == QAccessible::ValueChanged)
            value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
        // A hide is raised by a control that was in sight until then.
        const bool visible = !widget || widget->isVisible() || event->type() == QAccessible::ObjectHide;
        self->events.push_back({event->type(), event->object(), visible, value});
    }

    QAccessible::UpdateHandler previous_ = nullptr;
};

}  // namespace velmar::test
