// Server storage of the simulator through the client's ConnectionNode: both families,
// text and bytes, their set events to every session of the user, the addresses a user
// may not touch, and the password store.
#include "sim/support/SimRig.h"

#include <QtTest>

using namespace veltra;
using veltra::test::SimRig;

namespace {

// The storage address of a user's key: the rig's project, table "USER_" plus the name (e.g.
// "USER_admin"), and the key.
json::object address(SimRig& rig, const std::string& user, const std::string& key) {
    return json::object{{"dbName", rig.project()}, {"table", "USER_" + user}, {"key", key}};
}

// Data rows hold QStrings, so command names are turned into them here and back with toStdString in
// the tests.
QString name(std::string_view command) { return QString::fromUtf8(command.data(), qsizetype(command.size())); }

// Takes the record by value and sets or replaces one member, so the caller's address stays without
// that member.
json::object with(json::object o, std::string_view member, json::value v) {
    o[member] = std::move(v);
    return o;
}

}  // namespace

class TestSimStorage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row per family. otherGet reads the same address through the other family, to show the
    // two families do not share values.
    void textValuesAndTheirEvents_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("get");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("otherGet");
        QTest::newRow("shared") << name(cmd::storageSharedSetString) << name(cmd::storageSharedGetString)
                                << name(cmd::storageSharedSetStringEvent) << name(cmd::storageGetString);
        QTest::newRow("plain") << name(cmd::storageSetString) << name(cmd::storageGetString)
                               << name(cmd::storageSetStringEvent) << name(cmd::storageSharedGetString);
    }
    // Two sessions of admin and one of anna. Admin's set must raise exactly one event on both
    // admin sessions, the writer's included, carrying the address without the value. anna's
    // session gets none. After that the read, the other family's read, the delete and the read
    // after the delete are checked.
    void textValuesAndTheirEvents() {
        QFETCH(QString, set);
        QFETCH(QString, get);
        QFETCH(QString, event);
        QFETCH(QString, otherGet);
        SimRig rig;
        ConnectionNode* a = rig.loggedIn("admin", "device-a");
        ConnectionNode* b = rig.loggedIn("admin", "device-b");
        ConnectionNode* anna = rig.loggedIn("anna", "device-c");
        QVERIFY(a && b && anna);
        SimRig::request(anna, cmd::checkPassword, json::object{{"password", "2468"}});
        const json::object where = address(rig, "admin", "userFavorites");

        const auto stored = SimRig::request(a, set.toStdString(), with(where, "value", R"(["01HX6K7WQWHR4X5WWRK1P007HS"])"));
        QVERIFY(stored && !stored->isError());
        for (ConnectionNode* node : {a, b}) {
            QTRY_COMPARE_WITH_TIMEOUT(rig.events(node).named(event.toStdString()).size(), 1u, test::kSimWait);
            QCOMPARE(rig.events(node).named(event.toStdString()).front().data, json::value(where));
        }
        // An event that must not come cannot be awaited, so a fixed 50 ms pause comes first.
        QTest::qWait(50);
        QCOMPARE(rig.events(anna).named(event.toStdString()).size(), 0u);  // another user's table

        const auto read = SimRig::request(b, get.toStdString(), where);
        QCOMPARE(read->data(), json::value(R"(["01HX6K7WQWHR4X5WWRK1P007HS"])"));
        // A key never set in a family reads as an empty string.
        QCOMPARE(SimRig::request(b, otherGet.toStdString(), where)->data(), json::value(""));  // the other family

        // The delete must come from the same family as the set, or the value would not be removed.
        const std::string_view deleteKey =
            set == name(cmd::storageSharedSetString) ? cmd::storageSharedDeleteKey : cmd::storageDeleteKey;
        QCOMPARE(SimRig::request(a, deleteKey, where)->data(), json::value(true));
        QCOMPARE(SimRig::request(a, get.toStdString(), where)->data(), json::value(""));
    }

    void bytesTravelBothWays() {
        SimRig rig;
        ConnectionNode* a = rig.loggedIn("admin", "device-a");
        ConnectionNode* b = rig.loggedIn("admin", "device-b");
        QVERIFY(a && b);
        QByteArray picture(3000, Qt::Uninitialized);
        // Byte i holds i*7 wrapped to a char, e.g. i = 37 gives 259, stored as 3. This makes a
        // varied pattern across all 3000 bytes.
        for (int i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7);
        const json::object where = address(rig, "admin", "userBackground-abc");

        // The bytes travel as a binary part beside the address record.
        auto set = a->sendCommand(std::string(cmd::storageSharedSetBinary), Payload::record(where, {{"value", picture}}));
        QTRY_VERIFY_WITH_TIMEOUT(set.isSettled(), test::kSimWait);
        QVERIFY(set.isResolved() && !set.value().isError());
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(b).named(cmd::storageSharedSetBinaryEvent).size(), 1u, test::kSimWait);
        QCOMPARE(rig.events(b).named(cmd::storageSharedSetBinaryEvent).front().bytes.value_or(QByteArray()), picture);

        const auto read = SimRig::request(b, cmd::storageSharedGetBinary, where);
        QVERIFY(read && read->isBytes);
        QCOMPARE(read->bytes(), picture);
    }

    // An empty db column means the rig's own project. The last row asks to delete the whole
    // database while naming admin's own table, and that must still be refused.
    void addressesOfOthersAreRefused_data() {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("table");
        QTest::newRow("another user's table") << name(cmd::storageSharedGetString) << "" << "USER_anna";
        QTest::newRow("another project") << name(cmd::storageSetString) << "other-house" << "USER_admin";
        QTest::newRow("a system table") << name(cmd::storageGetString) << "" << "SYSTEM";
        QTest::newRow("the whole database") << name(cmd::storageDeleteDatabase) << "" << "USER_admin";
    }
    void addressesOfOthersAreRefused() {
        QFETCH(QString, cmd);
        QFETCH(QString, db);
        QFETCH(QString, table);
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("admin", "device-a");
        QVERIFY(node);
        // A value is always included so set commands are complete; only the error reply matters.
        const json::object where{{"dbName", db.isEmpty() ? rig.project() : db.toStdString()},
                                 {"table", table.toStdString()},
                                 {"key", "userFavorites"},
                                 {"value", "[]"}};
        const auto reply = SimRig::request(node, cmd.toStdString(), where);
        QVERIFY(reply && reply->isError());
    }

    // call turns an error reply, or no reply, into the string "error". A refused but valid request
    // still compares as false, distinct from an error.
    void passwordStoreKeepsDigestsAndChecksOld() {
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("admin", "device-a");
        QVERIFY(node);
        const auto call = [&](std::string_view cmd, json::object payload) {
            const auto reply = SimRig::request(node, cmd, std::move(payload));
            return reply && !reply->isError() ? reply->data() : json::value("error");
        };
        QCOMPARE(call(cmd::hasPasswordStorage, {{"key", "admin_alarm"}}), json::value(false));
        QCOMPARE(call(cmd::writePasswordStorage, {{"key", "admin_alarm"}, {"old", ""}, {"value", "9876"}}), json::value(true));
        QCOMPARE(call(cmd::hasPasswordStorage, {{"key", "admin_alarm"}}), json::value(true));
        QCOMPARE(call(cmd::checkPasswordStorage, {{"key", "admin_alarm"}, {"value", "0000"}}), json::value(false));
        QCOMPARE(call(cmd::checkPasswordStorage, {{"key", "admin_alarm"}, {"value", "9876"}}), json::value(true));
        // A write whose old value is wrong is answered false rather than as an error.
        QCOMPARE(call(cmd::writePasswordStorage, {{"key", "admin_alarm"}, {"old", "1111"}, {"value", "1"}}), json::value(false));
        // Another user's key is refused outright as an error.
        QCOMPARE(call(cmd::checkPasswordStorage, {{"key", "anna_alarm"}, {"value", "x"}}), json::value("error"));
        // The stored digest must not contain the plain password.
        QVERIFY(rig.server().storage().passwordDigest("admin_alarm").find("9876") == std::string::npos);
    }
};

QTEST_GUILESS_MAIN(TestSimStorage)
#include "test_sim_storage.moc"
