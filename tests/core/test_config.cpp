/*
 * Checks the process-wide configuration record read through CONFIG. It covers the built-in values
 * and their JSON kinds, the typed accessors and the exceptions they throw on unknown paths or
 * mismatched kinds, and loading a deployment file with Config::applyDeploymentFile. Every test
 * reads the same shared record, and cleanup calls Config::resetForTesting after each one, so
 * overrides or merged files do not carry into the next test. Deployment files are written into a
 * QTemporaryDir and then applied. The returned string is empty when the file is accepted;
 * otherwise it is a one-line refusal that names the file and the problem.
 */
#include "core/Config.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace boost::json {
// Failure messages show the values.
inline char* toString(const value& v) { return qstrdup(serialize(v).c_str()); }
// The array overload serves the QCOMPARE calls in deploymentFileMergesDeeply that compare
// json::array values directly. qstrdup returns a heap copy, which QtTest takes over and deletes.
inline char* toString(const array& v) { return qstrdup(serialize(v).c_str()); }
}  // namespace boost::json

using namespace veltra;

namespace {

// JSON text written with single quotes, which read better in C++ literals.
QByteArray J(const char* text) { return QByteArray(text).replace('\'', '"'); }

}  // namespace

// QtTest runs each private slot as a test, feeds the rows of a slot ending in _data to the slot of
// the same name, and runs cleanup after each test.
class TestConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Undoes overrideForTesting and applied deployment files, so every test starts from the
    // built-in record.
    void cleanup() { Config::resetForTesting(); }

    // Each row is named after its key path, and expected holds the JSON text of the built-in
    // value; the grouping is only for reading.
    void defaults_data() {
        QTest::addColumn<QString>("keyPath");
        QTest::addColumn<QByteArray>("expected");
        // Using the path as the row name means a failing row names the key to look up.
        const auto row = [](const char* path, const QByteArray& expected) {
            QTest::newRow(path) << QString::fromLatin1(path) << expected;
        };
        // Diagnostics and rendering
        row("ENABLE_CONSOLE_LOGS", "true");
        row("ENABLE_CONSOLE_COLORS", "true");
        row("showFpsOverlay", "false");
        row("fpsOverlayCorner", J("'top-right'"));
        // The expected text 32.0 parses as a double, and defaults also compares kinds, so a
        // built-in integer 32 would fail this row.
        row("mapRenderMaxScale", "32.0");
        row("maxWidgetBackgroundSizeMB", "1.25");
        row("removePlaceholderWidgetsOnSchedule", "true");
        // Page carousel
        row("carouselNavigation.panelWindow", "4");
        row("carouselNavigation.keepAliveScrolling", "8");
        row("carouselNavigation.scrollDurationPerPage", "0.25");
        // Lists compare element by element, so the order of the built-in list is part of what is
        // checked.
        row("carouselNavigation.activeOnlyPages", J("['schedule','activities']"));
        // Server compatibility and QR codes
        row("voskUserInterfaceMinVersion", J("'3.0.0'"));
        row("voskQrConfig.minVersion", J("'2.0.0'"));
        row("voskQrConfig.acceptedTypes", J("{'app':'app','demo':'demo'}"));
        // A dotted path reaches into objects: this row reads the demo member, while the row above
        // compares the whole acceptedTypes object.
        row("voskQrConfig.acceptedTypes.demo", J("'demo'"));
        // Update channels
        row("appUpdateChannel", J("''"));
        row("desktopUpdateBaseUrl", "\"https://downloads.veltra.invalid/apks/desktop\"");
        row("panelUpdateBaseUrl", J("'/panel-update'"));
        // Discovery and transports: placeholders that can reach no real host
        row("wsCloudAddress", "\"wss://relay.veltra.invalid/\"");
        row("localServerScanRange", "15");
        row("localServerBaseAddress", J("'veltra-server'"));
        // The port is held as a JSON string, not a number; wrongKindThrows relies on this when it
        // expects integer to throw for this key.
        row("localServerBasePort", J("'5947'"));
        row("remoteServerBaseAddresses", J("['turn:relay.veltra.invalid:3478','turn:127.0.0.1:3478']"));
        // Both members exist, holding empty strings, which lets a deployment file set only
        // credential and keep username, as deploymentFileMergesDeeply shows.
        row("remoteServerIceConfig", J("{'username':'','credential':''}"));
        // Connect race, heartbeat, resume
        row("connectRace.timeout", "10000");
        row("connectRace.retryDelay", "15000");
        // A three-segment path into nested objects; the merge test replaces this list while its
        // sibling retryDelays stays.
        row("connectRace.quick.timeouts", "[4000,6000]");
        row("connectRace.quick.retryDelays", "[1000,3000]");
        row("messageResponseTimeout", "40000");
        row("heartbeatCmdResponse", J("'pingResponse'"));
        row("heartbeat.interval", "5000");
        row("heartbeat.timeout", "6000");
        row("heartbeat.maxMisses", "3");
        row("resume.webrtcProbe", "1500");
        row("resume.rebuild", "5000");
        row("serverInfoRefreshTime", "1800000");
        // Login and one-time codes
        row("loginPinLength", "0");
        row("totpLength", "5");
        row("totpServerBaseAddress", "\"https://totp.veltra.invalid/totp\"");
        // Intercom
        row("sip.userDeclineCode", "603");
        row("sip.acceptRetryDelays", "[1500,4000]");
        row("sip.notificationRearmMaxAge", "90000");
        row("sip.androidActionTtl", "60000");
        // Media services
        row("sonosProviderName", J("'SONOS'"));
        row("sonosValidateTokenAddress", "\"https://services.veltra.invalid/api/Tokens\"");
        // Start-up, restore and assets
        row("assetBundlePath", J("'/icons/bundle.json'"));
        row("assetFetchConcurrency", "16");
        row("assetRetryBaseDelay", "5000");
        row("asyncWidgetBehaviorsLoad", "true");
        // Saved file names
        row("saveFiles.Model", J("'app.json'"));
        row("saveFiles.Users", J("'userList.list'"));
        row("saveFiles.UserScheduleProgram", J("'event-group.json'"));
        row("saveFiles.UserAssetsSuffix", J("'-userAssets.json'"));
        // Debounce and keep times
        row("debounceSaveToFileTimeout", "250");
        row("debounceAssetSaveToFileTimeout", "5000");
        row("keepWidgetPasswordTime", "300000");
        row("defaultKeepPasswordDuration", "0");
        row("ipCameraOutOfViewDelay", "2000");
        // Widget-type lists
        row("fullRenderWidgetTypes", J("['CustomSvgWidget','SimpleShapeWidget']"));
        row("searchResultWidgetTypesBlacklist", J("['LinkedGridWidget','GridScenarioGroupWidget']"));
        row("preventClickFixWidgetTypes",
            J("['ChangeableValueWidget','CustomSvgWidget','IpCameraWidget','MapTemplateWidget','SetPointWidget']"));
        // Tree roots
        row("homeRootId", J("'ambients'"));
        row("keepRootChildrenFromRemote", J("['functions','devices']"));
        row("gridIsRootOverride", J("['scheduleCalendars','scheduleDays','scheduleEvents','schedulePrograms']"));
        // "roots" (the 33 built-in grids) is checked with the interface document.
    }
    // has is checked first, so an unknown path fails with a readable message instead of the
    // exception that at would throw.
    void defaults() {
        QFETCH(QString, keyPath);
        QFETCH(QByteArray, expected);
        const std::string path = keyPath.toStdString();
        QVERIFY(CONFIG.has(path));
        const json::value& actual = CONFIG.at(path);
        // json::parse turns the text 32.0 into a double and 32 into an integer, and the kind check
        // below depends on that difference.
        const json::value wanted = json::parse(expected.toStdString());
        QCOMPARE(actual, wanted);
        // 32 and 32.0 compare equal as numbers but differ in what a deployment may set.
        QCOMPARE(actual.kind(), wanted.kind());
    }

    // Seven entries: six whole numbers, then positive infinity, which only a double can hold.
    void keepPasswordDurationsEndWithInfinity() {
        const json::array& durations = CONFIG.list("keepPasswordDurations");
        QCOMPARE(durations.size(), std::size_t(7));
        const std::int64_t finite[] = {0, 60000, 300000, 900000, 1800000, 3600000};
        // as_int64 throws unless the entry is stored as int64, so this also checks that the finite
        // entries are integers rather than doubles.
        for (std::size_t i = 0; i < 6; ++i) QCOMPARE(durations[i].as_int64(), finite[i]);
        QVERIFY(durations.back().is_double());
        QVERIFY(std::isinf(durations.back().get_double()));
        // isinf is also true for negative infinity; this line pins the sign.
        QVERIFY(durations.back().get_double() > 0);
    }

    // Only sizes and a few positions are checked, enough to catch a lost entry or a change at
    // either end.
    void widgetTypeListsKeepTheirOrder() {
        const json::array& readOnly = CONFIG.list("readOnlyWidgetTypes");
        QCOMPARE(readOnly.size(), std::size_t(23));
        QCOMPARE(readOnly.front(), json::value("ChartWidget"));
        QCOMPARE(readOnly.back(), json::value("WeatherPreviewWidget"));
        // The ranking of activities depends on this order.
        const json::array& priority = CONFIG.list("activityPriorityWidgetTypes");
        QCOMPARE(priority.size(), std::size_t(16));
        QCOMPARE(priority.front(), json::value("ChangeableValueWidget"));
        // A middle position catches a swap that leaves both ends in place.
        QCOMPARE(priority[7], json::value("LockWidget"));
        QCOMPARE(priority.back(), json::value("SwitchWidget"));
        QCOMPARE(CONFIG.list("fullRenderUnlessLabelWidgetTypes").size(), std::size_t(4));
    }

    // Each typed accessor reads a dotted path and checks its kind, and whole numbers pass between
    // the two numeric kinds.
    void typedAccessors() {
        QCOMPARE(CONFIG.integer("heartbeat.maxMisses"), std::int64_t(3));
        // The built-in value is the double 32.0 (see defaults), yet integer returns 32 because
        // there is no fraction; 1.25 throws instead, as wrongKindThrows checks.
        QCOMPARE(CONFIG.integer("mapRenderMaxScale"), std::int64_t(32));
        QCOMPARE(CONFIG.number("maxWidgetBackgroundSizeMB"), 1.25);
        // The integer 5000 comes back from number as the double 5000.0.
        QCOMPARE(CONFIG.number("heartbeat.interval"), 5000.0);
        QCOMPARE(CONFIG.boolean("wsOnly"), false);
        QCOMPARE(CONFIG.string("saveFiles.ModelSettings"), std::string("appSettings.json"));
        // record returns the object at the path; the member counts for heartbeat, sip and
        // saveFiles are pinned, so adding or removing a member breaks this test.
        QCOMPARE(CONFIG.record("heartbeat").size(), std::size_t(3));
        QCOMPARE(CONFIG.record("sip").size(), std::size_t(15));
        QCOMPARE(CONFIG.record("saveFiles").size(), std::size_t(11));
        // root gives the top-level object, in which heartbeat is a direct member.
        QVERIFY(CONFIG.root().contains("heartbeat"));
    }

    void unknownPathsAndWrongKindsAreProgrammingErrors_data() {
        QTest::addColumn<QString>("keyPath");
        QTest::newRow("unknown top key") << "heartbeatInterval";
        QTest::newRow("unknown member") << "heartbeat.intervall";
        // A path that continues below a number counts as unknown, not as a kind error, so it
        // throws out_of_range like a missing key.
        QTest::newRow("below a scalar") << "heartbeat.interval.ms";
        // The empty path does not mean the root; it is refused like any unknown key.
        QTest::newRow("empty path") << "";
        // Empty segments, whether between dots or after the last one, are not skipped, so these
        // paths do not fall back to heartbeat.interval or heartbeat.
        QTest::newRow("empty segment") << "heartbeat..interval";
        QTest::newRow("trailing dot") << "heartbeat.";
    }
    // For an unknown path, has is false, at throws std::out_of_range with the path in double
    // quotes, and integer throws out_of_range before any kind check.
    void unknownPathsAndWrongKindsAreProgrammingErrors() {
        QFETCH(QString, keyPath);
        const std::string path = keyPath.toStdString();
        QVERIFY(!CONFIG.has(path));
        try {
            CONFIG.at(path);
            // This line is reached only if at returned, which fails the row.
            QFAIL("no exception");
        } catch (const std::out_of_range& e) {
            // For the empty path the searched text is just two adjacent double quotes.
            QVERIFY(std::string(e.what()).find('"' + path + '"') != std::string::npos);
        }
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, CONFIG.integer(path));
    }

    // A known path holding the wrong JSON kind throws std::invalid_argument, which is distinct
    // from the out_of_range thrown for an unknown path.
    void wrongKindThrows() {
        // 1.25 has a fraction, so it cannot be read as a whole number.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CONFIG.integer("maxWidgetBackgroundSizeMB"));
        // The built-in '5947' is text; integer does not parse strings.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CONFIG.integer("localServerBasePort"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CONFIG.string("heartbeat.interval"));
        // An empty string is not read as false.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CONFIG.boolean("appUpdateChannel"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CONFIG.list("heartbeat"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CONFIG.record("keepPasswordDurations"));
        // number does not read a boolean as 0 or 1.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CONFIG.number("wsOnly"));
    }

    // content is the exact file bytes and problem a fragment the message must contain. Because of
    // J, the message is expected to quote key paths and values with double quotes.
    void deploymentFileRefusals_data() {
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::addColumn<QByteArray>("problem");
        // Empty content makes the test skip writing, so the path names a file that does not exist
        // in the fresh directory.
        QTest::newRow("missing") << QByteArray() << QByteArray("does not exist");
        // The doubled comma is a syntax error; only the text up to the opening parenthesis is
        // matched.
        QTest::newRow("not JSON") << QByteArray("{\n  \"heartbeat\": {\"interval\": 5000,,}\n}")
                                  << QByteArray("is not JSON (");
        // Valid JSON whose top level is an array is still refused.
        QTest::newRow("not an object") << QByteArray("[1, 2]") << QByteArray("does not hold a JSON object");
        // Keys are checked against the built-in record, so a misspelt key is refused rather than
        // ignored.
        QTest::newRow("unknown top key") << J("{'wsOnly': true, 'heartbeatt': 1}")
                                         << J("unknown key 'heartbeatt'");
        // connectRace.quick exists but holds timeouts, not timeout; the message names the full
        // dotted path of the unknown key.
        QTest::newRow("unknown key at depth") << J("{'connectRace': {'quick': {'timeout': 100}}}")
                                              << J("unknown key 'connectRace.quick.timeout'");
        // Quoted text is not converted to a number, and the message repeats the offending value
        // after "not".
        QTest::newRow("text for a number") << J("{'heartbeat': {'interval': '5000'}}")
                                           << J("'heartbeat.interval' must be a whole number, not '5000'");
        // 2.5 has a fraction, so it is refused for a whole-number key, whereas the merge test's
        // 2500.0 is accepted.
        QTest::newRow("fraction for a whole number") << J("{'heartbeat': {'maxMisses': 2.5}}")
                                                     << J("'heartbeat.maxMisses' must be a whole number");
        // sip is an object in the built-in record, and a number cannot replace it.
        QTest::newRow("scalar for a record") << J("{'sip': 1}") << J("'sip' must be an object, not 1");
        QTest::newRow("record for a list") << J("{'keepPasswordDurations': {}}")
                                           << J("'keepPasswordDurations' must be a list");
        // null is a kind of its own, so it cannot stand in for a boolean.
        QTest::newRow("null for a boolean") << J("{'wsOnly': null}") << J("'wsOnly' must be a boolean");
        // Each element is checked against the element kind of the built-in list; a single number
        // among strings refuses the whole file.
        QTest::newRow("list element kind") << J("{'remoteServerBaseAddresses': ['turn:a', 1]}")
                                           << J("'remoteServerBaseAddresses' must be a list of strings");
        QTest::newRow("credential of another kind")
            << J("{'remoteServerIceConfig': {'username': 'u', 'credential': 5}}")
            << J("'remoteServerIceConfig.credential' must be a string");
    }
    // Writes content, if any, to deployment.json in a fresh directory and applies it, then checks
    // the message for the fragment, the file path and the absence of a newline.
    void deploymentFileRefusals() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, problem);
        // QTemporaryDir removes the directory and its file when the test returns.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deployment.json"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The QFile closes at the end of the if block, before applyDeploymentFile reads the
            // file by path.
            file.write(content);
        }
        const QString message = QString::fromStdString(Config::applyDeploymentFile(path));
        QVERIFY2(message.toUtf8().contains(problem), qPrintable(message));
        QVERIFY2(message.contains(path), qPrintable(message));
        // The message must stay on one line, even for the multi-line file in the not JSON row.
        QVERIFY(!message.contains(QLatin1Char('\n')));
        // A refused file changes nothing.
        QCOMPARE(CONFIG.integer("heartbeat.interval"), std::int64_t(5000));
        QCOMPARE(CONFIG.boolean("wsOnly"), false);
    }

    // Unlike the credential row above, the wrong value here is a list holding text. The refusal
    // names the key path but must not echo that text, even though other refusals, such as the
    // text-for-a-number row, do repeat the offending value.
    void refusalNeverRepeatsACredential() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deployment.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(J("{'localServerIceConfig': {'username': 'u', 'credential': ['hunter2']}}"));
        // close flushes the bytes before the file is read by path.
        file.close();
        const QString message = QString::fromStdString(Config::applyDeploymentFile(path));
        QVERIFY2(message.contains(QLatin1String("\"localServerIceConfig.credential\" must be a string")),
                 qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("hunter2")), qPrintable(message));
    }

    // The missing comma after true makes parsing fail where the x member begins, and the message
    // must report that line.
    void deploymentFileNamesTheLineOfASyntaxError() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\n  \"wsOnly\": true\n  \"x\": 1\n}");
        file.close();
        const QString message = QString::fromStdString(Config::applyDeploymentFile(path));
        QVERIFY2(message.contains(QLatin1String("line 3")), qPrintable(message));
    }

    // Applies a file that touches scalars, lists, nested objects and roots, and checks both the
    // merged values and their untouched neighbours. It then applies a second file and finally
    // resets.
    void deploymentFileMergesDeeply() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Byte order mark first, as Windows editors write it.
        file.write("\xEF\xBB\xBF");
        // In this file, 16 and 2500.0 differ in numeric kind from the built-in values, and 1e999
        // overflows a double; all are accepted.
        file.write(J("{ "
                     "'wsCloudAddress': 'wss://127.0.0.1:9443/', "
                     "'remoteServerBaseAddresses': ['turn:127.0.0.1:3479'], "
                     "'remoteServerIceConfig': {'credential': 's3cret'}, "
                     "'connectRace': {'quick': {'timeouts': [100]}}, "
                     "'mapRenderMaxScale': 16, "
                     "'heartbeat': {'interval': 2500.0}, "
                     "'keepPasswordDurations': [0, 1e999], "
                     "'roots': {'favorites': {'id': 'favorites', 'children': [], 'deployed': true}} "
                     "}"));
        file.close();

        // An empty string means the file was accepted.
        QCOMPARE(Config::applyDeploymentFile(path), std::string());
        QCOMPARE(CONFIG.string("wsCloudAddress"), std::string("wss://127.0.0.1:9443/"));
        // The two built-in addresses are replaced by the file's single one, not extended.
        QCOMPARE(CONFIG.list("remoteServerBaseAddresses"), json::array{"turn:127.0.0.1:3479"});
        // Members merge one by one and keep their places; lists are replaced whole.
        QCOMPARE(json::serialize(CONFIG.record("remoteServerIceConfig")),
                 J("{'username':'','credential':'s3cret'}").toStdString());
        QCOMPARE(CONFIG.list("connectRace.quick.timeouts"), json::array{100});
        // Only timeouts was in the file, so retryDelays keeps its built-in value.
        QCOMPARE(CONFIG.list("connectRace.quick.retryDelays"), (json::array{1000, 3000}));
        QCOMPARE(CONFIG.integer("connectRace.timeout"), std::int64_t(10000));
        // The file's integer 16 replaces the built-in double 32.0, and number reads it back as
        // 16.0.
        QCOMPARE(CONFIG.number("mapRenderMaxScale"), 16.0);
        // 2500.0 is accepted for a whole-number key because it has no fraction, and integer reads
        // it back as 2500.
        QCOMPARE(CONFIG.integer("heartbeat.interval"), std::int64_t(2500));
        // maxMisses is absent from the file and keeps its built-in 3.
        QCOMPARE(CONFIG.integer("heartbeat.maxMisses"), std::int64_t(3));
        // The overflowing 1e999 arrives as infinity, so it matches the last built-in entry.
        QVERIFY(std::isinf(CONFIG.list("keepPasswordDurations").back().as_double()));
        // A path can reach into roots, where the file gave favorites an extra deployed member.
        QCOMPARE(CONFIG.string("roots.favorites.id"), std::string("favorites"));

        // A second file merges over the built-in record, not over the first file.
        QFile second(dir.filePath(QStringLiteral("second.json")));
        QVERIFY(second.open(QIODevice::WriteOnly));
        second.write(J("{'wsOnly': true}"));
        second.close();
        // fileName returns the path given to the QFile constructor.
        QCOMPARE(Config::applyDeploymentFile(second.fileName()), std::string());
        QCOMPARE(CONFIG.boolean("wsOnly"), true);
        // The first file's address is gone, which shows its merge was discarded.
        QCOMPARE(CONFIG.string("wsCloudAddress"), std::string("wss://relay.veltra.invalid/"));

        Config::resetForTesting();
        QCOMPARE(CONFIG.boolean("wsOnly"), false);
        // The deployed member added inside favorites is gone, so the reset restores nested objects
        // as well as top-level keys.
        QVERIFY(!CONFIG.record("roots").at("favorites").as_object().contains("deployed"));
    }

    // overrideForTesting merges an object literal over the built-in record: nested members merge
    // one by one and their siblings keep their values.
    void overridesForTests() {
        Config::overrideForTesting({{"heartbeat", {{"maxMisses", 0}}}, {"assetBundlePath", ""}});
        QCOMPARE(CONFIG.integer("heartbeat.maxMisses"), std::int64_t(0));
        QCOMPARE(CONFIG.integer("heartbeat.interval"), std::int64_t(5000));
        // An empty string is an accepted override for a string key.
        QCOMPARE(CONFIG.string("assetBundlePath"), std::string());
        // Overrides start from the built-in record each time.
        Config::overrideForTesting({{"wsOnly", true}});
        QCOMPARE(CONFIG.integer("heartbeat.maxMisses"), std::int64_t(3));
        QCOMPARE(CONFIG.boolean("wsOnly"), true);

        // A misspelt nested key throws std::invalid_argument instead of returning a message as
        // applyDeploymentFile does, and the previous override (wsOnly true) stays in force.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Config::overrideForTesting({{"heartbeat", {{"maxMises", 0}}}}));
        QCOMPARE(CONFIG.boolean("wsOnly"), true);
        Config::resetForTesting();
        QCOMPARE(CONFIG.boolean("wsOnly"), false);
    }
};

// QTEST_GUILESS_MAIN builds a main that runs the tests without a GUI application. The moc include
// supplies the meta-object code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestConfig)
#include "test_config.moc"
