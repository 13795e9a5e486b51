// The event hub: keyed, one-time and retained delivery, failures and re-entrancy.
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/events/EventHub.h"
#include "core/log/Logs.h"

#include <QTest>

using namespace veltra;

namespace {

// Records what each named listener received, as compact JSON.
struct Calls {
    // The name is captured by value so each listener keeps its label; this is captured too, so
    // Calls must outlive any emit that reaches the listener.
    EventListener listener(std::string name) {
        return [this, name](const json::value& v) { seen.push_back(name + "=" + toJsonText(v)); };
    }
    std::vector<std::string> seen;
};

using Seen = std::vector<std::string>;

}  // namespace

class EventHubTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // on returns the given key, or a new non-empty key when none is given. Unkeyed emit reaches
    // every listener in registration order; keyed emit reaches only that key's listener.
    void keyedDelivery() {
        EventHub hub;
        Calls calls;
        QCOMPARE(hub.on("t", calls.listener("a"), "a"), std::string("a"));
        const std::string fresh = hub.on("t", calls.listener("fresh"));
        QVERIFY(!fresh.empty() && fresh != "a");
        hub.on("t", calls.listener("b"), "b");
        hub.on("other", calls.listener("other"));

        hub.emit("t", 1);
        QCOMPARE(calls.seen, (Seen{"a=1", "fresh=1", "b=1"}));
        calls.seen.clear();
        hub.emit("t", 2, "b");
        // A key that no listener holds is a no-op, not an error.
        hub.emit("t", 3, "nobody");
        QCOMPARE(calls.seen, (Seen{"b=2"}));

        // The same key replaces the listener and keeps its turn.
        calls.seen.clear();
        hub.on("t", calls.listener("a2"), "a");
        hub.emit("t", 4);
        QCOMPARE(calls.seen, (Seen{"a2=4", "fresh=4", "b=4"}));

        QVERIFY(hub.has("t") && hub.has("t", "b") && !hub.has("t", "c") && !hub.has("none"));
        hub.off("t", "b");
        QVERIFY(!hub.has("t", "b"));
        // off without a key clears the whole topic but leaves other topics alone.
        hub.off("t");
        QVERIFY(!hub.has("t"));
        QVERIFY(hub.has("other"));
    }

    // A once listener is removed after its first delivery, while the always listener stays.
    void onceIsServedOnce() {
        EventHub hub;
        Calls calls;
        hub.once("t", calls.listener("once"), "k");
        hub.on("t", calls.listener("always"));
        hub.emit("t", 1);
        hub.emit("t", 2);
        QCOMPARE(calls.seen, (Seen{"once=1", "always=1", "always=2"}));
        QVERIFY(!hub.has("t", "k"));

        // A keyed emit to someone else leaves the one-time listener waiting.
        hub.once("t", calls.listener("once2"), "k2");
        // k was removed after its first delivery, so this emit reaches no listener at all.
        hub.emit("t", 3, "k");
        QVERIFY(hub.has("t", "k2"));
    }

    // awaitOnce registers a one-time listener whose PCancelable resolves with the emitted value,
    // and the listener is gone after that emit.
    void awaitOnce() {
        EventHub hub;
        auto next = hub.awaitOnce("t");
        QVERIFY(next.isPending());
        hub.emit("t", json::object{{"x", 1}});
        QVERIFY(next.isResolved());
        QCOMPARE(toJsonText(next.value()), std::string(R"({"x":1})"));
        QVERIFY(!hub.has("t"));

        auto canceled = hub.awaitOnce("t", "waiter");
        QVERIFY(hub.has("t", "waiter"));
        canceled.cancel();
        // cancel removes the waiting listener.
        QVERIFY(!hub.has("t", "waiter"));

        // Cancelling after the key was taken over leaves the new listener alone.
        Calls calls;
        auto replaced = hub.awaitOnce("t", "shared");
        hub.on("t", calls.listener("new"), "shared");
        replaced.cancel();
        QVERIFY(hub.has("t", "shared"));
    }

    // onRetained delivers the retained value at once, if there is one, and stays subscribed for
    // plain emits.
    void retained() {
        EventHub hub;
        Calls calls;
        hub.onRetained("model:ready", calls.listener("early"));
        hub.emitRetained("model:ready", 1);
        hub.onRetained("model:ready", calls.listener("late"));
        QCOMPARE(calls.seen, (Seen{"early=1", "late=1"}));

        calls.seen.clear();
        // Plain emit reaches retained listeners too.
        hub.emit("model:ready", 2);
        QCOMPARE(calls.seen, (Seen{"early=2", "late=2"}));

        // Plain emit does not change what is retained; onceRetained does not stay.
        calls.seen.clear();
        const std::string key = hub.onceRetained("model:ready", calls.listener("once"));
        // It gets 1 rather than 2 because the plain emit of 2 did not replace the retained value.
        QCOMPARE(calls.seen, (Seen{"once=1"}));
        QVERIFY(!hub.has("model:ready", key));

        // Without a retained value it waits for the next event.
        calls.seen.clear();
        hub.onceRetained("model:error", calls.listener("waiting"));
        QVERIFY(calls.seen.empty());
        hub.emit("model:error", 3);
        hub.emit("model:error", 4);
        QCOMPARE(calls.seen, (Seen{"waiting=3"}));

        // After resetRetained, a new retained subscriber waits for the next emit.
        hub.resetRetained("model:ready");
        calls.seen.clear();
        hub.onRetained("model:ready", calls.listener("afterReset"));
        QVERIFY(calls.seen.empty());
    }

    void retainedPerKey() {
        EventHub hub;
        Calls calls;
        // A value retained under key k goes only to a listener subscribing with k; anyone gets
        // nothing because the topic itself holds no value yet.
        hub.emitRetained("t", "for k", "k");
        hub.onRetained("t", calls.listener("anyone"));
        hub.onRetained("t", calls.listener("k"), "k");
        QCOMPARE(calls.seen, (Seen{R"(k="for k")"}));

        // A keyed listener gets the newer of the topic's value and its own.
        calls.seen.clear();
        // The topic value is now newer than k's own, so the keyed onceRetained below receives "for
        // all".
        hub.emitRetained("t", "for all");
        hub.onceRetained("t", calls.listener("k-again"), "k");
        QCOMPARE(calls.seen.back(), std::string(R"(k-again="for all")"));
        QVERIFY(hub.retained("t", "k") && hub.retained("t"));
        // Without a topic, resetRetained clears every retained value, per-key ones included.
        hub.resetRetained();
        QVERIFY(!hub.retained("t", "k"));
    }

    // emit catches a throwing listener and logs a single ERROR line under events:listener:error
    // that carries the listener's key; the remaining listeners still run.
    void throwingListenerDoesNotStopOthers() {
        ScopedVirtualClock time;
        std::vector<std::string> console;
        Logs logs;
        // The sink collects console output, which shows the error reached the console exactly
        // once.
        logs.setConsoleSink([&console](LogLvl, std::string_view line, std::string_view) { console.emplace_back(line); });
        logs.releaseBootLogs();
        Log::setLogger(&logs);

        EventHub hub;
        Calls calls;
        hub.on("t", calls.listener("before"));
        hub.on("t", [](const json::value&) { throw BasicError("listener broke"); }, "thrower");
        hub.on("t", calls.listener("after"));
        hub.emit("t", 1);
        QCOMPARE(calls.seen, (Seen{"before=1", "after=1"}));
        logs.flush();
        // Detached before logs goes out of scope.
        Log::setLogger(nullptr);
        QCOMPARE(logs.lines().size(), std::size_t(1));
        const QString line = QString::fromStdString(logs.lines().front().text);
        QVERIFY(line.contains(QStringLiteral(" :: ERROR :: events:listener:error :: ")));
        QVERIFY(line.contains(QStringLiteral("listener broke")));
        QVERIFY(line.contains(QStringLiteral("\"key\":\"thrower\"")));
        QCOMPARE(console.size(), std::size_t(1));
    }

    void reentrancy() {
        EventHub hub;
        Calls calls;
        // First listener: removes the third, adds a fourth, replaces itself and emits
        // again (once).
        int depth = 0;
        hub.on(
            "t",
            [&](const json::value& v) {
                calls.seen.push_back("first=" + toJsonText(v));
                if (depth++ > 0) return;
                hub.off("t", "third");
                hub.on("t", calls.listener("added"), "added");
                hub.on("t", calls.listener("firstReplaced"), "first");
                hub.emit("t", 2);
            },
            "first");
        hub.on("t", calls.listener("second"), "second");
        hub.on("t", calls.listener("third"), "third");
        // Outer delivery gives first=1, then the nested emit gives firstReplaced=2, second=2 and
        // added=2. Back in the outer loop, second=1 follows, third is skipped and added is not
        // reached.
        hub.emit("t", 1);
        // The nested emit reaches the listeners as they are after the changes; the outer
        // delivery skips the removed third and does not reach the one added meanwhile.
        QCOMPARE(calls.seen, (Seen{"first=1", "firstReplaced=2", "second=2", "added=2", "second=1"}));

        calls.seen.clear();
        hub.emit("t", 3);
        // The order is now firstReplaced in first's old place, then second, then added; third is
        // gone.
        QCOMPARE(calls.seen, (Seen{"firstReplaced=3", "second=3", "added=3"}));
    }

    // reset inside a listener takes effect at once: the next listener is not called, and the value
    // emitted as retained is not kept.
    void resetDuringDelivery() {
        EventHub hub;
        Calls calls;
        hub.on("t", [&hub](const json::value&) { hub.reset(); });
        hub.on("t", calls.listener("later"));
        hub.emitRetained("t", 1);
        QVERIFY(calls.seen.empty());
        QVERIFY(!hub.has("t"));
        QVERIFY(!hub.retained("t"));
    }

    // Every entry point that takes a topic throws InvalidEventIdError with the same message when
    // the topic is empty.
    void invalidArguments() {
        EventHub hub;
        auto expectId = [](auto&& call) {
            try {
                call();
                QFAIL("no error");
            } catch (const InvalidEventIdError& e) {
                QCOMPARE(e.message(), std::string("Invalid event id!"));
            }
        };
        const EventListener fine = [](const json::value&) {};
        expectId([&] { hub.on("", fine); });
        expectId([&] { hub.once("", fine); });
        expectId([&] { hub.emit("", 1); });
        expectId([&] { hub.emitRetained("", 1); });
        expectId([&] { hub.onceRetained("", fine); });
        expectId([&] { hub.off(""); });
        try {
            hub.on("t", EventListener{});
            QFAIL("no error");
        } catch (const InvalidEventListenerError& e) {
            QCOMPARE(e.message(), std::string("Invalid event listener!"));
            QCOMPARE(e.name(), std::string("InvalidEventListenerError"));
        }
        // The refused empty listener left no registration behind.
        QVERIFY(!hub.has("t"));
    }
};

// The moc include supplies the meta-object code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(EventHubTest)
#include "test_event_hub.moc"
