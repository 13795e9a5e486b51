/*
 * Dispatches named host commands: invoke() finds the command in the name-ordered map, checks the
 * argument object against its declared keys and JSON kinds, then runs the handler inline or on the
 * owned thread pool. Inline results settle the returned PCancelable at once, and pool results are
 * posted back as a queued call on this object. Failures reach callers as exceptions that
 * commandErrorValue() turns into the JSON error value.
 */
#include "host/CommandSurface.h"

#include <QCoreApplication>

namespace veltra {

namespace {

bool hasKind(const json::value& value, JsonKind kind) {
    switch (kind) {
    case JsonKind::String: return value.is_string();
    case JsonKind::Number: return value.is_number();
    case JsonKind::Bool: return value.is_bool();
    case JsonKind::Object: return value.is_object();
    case JsonKind::Array: return value.is_array();
    }
    // Reached only for a value outside the enum, which then counts as a mismatch.
    return false;
}

std::string_view kindOf(const json::value& value) {
    switch (value.kind()) {
    case json::kind::null: return "null";
    case json::kind::bool_: return "a boolean";
    // All three numeric storage kinds read as "a number", matching the is_number check in hasKind.
    case json::kind::int64:
    case json::kind::uint64:
    case json::kind::double_: return "a number";
    case json::kind::string: return "a string";
    case json::kind::array: return "an array";
    case json::kind::object: return "an object";
    }
    return "a value";
}

InvalidCommandArgumentsError invalidArguments(const CommandSpec& command, const std::string& key,
                                              const std::string& problem) {
    // For command "x" and key "label" the message starts "invalid args `label` for command `x`: ",
    // and the data records both names.
    return InvalidCommandArgumentsError(
        "invalid args `" + key + "` for command `" + command.name + "`: " + problem,
        {{"command", command.name}, {"key", key}});
}

}  // namespace

std::string_view jsonKindName(JsonKind kind) {
    switch (kind) {
    case JsonKind::String: return "a string";
    case JsonKind::Number: return "a number";
    case JsonKind::Bool: return "a boolean";
    case JsonKind::Object: return "an object";
    case JsonKind::Array: return "an array";
    }
    return "a value";
}

json::value commandErrorValue(const std::exception_ptr& error) {
    try {
        // Rethrowing lets the catch order choose the value: a CommandError's own value first, then
        // the text of any standard exception, then a fixed string.
        std::rethrow_exception(error);
    } catch (const CommandError& e) {
        return e.value();
    } catch (const std::exception& e) {
        return json::string(e.what());
    } catch (...) {
        return json::string("Unknown error");
    }
}

CommandSurface::CommandSurface(std::vector<CommandSpec> commands, QObject* parent) : QObject(parent) {
    for (CommandSpec& command : commands) add(std::move(command));
}

CommandSurface::~CommandSurface() {
    // Async handlers still running post their results to this object; let them finish
    // while it is whole.
    m_pool.waitForDone();
}

void CommandSurface::add(CommandSpec command) {
    std::string name = command.name;
    // The name is copied first because the key cannot be read from the spec once it has been moved
    // into the map.
    m_commands.insert_or_assign(std::move(name), std::move(command));
}

bool CommandSurface::has(std::string_view name) const { return m_commands.find(name) != m_commands.end(); }

std::optional<InvalidCommandArgumentsError> CommandSurface::checkArguments(const CommandSpec& command,
                                                                           const json::object& args) {
    // Arguments are checked in declaration order, and the first problem is the one reported; keys
    // in args that the schema does not list are accepted.
    for (const CommandArgument& argument : command.arguments) {
        const json::value* value = args.if_contains(argument.key);
        if (!value)
            return invalidArguments(command, argument.key,
                                    "command " + command.name + " missing required key " + argument.key);
        if (!hasKind(*value, argument.kind))
            return invalidArguments(command, argument.key,
                                    "expected " + std::string(jsonKindName(argument.kind)) + ", got " +
                                        std::string(kindOf(*value)));
    }
    return std::nullopt;
}

PCancelable<json::value> CommandSurface::invoke(std::string_view name, json::object args) {
    const auto found = m_commands.find(name);
    if (found == m_commands.end())
        return PCancelable<json::value>::rejected(
            UnknownCommandError("unknown command `" + std::string(name) + "`", {{"command", std::string(name)}}));
    const CommandSpec& command = found->second;
    if (auto refusal = checkArguments(command, args)) return PCancelable<json::value>::rejected(std::move(*refusal));

    if (command.thread == CommandThread::Main) {
        try {
            // A main-thread handler's exception is caught here, so it becomes a rejected result
            // instead of escaping invoke().
            return PCancelable<json::value>::resolved(command.handler(args));
        } catch (...) {
            return PCancelable<json::value>::rejected(std::current_exception());
        }
    }

    PCancelable<json::value> result;
    // The destructor waits for the pool, so `this` outlives every task.
    m_pool.start([this, result, handler = command.handler, args = std::move(args)] {
        json::value value;
        std::exception_ptr failure;
        try {
            value = handler(args);
        } catch (...) {
            failure = std::current_exception();
        }
        // The pending result is touched only on the main thread.
        QMetaObject::invokeMethod(
            this,
            [result, value = std::move(value), failure]() mutable {
                if (failure)
                    result.reject(failure);
                else
                    result.resolve(std::move(value));
            },
            Qt::QueuedConnection);
    });
    return result;
}

void CommandSurface::runOnMainThread(std::function<void()> fn) {
    // Posting to the application object as a queued call puts fn after the events already queued
    // on that object's thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

}  // namespace veltra
