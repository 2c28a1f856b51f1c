/*
 * Tests DesktopNotifier against a fake freedesktop notification daemon served on a private session
 * bus that each test starts from dbus-daemon. FakeNotificationDaemon records every Notify call it
 * receives, and BusWithDaemon owns the bus process, a named connection to it and the registered
 * fake. Through that connection it can also emit the daemon's ActionInvoked and NotificationClosed
 * signals. The notifier is handed the connection's name, so it talks only to that bus. The tests
 * check three things: with neither a bus nor a tray, show reports failure; the call carries the
 * desktop entry as both hint and icon; picked actions run their callbacks.
 */
#include "platform/desktop_notification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// A notification daemon as the desktop runs one: the freedesktop interface on the bus.
class FakeNotificationDaemon : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Parallel lists, one entry per Notify call in call order. Index i of received, icons, entries
    // and actionLists all describe the same call.
    QStringList received;
    QStringList icons, entries;
    QList<QStringList> actionLists;

public slots:
    uint Notify(const QString& application, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(replaces);
        Q_UNUSED(timeout);
        received << application + QStringLiteral(" | ") + summary + QStringLiteral(" | ") + body;
        icons << icon;
        entries << hints.value(QStringLiteral("desktop-entry")).toString();
        actionLists << actions;
        // Returns the count after appending, so ids start at 1 and follow call order. The first
        // notification gets id 1 and the second gets id 2, which the pick table below depends on.
        return uint(received.size());
    }
};

// A private bus with a notification daemon on it, for as long as the object lives.
class BusWithDaemon {
public:
    BusWithDaemon()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        // With --print-address=1 the daemon writes its bus address to stdout, and that address is
        // read back as the first line below.
        bus_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // On any failure the constructor returns early with running_ still false, and the test
        // then skips.
        if (!bus_.waitForStarted(5000) || !bus_.waitForReadyRead(5000))
            return;
        const QString address = QString::fromUtf8(bus_.readLine()).trimmed();
        QDBusConnection connection = QDBusConnection::connectToBus(address, Name);
        // Running only if the connection is up and both the object and the well-known service name
        // were registered.
        running_ = connection.isConnected()
                   && connection.registerObject(Path, &fake, QDBusConnection::ExportAllSlots)
                   && connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~BusWithDaemon()
    {
        // Runs before the members are destroyed, so the connection is gone before fake, the object
        // it exports, is destroyed.
        QDBusConnection::disconnectFromBus(Name);
        bus_.kill();
        bus_.waitForFinished(5000);
    }
    bool running() const { return running_; }
    // The daemon says the operator picked the action `key` of notification `id`.
    void pick(uint id, const QString& key)
    {
        QDBusMessage signal = QDBusMessage::createSignal(Path, QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << key;
        QDBusConnection(Name).send(signal);
    }
    void close(uint id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(Path, QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("NotificationClosed"));
        // In the freedesktop notification spec, close reason 2 means the user dismissed it.
        signal << id << 2u;
        QDBusConnection(Name).send(signal);
    }

    static inline const QString Name = QStringLiteral("with-daemon");
    static inline const QString Path = QStringLiteral("/org/freedesktop/Notifications");
    // Public so tests can read what the daemon received.
    FakeNotificationDaemon fake;

private:
    QProcess bus_;
    bool running_ = false;
};

}  // namespace

