// The rules around a peer connection that need no network: the ICE servers of a
// candidate, how they become webrtcbin's URIs, the descriptions and candidates that
// signaling carries, the ICE states derived from the connection state, and the waits
// between rebuilds.
#include "session/webrtc/ClientPeer.h"
#include "session/webrtc/DerivedIceStates.h"
#include "session/webrtc/GstRuntime.h"
#include "session/webrtc/IceConfiguration.h"
#include "session/webrtc/IceServerUris.h"
#include "session/webrtc/SignalingRecords.h"

#include <QtTest>

using namespace veltra;

namespace {

// Every input in these tests is valid JSON text; the rows that must fail are well-formed JSON of
// the wrong shape or content.
json::value parse(const QString& text) { return json::parse(text.toStdString()); }

// Paired with the remote URLs in the first server entry.
const json::object kRemoteCredentials{{"username", "relay-user"}, {"credential", "relay-pass"}};
// Paired with the TURN and STUN entries built for the candidate's host.
const json::object kLocalCredentials{{"username", "local-user"}, {"credential", "local-pass"}};

QString candidateLine(const QString& ufrag = QString()) {
    QString line = QStringLiteral("candidate:1 1 UDP 2015363327 127.0.0.1 50000 typ relay raddr 127.0.0.1 rport 40000");
    if (!ufrag.isEmpty()) line += QStringLiteral(" generation 0 ufrag ") + ufrag;
    return line;
}

}  // namespace

