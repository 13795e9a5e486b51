// The logical message: request ids, error recognition, and the command catalogue.
#include "session/protocol/Commands.h"
#include "session/protocol/Message.h"

#include <QtTest>

#include <set>

using namespace veltra;

class MessageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Uppercase base-36 digits: 36·36 − 1 = 1295 gives "ZZ" and 1296 gives "100"; the last row
    // covers the largest quint64 value.
    void base36_data() {
        QTest::addColumn<quint64>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << quint64(0) << "0";
        QTest::newRow("9") << quint64(9) << "9";
        QTest::newRow("A") << quint64(10) << "A";
        QTest::newRow("Z") << quint64(35) << "Z";
        QTest::newRow("10") << quint64(36) << "10";
        QTest::newRow("11") << quint64(37) << "11";
        QTest::newRow("ZZ") << quint64(36 * 36 - 1) << "ZZ";
        QTest::newRow("100") << quint64(36 * 36) << "100";
        QTest::newRow("largest") << std::numeric_limits<quint64>::max() << "3W5E11264SGSF";
    }
    void base36() {
        QFETCH(quint64, n);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(toBase36(n)), text);
    }

    // next() returns base-36 strings starting at "0", in the same sequence the node's request ids
    // follow.
    void requestIdsRunFromZeroPerCounter() {
        RequestIdCounter ids;
        QStringList seen;
        for (int i = 0; i < 38; ++i) seen << QString::fromStdString(ids.next());
        QCOMPARE(seen.first(), "0");
        QCOMPARE(seen.at(9), "9");
        QCOMPARE(seen.at(10), "A");
        QCOMPARE(seen.at(35), "Z");
        QCOMPARE(seen.at(36), "10");
        QCOMPARE(seen.at(37), "11");
        RequestIdCounter fresh;  // a new candidate starts again
        QCOMPARE(QString::fromStdString(fresh.next()), "0");
    }

    // Unlike request ids, widget command ids start at 1 and are plain numbers.
    void widgetCommandIdsStartAtOne() {
        WidgetCommandIdCounter ids;
        QCOMPARE(ids.next(), quint64(1));
        QCOMPARE(ids.next(), quint64(2));
    }

    // Rules in the rows: a non-empty string or list marks an error; an empty string, an empty list
    // or null does not; a list's text is joined with ". ", so ["a","b","c"] becomes "a. b. c".
    void errors_data() {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QByteArray>("data");   // JSON text
        QTest::addColumn<QByteArray>("error");  // JSON text
        QTest::addColumn<bool>("withBytes");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<bool>("routesAsError");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << "xResponse" << QByteArray("{}") << QByteArray(R"("boom")") << false << true << true
                              << "boom";
        QTest::newRow("empty text") << "xResponse" << QByteArray("{}") << QByteArray(R"("")") << false << false
                                    << false << "";
        QTest::newRow("list") << "xResponse" << QByteArray("{}") << QByteArray(R"(["a","b","c"])") << false << true
                              << true << "a. b. c";
        QTest::newRow("empty list") << "xResponse" << QByteArray("{}") << QByteArray("[]") << false << false << false
                                    << "";
        QTest::newRow("none") << "xResponse" << QByteArray("{}") << QByteArray("null") << false << false << false
                              << "";
        // With null data and bytes present, the message is not an error, yet errorText still
        // returns "boom".
        QTest::newRow("payload of bytes") << "xResponse" << QByteArray("null") << QByteArray(R"("boom")") << true
                                          << false << false << "boom";
        // With object data and bytes present, the same error counts as one.
        QTest::newRow("record with blob") << "xResponse" << QByteArray("{}") << QByteArray(R"("boom")") << true
                                          << true << true << "boom";
        // cmd "error" routes as an error without isError being true.
        QTest::newRow("cmd error") << "error" << QByteArray("{}") << QByteArray("null") << false << false << true
                                   << "";
    }
    void errors() {
        QFETCH(QString, cmd);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, error);
        QFETCH(bool, withBytes);
        Message m;
        m.cmd = cmd.toStdString();
        m.data = json::parse(data.toStdString());
        m.error = json::parse(error.toStdString());
        // Two arbitrary bytes, only so that the bytes member is present.
        if (withBytes) m.bytes = QByteArray("\x01\x02", 2);
        QTEST(m.isError(), "isError");
        QTEST(m.routesAsError(), "routesAsError");
        QTEST(QString::fromStdString(m.errorText()), "text");
    }

    void catalogueFollowsTheNamingRule() {
        // Evaluated at compile time; the catalogue has exactly 120 entries.
        static_assert(kCommandCatalogue.size() == 120);
        static_assert(responseOf(cmd::login) == cmd::loginResponse);
        const std::set<std::string_view> ownName{cmd::activityComponentChange, cmd::pushNotificationComponentChange};
        std::vector<std::string_view> names;
        std::vector<std::string_view> requestOnly;
        std::vector<std::string_view> eventOnly;
        for (const CommandEntry& entry : kCommandCatalogue) {
            // Every entry has a request, a response, or both.
            QVERIFY(!entry.request.empty() || !entry.response.empty());
            if (!entry.request.empty()) names.push_back(entry.request);
            if (!entry.response.empty()) names.push_back(entry.response);
            if (entry.response.empty()) requestOnly.push_back(entry.request);
            if (entry.request.empty()) eventOnly.push_back(entry.response);
            if (!entry.request.empty() && !entry.response.empty()) {
                // Paired names follow request + "Response", except the two own-name entries, whose
                // response equals their request.
                const std::string expected = ownName.count(entry.request) ? std::string(entry.request)
                                                                          : std::string(entry.request) + "Response";
                QCOMPARE(std::string(entry.response), expected);
            }
        }
        QCOMPARE(names.size(), std::size_t(204));
        // 204 names with 202 distinct: the two own-name entries list one name on both sides, which
        // accounts for both repeats, so no other name appears twice.
        QCOMPARE(std::set<std::string_view>(names.begin(), names.end()).size(), std::size_t(202));
        // Exactly one entry is request-only: appNavigationEvent.
        QCOMPARE(requestOnly, std::vector<std::string_view>{cmd::appNavigationEvent});
        for (std::string_view event : eventOnly) {
            // The size check keeps substr in range and rules out the bare name "Event";
            // appNavigationChange is the one event-only name without the suffix.
            const bool endsInEvent = event.size() > 5 && event.substr(event.size() - 5) == "Event";
            QVERIFY2(endsInEvent || event == cmd::appNavigationChange, event.data());
        }
        QVERIFY(std::find(eventOnly.begin(), eventOnly.end(), cmd::activityEvent) != eventOnly.end());
    }

    // responseOf gives "" for request-only entries, for event names, for unknown names and for the
    // empty string.
    void responseOfLooksUpRequests_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("response");
        QTest::newRow("login") << "login" << "loginResponse";
        QTest::newRow("own name") << "activityComponentChange" << "activityComponentChange";
        QTest::newRow("no answer") << "appNavigationEvent" << "";
        QTest::newRow("an event") << "componentEvent" << "";
        QTest::newRow("unknown") << "nothing" << "";
        QTest::newRow("empty") << "" << "";
    }
    void responseOfLooksUpRequests() {
        QFETCH(QString, request);
        const std::string name = request.toStdString();
        // The string_view is converted with its explicit size, not as a null-terminated string.
        QTEST(QString::fromUtf8(responseOf(name).data(), qsizetype(responseOf(name).size())), "response");
    }
};

QTEST_GUILESS_MAIN(MessageTest)
#include "test_message.moc"
