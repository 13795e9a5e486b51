// The demo login end to end through the boot model's accounts: a demo code builds the
// live tree from the packaged document of its style without any server, a write is
// confirmed locally and recorded as an activity, logging out removes the account; and
// the failures of a demo document, each with its error and text, the token cleared.
#include "core/LoginCode.h"
#include "model/component/Behaviour.h"
#include "services/accounts/DemoProject.h"
#include "services/lifecycle/UserSession.h"
#include "services/login/AccountContent.h"
#include "services/support/BootRig.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace veltra;
using namespace veltra::test;

namespace {

// Upper bound in milliseconds for every QTest::qWaitFor poll below; a step that takes longer makes
// the surrounding QVERIFY fail instead of hanging the run.
constexpr int kWait = 5000;

// Only these topics are recorded by the rig, so the exact sequences compared later can contain
// nothing else, and topics published outside this list never show up in rig.topics.
const std::vector<std::string> kLoginTopics{"user:login", "user:login:demo", "user:login:demo:success",
                                            "user:login:success", "user:login:failed", "user:logout"};

// The QR text is the demo login code for the style, so the same style always yields the same text;
// that is why the second registration in the first test returns the account already added.
json::object demoRecord(const std::string& style) {
    return {{"qrCode", LoginCode::demo(style).text()}, {"label", "Demo"}, {"isDemo", true}, {"type", style}};
}

// The model is built from stores in its member initialiser, so stores must stay declared before
// model or makeModel would run on an unconstructed object.
struct DemoRig {
    BootStores stores;
    std::unique_ptr<Model> model = stores.makeModel();
    std::vector<std::string> topics;

    // Subscribing in the constructor catches topics published during init as well; the tests clear
    // topics after init so that they compare only what the login publishes.
    DemoRig() {
        model->events().subscribeAll(kLoginTopics, [this](const json::value&, std::string_view t) { topics.emplace_back(t); });
    }
    // True only when the start settles within kWait and ends resolved; both a timeout and a
    // rejection give false.
    bool init() {
        const PCancelable<void> started = model->init();
        return QTest::qWaitFor([&] { return started.isSettled(); }, kWait) && started.isResolved();
    }
    // Unlike the one-argument registerUser call in the first test, this passes true as the second
    // argument; the result settles later, so callers wait on isSettled before reading it.
    PCancelable<User*> login(const std::string& style) { return model->users().registerUser(demoRecord(style), true); }
};

// Writes text into the temporary directory and returns the full path, which the failure test hands
// to demoDocumentFiles; the file is removed when dir goes out of scope.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return file.fileName();
}

}  // namespace

class TestDemoLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a demo style with the type its default grid must have: classic opens on
    // "grid" and map opens on "map".
    void demoLoginBuildsTheTreeAndConfirmsWritesLocally_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("openingGridType");
        QTest::newRow("classic") << QStringLiteral("classic") << QStringLiteral("grid");
        QTest::newRow("map") << QStringLiteral("map") << QStringLiteral("map");
    }
    void demoLoginBuildsTheTreeAndConfirmsWritesLocally() {
        QFETCH(QString, style);
        QFETCH(QString, openingGridType);
        DemoRig rig;
        QVERIFY(rig.init());
        rig.topics.clear();

        // Registered first (without login) so that every progress step is seen.
        const PCancelable<User*> added = rig.model->users().registerUser(demoRecord(style.toStdString()));
        // Checked without waiting: registration without login has already resolved when the call
        // returns.
        QVERIFY(added.isResolved() && added.value());
        User* user = added.value();
        std::vector<std::pair<int, int>> progress;
        // Each progressChanged records the pair (value, next); the expected list further down
        // shows each step announcing its next target until it ends at 100 of 100.
        connect(user, &User::progressChanged, this, [&] {
            progress.emplace_back(user->loginProgress().value, user->loginProgress().next);
        });
        // Registration published topics of its own; clearing them leaves only the login sequence
        // for the comparison below.
        rig.topics.clear();
        const PCancelable<User*> registration = rig.login(style.toStdString());
        QVERIFY(QTest::qWaitFor([&] { return registration.isSettled(); }, kWait));
        QVERIFY(registration.isResolved());
        // The same pointer comes back, so registering an existing code reuses the account instead
        // of adding a second one.
        QCOMPARE(registration.value(), user);

        QCOMPARE(rig.topics, (std::vector<std::string>{"user:login", "user:login:demo", "user:login:demo:success",
                                                       "user:login:success"}));
        QCOMPARE(progress, (std::vector<std::pair<int, int>>{{0, 10}, {10, 75}, {75, 100}, {100, 100}}));
        QVERIFY(user->isReady());
        QVERIFY(user->isDemo());
        QVERIFY(user->hasToken());
        QVERIFY(user->loadCompleted());
        QCOMPARE(user->connectionStatus(), ConnectionStatus::connected);
        // No connection attempt was made: the demo tree and its states are served without a
        // server.
        QVERIFY(!user->session()->hasConnectionAttempt());
        QVERIFY(user->config().contains("loginTimestamp"));

        AccountContent* content = rig.model->accountContent(user->id());
        QVERIFY(content);
        UserInterface& ui = content->ui();
        QCOMPARE(ui.document().source(), DocumentSource::Demo);
        QCOMPARE(QString::fromStdString(ui.document().style()), style);
        WidgetNode* opening = ui.getWidget(ui.defaultGridId());
        QVERIFY(opening);
        QCOMPARE(QString::fromStdString(std::string(asView(opening->gridConfig().at("type").get_string()))), openingGridType);
        // Every behaviour starts from its document state: nothing waits for a server.
        const std::vector<Behaviour*> behaviours = ui.getWidgetBehaviors();
        // The packaged document holds many widgets; the threshold guards against a tree that was
        // built almost empty.
        QVERIFY(behaviours.size() > 60);
        for (Behaviour* b : behaviours)
            if (b->componentId() != "notifications") QCOMPARE(b->syncStatus(), SyncStatus::SYNCED);

        // A light switched on: confirmed at once, SYNCED, recorded as an activity.
        Behaviour* light = nullptr;
        // Picks the first switch under "ambients" whose behaviour currently holds false, so
        // writing true is a real change that must produce an activity.
        for (WidgetNode* node : ui.getWidgetsByType(ui.tree("ambients"), {"SwitchWidget"})) {
            Behaviour* b = ui.getWidgetBehaviorByComponentId(node->componentId());
            if (b && b->value() == json::value(false)) {
                light = b;
                break;
            }
        }
        QVERIFY(light);
        std::vector<json::object> activities;
        connect(user->session(), &UserSession::activityRecorded, this,
                [&](const json::object& entry) { activities.push_back(entry); });
        // Checked without waiting: a demo write is already confirmed when writeValue returns.
        const PCancelable<WriteResult> write = light->writeValue(true);
        QVERIFY(write.isResolved());
        QCOMPARE(write.value().outcome, WriteResult::Outcome::Confirmed);
        QCOMPARE(write.value().answer, json::value(true));
        QCOMPARE(light->syncStatus(), SyncStatus::SYNCED);
        QCOMPARE(light->value(), json::value(true));
        QCOMPARE(light->record().remoteValue(), std::optional<json::value>(true));
        QCOMPARE(activities.size(), std::size_t(1));
        QCOMPARE(activities[0].at("type"), json::value("component"));
        QCOMPARE(activities[0].at("id"), json::value(light->componentId()));
        // The activity's value is a JSON text of the form {"value": true}, so it is parsed before
        // the comparison.
        QCOMPARE(json::parse(activities[0].at("value").get_string()), json::value(json::object{{"value", true}}));

        // Logging out removes the demo account.
        const QPointer<User> guard(user);
        user->logout();
        // The logout topic is published at once, while removal from the list and destruction of
        // the user come later, hence the wait that follows.
        QCOMPARE(rig.topics.back(), std::string("user:logout"));
        QVERIFY(QTest::qWaitFor([&] { return rig.model->users().list().isEmpty() && !guard; }, kWait));
        QVERIFY(!rig.model->users().activeUser());
    }

    // Each failure of the demo document ends the login with its error and text; no
    // token stays behind.
    void demoDocumentFailures_data() {
        QTest::addColumn<QByteArray>("fileText");  // empty: no file at all
        QTest::addColumn<QString>("errorName");
        QTest::addColumn<QString>("message");
        const QByteArray nodes = R"("widgetNodes": {"ambients": {"id": "ambients", "children": []}}, "assets": {"map": {}})";
        // A missing file has its own message; the unreadable and non-object rows below share a
        // different one under the same error name.
        QTest::newRow("missing file") << QByteArray() << "MissingUserInterfaceError" << "Missing demo project json!";
        QTest::newRow("invalid JSON") << QByteArray("{\"config\": ") << "MissingUserInterfaceError"
                                      << "Missing demo project!";
        QTest::newRow("not a document") << QByteArray("[1, 2]") << "MissingUserInterfaceError" << "Missing demo project!";
        // Both an old version and no version at all are rejected before the tree is built, with
        // the same error and text.
        QTest::newRow("outdated version") << QByteArray(R"({"config": {"version": "2.9.9"}, )" + nodes + "}")
                                          << "InvalidUserInterfaceVersionError" << "Outdated demo user interface!";
        QTest::newRow("no version") << QByteArray("{" + nodes + "}") << "InvalidUserInterfaceVersionError"
                                    << "Outdated demo user interface!";
        // The version passes here, but widgetNodes is empty, so the failure happens only when the
        // tree is built.
        QTest::newRow("tree cannot be built")
            << QByteArray(R"({"config": {"version": "4.13.1"}, "widgetNodes": {}, "assets": {"map": {}}})")
            << "UserInterfaceError" << "Failed to create demo user interface!";
    }
    void demoDocumentFailures() {
        QFETCH(QByteArray, fileText);
        QFETCH(QString, errorName);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        std::map<std::string, QString> files;
        // An empty row leaves the map without a "classic" entry, which is how the missing-file
        // case is produced.
        if (!fileText.isEmpty()) files["classic"] = writeFile(dir, QStringLiteral("demoClassic.json"), fileText);
        DemoRig rig;
        // The file source is set before init, so the demo login reads these files instead of the
        // packaged documents.
        rig.model->users().setDemoDocumentSource(demoDocumentFiles(files));
        QVERIFY(rig.init());
        rig.topics.clear();

        const PCancelable<User*> registration = rig.login("classic");
        QVERIFY(QTest::qWaitFor([&] { return registration.isSettled(); }, kWait));
        QVERIFY(registration.isRejected());
        // Only a BasicError is caught here, so name and message are compared only for that type.
        try {
            std::rethrow_exception(registration.error());
        } catch (const BasicError& e) {
            QCOMPARE(QString::fromStdString(e.name()), errorName);
            QCOMPARE(QString::fromStdString(e.message()), message);
        }
        QCOMPARE(rig.topics.back(), std::string("user:login:failed"));
        // The failed account stays registered and is found by its demo QR text, with no token, not
        // ready and progress back at 0.
        User* user = rig.model->users().getUserNodeByQr(QString::fromStdString(LoginCode::demo("classic").text()));
        QVERIFY(user);
        QVERIFY(!user->hasToken());
        QVERIFY(!user->isReady());
        QCOMPARE(user->loginProgress().value, 0);
        QVERIFY(rig.model->users().currentConnectionError());
    }
};

QTEST_MAIN(TestDemoLogin)
#include "test_demo_login.moc"
