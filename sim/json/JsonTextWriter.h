#pragma once
// Writes JSON text piece by piece into a buffer: literal text, serialized values and
// quoted strings, without building an intermediate record (large answers are written
// without copying their data). The buffer's size only grows, so a buffer reused from
// call to call is neither cleared nor filled again; length() says how much is text.
#include "core/Json.h"

#include <string>
#include <string_view>

namespace veltra::sim {

class JsonTextWriter {
public:
    explicit JsonTextWriter(std::string& buffer) : m_buffer(buffer) {}

    JsonTextWriter& raw(std::string_view text);
    JsonTextWriter& value(const json::value& v);
    JsonTextWriter& quoted(std::string_view text);

    std::size_t length() const { return m_length; }
    std::string_view view() const { return {m_buffer.data(), m_length}; }
    std::string str() const { return std::string(view()); }

private:
    void drain(json::serializer& sr);
    void reserve(std::size_t more);

    std::string& m_buffer;
    std::size_t m_length = 0;
};

}  // namespace veltra::sim
