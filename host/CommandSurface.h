#pragma once
// The named command surface of the host: views and the core call host commands by name
// with one JSON object of named arguments and receive the JSON result or the JSON error
// value (CommandError::value()).
//
// Arguments are checked against the command's schema before its handler runs. Commands
// marked async run on the surface's thread pool: their handlers hand window work to the
// main thread with runOnMainThread(), and their result reaches the caller on the main
// thread. Main-thread commands run inside invoke(). invoke() is called on the main thread.
#include "core/Json.h"
#include "core/PCancelable.h"
#include "host/CommandError.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltra {

enum class JsonKind { String, Number, Bool, Object, Array };

enum class CommandThread { Main, Async };

struct CommandArgument {
    std::string key;
    JsonKind kind;
};

// Returns the command's JSON result; throws CommandError (or any exception) on failure.
using CommandHandler = std::function<json::value(const json::object& args)>;

struct CommandSpec {
    std::string name;
    std::vector<CommandArgument> arguments;
    CommandThread thread = CommandThread::Main;
    CommandHandler handler;
};

class CommandSurface : public QObject {
    Q_OBJECT
public:
    explicit CommandSurface(std::vector<CommandSpec> commands = {}, QObject* parent = nullptr);
    ~CommandSurface() override;

    // Registers a command; a later one of the same name replaces it.
    void add(CommandSpec command);
    bool has(std::string_view name) const;

    PCancelable<json::value> invoke(std::string_view name, json::object args = {});

    // The refusal of args for command, or nothing when they match its schema.
    static std::optional<InvalidCommandArgumentsError> checkArguments(const CommandSpec& command,
                                                                      const json::object& args);

    // Runs fn on the main thread, after everything already queued there (async handlers
    // use it for window operations).
    static void runOnMainThread(std::function<void()> fn);

private:
    std::map<std::string, CommandSpec, std::less<>> m_commands;
    QThreadPool m_pool;
};

std::string_view jsonKindName(JsonKind kind);

}  // namespace veltra
