// The host command surface: argument checking before handlers run, unknown commands,
// error values, async commands off the main thread with results back on it, and the
// host's own commands.
#include "host/ApplicationIdentity.h"
#include "host/CommandSurface.h"
#include "host/HostCommands.h"
#include "host/WindowRegistry.h"

#include <QQuickWindow>
#include <QThread>
#include <QtTest>

#include <atomic>

using namespace veltra;

namespace {

// Turns a rejected result into the value commandErrorValue makes from its stored exception. A
// result that did not reject yields the marker string "<not rejected>", so a comparison against an
// expected error fails with a readable value instead of throwing.
json::value errorValueOf(const PCancelable<json::value>& result) {
    return result.isRejected() ? commandErrorValue(result.error()) : json::value("<not rejected>");
}

// Renders the error value as text: a string value is taken as it is, anything else (such as a
// record object) is serialized to JSON, so substring checks work on both kinds.
std::string errorTextOf(const PCancelable<json::value>& result) {
    const json::value value = errorValueOf(result);
    return value.is_string() ? std::string(value.get_string()) : json::serialize(value);
}

// Waits (spinning the event loop) until result settles.
bool waitSettled(const PCancelable<json::value>& result) {
    // Gives up after 5000 ms and returns false, so a command that never settles fails the caller's
    // QVERIFY instead of blocking the run.
    return QTest::qWaitFor([&] { return result.isSettled(); }, 5000);
}

}  // namespace

// Tests for CommandSurface: argument checking before dispatch, unknown commands, how handler
// exceptions become error values, main-thread versus async delivery, and the host's own command
// table.
class TestCommandSurface : public QObject {
    Q_OBJECT

private:
    // Atomic because async handlers increment it on a pool thread while the test thread reads it.
    std::atomic<int> m_handlerRuns = 0;

    // Builds a "set_caption" spec that requires two string keys, label and title, on the given
    // thread. Its handler counts each run and echoes the title, so a test can tell both whether
    // the handler ran and what it returned.
    CommandSpec countingCommand(CommandThread thread) {
        return {"set_caption",
                {{"label", JsonKind::String}, {"title", JsonKind::String}},
                thread,
                [this](const json::object& args) -> json::value {
                    ++m_handlerRuns;
                    return args.at("title");
                }};
    }

private Q_SLOTS:
    // Reset before every test function and data row, since the counter lives in the one test
    // object that all of them share.
    void init() { m_handlerRuns = 0; }

    // Each refusal case appears once for a main-thread command and once for an async one. key is
    // the argument the error must name, and problem is the required ending of its message. The "no
    // arguments" row expects label, listed first in the spec, to be reported rather than title.
    void refusedArgumentsNeverReachTheHandler_data() {
        QTest::addColumn<bool>("async");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("problem");
        for (const bool async : {false, true}) {
            const char* where = async ? "async" : "main";
            QTest::addRow("%s: missing title", where)
                << async << R"({"label":"main"})" << "title" << "missing required key title";
            QTest::addRow("%s: no arguments", where) << async << "{}" << "label" << "missing required key label";
            QTest::addRow("%s: title is a number", where)
                << async << R"({"label":"main","title":5})" << "title" << "expected a string, got a number";
            QTest::addRow("%s: title is null", where)
                << async << R"({"label":"main","title":null})" << "title" << "expected a string, got null";
            QTest::addRow("%s: label is an object", where)
                << async << R"({"label":{},"title":"x"})" << "label" << "expected a string, got an object";
        }
    }
    void refusedArgumentsNeverReachTheHandler() {
        QFETCH(bool, async);
        QFETCH(QString, args);
        QFETCH(QString, key);
        QFETCH(QString, problem);
        {
            // The surface lives in its own block so that its destruction, which waits for its
            // pool, comes before the counter is read. An async handler that had been dispatched
            // would therefore have finished and counted by then.
            CommandSurface surface({countingCommand(async ? CommandThread::Async : CommandThread::Main)});
            // as_object holds here because every row's args text is a JSON object.
            const auto result = surface.invoke("set_caption", json::parse(args.toStdString()).as_object());

            // Refused at once, before any thread hop.
            QVERIFY(result.isRejected());
            // Rethrowing the stored exception_ptr is how the test reaches the concrete error type;
            // any other type lands in catch(...) and fails the test.
            try {
                std::rethrow_exception(result.error());
            } catch (const InvalidCommandArgumentsError& e) {
                // The error's data record must name both the command and the offending key.
                QCOMPARE(e.data().at("command"), json::value("set_caption"));
                QCOMPARE(e.data().at("key"), json::value(key.toStdString()));
            } catch (...) {
                QFAIL("not an invalid-arguments error");
            }
            const QString text = QString::fromStdString(errorTextOf(result));
            // For the number row the text must start with "invalid args `title` for command
            // `set_caption`" and end with "expected a string, got a number"; whatever lies between
            // is not checked.
            QVERIFY2(text.startsWith(u"invalid args `" + key + u"` for command `set_caption`"), qPrintable(text));
            QVERIFY2(text.endsWith(problem), qPrintable(text));
        }  // the surface waits for its pool here
        // Zero runs after the pool has been waited for shows that validation refused the call
        // before dispatch, on both threads.
        QCOMPARE(m_handlerRuns.load(), 0);
    }

