/*
 * Turns any exception_ptr into JSON, message text or a cancel test by rethrowing it and letting
 * the catch clauses pick the type; BasicError and its subclasses supply their own name and data.
 */
#include "core/Errors.h"

namespace veltra {

json::object BasicError::toJSON() const {
    json::object o;
    o["message"] = m_message;
    o["stack"] = m_name + ": " + m_message;
    // Data members are assigned after message and stack, so a data key named "message" or "stack"
    // replaces that value in place.
    for (const auto& kv : m_data) o[kv.key()] = kv.value();
    return o;
}

std::string BasicError::withDetail(std::string_view text, std::string_view detail) {
    std::string out(text);
    if (!detail.empty()) {
        out += ": ";
        out += detail;
    }
    return out;
}

json::object errorToJSON(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const BasicError& e) {
        return e.toJSON();
    } catch (const std::exception& e) {
        return {{"message", e.what()}, {"stack", std::string("Error: ") + e.what()}};
    } catch (...) {
        return {{"message", "Unknown error"}, {"stack", "Error: Unknown error"}};
    }
}

std::string errorMessage(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

bool isCancelError(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const CancelError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace veltra
