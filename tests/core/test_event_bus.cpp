// The model's event bus: logging of published events, listener forms, completion of
// asynchronous listeners, keyed and retained subscriptions.
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/events/EventBus.h"
#include "core/log/Logs.h"

#include <QTest>

using namespace veltra;

namespace {

using Seen = std::vector<std::string>;

// Installs its own Logs as the global logger for its lifetime. Members are built in declaration
// order, so the virtual clock exists before the logs and the bus.
struct LoggedBus {
    explicit LoggedBus(bool detailed = false) {
        // Console output is dropped; lines() reads what Logs kept instead.
        logs.setConsoleSink([](LogLvl, std::string_view, std::string_view) {});
        // Off by default: publishLogsUnderTheTopic relies on INFO events writing no line in that
        // case.
        if (detailed) logs.setConfig({{"enableDebugLogs", true}});
        logs.releaseBootLogs();
        Log::setLogger(&logs);
    }
    // The destructor body runs before the members are destroyed, so the global logger is detached
    // while logs still exists.
    ~LoggedBus() { Log::setLogger(nullptr); }
    QStringList lines() {
        // Flushing first makes buffered lines visible to lines().
        logs.flush();
        QStringList out;
        for (const auto& l : logs.lines()) out << QString::fromStdString(l.text);
        return out;
    }
    ScopedVirtualClock time;
    Logs logs;
    EventBus bus;
};

}  // namespace

class EventBusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A log line ends with " :: LEVEL :: topic :: data", and the token value is masked with
    // asterisks.
    void publishLogsUnderTheTopic() {
        LoggedBus b;
        b.bus.publish("user:login:success", json::object{{"userId", "u1"}, {"token", "t"}});
        QVERIFY(b.lines().isEmpty());  // INFO with detailed logs off
        b.bus.publish("session:error", json::object{{"token", "t"}}, {.logLevel = LogLvl::WARNING});
        QCOMPARE(b.lines().size(), 1);
        QVERIFY(b.lines().front().endsWith(QStringLiteral(" :: WARNING :: session:error :: {\"token\":\"********\"}")));
        // SILENT writes nothing, so the count stays at the single WARNING line.
        b.bus.publish("quiet", 1, {.logLevel = LogLvl::SILENT});
        QCOMPARE(b.lines().size(), 1);
    }

    // Four listener shapes are accepted and run in subscription order. publish resolves at once
    // because the only asynchronous listener returns an already resolved PCancelable.
    void listenerForms() {
        EventBus bus;
        Seen seen;
        bus.subscribe("t", [&](const json::value& d) { seen.push_back("data:" + toJsonText(d)); });
        // This shape also receives the topic, which gives the entry t:7.
        bus.subscribe("t", [&](const json::value& d, std::string_view topic) {
            seen.push_back(std::string(topic) + ":" + toJsonText(d));
        });
        bus.subscribe("t", [&](const json::value&) -> PCancelable<void> {
            seen.push_back("async");
            return PCancelable<void>::resolved();
        });
        // A named std::function is accepted as well as lambdas.
        std::function<void(const json::value&)> stdFunction = [&](const json::value&) { seen.push_back("std"); };
        bus.subscribe("t", stdFunction);
        auto done = bus.publish("t", 7);
        QVERIFY(done.isResolved());
        QCOMPARE(seen, (Seen{"data:7", "t:7", "async", "std"}));
    }

    // publish resolves only after every asynchronous listener has. Advancing the clock by 100
    // settles delay(100), but manual still keeps the publish pending.
    void publishWaitsForAsyncListeners() {
        ScopedVirtualClock time;
        EventBus bus;
        PCancelable<void> manual;
        bool syncRan = false;
        bus.subscribe("t", [&](const json::value&) { syncRan = true; });
        bus.subscribe("t", [&](const json::value&) { return manual; });
        bus.subscribe("t", [](const json::value&) { return delay(100); });
        auto done = bus.publish("t");
        // Synchronous listeners run inside publish itself.
        QVERIFY(syncRan);
        QVERIFY(done.isPending());
        time.clock.advance(100);
        QVERIFY(done.isPending());
        // The last pending listener resolving is what resolves the publish.
        manual.resolve();
        QVERIFY(done.isResolved());
    }

    // A throwing listener and a rejected asynchronous one are each logged as
    // events:listener:error. Neither stops later listeners, and neither leaves the publish
    // pending.
    void failingListenersStillComplete() {
        LoggedBus b;
        Seen seen;
        PCancelable<void> failing;
        b.bus.subscribe("t", [](const json::value&) { throw std::runtime_error("sync failure"); });
        b.bus.subscribe("t", [&](const json::value&) { return failing; });
        b.bus.subscribe("t", [&](const json::value&) { seen.push_back("last"); });
        auto done = b.bus.publish("t");
        // The thrower is passed over and the third listener still runs.
        QCOMPARE(seen, Seen{"last"});
        QVERIFY(done.isPending());
        failing.reject(BasicError("async failure"));
        // A rejection counts as completion, so the publish resolves rather than rejects.
        QVERIFY(done.isResolved());
        const QStringList lines = b.lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].contains(QStringLiteral("events:listener:error")) && lines[0].contains(QStringLiteral("sync failure")));
        QVERIFY(lines[1].contains(QStringLiteral("events:listener:error")) && lines[1].contains(QStringLiteral("async failure")));
    }

    // A publish made inside a listener gets its own result, so outer completes while inner is
    // still pending.
    void nestedPublishKeepsResultsApart() {
        EventBus bus;
        PCancelable<void> inner;
        PCancelable<void> innerDone;
        bus.subscribe("inner", [&](const json::value&) { return inner; });
        // This listener is synchronous and does not return innerDone, so outer does not wait for
        // it.
        bus.subscribe("outer", [&](const json::value&) { innerDone = bus.publish("inner"); });
        auto outerDone = bus.publish("outer");
        QVERIFY(outerDone.isResolved());
        QVERIFY(innerDone.isPending());
        inner.resolve();
        QVERIFY(innerDone.isResolved());
    }

    void keyedPublishAndOnce() {
        EventBus bus;
        Seen seen;
        bus.subscribe("t", [&](const json::value& d) { seen.push_back("a" + toJsonText(d)); }, "a");
        bus.subscribe("t", [&](const json::value& d) { seen.push_back("b" + toJsonText(d)); }, "b");
        // subscribeOnce returns the key it registered under, which is used below to check the
        // listener was removed.
        const std::string onceKey = bus.subscribeOnce("t", [&](const json::value& d) { seen.push_back("o" + toJsonText(d)); });
        // Keyed to b, this publish reaches only b (b1) and leaves the one-time listener waiting.
        // The publish of 2 then reaches a, b and o, and by 3 o is gone.
        bus.publish("t", 1, {.key = "b"});
        bus.publish("t", 2);
        bus.publish("t", 3);
        QCOMPARE(seen, (Seen{"b1", "a2", "b2", "o2", "a3", "b3"}));
        QVERIFY(!bus.hub().has("t", onceKey));
        bus.unsubscribe("t", "a");
        QVERIFY(bus.hub().has("t", "b") && !bus.hub().has("t", "a"));
        // Without a key, unsubscribe removes every listener of the topic.
        bus.unsubscribe("t");
        QVERIFY(!bus.hub().has("t"));
    }

    // Retained subscribers get the last retained value at once, then later publishes. The once
    // form stops after its first delivery.
    void retainedSubscriptions() {
        EventBus bus;
        Seen seen;
        bus.publishRetained("model:loading", true);
        bus.subscribeRetained("model:loading", [&](const json::value& d) { seen.push_back("r" + toJsonText(d)); });
        bus.subscribeOnceRetained("model:loading", [&](const json::value& d) { seen.push_back("o" + toJsonText(d)); });
        bus.subscribeOnceRetained("model:ready", [&](const json::value& d) { seen.push_back("w" + toJsonText(d)); });
        bus.publishRetained("model:loading", false);
        // rtrue and otrue arrive at subscription, false reaches only r, and w waits because
        // model:ready has no retained value, so it gets only 1.
        bus.publish("model:ready", 1);
        bus.publish("model:ready", 2);
        QCOMPARE(seen, (Seen{"rtrue", "otrue", "rfalse", "w1"}));
    }

    // One listener is subscribed to several topics under one returned key; a TopicKey entry can
    // carry its own key for its topic.
    void subscribeAll() {
        EventBus bus;
        Seen seen;
        const std::string key = bus.subscribeAll(
            std::vector<TopicKey>{{"device:pause", {}}, {"device:resume", {}}, {"device:ready", "own"}},
            [&](const json::value& d, std::string_view topic) { seen.push_back(std::string(topic) + toJsonText(d)); });
        bus.publish("device:pause", 1);
        bus.publish("device:resume", 2);
        bus.publish("device:ready", 3);
        QCOMPARE(seen, (Seen{"device:pause1", "device:resume2", "device:ready3"}));
        QVERIFY(bus.hub().has("device:pause", key) && bus.hub().has("device:resume", key));
        QVERIFY(bus.hub().has("device:ready", "own"));

        // A key given by the caller is used for every topic and returned unchanged.
        const std::string given = bus.subscribeAll(std::vector<std::string>{"a", "b"},
                                                   [](const json::value&, std::string_view) {}, "mine");
        QCOMPARE(given, std::string("mine"));
        QVERIFY(bus.hub().has("a", "mine") && bus.hub().has("b", "mine"));
    }

    // Empty topics and empty listeners throw typed errors.
    void invalidArguments() {
        EventBus bus;
        QVERIFY_THROWS_EXCEPTION(InvalidEventIdError, bus.publish(""));
        QVERIFY_THROWS_EXCEPTION(InvalidEventIdError, bus.subscribe("", [](const json::value&) {}));
        QVERIFY_THROWS_EXCEPTION(InvalidEventIdError,
                                 bus.subscribeAll(std::vector<std::string>{"ok", ""}, [](const json::value&) {}));
        // subscribeAll refuses the empty topic without leaving ok subscribed.
        QVERIFY(!bus.hub().has("ok"));
        std::function<void(const json::value&)> empty;
        QVERIFY_THROWS_EXCEPTION(InvalidEventListenerError, bus.subscribe("t", empty));
        // A null function pointer is refused like an empty std::function.
        void (*nullListener)(const json::value&) = nullptr;
        QVERIFY_THROWS_EXCEPTION(InvalidEventListenerError, bus.subscribeOnce("t", nullListener));
    }
};

// The moc include supplies the meta-object code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(EventBusTest)
#include "test_event_bus.moc"