    // Each row pairs a JsonKind, passed as an int and converted back, with raw JSON text for the
    // value and whether checkArguments should accept it. The rows show that negatives and
    // fractions are numbers, a quoted "3" is not a number, 1 is not a bool, arrays and objects are
    // told apart, and an empty string still counts as a string.
    void argumentKinds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        const auto kind = [](JsonKind k) { return int(k); };
        QTest::newRow("number: integer") << kind(JsonKind::Number) << "3" << true;
        QTest::newRow("number: negative") << kind(JsonKind::Number) << "-3" << true;
        QTest::newRow("number: fraction") << kind(JsonKind::Number) << "0.5" << true;
        QTest::newRow("number: text") << kind(JsonKind::Number) << R"("3")" << false;
        QTest::newRow("bool: true") << kind(JsonKind::Bool) << "true" << true;
        QTest::newRow("bool: 1") << kind(JsonKind::Bool) << "1" << false;
        QTest::newRow("object") << kind(JsonKind::Object) << R"({"a":1})" << true;
        QTest::newRow("object: array") << kind(JsonKind::Object) << "[]" << false;
        QTest::newRow("array") << kind(JsonKind::Array) << "[1]" << true;
        QTest::newRow("array: object") << kind(JsonKind::Array) << "{}" << false;
        QTest::newRow("string: empty") << kind(JsonKind::String) << R"("")" << true;
    }
    void argumentKinds() {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        // A spec with no handler is enough because checkArguments is static and only compares the
        // arguments against the declared kinds.
        const CommandSpec command{"probe", {{"value", JsonKind(kind)}}, CommandThread::Main, {}};
        const json::object args{{"value", json::parse(value.toStdString())}};
        // checkArguments returns an optional problem, and an empty optional means the arguments
        // were accepted.
        QCOMPARE(!CommandSurface::checkArguments(command, args).has_value(), accepted);
    }

    void unknownCommandIsNamed() {
        CommandSurface surface({countingCommand(CommandThread::Main)});
        const auto result = surface.invoke("no_such_command", {});
        QVERIFY(result.isRejected());
        QVERIFY_THROWS_EXCEPTION(UnknownCommandError, std::rethrow_exception(result.error()));
        // The message quotes the unknown name back in backticks.
        QCOMPARE(errorTextOf(result), std::string("unknown command `no_such_command`"));
    }

    void handlerFailuresBecomeErrorValues() {
        const json::object record{{"code", "FAILED"}, {"message", "Missing installer url"}};
        // Two kinds of failure: a CommandError carrying a record on the main thread, and a plain
        // std::runtime_error on the async path.
        CommandSurface surface({
            {"fails_with_record", {}, CommandThread::Main,
             [&](const json::object&) -> json::value { throw CommandError("Missing installer url", json::value(record)); }},
            {"fails_plainly", {}, CommandThread::Async,
             [](const json::object&) -> json::value { throw std::runtime_error("disk full"); }},
        });
        // A main-thread failure is settled inside invoke, so no wait is needed. The error value is
        // the attached record itself, not the message string.
        QCOMPARE(errorValueOf(surface.invoke("fails_with_record")), json::value(record));
        const auto plain = surface.invoke("fails_plainly");
        QVERIFY(waitSettled(plain));
        // For an exception without a record, the error value is its what() text.
        QCOMPARE(errorValueOf(plain), json::value("disk full"));
    }

    void mainThreadCommandsAnswerInsideTheCall() {
        CommandSurface surface({countingCommand(CommandThread::Main)});
        const auto result = surface.invoke("set_caption", {{"label", "main"}, {"title", "Hi"}});
        // The result is resolved as soon as invoke returns; a Main command needs no turn of the
        // event loop.
        QVERIFY(result.isResolved());
        QCOMPARE(result.value(), json::value("Hi"));
        QCOMPARE(m_handlerRuns.load(), 1);
    }

    void asyncCommandsRunOffTheMainThreadAndAnswerOnIt() {
        QThread* handlerThread = nullptr;
        CommandSurface surface({{"where", {}, CommandThread::Async, [&](const json::object&) -> json::value {
                                     handlerThread = QThread::currentThread();
                                     return 42;
                                 }}});
        QThread* settledOn = nullptr;
        const auto result = surface.invoke("where");
        result.onSettled([&](const PCancelable<json::value>&) { settledOn = QThread::currentThread(); });
        // The result must still be pending when invoke returns; it settles only once waitSettled
        // spins the event loop.
        QVERIFY(result.isPending());
        QVERIFY(waitSettled(result));
        QCOMPARE(result.value(), json::value(42));
        // handlerThread was written on the pool thread and is read only after the result has
        // settled.
        QVERIFY(handlerThread && handlerThread != QThread::currentThread());
        // The onSettled callback must have run on the test's own thread, not on the pool thread.
        QCOMPARE(settledOn, QThread::currentThread());
    }

    void setWindowTitle() {
        QQuickWindow window;
        window.setTitle("Loading...");
        WindowRegistry windows;
        windows.add("main", &window);
        // hostCommandTable builds the host's commands over the registry, which finds windows by
        // label ("main" here).
        CommandSurface surface(hostCommandTable(windows, ApplicationIdentity::ofThisBuild()));

        // An unknown label resolves to null and leaves the registered window's title alone. The
        // test waits because the command may settle later.
        const auto unknown = surface.invoke("set_window_title", {{"label", "settings"}, {"title", "Other"}});
        QVERIFY(waitSettled(unknown));
        QCOMPARE(unknown.value(), json::value(nullptr));
        QCOMPARE(window.title(), QStringLiteral("Loading..."));

        // A missing title is refused at once, and the error text names the command.
        const auto noTitle = surface.invoke("set_window_title", {{"label", "main"}});
        QVERIFY(noTitle.isRejected());
        QVERIFY(errorTextOf(noTitle).find("`set_window_title`") != std::string::npos);

        const auto known = surface.invoke("set_window_title", {{"label", "main"}, {"title", "Veltra Control"}});
        QVERIFY(waitSettled(known));
        QCOMPARE(known.value(), json::value(nullptr));
        // The title is set before the answer arrives.
        QCOMPARE(window.title(), QStringLiteral("Veltra Control"));
    }

    void setWindowTitleOnAClosedWindowChangesNothing() {
        WindowRegistry windows;
        {
            QQuickWindow window;
            windows.add("main", &window);
        }
        CommandSurface surface(hostCommandTable(windows, ApplicationIdentity::ofThisBuild()));
        const auto result = surface.invoke("set_window_title", {{"label", "main"}, {"title", "x"}});
        QVERIFY(waitSettled(result));
        QCOMPARE(result.value(), json::value(nullptr));
    }

    void updateCurrentVersion() {
        WindowRegistry windows;
        CommandSurface surface(hostCommandTable(windows, ApplicationIdentity::ofThisBuild()));
        const auto result = surface.invoke("update_current_version");
        QVERIFY(result.isResolved());
        const json::object& record = result.value().as_object();
        // Exactly three keys are expected: version, platform and extension.
        QCOMPARE(record.size(), std::size_t(3));
        QCOMPARE(record.at("version"), json::value("1.25.2"));
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
        QCOMPARE(record.at("platform"), json::value("linux-x86_64"));
#endif
        QVERIFY(!record.at("extension").as_string().empty());
        // The table from hostCommandTable must not carry an "update_download" command.
        QVERIFY(!surface.has("update_download"));
    }
};

// QTEST_MAIN creates a GUI application object, which the QQuickWindow in the window-title tests
// needs.
QTEST_MAIN(TestCommandSurface)
#include "test_command_surface.moc"
