/*
 * Checks the promise type PCancelable by settling, canceling and chaining promises by hand in each
 * slot, then reading their state, value, error and how often callbacks ran. A promise settles at
 * most once: later resolve, reject or cancel calls return false and change nothing. Continuations
 * made with then run synchronously when the source settles, so results can be read right after
 * resolve. Cancellation travels up a chain to the source or to a nested inner promise. Timed
 * helpers run on a scoped virtual clock and only move when the test advances it.
 */
#include "core/PCancelable.h"

#include <QtTest>

using namespace veltra;

class TestPCancelable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settlesOnce() {
        PCancelable<int> p;
        int calls = 0;
        // The callback captures calls by reference, so the count shows how often onSettled fired.
        p.onSettled([&](const PCancelable<int>&) { ++calls; });
        QVERIFY(p.resolve(1));
        // Resolve returns false once the promise has settled, and the value stays 1.
        QVERIFY(!p.resolve(2));
        QVERIFY(!p.reject(BasicError("late")));
        QVERIFY(!p.cancel());
        QCOMPARE(p.value(), 1);
        QCOMPARE(calls, 1);
        // A callback added after settling runs at once.
        p.onSettled([&](const PCancelable<int>&) { ++calls; });
        QCOMPARE(calls, 2);
    }

    void cancelRunsHandlersOnceAndFailsWithCancelError() {
        PCancelable<int> p;
        int handlers = 0;
        p.onCancel([&] { ++handlers; });
        p.onCancel([&] { ++handlers; });
        // The first cancel returns true and runs both handlers. The second returns false, so
        // handlers stays at 2.
        QVERIFY(p.cancel());
        QVERIFY(!p.cancel());
        QCOMPARE(handlers, 2);
        QVERIFY(p.isRejected());
        QVERIFY(p.isCanceled());
        // A cancel with no cancel value set rejects with a cancel error whose message is "Promise
        // was canceled".
        QVERIFY(isCancelError(p.error()));
        QCOMPARE(QString::fromStdString(errorMessage(p.error())), QStringLiteral("Promise was canceled"));
        // Settling after cancel is ignored.
        QVERIFY(!p.resolve(3));
    }

    void cancelYieldsNeutralValueWhenSet() {
        PCancelable<bool> p;
        // With a cancel value set, cancel resolves with that value instead of rejecting, yet
        // isCanceled still reports true.
        p.setCancelValue(false);
        p.cancel();
        QVERIFY(p.isResolved());
        QVERIFY(p.isCanceled());
        QCOMPARE(p.value(), false);
    }

    void thenChainsValuesErrorsAndCancellation() {
        PCancelable<int> src;
        // Each then takes its value type from the continuation's return: int to int, then int to
        // std::string. Resolving src with 21 runs both at once, giving 42 and then "42".
        auto doubled = src.then([](int v) { return v * 2; });
        auto text = doubled.then([](int v) { return std::to_string(v); });
        src.resolve(21);
        QCOMPARE(QString::fromStdString(text.value()), QStringLiteral("42"));

        PCancelable<int> failing;
        // The rejection skips the continuation and reaches after with the same error.
        auto after = failing.then([](int) { return 1; });
        failing.reject(BasicError("boom"));
        QVERIFY(after.isRejected());
        QCOMPARE(QString::fromStdString(errorMessage(after.error())), QStringLiteral("boom"));

        PCancelable<int> upstream;
        bool upstreamCanceled = false;
        upstream.onCancel([&] { upstreamCanceled = true; });
        auto derived = upstream.then([](int v) { return v; });
        // Canceling the derived promise cancels its source, which runs the source's onCancel
        // handler.
        derived.cancel();
        QVERIFY(upstreamCanceled);
        QVERIFY(upstream.isCanceled());
    }

    void thenFlattensNestedResultsAndCancelsTheInnerOne() {
        PCancelable<int> src;
        PCancelable<std::string> inner;
        bool innerCanceled = false;
        inner.onCancel([&] { innerCanceled = true; });
        // The continuation returns a promise, so out waits on inner instead of holding it. inner
        // is captured by copy, yet its handler still fires, so copies share one state.
        auto out = src.then([inner](int) { return inner; });
        src.resolve(1);
        // src is resolved, but out stays pending until inner settles.
        QVERIFY(out.isPending());
        out.cancel();
        QVERIFY(innerCanceled);
    }

    void throwingContinuationRejects() {
        // resolved() is already settled, so the continuation runs at once and its throw becomes a
        // rejection.
        auto out = PCancelable<void>::resolved().then([]() -> int { throw BasicError("inside"); });
        QVERIFY(out.isRejected());
        // catchError gets the stored exception_ptr, and its return value of 7 resolves recovered.
        auto recovered = out.catchError([](std::exception_ptr) { return 7; });
        QCOMPARE(recovered.value(), 7);
    }

    void delayAndTimeoutRunInVirtualTime() {
        // While vc lives, delay and withTimeout use vc.clock, and their timers fire only on
        // advance.
        ScopedVirtualClock vc;
        auto d = delay(1000);
        // After 999 of the 1000 ms the delay is still pending; the last millisecond resolves it.
        vc.clock.advance(999);
        QVERIFY(d.isPending());
        vc.clock.advance(1);
        QVERIFY(d.isResolved());

        PCancelable<int> slow;
        // When the 500 ms run out, limited rejects and the timeout cancels slow.
        auto limited = withTimeout(slow, 500, "too slow");
        vc.clock.advance(500);
        QVERIFY(limited.isRejected());
        QVERIFY(slow.isCanceled());

        auto cancelled = delay(100);
        cancelled.cancel();
        // Canceling a delay removes its timer, so nothing is left queued on the clock.
        QCOMPARE(vc.clock.pending(), std::size_t(0));
    }

    void allCollectsInOrderAndFailsFast() {
        PCancelable<int> a, b;
        // all takes copies of a and b. The result keeps input order, {1, 2}, even though b settled
        // first.
        auto both = all(std::vector<PCancelable<int>>{a, b});
        b.resolve(2);
        QVERIFY(both.isPending());
        a.resolve(1);
        QCOMPARE(both.value(), (std::vector<int>{1, 2}));

        PCancelable<int> c, d;
        auto failing = all(std::vector<PCancelable<int>>{c, d});
        // One rejection fails the whole of all, even while c is still pending.
        d.reject(BasicError("d"));
        QVERIFY(failing.isRejected());
    }
};

// No windows are needed, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TestPCancelable)
#include "test_pcancelable.moc"
