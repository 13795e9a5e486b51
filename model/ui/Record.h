#pragma once
// Immutable JSON records shared between nodes. A record is replaced whole on change, never
// changed in place, so observers compare records by identity and nodes whose records are
// equal can hold the same one.
#include "core/Json.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace veltra {

using SharedRecord = std::shared_ptr<const json::object>;
inline SharedRecord makeRecord(json::object o) { return std::make_shared<const json::object>(std::move(o)); }

// Hands out one shared record per distinct content (members compared in order), so the
// many nodes of a document that carry the same layout or defaults hold one copy.
class RecordInterner {
public:
    SharedRecord intern(json::object record);
    // The record made from source by make, made once per distinct source content: the
    // nodes of a document repeat the same layouts, so most are found without merging.
    SharedRecord derived(std::string_view kind, const json::object& source,
                   const std::function<json::object(const json::object&)>& make);
    std::size_t size() const { return m_records.size(); }

private:
    struct Hash {
        std::size_t operator()(const SharedRecord& r) const;
    };
    struct Equal {
        bool operator()(const SharedRecord& a, const SharedRecord& b) const;
    };
    std::unordered_set<SharedRecord, Hash, Equal> m_records;
    std::unordered_map<std::string, std::unordered_map<SharedRecord, SharedRecord, Hash, Equal>> m_derived;
};

// Equal members in the same order (json::object's own == ignores member order).
bool sameInOrder(const json::value& a, const json::value& b);
bool sameInOrder(const json::object& a, const json::object& b);

}  // namespace veltra
