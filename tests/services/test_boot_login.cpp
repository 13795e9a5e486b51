// The whole login path against the simulator over loopback: the boot model registers
// the launch code once ready, the account's tree is built from the sample document,
// the component values arrive, the router shows the home grid; a restart on the same
// stores logs the remembered account in again from the saved interface.
#include "core/Config.h"
#include "model/component/Behaviour.h"
#include "services/boot/Router.h"
#include "services/lifecycle/UserSession.h"
#include "services/login/AccountContent.h"
#include "services/persistence/StoreKeys.h"
#include "services/support/BootRig.h"
#include "sim/support/SimRig.h"

#include <QTest>

using namespace veltra;
using namespace veltra::test;

namespace {

std::size_t syncedBehaviours(AccountContent& content) {
    std::size_t synced = 0;
    for (Behaviour* b : content.ui().getWidgetBehaviors())
        if (b->syncStatus() == SyncStatus::SYNCED) ++synced;
    return synced;
}

}  // namespace

class TestBootLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void launchCodeLogsInAndRestartReusesSavedInterface() {
        SimRig sim({}, /*realTime=*/true);
        QVERIFY2(sim.started, "the simulator did not start");
        const QString code = QString::fromStdString(sim.simulator->loginCode(
            sim.server().installation().users.front().name));
        const QString address = sim.simulator->local()->baseUrl();
        BootStores stores;

        int downloads = 0;
        QString userId;
        {
            auto model = stores.makeModel(code, address);
            model->events().subscribe("user:interface:remote:load", [&](const json::value&) { ++downloads; });
            const PCancelable<void> init = model->init();
            QVERIFY(QTest::qWaitFor([&] { return init.isSettled(); }, kSimWait));
            QVERIFY(init.isResolved());
            // Registered after model:ready, made active and logged in.
            QVERIFY(QTest::qWaitFor([&] { return model->users().activeUser() && model->users().activeUser()->isReady(); },
                                    kSimWait));
            User* user = model->users().activeUser();
            userId = user->id();
            QVERIFY(user->loadCompleted());
            QCOMPARE(user->connectionStatus(), ConnectionStatus::connected);
            AccountContent* content = model->accountContent(userId);
            QVERIFY(content);
            QVERIFY(content->ui().tree("ambients"));
            QVERIFY(!content->ui().getWidgetVoskComponentIds().empty());
            QCOMPARE(content->ui().document().source(), DocumentSource::Server);
            QCOMPARE(downloads, 1);
            // Component values arrived from the one componentReadAll.
            QVERIFY(QTest::qWaitFor([&] { return syncedBehaviours(*content) > 0; }, kSimWait));
            // The login page moved on to the home grid.
            QCOMPARE(model->router().page(), QStringLiteral("grid"));
            QCOMPARE(model->router().gridId(), QString::fromStdString(content->ui().defaultGridId()));
            model->persistence().flushAll();
        }
        QCOMPARE(stores.persistent.read(StoreKeys::userInterface(userId.toStdString())).state, StoredEntry::State::Present);

        // Restart: the remembered account logs in again; the document is unchanged on
        // the server, so the saved interface builds the tree without a download.
        auto model = stores.makeModel();
        downloads = 0;
        model->events().subscribe("user:interface:remote:load", [&](const json::value&) { ++downloads; });
        std::vector<std::string> topics;
        model->events().subscribeAll(std::vector<std::string>{"model:restore:user", "model:restore:user:complete"},
                                     [&](const json::value&, std::string_view t) { topics.emplace_back(t); });
        const PCancelable<void> init = model->init();
        QVERIFY(QTest::qWaitFor([&] { return init.isSettled(); }, kSimWait));
        QVERIFY(init.isResolved());
        QVERIFY(QTest::qWaitFor([&] { return model->users().activeUser() && model->users().activeUser()->isReady(); },
                                kSimWait));
        QVERIFY(QTest::qWaitFor([&] { return topics.size() == 2; }, kSimWait));
        QCOMPARE(topics, (std::vector<std::string>{"model:restore:user", "model:restore:user:complete"}));
        AccountContent* content = model->accountContent(userId);
        QVERIFY(content);
        QCOMPARE(content->ui().document().source(), DocumentSource::Cache);
        QCOMPARE(downloads, 0);
        QVERIFY(QTest::qWaitFor([&] { return syncedBehaviours(*content) > 0; }, kSimWait));
        QCOMPARE(model->router().page(), QStringLiteral("grid"));
    }

    // A refused launch code changes nothing: no account, the login page stays.
    void invalidLaunchCodeChangesNothing() {
        BootStores stores;
        auto model = stores.makeModel(QStringLiteral("2.0.0|u|PROJECT|user|00000"));
        model->router().navigate(QStringLiteral("/"));
        const PCancelable<void> init = model->init();
        QVERIFY(QTest::qWaitFor([&] { return init.isSettled(); }, kSimWait));
        QVERIFY(init.isResolved());
        QVERIFY(model->users().list().isEmpty());
        QCOMPARE(model->router().path(), QStringLiteral("/login"));
    }
};

QTEST_MAIN(TestBootLogin)
#include "test_boot_login.moc"
