/*
 * Compares records member by member in order and keeps one shared record per distinct content.
 * intern probes its set with a non-owning pointer and stores a new record only on a miss. derived
 * caches, per kind, the interned result of make, keyed by a copy of the source.
 */
#include "model/ui/Record.h"

namespace veltra {

bool sameInOrder(const json::object& a, const json::object& b) {
    if (a.size() != b.size()) return false;
    // Keys must match position by position, so an object with a then b differs here from one with
    // b then a.
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
        if (ia->key() != ib->key() || !sameInOrder(ia->value(), ib->value())) return false;
    return true;
}

bool sameInOrder(const json::value& a, const json::value& b) {
    if (a.is_object() && b.is_object()) return sameInOrder(a.get_object(), b.get_object());
    if (a.is_array() && b.is_array()) {
        const auto& x = a.get_array();
        const auto& y = b.get_array();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!sameInOrder(x[i], y[i])) return false;
        return true;
    }
    return a == b;
}

std::size_t RecordInterner::Hash::operator()(const SharedRecord& r) const { return std::hash<json::object>{}(*r); }

bool RecordInterner::Equal::operator()(const SharedRecord& a, const SharedRecord& b) const {
    return a == b || sameInOrder(*a, *b);
}

SharedRecord RecordInterner::intern(json::object record) {
    // A non-owning probe: no allocation when an equal record is already held.
    const SharedRecord probe(std::shared_ptr<const json::object>(), &record);
    // On a hit the held record is returned and the argument is dropped, so the caller may get back
    // an object other than the one it passed.
    if (auto it = m_records.find(probe); it != m_records.end()) return *it;
    return *m_records.insert(makeRecord(std::move(record))).first;
}

SharedRecord RecordInterner::derived(std::string_view kind, const json::object& source,
                               const std::function<json::object(const json::object&)>& make) {
    auto& cache = m_derived[std::string(kind)];
    const SharedRecord probe(std::shared_ptr<const json::object>(), &source);
    if (auto it = cache.find(probe); it != cache.end()) return it->second;
    SharedRecord made = intern(make(source));
    // The key is a copy of source, because the probe points at the caller's object. made is
    // already interned, so equal results from different sources share one record.
    cache.emplace(makeRecord(source), made);
    return made;
}

}  // namespace veltra
