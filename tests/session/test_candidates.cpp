// The candidate list: a typed address alone, else the local origin, the relay and the
// local discovery names in order. Pure: nothing here resolves or connects.
#include "core/Config.h"
#include "session/race/CandidateList.h"
#include "session/support/LogCapture.h"

#include <QtTest>

using namespace veltra;

class TestCandidates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With settings taken from the configuration, the list should hold 16 URLs: one relay plus a
    // scan range of 15 discovery names. The first discovery name has no suffix, and the rest run
    // from -2 to -15, all on port 5947. The LogCapture is created before both calls so it catches
    // the "user:session:addresses" entry.
    void defaultsAreRelayThenFifteenDiscoveryNames() {
        test::LogCapture logs;
        const DiscoverySettings settings = DiscoverySettings::fromConfig();
        QCOMPARE(settings.scanRange, 15);
        QCOMPARE(settings.basePort, QStringLiteral("5947"));
        QVERIFY(!settings.cloudAddress.isEmpty());
        QVERIFY(!settings.baseAddress.isEmpty());

        // An empty CandidateInput has no typed address and no origin host, so only the relay and
        // discovery names are expected.
        const QStringList urls = buildCandidateList(CandidateInput{});
        QCOMPARE(urls.size(), 16);
        QCOMPARE(urls[0], settings.cloudAddress);
        QCOMPARE(urls[1], QStringLiteral("ws://%1.local:5947").arg(settings.baseAddress));
        QCOMPARE(urls[2], QStringLiteral("ws://%1-2.local:5947").arg(settings.baseAddress));
        QCOMPARE(urls[15], QStringLiteral("ws://%1-15.local:5947").arg(settings.baseAddress));
        QVERIFY(logs.has("user:session:addresses"));
    }

    // Each row fills a CandidateInput and the relay address of a DiscoverySettings, and the whole
    // ordered list is compared, so a change in order fails the row just as a missing URL does.
    void candidateList_data() {
        QTest::addColumn<QString>("staticAddress");
        QTest::addColumn<QString>("frontendHost");
        QTest::addColumn<bool>("isMobile");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("mdns");
        QTest::addColumn<QString>("cloudAddress");
        QTest::addColumn<QStringList>("expected");

        const QString relay = QStringLiteral("wss://relay.test/");
        // With base name "srv" and a scan range of 3, discovery yields the bare name, then -2 and
        // -3.
        const QStringList discovery{QStringLiteral("ws://srv.local:5947"), QStringLiteral("ws://srv-2.local:5947"),
                                    QStringLiteral("ws://srv-3.local:5947")};
        // Each typed-address row expects exactly one URL even with relay and discovery on. The ws
        // scheme and port 5947 are added when missing, and an explicit port, path or wss scheme is
        // kept.
        QTest::newRow("typed host") << "host" << "" << false << true << true << relay << QStringList{"ws://host:5947"};
        QTest::newRow("typed ws without port")
            << "ws://host" << "" << false << true << true << relay << QStringList{"ws://host:5947"};
        QTest::newRow("typed host and port")
            << "192.168.1.5:6000" << "" << false << true << true << relay << QStringList{"ws://192.168.1.5:6000"};
        QTest::newRow("typed wss with port") << "wss://remote.test:443/x" << "" << false << true << true << relay
                                             << QStringList{"wss://remote.test:443/x"};
        QTest::newRow("typed IPv6") << "[fd00::5]" << "" << false << true << true << relay
                                    << QStringList{"ws://[fd00::5]:5947"};
        // The spaces around " host " are trimmed, and the typed address wins, so the localhost
        // origin is dropped.
        QTest::newRow("typed wins over local origin")
            << " host " << "localhost" << false << true << true << relay << QStringList{"ws://host:5947"};
        QTest::newRow("defaults") << "" << "" << false << true << true << relay << (QStringList{relay} + discovery);
        // A desktop page served from localhost puts its own origin first, ahead of the relay.
        QTest::newRow("local origin") << "" << "localhost" << false << true << true << relay
                                      << (QStringList{"ws://localhost:5947", relay} + discovery);
        // With relay and discovery both off, only the IPv6 loopback origin remains, and its
        // brackets are kept in the URL.
        QTest::newRow("local origin IPv6") << "" << "[::1]" << false << false << false << relay
                                           << QStringList{"ws://[::1]:5947"};
        // On mobile a loopback origin is not added, so the list matches the defaults row.
        QTest::newRow("local origin on mobile")
            << "" << "127.0.0.1" << true << true << true << relay << (QStringList{relay} + discovery);
        QTest::newRow("remote origin") << "" << "example.test" << false << true << true << relay
                                       << (QStringList{relay} + discovery);
        QTest::newRow("cloud off") << "" << "" << false << false << true << relay << discovery;
        // An empty relay address drops the relay even when cloud is on.
        QTest::newRow("no relay address") << "" << "" << false << true << true << "" << discovery;
        QTest::newRow("discovery off") << "" << "" << false << true << false << relay << QStringList{relay};
        QTest::newRow("both off") << "" << "" << false << false << false << relay << QStringList{};
        // A typed address that yields no URL gives an empty list rather than falling back to relay
        // or discovery.
        QTest::newRow("unusable typed address") << "ws://" << "" << false << false << false << relay << QStringList{};
    }
    void candidateList() {
        QFETCH(QString, staticAddress);
        QFETCH(QString, frontendHost);
        QFETCH(bool, isMobile);
        QFETCH(bool, cloud);
        QFETCH(bool, mdns);
        QFETCH(QString, cloudAddress);
        QFETCH(QStringList, expected);
        CandidateInput input;
        input.staticAddress = staticAddress;
        input.frontendHost = frontendHost;
        input.isMobile = isMobile;
        input.cloudNetwork = cloud;
        input.mdnsNetwork = mdns;
        // Settings are built by hand so the rows do not depend on the loaded configuration.
        DiscoverySettings settings;
        settings.cloudAddress = cloudAddress;
        settings.baseAddress = QStringLiteral("srv");
        settings.scanRange = 3;
        QCOMPARE(buildCandidateList(input, settings), expected);
    }

    // The port argument replaces the default, and an input of only spaces yields a null QString
    // instead of a URL.
    void typedAddressUsesTheConfiguredPort() {
        QCOMPARE(typedAddressUrl(QStringLiteral("host"), QStringLiteral("7000")), QStringLiteral("ws://host:7000"));
        QCOMPARE(typedAddressUrl(QStringLiteral("   "), QStringLiteral("5947")), QString());
    }
};

QTEST_GUILESS_MAIN(TestCandidates)
#include "test_candidates.moc"
