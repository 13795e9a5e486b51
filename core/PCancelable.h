#pragma once
// A pending result that can be cancelled, for the one event loop of the core.
//
// A PCancelable<T> is a shared handle: copies refer to the same pending result. It
// settles once (resolve, reject or cancel; later attempts are ignored). Callbacks run
// synchronously when it settles, or at once when it has already settled, so a test
// sees every effect without spinning an event loop.
//
// cancel() runs the registered cancel handlers once, then settles the result: with
// the neutral value when one was set (setCancelValue), otherwise as a failure with
// CancelError "Promise was canceled". A result derived with then() cancels its source
// when it is cancelled itself.
#include "core/Clock.h"
#include "core/Errors.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace veltra {

template <typename T>
class PCancelable;

namespace detail {
template <typename T>
struct IsPCancelable : std::false_type {};
template <typename T>
struct IsPCancelable<PCancelable<T>> : std::true_type {};
template <typename T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
// What a continuation F returns when given the value of a PCancelable<T>.
template <typename T, typename F>
struct ContinuationResult {
    using type = std::invoke_result_t<F, const T&>;
};
template <typename F>
struct ContinuationResult<void, F> {
    using type = std::invoke_result_t<F>;
};
}  // namespace detail

enum class PendingStatus { Pending, Resolved, Rejected };

template <typename T = void>
class PCancelable {
public:
    using value_type = T;
    using Stored = detail::Stored<T>;

    PCancelable() : s(std::make_shared<State>()) {}

    static PCancelable resolved(Stored v = {}) {
        PCancelable p;
        p.settle(std::move(v), nullptr);
        return p;
    }
    static PCancelable rejected(std::exception_ptr e) {
        PCancelable p;
        p.settle(std::nullopt, std::move(e));
        return p;
    }
    template <typename E>
    static PCancelable rejected(E error) {
        return rejected(std::make_exception_ptr(std::move(error)));
    }

    // --- settling (producer side) ---
    bool resolve(Stored v = {}) const { return settle(std::move(v), nullptr); }
    bool reject(std::exception_ptr e) const { return settle(std::nullopt, std::move(e)); }
    template <typename E>
        requires std::is_base_of_v<std::exception, E>
    bool reject(E error) const {
        return reject(std::make_exception_ptr(std::move(error)));
    }

    // Runs fn once if this result is cancelled while pending (at once if it already was).
    void onCancel(std::function<void()> fn) const {
        if (s->canceled) {
            if (!s->cancelHandlersRan) fn();
            return;
        }
        if (s->status != PendingStatus::Pending) return;
        s->cancelHandlers.push_back(std::move(fn));
    }
    // The neutral value a cancelled result yields instead of failing with CancelError.
    void setCancelValue(Stored v) const { s->cancelValue = std::move(v); }
    // The failure a cancelled result yields instead of the plain CancelError (a subclass
    // of CancelError keeps isCancelError() true). A neutral value takes precedence.
    template <typename E>
        requires std::is_base_of_v<CancelError, E>
    void setCancelError(E error) const {
        s->cancelError = std::make_exception_ptr(std::move(error));
    }

    // Cancels a pending result; does nothing to a settled one. Returns whether it was pending.
    bool cancel() const {
        if (s->status != PendingStatus::Pending || s->canceled) return false;
        s->canceled = true;
        auto handlers = std::move(s->cancelHandlers);
        s->cancelHandlers.clear();
        for (auto& h : handlers) {
            try {
                h();
            } catch (...) {
                // A failing cancel handler must not keep the result pending.
            }
        }
        s->cancelHandlersRan = true;
        if (s->cancelValue)
            settle(std::move(*s->cancelValue), nullptr, true);
        else
            settle(std::nullopt, s->cancelError ? s->cancelError : std::make_exception_ptr(CancelError(kCancelMessage)), true);
        return true;
    }

    // --- observing (consumer side) ---
    PendingStatus status() const { return s->status; }
    bool isPending() const { return s->status == PendingStatus::Pending; }
    bool isSettled() const { return !isPending(); }
    bool isResolved() const { return s->status == PendingStatus::Resolved; }
    bool isRejected() const { return s->status == PendingStatus::Rejected; }
    bool isCanceled() const { return s->canceled; }
    // The value of a resolved result (precondition: isResolved()).
    const Stored& value() const { return *s->value; }
    // The failure of a rejected result, else null.
    std::exception_ptr error() const { return s->error; }

    // Calls fn(*this) once settled.
    const PCancelable& onSettled(std::function<void(const PCancelable&)> fn) const {
        if (isSettled()) {
            fn(*this);
        } else {
            std::weak_ptr<State> weak = s;
            s->callbacks.push_back([weak, fn = std::move(fn)] {
                if (auto st = weak.lock()) fn(PCancelable(st));
            });
        }
        return *this;
    }

    // A derived result: fn's return value (or the result it returns) on success; the
    // same failure on failure. Cancelling the derived result cancels this one.
    template <typename F>
    auto then(F fn) const {
        using R = typename detail::ContinuationResult<T, F>::type;
        using U = typename Unwrap<R>::type;
        PCancelable<U> out;
        PCancelable self = *this;
        out.onCancel([self] { self.cancel(); });
        onSettled([out, fn = std::move(fn)](const PCancelable& src) mutable {
            if (src.isRejected()) {
                out.reject(src.error());
                return;
            }
            try {
                if constexpr (detail::IsPCancelable<R>::value) {
                    R inner = callWith(fn, src.value());
                    out.onCancel([inner] { inner.cancel(); });
                    inner.onSettled([out](const R& r) {
                        if (r.isRejected())
                            out.reject(r.error());
                        else
                            out.resolve(r.value());
                    });
                } else if constexpr (std::is_void_v<R>) {
                    callWith(fn, src.value());
                    out.resolve();
                } else {
                    out.resolve(callWith(fn, src.value()));
                }
            } catch (...) {
                out.reject(std::current_exception());
            }
        });
        return out;
    }

