#include "platform/desktop_notification.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QVariantMap>

#include <deque>
#include <utility>

namespace velmar {

namespace {

const QString NotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationPath = QStringLiteral("/org/freedesktop/Notifications");

bool notificationServiceAvailable(QDBusConnection& bus)
{
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon)
        return false;
    // A notification daemon that the bus starts on demand is not registered until then.
    return daemon->isServiceRegistered(NotificationService).value()
           || daemon->activatableServiceNames().value().contains(NotificationService);
}

void pick(const QList<NotificationAction>& actions, int index)
{
    if (index >= 0 && index < actions.size() && actions[index].invoked)
        actions[index].invoked();
}

}  // namespace

namespace detail {

class NotificationActionListener : public QObject {
    Q_OBJECT
public:
    // Notifications a server keeps (some keep them in a list for days) hold their actions here
    // until they are closed; a server that never says so cannot make the list grow without end.
    static constexpr std::size_t KeptNotifications = 32;

    void keep(uint id, QList<NotificationAction> actions)
    {
        kept_.emplace_back(id, std::move(actions));
        if (kept_.size() > KeptNotifications)
            kept_.pop_front();
    }
    // The bus's signals are heard from the first notification with actions on.
    void listenOn(QDBusConnection& bus)
    {
        if (listening_)
            return;
        listening_ = bus.connect(NotificationService, NotificationPath, NotificationService,
                                 QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
        bus.connect(NotificationService, NotificationPath, NotificationService,
                    QStringLiteral("NotificationClosed"), this, SLOT(notificationClosed(uint, uint)));
    }

    QList<NotificationAction> trayActions;

public slots:
    void actionInvoked(uint id, const QString& key)
    {
        bool number = false;
        const int index = key.toInt(&number);
        for (const auto& [keptId, actions] : kept_) {
            if (keptId == id && number) {
                // A copy: what the action does may notify again, which changes the list.
                const QList<NotificationAction> chosen = actions;
                pick(chosen, index);
                return;
            }
        }
    }
    void notificationClosed(uint id, uint /*reason*/)
    {
        std::erase_if(kept_, [id](const auto& kept) { return kept.first == id; });
    }
    void trayMessageClicked()
    {
        const QList<NotificationAction> chosen = std::exchange(trayActions, {});
        pick(chosen, 0);
    }

private:
    std::deque<std::pair<uint, QList<NotificationAction>>> kept_;
    bool listening_ = false;
};

}  // namespace detail

DesktopNotifier::DesktopNotifier(QString busConnection)
    : busConnection_(std::move(busConnection)), listener_(std::make_unique<detail::NotificationActionListener>())
{
}

DesktopNotifier::~DesktopNotifier() = default;

bool DesktopNotifier::show(const DesktopNotification& notification)
{
    // The session bus is looked up on the first notification, not when the program starts.
    QDBusConnection bus = busConnection_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(busConnection_);
    if (notificationServiceAvailable(bus)) {
        QDBusMessage notify = QDBusMessage::createMethodCall(NotificationService, NotificationPath, NotificationService,
                                                             QStringLiteral("Notify"));
        // The desktop entry names the program to the desktop (its notification settings, its
        // icon beside the message); the icon is installed under the entry's name.
        const QString entry = QGuiApplication::desktopFileName();
        QVariantMap hints;
        if (!entry.isEmpty())
            hints.insert(QStringLiteral("desktop-entry"), entry);
        const QString icon = entry.isEmpty() ? QStringLiteral("dialog-information") : entry;
        // Each action as a key and its label; the key is its place in the list.
        QStringList actions;
        for (qsizetype i = 0; i < notification.actions.size(); ++i)
            actions << QString::number(i) << notification.actions[i].label;
        // application, replaces id, icon, summary, body, actions, hints, time-out (server's)
        notify << QCoreApplication::applicationName() << 0u << icon << notification.summary << notification.body
               << actions << hints << -1;
        // Sent without waiting for the reply: a slow notification daemon must not hold the
        // window's thread, which also runs the instrument.
        if (notification.actions.isEmpty())
            return bus.send(notify);
        // The reply names the notification, which the action the operator picks refers to.
        listener_->listenOn(bus);
        const QDBusPendingCall call = bus.asyncCall(notify);
        if (call.isFinished() && call.isError())
            return false;
        auto* watcher = new QDBusPendingCallWatcher(call, listener_.get());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, listener_.get(),
                         [listener = listener_.get(), kept = notification.actions](QDBusPendingCallWatcher* answer) {
                             const QDBusPendingReply<uint> id = *answer;
                             if (!id.isError())
                                 listener->keep(id.value(), kept);
                             answer->deleteLater();
                         });
        return true;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QSystemTrayIcon::isSystemTrayAvailable()
        && QSystemTrayIcon::supportsMessages()) {
        if (!tray_) {
            QIcon icon = QApplication::windowIcon();
            if (icon.isNull())
                icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
            tray_ = new QSystemTrayIcon(icon, QCoreApplication::instance());
            QObject::connect(tray_, &QSystemTrayIcon::messageClicked, listener_.get(),
                             &detail::NotificationActionListener::trayMessageClicked);
        }
        // A tray message has no buttons: a click on it picks the first action of the latest.
        listener_->trayActions = notification.actions;
        tray_->show();
        tray_->showMessage(notification.summary, notification.body);
        return true;
    }
    return false;
}

}  // namespace velmar

#include "desktop_notification.moc"
