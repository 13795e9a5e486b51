// Widget alerts wait while a notification the user opened is being handled: a redirect
// is pending or messages are queued, and the application has the focus. Do-not-disturb
// holds them too; an alert that is raised counts as user activity.
#include "services/notifications/NotificationState.h"
#include "widgets/framework/WidgetAlerts.h"

#include <QSignalSpy>
#include <QtTest>

using namespace veltra;

class TestNotificationGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row sets the inputs of the gate and states whether setAlert must raise the alert.
    void alertRaisedOnlyWhenNothingHoldsIt_data() {
        QTest::addColumn<bool>("redirect");
        QTest::addColumn<int>("queued");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("doNotDisturb");
        QTest::addColumn<bool>("raised");

        QTest::newRow("nothing opened") << false << 0 << true << false << true;
        QTest::newRow("redirect pending, focused") << true << 0 << true << false << false;
        QTest::newRow("messages queued, focused") << false << 2 << true << false << false;
        QTest::newRow("redirect and queue, focused") << true << 1 << true << false << false;
        // Without the focus a pending redirect no longer holds alerts: the hold needs both an
        // opened notification and the focus.
        QTest::newRow("redirect pending, in the background") << true << 0 << false << false << true;
        QTest::newRow("messages queued, in the background") << false << 1 << false << false << true;
        QTest::newRow("nothing opened, in the background") << false << 0 << false << false << true;
        // Do-not-disturb holds the alert even though nothing was opened and the application is
        // focused.
        QTest::newRow("do not disturb") << false << 0 << true << true << false;
    }
    void alertRaisedOnlyWhenNothingHoldsIt() {
        QFETCH(bool, redirect);
        QFETCH(int, queued);
        QFETCH(bool, focused);
        QFETCH(bool, doNotDisturb);
        QFETCH(bool, raised);

        NotificationState notifications;
        if (redirect) notifications.setRedirect({"R1", "S1"});
        for (int i = 0; i < queued; ++i) notifications.enqueue({"popup", json::object{{"type", "Alarm"}}});
        notifications.setAppFocused(focused);
        // Precondition for the rows: hasClickedNotification is true exactly when the app is
        // focused and either a redirect is pending or at least one message is queued.
        QCOMPARE(notifications.hasClickedNotification(), focused && (redirect || queued > 0));

        int interactions = 0;
        // The gates are do-not-disturb, the opened-notification hold and a callback for user
        // activity; doNotDisturb is copied, the others capture by reference so they read the live
        // state on each call.
        WidgetAlertCenter alerts(nullptr, WidgetAlertGates{[=] { return doNotDisturb; },
                                                           [&] { return notifications.hasClickedNotification(); },
                                                           [&] { ++interactions; }});
        QSignalSpy changed(&alerts, &WidgetAlertCenter::alertChanged);
        // setAlert returns whether the alert was raised; only a raised alert emits alertChanged
        // once and counts as one user interaction.
        QCOMPARE(alerts.setAlert(WidgetAlert{"S1", false, false, {}, false}), raised);
        QCOMPARE(alerts.isActive(), raised);
        QCOMPARE(changed.count(), raised ? 1 : 0);
        QCOMPARE(interactions, raised ? 1 : 0);
    }

    // The gate opens again once the redirect is followed and the queue is taken, or when
    // the application loses the focus.
    void gateFollowsTheStateAsItChanges() {
        NotificationState notifications;
        QSignalSpy changed(&notifications, &NotificationState::changed);
        // Do-not-disturb and the activity callback are left empty; only the opened-notification
        // gate is tested.
        WidgetAlertCenter alerts(nullptr,
                                 WidgetAlertGates{{}, [&] { return notifications.hasClickedNotification(); }, {}});

        notifications.setRedirect({"R1", "S1"});
        notifications.enqueue({"popup", json::object{{"title", "Alarm"}}});
        notifications.enqueue({"background", json::object{{"title", "Doorbell"}}});
        QVERIFY(!alerts.setAlert(WidgetAlert{"S1", false, false, {}, false}));

        // Clearing the redirect alone keeps the hold because two messages are still queued.
        notifications.clearRedirect();
        QVERIFY(notifications.hasClickedNotification());
        // takeQueue returns the messages in the order they were enqueued and leaves the queue
        // empty.
        const std::vector<QueuedNotification> taken = notifications.takeQueue();
        QCOMPARE(taken.size(), std::size_t(2));
        QCOMPARE(taken.front().type, std::string("popup"));
        QCOMPARE(taken.back().type, std::string("background"));
        QVERIFY(notifications.queue().empty());
        QVERIFY(alerts.setAlert(WidgetAlert{"S1", false, false, {}, false}));

        // The active alert is cleared so the next setAlert is judged by the gate again.
        alerts.clearAlert();
        notifications.enqueue({"popup", json::object{}});
        QVERIFY(!alerts.setAlert(WidgetAlert{"S1", false, false, {}, false}));
        // Losing the focus opens the gate although one message is still queued.
        notifications.setAppFocused(false);
        QVERIFY(alerts.setAlert(WidgetAlert{"S1", false, false, {}, false}));
        // Every change was announced: redirect, two queued, cleared, taken, queued, focus.
        QCOMPARE(changed.count(), 7);
    }
};

QTEST_GUILESS_MAIN(TestNotificationGate)
#include "test_notification_gate.moc"
