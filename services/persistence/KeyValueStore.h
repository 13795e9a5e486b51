#pragma once
// A key-value store of compact JSON texts: the medium behind the local store.
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

struct StoredEntry {
    enum class State { Missing, Present, Unreadable };
    State state = State::Missing;
    std::string text;     // the stored text when Present
    std::string problem;  // why it could not be read when Unreadable
};

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    // Opens the medium; false with a reason when it cannot be used.
    virtual bool open(QString* problem) = 0;
    virtual bool isOpen() const = 0;
    // Sees every earlier write of this store, pending ones included.
    virtual StoredEntry read(std::string_view key) = 0;
    // Replaces the entry all or nothing. May complete later; writes to one key keep
    // their order.
    virtual void write(std::string key, std::string text) = 0;
    // Writes the text that produce returns, in order with the other writes to key. A
    // store with a worker runs produce there, so produce may only touch what it owns.
    using Producer = std::function<std::string()>;
    virtual void writeProduced(std::string key, Producer produce) { write(std::move(key), produce()); }
    virtual void clear() = 0;
    // The keys that end with suffix (pending writes included).
    virtual std::vector<std::string> keysEndingWith(std::string_view suffix) = 0;
    // Returns once every earlier write has reached the medium.
    virtual void flush() = 0;
    // "sqlite", "memory": reported when the store opens.
    virtual QString medium() const = 0;
};

}  // namespace veltra