// No bus to reach and (on the offscreen platform) no system tray: nothing is shown and
// nothing fails.
TEST(DesktopNotifier, NothingWhereTheDesktopHasNeitherWay)
{
    // Registers a connection named "nowhere" that cannot connect, because the socket path does not
    // exist. The notifier looks its bus up by that name.
    QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/velmar-bus"), QStringLiteral("nowhere"));
    DesktopNotifier notifier(QStringLiteral("nowhere"));
    EXPECT_FALSE(notifier.show(QStringLiteral("Velmar"), QStringLiteral("Finished after 0:01: stopped by the operator")));
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

// On a bus of the test's own with a notification daemon on it, the notification reaches the
// daemon in the freedesktop call's form, naming the program's desktop entry and its icon.
TEST(DesktopNotifier, ReachesTheNotificationServiceOnTheBus)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "no dbus-daemon to run a bus";
    QProcess bus;
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    {
        // The inner scope destroys the connection's users and fake before the named connection is
        // dropped and the bus is killed.
        QDBusConnection connection = QDBusConnection::connectToBus(address, QStringLiteral("private"));
        ASSERT_TRUE(connection.isConnected());
        FakeNotificationDaemon fake;
        ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                              QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.Notifications")));

        const QString entryBefore = QGuiApplication::desktopFileName();
        // A known desktop file name, so the desktop-entry hint and icon sent by the notifier can
        // be compared. The previous name is restored afterwards.
        QGuiApplication::setDesktopFileName(QStringLiteral("org.example.velmar-test"));
        DesktopNotifier notifier(QStringLiteral("private"));
        EXPECT_TRUE(notifier.show(QStringLiteral("Velmar"), QStringLiteral("Finished after 12:34: minimum current reached")));
        QTRY_COMPARE_WITH_TIMEOUT(fake.received.size(), 1, 5000);
        // Only summary and body are checked; the application name ahead of them is whatever the
        // notifier sends.
        EXPECT_TRUE(fake.received.value(0).endsWith(
            QStringLiteral(" | Velmar | Finished after 12:34: minimum current reached")));
        EXPECT_EQ(fake.entries.value(0), QStringLiteral("org.example.velmar-test"));
        EXPECT_EQ(fake.icons.value(0), QStringLiteral("org.example.velmar-test"));
        QGuiApplication::setDesktopFileName(entryBefore);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("private"));
    bus.kill();
    bus.waitForFinished(5000);
}

// The actions go to the daemon as key and label; the one the operator picks is done, on the
// window's thread, once; a closed notification's actions are forgotten.
TEST(DesktopNotifier, DoesTheActionTheOperatorPicks)
{
    BusWithDaemon bus;
    if (!bus.running())
        GTEST_SKIP() << "no dbus-daemon to run a bus";
    DesktopNotifier notifier(BusWithDaemon::Name);
    QStringList done;
    // Each notification gets two actions; the first captures record by value, so each
    // notification's Open Record reports its own record.
    const auto notification = [&done](const QString& record) {
        return DesktopNotification{QStringLiteral("Polish run finished"), QStringLiteral("Record: ") + record,
                                   {{QStringLiteral("Open Record"), [&done, record] { done << record; }},
                                    {QStringLiteral("Other"), [&done] { done << QStringLiteral("other"); }}}};
    };
    ASSERT_TRUE(notifier.show(notification(QStringLiteral("first"))));
    ASSERT_TRUE(notifier.show(notification(QStringLiteral("second"))));
    QTRY_COMPARE_WITH_TIMEOUT(bus.fake.actionLists.size(), 2, 5000);
    // Actions go out flattened as key then label, with the key being the action's index: "0" is
    // Open Record and "1" is Other.
    EXPECT_EQ(bus.fake.actionLists[0],
              QStringList({QStringLiteral("0"), QStringLiteral("Open Record"), QStringLiteral("1"), QStringLiteral("Other")}));

    // One row per signal: the notification id, the action key and the whole done list expected
    // afterwards. Id 2 with key "0" runs the second notification's Open Record and yields
    // "second". Id 1 with key "1" adds "other", and id 1 with key "0" adds "first". The last two
    // rows leave the list unchanged.
    struct Pick {
        uint id;
        const char* key;
        QStringList doneAfter;
    } picks[] = {
        {2, "0", {QStringLiteral("second")}},
        {1, "1", {QStringLiteral("second"), QStringLiteral("other")}},
        {1, "0", {QStringLiteral("second"), QStringLiteral("other"), QStringLiteral("first")}},
        {7, "0", {QStringLiteral("second"), QStringLiteral("other"), QStringLiteral("first")}},  // not ours
        {2, "9", {QStringLiteral("second"), QStringLiteral("other"), QStringLiteral("first")}},  // no such action
    };
    // The notifier has the ids once the daemon's answers are back.
    QTest::qWait(200);
    // Each signal arrives asynchronously, so the comparison retries until the callback has run or
    // five seconds pass.
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.key);
        bus.pick(p.id, QLatin1String(p.key));
        QTRY_COMPARE_WITH_TIMEOUT(done, p.doneAfter, 5000);
    }
    // Notification 2 is closed, and then its first action is picked again.
    bus.close(2);
    QTest::qWait(200);
    bus.pick(2, QStringLiteral("0"));
    QTest::qWait(200);
    // Still three entries: the pick after the close ran nothing.
    EXPECT_EQ(done.size(), 3);
}

#include "desktop_notification_test.moc"