class TestWebrtcIce : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A .local host adds each distinct usable address after its own name, other hosts are used
    // alone, and when local hosts are refused and no usable address remains, the local TURN and
    // STUN entries are left out entirely.
    void iceServersOfACandidate_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<bool>("refuses");
        QTest::addColumn<QStringList>("turnUrls");  // empty: no local entries at all
        QTest::addColumn<QStringList>("stunUrls");

        // An address host is used as it is; the addresses column is ignored.
        QTest::newRow("address host") << "192.168.1.20" << QStringList{"10.0.0.5"} << true
                                      << QStringList{"turn:192.168.1.20"} << QStringList{"stun:192.168.1.20"};
        QTest::newRow(".local gains addresses")
            << "veltra-server.local" << QStringList{"192.168.1.20", "192.168.1.20", "127.0.0.1", "169.254.3.4", "fe80::1", "::1", "2001:db8::7"}
            << false << QStringList{"turn:veltra-server.local", "turn:192.168.1.20", "turn:[2001:db8::7]"}
            << QStringList{"stun:veltra-server.local", "stun:192.168.1.20", "stun:[2001:db8::7]"};
        // Case and a trailing dot do not matter; even when local hosts are refused, the name stays
        // because a usable address follows it.
        QTest::newRow(".local. any case") << "Veltra-Server-2.LOCAL." << QStringList{"10.0.0.9"} << true
                                          << QStringList{"turn:Veltra-Server-2.LOCAL.", "turn:10.0.0.9"}
                                          << QStringList{"stun:Veltra-Server-2.LOCAL.", "stun:10.0.0.9"};
        QTest::newRow(".local without addresses, accepted") << "veltra-server.local" << QStringList{} << false
                                                             << QStringList{"turn:veltra-server.local"}
                                                             << QStringList{"stun:veltra-server.local"};
        // Refused with nothing to add, so only the remote entry is left.
        QTest::newRow(".local without addresses, refused") << "veltra-server.local" << QStringList{} << true
                                                            << QStringList{} << QStringList{};
        // FE80 in upper case is link-local too, so no usable address remains.
        QTest::newRow(".local with only loopback, refused") << "veltra-server.local" << QStringList{"127.0.0.1", "FE80::2"}
                                                             << true << QStringList{} << QStringList{};
        QTest::newRow("addresses ignored for other hosts") << "localhost" << QStringList{"192.168.1.20"} << true
                                                            << QStringList{"turn:localhost"} << QStringList{"stun:localhost"};
        // A bare IPv6 host is bracketed in the URL.
        QTest::newRow("IPv6 host") << "::1" << QStringList{} << true << QStringList{"turn:[::1]"} << QStringList{"stun:[::1]"};
    }
    // The expected list is the remote entry, then, when local entries exist, one TURN and one STUN
    // entry with the local credentials; serialized text is compared, so the order of entries and
    // of members matters.
    void iceServersOfACandidate() {
        QFETCH(QString, host);
        QFETCH(QStringList, addresses);
        QFETCH(bool, refuses);
        QFETCH(QStringList, turnUrls);
        QFETCH(QStringList, stunUrls);

        IceConfigurationInput input;
        // Both remote URLs stay together in one first entry.
        input.remoteUrls = json::array{"turn:relay.example:3478?transport=tcp", "turn:relay.example:3478"};
        input.remoteCredentials = kRemoteCredentials;
        input.localCredentials = kLocalCredentials;
        input.host = host;
        input.serverAddresses = addresses;
        input.refusesLocalHosts = refuses;

        json::array expected{json::object{{"urls", input.remoteUrls}, {"username", "relay-user"}, {"credential", "relay-pass"}}};
        auto entry = [](const QStringList& urls) {
            json::array list;
            for (const QString& url : urls) list.emplace_back(url.toStdString());
            return json::object{{"urls", std::move(list)}, {"username", "local-user"}, {"credential", "local-pass"}};
        };
        if (!turnUrls.isEmpty()) {
            expected.push_back(entry(turnUrls));
            expected.push_back(entry(stunUrls));
        }
        QCOMPARE(json::serialize(buildIceServers(input)), json::serialize(expected));
    }

    void localHostNamesAndSkippedAddresses() {
        QVERIFY(isLocalHostName("a.local"));
        QVERIFY(isLocalHostName("a.LOCAL."));
        QVERIFY(!isLocalHostName("a.local.example"));
        QVERIFY(!isLocalHostName("local"));
        for (const char* skipped : {"127.0.0.1", "127.1.2.3", "169.254.0.1", "fe80::1", "[fe80::1]", "::1"})
            QVERIFY2(isLoopbackOrLinkLocal(skipped), skipped);
        for (const char* kept : {"10.0.0.1", "192.168.169.254", "2001:db8::1", "::2"}) QVERIFY2(!isLoopbackOrLinkLocal(kept), kept);
    }

    // TURN URLs need credentials and a known transport; STUN URLs never carry credentials.
    void webrtcbinUris_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("credential");
        QTest::addColumn<QString>("turn");  // expected TURN URI, or ""
        QTest::addColumn<QString>("stun");  // expected STUN URI, or ""

        // A TURN URL without port or transport gets 3478 and udp.
        QTest::newRow("turn default transport and port") << "turn:relay.example" << "u" << "p"
                                                         << "turn://u:p@relay.example:3478?transport=udp" << "";
        QTest::newRow("turn tcp") << "turn:127.0.0.1:3479?transport=tcp" << "u" << "p"
                                  << "turn://u:p@127.0.0.1:3479?transport=tcp" << "";
        // Each reserved character in the credentials is percent-encoded, so "@", ":" and "/"
        // cannot be read as URI separators.
        QTest::newRow("credentials percent-encoded") << "turn:h:1?transport=udp" << "user@x" << "p@ss:w/rd%+# 1"
                                                     << "turn://user%40x:p%40ss%3Aw%2Frd%25%2B%23%201@h:1?transport=udp" << "";
        // turns gets port 5349 and tcp by default.
        QTest::newRow("turns") << "turns:relay.example" << "u" << "p" << "turns://u:p@relay.example:5349?transport=tcp" << "";
        QTest::newRow("turn IPv6") << "turn:[2001:db8::1]:3478" << "u" << "p"
                                   << "turn://u:p@[2001:db8::1]:3478?transport=udp" << "";
        // Without credentials a TURN URL is skipped.
        QTest::newRow("turn without credentials") << "turn:relay.example" << "" << "" << "" << "";
        QTest::newRow("turn unknown transport") << "turn:h?transport=sctp" << "u" << "p" << "" << "";
        // 99999 is above 65535.
        QTest::newRow("turn bad port") << "turn:h:99999" << "u" << "p" << "" << "";
        QTest::newRow("stun") << "stun:veltra-server.local" << "" << "" << "" << "stun://veltra-server.local:3478";
        // Credentials given for STUN are left out of the URI.
        QTest::newRow("stun port") << "stun:10.0.0.2:3479" << "u" << "p" << "" << "stun://10.0.0.2:3479";
        QTest::newRow("stun IPv6") << "stun:[fe80::2]" << "" << "" << "" << "stun://[fe80::2]:3478";
        // A stuns URL is skipped.
        QTest::newRow("stuns unsupported") << "stuns:h" << "" << "" << "" << "";
        QTest::newRow("not a URL") << "relay.example" << "u" << "p" << "" << "";
    }
    // Each input lands in exactly one place: one TURN URI, the STUN URI, or one entry in skipped.
    void webrtcbinUris() {
        QFETCH(QString, url);
        QFETCH(QString, username);
        QFETCH(QString, credential);
        QFETCH(QString, turn);
        QFETCH(QString, stun);
        IceServerUris uris;
        addIceServerUrl(uris, url, username, credential);
        QCOMPARE(uris.turnServers, turn.isEmpty() ? QStringList() : QStringList{turn});
        QCOMPARE(uris.stunServer, stun);
        QCOMPARE(uris.skipped.size(), turn.isEmpty() && stun.isEmpty() ? 1 : 0);
    }

    // Entries keep their order, urls may be a single string or a list, and only the first STUN URL
    // is kept.
    void entriesBecomeUrisInOrderWithOneStunServer() {
        const json::array servers{
            json::object{{"urls", json::array{"turn:a:1?transport=tcp", "turn:b:2"}}, {"username", "u"}, {"credential", "p"}},
            json::object{{"urls", "stun:first"}},
            json::object{{"urls", json::array{"turn:c"}}, {"username", ""}, {"credential", ""}},
            json::object{{"urls", json::array{"stun:second"}}},
            json::string("not an entry"),
        };
        const IceServerUris uris = iceServerUris(servers);
        QCOMPARE(uris.turnServers, (QStringList{"turn://u:p@a:1?transport=tcp", "turn://u:p@b:2?transport=udp"}));
        QCOMPARE(uris.stunServer, QStringLiteral("stun://first:3478"));
        // The plain string is not an entry and is not counted among the skipped URLs.
        QCOMPARE(uris.skipped.size(), 2);  // turn:c without credentials, stun:second
    }

    // A description may also arrive as JSON text that holds the record.
    void sessionDescriptions_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("valid");
        QTest::newRow("offer") << R"({"type":"offer","sdp":"v=0\r\n"})" << true;
        QTest::newRow("answer as JSON text")
            << QString::fromStdString(json::serialize(json::string(R"({"type":"answer","sdp":"v=0\r\n"})"))) << true;
        // rollback needs no sdp, unlike offer and answer.
        QTest::newRow("rollback without sdp") << R"({"type":"rollback"})" << true;
        QTest::newRow("unknown type") << R"({"type":"offer2","sdp":"v=0\r\n"})" << false;
        QTest::newRow("no sdp") << R"({"type":"offer"})" << false;
        // "v=0\r\n" is accepted as SDP where "garbage" is not.
        QTest::newRow("sdp is not SDP") << R"({"type":"offer","sdp":"garbage"})" << false;
        QTest::newRow("sdp not text") << R"({"type":"offer","sdp":5})" << false;
        QTest::newRow("list") << R"([{"type":"offer","sdp":"v=0"}])" << false;
        // A JSON string whose text is not JSON.
        QTest::newRow("text that is not JSON") << QStringLiteral("\"{type\"") << false;
    }
    void sessionDescriptions() {
        QFETCH(QString, json);
        QFETCH(bool, valid);
        QCOMPARE(parseSessionDescription(parse(json)).has_value(), valid);
    }

    // A candidate needs sdpMLineIndex or sdpMid, and its line must parse.
    void iceCandidates_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("valid");
        const QString line = candidateLine();
        auto record = [](const QString& candidate, const QString& rest) {
            return QStringLiteral(R"({"candidate":"%1"%2})").arg(candidate, rest);
        };
        QTest::newRow("index") << record(line, R"(,"sdpMLineIndex":0)") << true;
        QTest::newRow("mid only") << record(line, R"(,"sdpMid":"0")") << true;
        // The "a=" prefix is accepted, and 0.0 counts as the integer 0.
        QTest::newRow("a= prefix, index as 0.0") << record("a=" + line, R"(,"sdpMLineIndex":0.0)") << true;
        QTest::newRow("tcp host") << record("candidate:2 1 tcp 1518280447 10.0.0.2 9 typ host tcptype active", R"(,"sdpMLineIndex":0)") << true;
        QTest::newRow("no index, no mid") << record(line, "") << false;
        QTest::newRow("negative index") << record(line, R"(,"sdpMLineIndex":-1)") << false;
        QTest::newRow("fractional index") << record(line, R"(,"sdpMLineIndex":0.5)") << false;
        QTest::newRow("empty candidate") << record("", R"(,"sdpMLineIndex":0)") << false;
        QTest::newRow("not a candidate line") << record("hello", R"(,"sdpMLineIndex":0)") << false;
        QTest::newRow("garbage after prefix") << record("candidate:garbage", R"(,"sdpMLineIndex":0)") << false;
        // 70000 is above 65535.
        QTest::newRow("port out of range") << record("candidate:1 1 udp 1 10.0.0.2 70000 typ host", R"(,"sdpMLineIndex":0)") << false;
        QTest::newRow("unknown type") << record("candidate:1 1 udp 1 10.0.0.2 7000 typ bogus", R"(,"sdpMLineIndex":0)") << false;
        QTest::newRow("not a record") << R"(42)" << false;
    }
    void iceCandidates() {
        QFETCH(QString, json);
        QFETCH(bool, valid);
        QCOMPARE(parseIceCandidate(parse(json)).has_value(), valid);
    }

    // Parsing strips the "a=" prefix, and writing and parsing again gives back the same record.
    void candidateRecordRoundTrip() {
        const auto parsed = parseIceCandidate(parse(QStringLiteral(R"({"candidate":"a=%1","sdpMLineIndex":1,"sdpMid":"1","usernameFragment":"abcd"})")
                                                        .arg(candidateLine())));
        QVERIFY(parsed);
        QCOMPARE(QString::fromStdString(parsed->candidate), candidateLine());
        QCOMPARE(parseIceCandidate(parsed->toJSON())->toJSON(), parsed->toJSON());
    }

    // The offer has a session-level ufrag, SeSs, and a media-level one, MeDiA; its audio section
    // has no a=mid.
    void factsReadFromSdp() {
        const std::string offer =
            "v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=ice-ufrag:SeSs\r\n"
            "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\na=mid:data0\r\na=ice-ufrag:MeDiA\r\n"
            "m=audio 9 UDP/TLS/RTP/SAVPF 96\r\n"
            "m=video 9 UDP/TLS/RTP/SAVPF 97\r\na=mid:v\r\n";
        // The session-level ufrag is returned, not the media-level one.
        QCOMPARE(sdp::iceUfrag(offer), std::string("SeSs"));
        // One entry per m= line in order, empty where the section has no a=mid.
        QCOMPARE(sdp::mids(offer), (std::vector<std::string>{"data0", "", "v"}));
        QCOMPARE(sdp::iceUfrag("v=0\r\n"), std::string());
        QCOMPARE(sdp::candidateUfrag(candidateLine("XyZ").toStdString()), std::string("XyZ"));
        QCOMPARE(sdp::candidateUfrag(candidateLine().toStdString()), std::string());
    }

    // The ICE connection state mirrors the connection state except connecting, which maps to
    // checking; gathering is new, then gathering, then complete from connected on.
    void iceStatesDerivedFromTheConnectionState_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("ice");
        QTest::addColumn<QString>("gathering");
        QTest::newRow("new") << "new" << "new" << "new";
        QTest::newRow("connecting") << "connecting" << "checking" << "gathering";
        QTest::newRow("connected") << "connected" << "connected" << "complete";
        QTest::newRow("disconnected") << "disconnected" << "disconnected" << "complete";
        QTest::newRow("failed") << "failed" << "failed" << "complete";
        QTest::newRow("closed") << "closed" << "closed" << "complete";
    }
    void iceStatesDerivedFromTheConnectionState() {
        QFETCH(QString, connection);
        QFETCH(QString, ice);
        QFETCH(QString, gathering);
        const DerivedIceStates derived = deriveIceStates(connection);
        QCOMPARE(derived.iceConnection, ice);
        QCOMPARE(derived.iceGathering, gathering);
    }

    void rebuildsInARowWaitLonger() {
        // No wait for the first rebuild, then 1000 ms doubling with each rebuild in a row, capped
        // at 16000 ms: count 4 gives 8000, count 5 would give 32000 and gives 16000.
        const std::vector<std::int64_t> expected{0, 1000, 2000, 4000, 8000, 16000, 16000, 16000};
        for (int count = 0; count < int(expected.size()); ++count)
            QCOMPARE(ClientPeer::restartDelayMs(count), expected[std::size_t(count)]);
    }

    void webrtcbinKeepsLocalIceUrls() {
        // The probe builds a webrtcbin in the NULL state only: nothing is resolved or sent.
        if (!ensureGstWebrtc()) QSKIP("GStreamer's webrtcbin is not available");
        // The webrtcbin in use accepts local ICE URLs.
        QCOMPARE(platformRefusesLocalIceUrls(), false);
        QCOMPARE(platformRefusesLocalIceUrls(), false);  // decided once
    }
};

// Runs the tests under a QCoreApplication; only the last test touches GStreamer.
QTEST_GUILESS_MAIN(TestWebrtcIce)
#include "test_webrtc_ice.moc"