    // Calls fn(error) on failure; the derived result resolves with fn's value (or the
    // neutral Stored{} for void handlers) and fails when fn throws.
    template <typename F>
    PCancelable catchError(F fn) const {
        PCancelable out;
        PCancelable self = *this;
        out.onCancel([self] { self.cancel(); });
        onSettled([out, fn = std::move(fn)](const PCancelable& src) mutable {
            if (src.isResolved()) {
                out.resolve(src.value());
                return;
            }
            try {
                if constexpr (std::is_void_v<std::invoke_result_t<F, std::exception_ptr>>) {
                    fn(src.error());
                    out.resolve(Stored{});
                } else {
                    out.resolve(fn(src.error()));
                }
            } catch (...) {
                out.reject(std::current_exception());
            }
        });
        return out;
    }

    // Identity of the shared state (two handles of one result compare equal).
    bool operator==(const PCancelable& o) const { return s == o.s; }

private:
    template <typename X>
    friend class PCancelable;

    template <typename R>
    struct Unwrap {
        using type = R;
    };
    template <typename X>
    struct Unwrap<PCancelable<X>> {
        using type = X;
    };

    template <typename F>
    static decltype(auto) callWith(F& fn, const Stored& v) {
        if constexpr (std::is_void_v<T>) {
            (void)v;
            return fn();
        } else {
            return fn(v);
        }
    }

    struct State {
        PendingStatus status = PendingStatus::Pending;
        bool canceled = false;
        bool cancelHandlersRan = false;
        std::optional<Stored> value;
        std::optional<Stored> cancelValue;
        std::exception_ptr cancelError;
        std::exception_ptr error;
        std::vector<std::function<void()>> callbacks;
        std::vector<std::function<void()>> cancelHandlers;
    };

    explicit PCancelable(std::shared_ptr<State> st) : s(std::move(st)) {}

    bool settle(std::optional<Stored> v, std::exception_ptr e, bool fromCancel = false) const {
        if (s->status != PendingStatus::Pending) return false;
        if (s->canceled && !fromCancel) return false;
        auto keep = s;  // callbacks may drop the last outside handle
        if (e) {
            s->status = PendingStatus::Rejected;
            s->error = std::move(e);
        } else {
            s->status = PendingStatus::Resolved;
            s->value = std::move(v);
        }
        s->cancelHandlers.clear();
        auto callbacks = std::move(s->callbacks);
        s->callbacks.clear();
        for (auto& cb : callbacks) cb();
        return true;
    }

    std::shared_ptr<State> s;
};

// A result that resolves after ms on clock(); cancelling it stops the timer.
inline PCancelable<void> delay(std::int64_t ms) {
    PCancelable<void> p;
    Clock* c = &clock();
    const TimerId id = c->schedule(ms, [p] { p.resolve(); });
    p.onCancel([c, id] { c->cancel(id); });
    return p;
}

// Settles like source, or fails with TimeoutError(message) after ms, cancelling the
// source. Cancelling the returned result cancels the source.
template <typename T>
PCancelable<T> withTimeout(const PCancelable<T>& source, std::int64_t ms, std::string message) {
    PCancelable<T> out;
    Clock* c = &clock();
    const TimerId id = c->schedule(ms, [out, source, message = std::move(message)] {
        if (out.reject(TimeoutError(message))) source.cancel();
    });
    out.onCancel([source, c, id] {
        c->cancel(id);
        source.cancel();
    });
    source.onSettled([out, c, id](const PCancelable<T>& src) {
        c->cancel(id);
        if (src.isRejected())
            out.reject(src.error());
        else
            out.resolve(src.value());
    });
    return out;
}

// Resolves with every value in order once all resolve; fails with the first failure.
template <typename T>
PCancelable<std::vector<detail::Stored<T>>> all(const std::vector<PCancelable<T>>& items) {
    using V = std::vector<detail::Stored<T>>;
    PCancelable<V> out;
    if (items.empty()) {
        out.resolve(V{});
        return out;
    }
    struct Shared {
        std::vector<std::optional<detail::Stored<T>>> values;
        std::size_t left;
    };
    auto shared = std::make_shared<Shared>(Shared{{}, items.size()});
    shared->values.resize(items.size());
    out.onCancel([items] {
        for (const auto& i : items) i.cancel();
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].onSettled([out, shared, i](const PCancelable<T>& src) {
            if (src.isRejected()) {
                out.reject(src.error());
                return;
            }
            shared->values[i] = src.value();
            if (--shared->left == 0) {
                V v;
                v.reserve(shared->values.size());
                for (auto& x : shared->values) v.push_back(std::move(*x));
                out.resolve(std::move(v));
            }
        });
    }
    return out;
}

// Resolves once every item has settled, whatever the outcome.
template <typename T>
PCancelable<void> allSettled(const std::vector<PCancelable<T>>& items) {
    PCancelable<void> out;
    auto left = std::make_shared<std::size_t>(items.size());
    if (items.empty()) out.resolve();
    out.onCancel([items] {
        for (const auto& i : items) i.cancel();
    });
    for (const auto& item : items)
        item.onSettled([out, left](const PCancelable<T>&) {
            if (--*left == 0) out.resolve();
        });
    return out;
}

}  // namespace veltra
