#pragma once
// Failures of host commands. The error value is what the caller receives as the JSON
// error: the message text for a refused call, or a command's own error record.
#include "core/Errors.h"

namespace veltra {

class CommandError : public BasicError {
public:
    explicit CommandError(std::string message, json::object data = {})
        : CommandError("CommandError", std::move(message), std::move(data)) {}
    // A failure whose error value is a record of the command (such as UpdateError).
    CommandError(std::string message, json::value errorValue)
        : BasicError("CommandError", std::move(message), {}), m_value(std::move(errorValue)) {}

    const json::value& value() const noexcept { return m_value; }

protected:
    CommandError(std::string name, std::string message, json::object data)
        : BasicError(std::move(name), message, std::move(data)), m_value(std::move(message)) {}

private:
    json::value m_value;
};

// No command of that name is registered.
VELTRA_DECLARE_ERROR(UnknownCommandError, CommandError);
// An argument is missing or of the wrong JSON kind; the handler did not run.
VELTRA_DECLARE_ERROR(InvalidCommandArgumentsError, CommandError);

// The error value of any failure of a command call.
json::value commandErrorValue(const std::exception_ptr& error);

}  // namespace veltra
