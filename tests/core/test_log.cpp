// The logger: level filtering, the boot buffer, console and in-memory output, rotation,
// the static calls and their one-comparison filter.
#include "core/Clock.h"
#include "core/Config.h"
#include "core/log/Log.h"
#include "core/log/Logs.h"

#include <QCoreApplication>
#include <QTest>

#include <thread>

using namespace veltra;

// Lets QTest carry LogLvl as a data column.
Q_DECLARE_METATYPE(veltra::LogLvl)

namespace {

// Virtual time, captured console and failure output, and a logger whose boot buffer is
// already released unless asked otherwise. Members are destroyed in reverse order, so
// the logger goes before what its sinks write to.
struct Harness {
    // The sinks are set before any config or release, so no line can reach other outputs; runDue
    // then drains anything already scheduled on the virtual clock, so each test starts from a
    // settled logger.
    explicit Harness(bool detailed = false, bool released = true) {
        // The sink records level, line and style separately, so tests can check filtering, levels
        // and colours on their own.
        logs.setConsoleSink([this](LogLvl level, std::string_view line, std::string_view style) {
            console.emplace_back(line);
            consoleLevels.push_back(level);
            consoleStyles.emplace_back(style);
        });
        logs.setFailureSink([this](std::string_view message) { failures.emplace_back(message); });
        // enableDebugLogs lets levels below WARNING through; without it the threshold is WARNING,
        // as levelsAfterStartUp shows.
        if (detailed) logs.setConfig({{"enableDebugLogs", true}});
        // Until release, entries wait in a boot buffer and nothing is written to memory.
        if (released) logs.releaseBootLogs();
        time.clock.runDue();
    }
    QStringList memory() const {
        QStringList out;
        for (const auto& line : logs.lines()) out << QString::fromStdString(line.text);
        return out;
    }
    QStringList consoleLines() const {
        QStringList out;
        for (const auto& line : console) out << QString::fromStdString(line);
        return out;
    }

    // Declared before logs so the clock outlives the logger, whose batched writes run through it.
    ScopedVirtualClock time{1'700'000'000'000};  // 2023-11-14T22:13:20.000Z
    std::vector<std::string> console;
    std::vector<LogLvl> consoleLevels;
    std::vector<std::string> consoleStyles;
    std::vector<std::string> failures;
    Logs logs;
};

// Installs a logger for the static calls for one test.
struct Installed {
    // Installing also moves the static level filter, and the destructor resets it to reject
    // everything, as staticFilterFollowsTheLogger checks.
    explicit Installed(Logs& logs) { Log::setLogger(&logs); }
    ~Installed() { Log::setLogger(nullptr); }
};

}  // namespace

class LogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void levelsAfterStartUp_data() {
        QTest::addColumn<bool>("detailed");
        QTest::addColumn<LogLvl>("level");
        QTest::addColumn<bool>("recorded");
        // With detailed off, INFO and DEBUG are dropped and log() returns false, while WARNING and
        // above are recorded.
        QTest::newRow("INFO, detailed off: nothing") << false << LogLvl::INFO << false;
        QTest::newRow("DEBUG, detailed off: nothing") << false << LogLvl::DEBUG << false;
        QTest::newRow("WARNING, detailed off: console and memory") << false << LogLvl::WARNING << true;
        QTest::newRow("FATAL, detailed off") << false << LogLvl::FATAL << true;
        QTest::newRow("TRACE, detailed on") << true << LogLvl::TRACE << true;
        // SILENT is never recorded, even with every other level enabled.
        QTest::newRow("SILENT, detailed on: never") << true << LogLvl::SILENT << false;
    }
    void levelsAfterStartUp() {
        QFETCH(bool, detailed);
        QFETCH(LogLvl, level);
        QFETCH(bool, recorded);
        Harness h(detailed);
        // log() returns whether the entry passed the filter; it reaches console and memory only
        // once the clock runs due work.
        QCOMPARE(h.logs.log("session:heartbeat:miss", json::object{{"misses", 2}}, level), recorded);
        h.time.clock.runDue();
        QCOMPARE(h.console.size(), std::size_t(recorded ? 1 : 0));
        QCOMPARE(h.logs.lines().size(), std::size_t(recorded ? 1 : 0));
        if (recorded) QCOMPARE(h.consoleLevels.front(), level);
    }

    void lineFormat_data() {
        QTest::addColumn<QString>("valueJson");
        QTest::addColumn<QString>("expected");
        // A line joins the ISO time, the level, the tag and the JSON value with " :: ", and
        // advance(123) below supplies the .123 fraction.
        const QString head = QStringLiteral("2023-11-14T22:13:20.123Z :: WARNING :: user:login :: ");
        QTest::newRow("text with quotes") << R"("abc")" << head + R"("abc")";
        QTest::newRow("number") << "5" << head + "5";
        // A null value leaves the final separator with nothing after it.
        QTest::newRow("null: nothing after the last separator") << "null" << head;
        // A password member is masked as eight asterisks, in memory and on the console alike.
        QTest::newRow("masked record") << R"({"user":"anna","password":"x"})"
                                       << head + R"({"user":"anna","password":"********"})";
    }
    void lineFormat() {
        QFETCH(QString, valueJson);
        QFETCH(QString, expected);
        Harness h;
        h.time.clock.advance(123);
        h.logs.log("user:login", json::parse(valueJson.toStdString()), LogLvl::WARNING);
        // flush() writes pending entries without waiting for the clock.
        h.logs.flush();
        QCOMPARE(h.memory(), QStringList{expected});
        QCOMPARE(h.consoleLines(), QStringList{expected});
    }

    void longValueIsCut() {
        Harness h;
        // A text of 69,998 characters serialises to 70,000 with its quotes.
        h.logs.log("big", std::string(69'998, 'x'), LogLvl::ERROR);
        h.logs.flush();
        const QString line = h.memory().value(0);
        // Adding 11, the length of " :: big :: ", skips to the value.
        const QString value = line.mid(line.indexOf(QStringLiteral(" :: big :: ")) + 11);
        // The serialised value keeps its first 65,536 characters, the quote and 65,535 x, and the
        // suffix counts the rest: 70,000 - 65,536 = 4,464.
        QCOMPARE(value, QLatin1Char('"') + QString(65'535, 'x') + QStringLiteral("…(+4464 chars)"));
    }

    void bootBufferRelease_data() {
        QTest::addColumn<bool>("detailedAtRelease");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("detailed off: only WARNING and up") << false << QStringList{"boot:warning"};
        QTest::newRow("detailed on: everything, in order")
            << true << QStringList{"boot:trace", "boot:info", "boot:warning"};
    }
    void bootBufferRelease() {
        QFETCH(bool, detailedAtRelease);
        QFETCH(QStringList, tags);
        Harness h(false, false);
        QVERIFY(h.logs.hasBootBuffer());
        // Before release every level is kept, so the buffer can be replayed at whatever level the
        // config sets later.
        QCOMPARE(h.logs.minLevel(), LogLvl::TRACE);
        QVERIFY(h.logs.log("boot:trace", nullptr, LogLvl::TRACE));
        QVERIFY(h.logs.log("boot:info", 1, LogLvl::INFO));
        QVERIFY(h.logs.log("boot:warning", 2, LogLvl::WARNING));
        h.time.clock.runDue();
        // Buffered entries reach no memory line before release.
        QVERIFY(h.logs.lines().empty());
        // Only what the default settings show reaches the console during start-up.
        QCOMPARE(h.console.size(), std::size_t(1));

        h.logs.setConfig({{"enableDebugLogs", detailedAtRelease}});
        h.logs.releaseBootLogs();
        // A second release must not replay the buffer again, so each tag appears once.
        h.logs.releaseBootLogs();
        h.time.clock.runDue();
        QStringList written;
        // Section 2 of a " :: " line is the tag.
        for (const QString& line : h.memory()) written << line.section(QStringLiteral(" :: "), 2, 2);
        QCOMPARE(written, tags);
        // After release the threshold follows config: WARNING by default, TRACE with debug logs.
        QCOMPARE(h.logs.minLevel(), detailedAtRelease ? LogLvl::TRACE : LogLvl::WARNING);
    }

    void valueFunctionRunsOnlyWhenRecorded() {
        Harness h;
        int calls = 0;
        auto value = [&calls] {
            ++calls;
            return json::value("costly");
        };
        // A value given as a function runs only if the entry is recorded; INFO is filtered here,
        // so it never runs.
        QVERIFY(!h.logs.log("quiet", value, LogLvl::INFO));
        {
            Installed installed(h.logs);
            QVERIFY(!Log::debug("quiet", value));
            QVERIFY(!Log::silent("quiet", value));
            QCOMPARE(calls, 0);
            QVERIFY(Log::warn("loud", value));
            QCOMPARE(calls, 1);
        }
        // Without a logger nothing is evaluated at all.
        QVERIFY(!Log::fatal("nobody", value));
        QCOMPARE(calls, 1);
    }

    void staticFilterFollowsTheLogger() {
        // With no logger the static filter sits one above FATAL, so every static call is rejected
        // by that one comparison.
        const int nothing = static_cast<int>(LogLvl::FATAL) + 1;
        QCOMPARE(Log::detail::g_minLevel.load(), nothing);
        {
            Harness h(false, false);
            Installed installed(h.logs);
            QCOMPARE(Log::detail::g_minLevel.load(), int(LogLvl::TRACE));
            // The static threshold follows the installed logger's minLevel through release and
            // through config changes; an unrelated setting leaves it as is.
            h.logs.releaseBootLogs();
            QCOMPARE(Log::detail::g_minLevel.load(), int(LogLvl::WARNING));
            h.logs.setConfig({{"enableDebugLogs", true}});
            QCOMPARE(Log::detail::g_minLevel.load(), int(LogLvl::TRACE));
            h.logs.setConfig({{"showErrorPopup", true}});
            QCOMPARE(Log::detail::g_minLevel.load(), int(LogLvl::TRACE));
        }
        QCOMPARE(Log::detail::g_minLevel.load(), nothing);
        // A logger that goes away uninstalls itself.
        {
            Harness h;
            // Installed with no guard, so destroying the harness must itself clear the static
            // logger and threshold.
            Log::setLogger(&h.logs);
        }
        QCOMPARE(Log::logger(), nullptr);
        QCOMPARE(Log::detail::g_minLevel.load(), nothing);
    }

    void fatalTagIsPrefixedAndWrittenAtOnce() {
        Harness h;
        Installed installed(h.logs);
        // A fatal entry gets a FATAL: prefix on its tag and is written at once, unlike other
        // levels.
        QVERIFY(Log::fatal("user:login", "lost"));
        // No event-loop turn needed: the process may be about to end.
        QCOMPARE(h.memory().size(), 1);
        QVERIFY(h.memory().front().contains(QStringLiteral(" :: FATAL :: FATAL:user:login :: \"lost\"")));
        QCOMPARE(h.console.size(), std::size_t(1));
    }

    void writesAreBatchedAndOrdered() {
        Harness h;
        for (int i = 0; i < 5; ++i) h.logs.log("burst", i, LogLvl::WARNING);
        // Non-fatal entries are queued, and nothing appears until the clock runs due work; then
        // all five are written in call order.
        QVERIFY(h.logs.lines().empty());
        QVERIFY(h.console.empty());
        h.time.clock.runDue();
        QCOMPARE(h.memory().size(), 5);
        for (int i = 0; i < 5; ++i) QVERIFY(h.memory()[i].endsWith(QStringLiteral(" :: ") + QString::number(i)));
        QCOMPARE(h.console.size(), std::size_t(5));
    }

    void rotationKeepsTheNewestLine() {
        Harness h;
        // Older lines are dropped until size() is at most 400, keeping the newest.
        h.logs.setConfig({{"logRotateSize", 400}});
        for (int i = 0; i < 20; ++i) h.logs.log("rotate", i, LogLvl::WARNING);
        h.logs.flush();
        QVERIFY(h.logs.size() <= 400);
        QVERIFY(h.logs.lines().size() < 20);
        QVERIFY(h.memory().back().endsWith(QStringLiteral(" :: 19")));
        std::size_t sum = 0;
        // size() counts two per UTF-16 code unit of each line, so a limit of 400 holds about 200
        // characters.
        for (const auto& line : h.logs.lines()) sum += 2 * QString::fromStdString(line.text).size();
        QCOMPARE(h.logs.size(), sum);

        // One line over the limit on its own still stays.
        h.logs.log("huge", std::string(1000, 'y'), LogLvl::WARNING);
        h.logs.flush();
        // The 1000-character line alone exceeds 400, yet it stays as the only line.
        QCOMPARE(h.memory().size(), 1);
        QVERIFY(h.memory().front().contains(QStringLiteral(" :: huge :: ")));
    }

    void consoleFilterHidesFromConsoleOnly() {
        Harness h;
        h.logs.setConsoleFilter("session", false);
        // The more specific prefix wins: session:heartbeat shows what session hides, and memory
        // still gets all three lines.
        h.logs.setConsoleFilter("session:heartbeat", true);
        h.logs.log("session:login", 1, LogLvl::WARNING);
        h.logs.log("session:heartbeat:miss", 2, LogLvl::WARNING);
        h.logs.log("sessions", 3, LogLvl::WARNING);  // a prefix, not a word: still matches
        h.logs.flush();
        QCOMPARE(h.memory().size(), 3);
        QCOMPARE(h.console.size(), std::size_t(1));
        QVERIFY(h.consoleLines().front().contains(QStringLiteral("session:heartbeat:miss")));
    }

    void consoleSwitchesAndStyle() {
        Harness h(true);
        // With colours on, the sink gets the dim style; after setConsoleColors(false) it gets an
        // empty style, and after setConsoleLogs(false) nothing, while memory keeps all three.
        h.logs.log("styled", 1, LogLvl::TRACE, Log::kDimStyle);
        h.logs.flush();
        h.logs.setConsoleColors(false);
        h.logs.log("plain", 2, LogLvl::TRACE, Log::kDimStyle);
        h.logs.setConsoleLogs(false);
        h.logs.log("hidden", 3, LogLvl::ERROR);
        h.logs.flush();
        QCOMPARE(h.console.size(), std::size_t(2));
        QCOMPARE(h.consoleStyles, (std::vector<std::string>{std::string(Log::kDimStyle), std::string()}));
        QCOMPARE(h.memory().size(), 3);
    }

    void consoleSwitchesComeFromConfig() {
        // The override is set before the harness builds its logger, and reset after that logger is
        // gone so other tests see defaults.
        Config::overrideForTesting({{"ENABLE_CONSOLE_LOGS", false}, {"ENABLE_CONSOLE_COLORS", true}});
        {
            Harness h;
            h.logs.log("not:shown", 1, LogLvl::ERROR);
            h.logs.flush();
            QVERIFY(h.console.empty());
            QCOMPARE(h.memory().size(), 1);
        }
        Config::resetForTesting();
    }

    void failingConsoleDoesNotStopLogging() {
        Harness h;
        int calls = 0;
        h.logs.setConsoleSink([&calls](LogLvl, std::string_view, std::string_view) {
            // The first call throws; the logger reports it once through the failure sink and still
            // sends later lines to the console and to memory.
            if (++calls == 1) throw std::runtime_error("console gone");
        });
        h.logs.log("first", 1, LogLvl::WARNING);
        h.logs.log("second", 2, LogLvl::WARNING);
        h.logs.flush();
        QCOMPARE(calls, 2);
        QCOMPARE(h.failures, std::vector<std::string>{"Log to console error! console gone"});
        QCOMPARE(h.memory().size(), 2);
    }

    void clearLogsQueueEmptiesEverything() {
        Harness h(false, false);
        h.logs.log("boot", 1, LogLvl::ERROR);
        // Clearing while buffered empties the buffer but keeps buffering; after release it also
        // drops queued and already written lines and brings size() to zero.
        h.logs.clearLogsQueue();
        QVERIFY(h.logs.hasBootBuffer());
        h.logs.releaseBootLogs();
        h.logs.log("waiting", 2, LogLvl::ERROR);
        h.logs.clearLogsQueue();
        h.logs.flush();
        QVERIFY(h.logs.lines().empty());
        h.logs.log("written", 3, LogLvl::ERROR);
        h.logs.flush();
        h.logs.clearLogsQueue();
        QVERIFY(h.logs.lines().empty());
        QCOMPARE(h.logs.size(), std::size_t(0));
    }

    void configMergesAndSerialises() {
        Harness h;
        // The unknown key is dropped, and the second call merges into the first; toJSON also
        // reports logKey and sequentialIds.
        h.logs.setConfig({{"enableDebugLogs", true}, {"logRotateSize", 1024}, {"unknown", 1}});
        h.logs.setConfig({{"showErrorPopup", true}});
        const json::object expected{{"config",
                                     {{"enableDebugLogs", true},
                                      {"showErrorPopup", true},
                                      {"logKey", "logs.log"},
                                      {"sequentialIds", true},
                                      {"logRotateSize", 1024}}}};
        QCOMPARE(toJsonText(h.logs.toJSON()), toJsonText(expected));
    }

    void initRecordsTheConsoleFilter() {
        Harness h(false, false);
        h.logs.setConsoleFilter("session", false);
        // init() records its console filters as a TRACE entry tagged init:Logs, which sits in the
        // boot buffer and appears only because debug logs are on at release.
        h.logs.init();
        h.logs.setConfig({{"enableDebugLogs", true}});
        h.logs.releaseBootLogs();
        h.logs.flush();
        QCOMPARE(h.memory().size(), 1);
        QVERIFY(h.memory().front().endsWith(QStringLiteral(" :: TRACE :: init:Logs :: {\"session\":false}")));
    }

    void entriesFromOtherThreadsArriveInOrderOnTheLoggerThread() {
        Harness h;
        // A worker thread's entries are filtered on that thread (INFO returns false at once) but
        // written only on the logger's thread.
        std::thread worker([&h] {
            for (int i = 0; i < 3; ++i) h.logs.log("worker", i, LogLvl::WARNING);
            QVERIFY(!h.logs.log("worker:quiet", 9, LogLvl::INFO));
        });
        worker.join();
        QVERIFY(h.logs.lines().empty());
        // processEvents delivers the entries posted from the worker, and flush then writes them in
        // their original order.
        QCoreApplication::processEvents();
        h.logs.flush();
        QCOMPARE(h.memory().size(), 3);
        QVERIFY(h.memory()[2].endsWith(QStringLiteral("worker :: 2")));
    }
};

QTEST_GUILESS_MAIN(LogTest)
#include "test_log.moc"
