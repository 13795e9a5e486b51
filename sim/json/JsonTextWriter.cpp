/*
 * Appends text to a caller-owned buffer at a running length, growing the buffer by at least
 * doubling. Values and quoted strings come from a json::serializer, which is read in chunks
 * straight into the buffer's free tail.
 */
#include "sim/json/JsonTextWriter.h"

#include <algorithm>

namespace veltra::sim {

void JsonTextWriter::reserve(std::size_t more) {
    // Example: size 100, length 90 and more 20 give max(200, 366), so the buffer grows to 366.
    if (m_buffer.size() < m_length + more) m_buffer.resize(std::max(m_buffer.size() * 2, m_length + more + 256));
}

JsonTextWriter& JsonTextWriter::raw(std::string_view text) {
    reserve(text.size());
    std::copy(text.begin(), text.end(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_length));
    m_length += text.size();
    return *this;
}

void JsonTextWriter::drain(json::serializer& sr) {
    reserve(64);
    for (;;) {
        const json::string_view part = sr.read(m_buffer.data() + m_length, m_buffer.size() - m_length);
        m_length += part.size();
        if (sr.done()) return;
        // The read filled all the free space and the serializer still has output; after doubling,
        // the next read resumes where it stopped.
        m_buffer.resize(m_buffer.size() * 2);
    }
}

JsonTextWriter& JsonTextWriter::value(const json::value& v) {
    json::serializer sr;
    sr.reset(&v);
    drain(sr);
    return *this;
}

JsonTextWriter& JsonTextWriter::quoted(std::string_view text) {
    json::serializer sr;
    sr.reset(json::string_view(text.data(), text.size()));
    drain(sr);
    return *this;
}

}  // namespace veltra::sim
