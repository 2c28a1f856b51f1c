#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace velmar {

// One choice a notification offers (a button on it, where the desktop draws them): its label
// and what picking it does, called on the window's thread from the event loop.
struct NotificationAction {
    QString label;
    std::function<void()> invoked;
};

// What a desktop notification says: a summary line, a body under it, and the actions it offers.
struct DesktopNotification {
    QString summary;
    QString body;
    QList<NotificationAction> actions;
};

namespace detail {
class NotificationActionListener;
}

// Desktop notifications: through the freedesktop notification service on the session bus,
// else as a message of an icon in the system tray (one icon, shown from the first message on;
// a click on the message picks its first action).
class DesktopNotifier {
public:
    // On the D-Bus connection of that name (one the caller opened), or the session bus.
    explicit DesktopNotifier(QString busConnection = {});
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // Shows the notification. Returns false, having done nothing, where the desktop offers
    // neither way. Never waits for the notification to be shown.
    bool show(const DesktopNotification& notification);
    bool show(const QString& summary, const QString& body) { return show({summary, body, {}}); }

private:
    QString busConnection_;
    QPointer<QSystemTrayIcon> tray_;
    // Hears which action the operator picked, and keeps the actions of the notifications still
    // on the desktop.
    std::unique_ptr<detail::NotificationActionListener> listener_;
};

}  // namespace velmar
