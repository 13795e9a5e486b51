#pragma once
// The error family of the application: every error the core raises derives from
// BasicError, which carries a class name, a message and a data record.
#include "core/Json.h"

#include <exception>
#include <string>

namespace veltra {

class BasicError : public std::exception {
public:
    explicit BasicError(std::string message, json::object data = {})
        : BasicError("BasicError", std::move(message), std::move(data)) {}

    const std::string& name() const noexcept { return m_name; }
    const std::string& message() const noexcept { return m_message; }
    const json::object& data() const noexcept { return m_data; }
    const char* what() const noexcept override { return m_message.c_str(); }

    // {message, stack} followed by the members of data.
    json::object toJSON() const;

    // "{text}: {detail}", or text alone when detail is empty.
    static std::string withDetail(std::string_view text, std::string_view detail);

protected:
    BasicError(std::string name, std::string message, json::object data)
        : m_name(std::move(name)), m_message(std::move(message)), m_data(std::move(data)) {}

private:
    std::string m_name;
    std::string m_message;
    json::object m_data;
};

// Declares an error class `Name` derived from `Base`, named after itself.
#define VELTRA_DECLARE_ERROR(Name, Base)                                                   \
    class Name : public Base {                                                             \
    public:                                                                                \
        explicit Name(std::string message, ::veltra::json::object data = {})              \
            : Base(#Name, std::move(message), std::move(data)) {}                          \
                                                                                           \
    protected:                                                                             \
        Name(std::string name, std::string message, ::veltra::json::object data)          \
            : Base(std::move(name), std::move(message), std::move(data)) {}                \
    }

VELTRA_DECLARE_ERROR(CancelError, BasicError);
VELTRA_DECLARE_ERROR(TimeoutError, BasicError);
VELTRA_DECLARE_ERROR(InvalidEventIdError, BasicError);
VELTRA_DECLARE_ERROR(InvalidEventListenerError, BasicError);

inline constexpr const char* kCancelMessage = "Promise was canceled";

// The JSON form of any exception: BasicError's own form, else {message, stack}.
json::object errorToJSON(const std::exception_ptr& error);
// The message of any exception ("" for a null pointer, "Unknown error" for non-std ones).
std::string errorMessage(const std::exception_ptr& error);
// Whether error holds a CancelError.
bool isCancelError(const std::exception_ptr& error);

}  // namespace veltra
