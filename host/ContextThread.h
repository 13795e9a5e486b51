#pragma once
// The short-lived thread that builds the application context, with an 8 MiB stack.
#include <functional>

namespace veltra {

inline constexpr unsigned kContextThreadStackSize = 8 * 1024 * 1024;

enum class ContextThreadOutcome { Finished, NotCreated };

// Runs work on a new thread with kContextThreadStackSize bytes of stack and waits for it.
// work must not throw.
ContextThreadOutcome runOnContextThread(const std::function<void()>& work);

}  // namespace veltra
