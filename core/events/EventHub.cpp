/*
 * Stores each topic's listeners in two maps. byOrder maps an increasing order number to a slot
 * (key plus shared Listener record), and orderByKey maps each key back to its order, so delivery
 * follows insertion order while lookups go by key. Records are shared so a delivery snapshot keeps
 * them alive, and the removed flag tells that snapshot to skip a listener taken out meanwhile.
 * Retained values are kept per topic and key with a sequence number, so retained() can pick the
 * newer one. m_alive lets awaitOnce's cancel handler see that the hub is gone.
 */
#include "core/events/EventHub.h"

#include "core/Errors.h"
#include "core/log/Log.h"

#include <vector>

namespace veltra {

namespace {

void requireTopic(std::string_view topic) {
    if (topic.empty()) throw InvalidEventIdError("Invalid event id!");
}

void requireListener(const EventListener& listener) {
    if (!listener) throw InvalidEventListenerError("Invalid event listener!");
}

// Catches every exception, so one failing listener neither stops the rest of the snapshot nor
// reaches the emitter.
void callListener(const EventListener& fn, const json::value& value, std::string_view topic, std::string_view key) {
    try {
        fn(value);
    } catch (...) {
        const auto error = std::current_exception();
        Log::error("events:listener:error", [&] {
            return json::object{{"topic", topic}, {"key", key}, {"error", errorToJSON(error)}};
        });
    }
}

}  // namespace

EventHub::EventHub() = default;
EventHub::~EventHub() = default;

// One counter serves all topics; a generated key already taken in this topic is skipped. For
// example, if listener:3 is taken, the loop tries listener:4. With a null topic no collision check
// is made.
std::string EventHub::freshKey(const Topic* topic) {
    for (;;) {
        std::string key = "listener:" + std::to_string(m_nextKey++);
        if (!topic || !topic->orderByKey.contains(key)) return key;
    }
}

std::string EventHub::add(std::string_view topic, EventListener listener, std::string key, bool once) {
    requireTopic(topic);
    requireListener(listener);
    auto it = m_topics.find(topic);
    if (it == m_topics.end()) it = m_topics.emplace(std::string(topic), Topic{}).first;
    Topic& t = it->second;
    if (key.empty()) key = freshKey(&t);

    // The flags are once and removed, in that order.
    auto record = std::make_shared<Listener>(Listener{std::move(listener), once, false});
    if (auto existing = t.orderByKey.find(key); existing != t.orderByKey.end()) {
        // Replace in place: the listener keeps its turn.
        Slot& slot = t.byOrder.at(existing->second);
        // Marking the old record removed stops a snapshot taken earlier from calling the replaced
        // listener.
        slot.listener->removed = true;
        slot.listener = std::move(record);
    } else {
        // m_nextOrder is shared by all topics; only the relative order within one topic matters
        // for delivery.
        const std::uint64_t order = m_nextOrder++;
        t.byOrder.emplace(order, Slot{key, std::move(record)});
        t.orderByKey.emplace(key, order);
    }
    return key;
}

std::string EventHub::on(std::string_view topic, EventListener listener, std::string key) {
    return add(topic, std::move(listener), std::move(key), false);
}

std::string EventHub::once(std::string_view topic, EventListener listener, std::string key) {
    return add(topic, std::move(listener), std::move(key), true);
}

PCancelable<json::value> EventHub::awaitOnce(std::string_view topic, std::string key) {
    PCancelable<json::value> next;
    const std::string usedKey = once(topic, [next](const json::value& v) { next.resolve(v); }, std::move(key));
    // Remove exactly this listener: by cancel time the key may serve another one.
    std::weak_ptr<Listener> record;
    if (auto t = m_topics.find(topic); t != m_topics.end())
        record = t->second.byOrder.at(t->second.orderByKey.at(usedKey)).listener;
    // The weak copy expires when the hub is destroyed, so a later cancel does not touch a dead
    // hub.
    std::weak_ptr<int> alive = m_alive;
    next.onCancel([this, alive, topicName = std::string(topic), record] {
        auto listener = record.lock();
        if (!alive.expired() && listener) remove(topicName, listener);
    });
    return next;
}

void EventHub::remove(std::string_view topic, const std::shared_ptr<Listener>& listener) {
    // Flagged even when the topic is already gone, so a pending snapshot still skips it.
    listener->removed = true;
    auto it = m_topics.find(topic);
    if (it == m_topics.end()) return;
    Topic& t = it->second;
    // The search goes by record identity, not key, because the key may now belong to a
    // replacement.
    for (auto slot = t.byOrder.begin(); slot != t.byOrder.end(); ++slot) {
        if (slot->second.listener != listener) continue;
        t.orderByKey.erase(slot->second.key);
        t.byOrder.erase(slot);
        break;
    }
    // Dropping an empty topic makes has(topic) report false.
    if (t.byOrder.empty()) m_topics.erase(it);
}

void EventHub::deliver(std::string_view topic, const json::value& value, std::string_view key) {
    auto it = m_topics.find(topic);
    if (it == m_topics.end()) return;
    // Slots are copied with their shared records, so listeners can change the maps during the
    // loop.
    std::vector<Slot> snapshot;
    if (!key.empty()) {
        auto order = it->second.orderByKey.find(key);
        // A key with no listener means nobody is called.
        if (order == it->second.orderByKey.end()) return;
        snapshot.push_back(it->second.byOrder.at(order->second));
    } else {
        snapshot.reserve(it->second.byOrder.size());
        for (const auto& [order, slot] : it->second.byOrder) snapshot.push_back(slot);
    }
    // The topic name may live in a map node that a listener removes.
    const std::string topicName(topic);
    for (const Slot& slot : snapshot) {
        if (slot.listener->removed) continue;
        // A once listener is removed before it is called, so an emit from inside it does not reach
        // it again.
        if (slot.listener->once) remove(topicName, slot.listener);
        callListener(slot.listener->fn, value, topicName, slot.key);
    }
}

void EventHub::emit(std::string_view topic, const json::value& value, std::string_view key) {
    requireTopic(topic);
    deliver(topic, value, key);
}

void EventHub::emitRetained(std::string_view topic, const json::value& value, std::string_view key) {
    requireTopic(topic);
    auto it = m_retained.find(topic);
    if (it == m_retained.end()) it = m_retained.emplace(std::string(topic), std::map<std::string, Retained, std::less<>>{}).first;
    // The empty key holds the topic-wide value.
    Retained& slot = it->second[std::string(key)];
    slot.value = value;
    // The sequence grows with every retained emit across all topics. For example, a topic value at
    // 5 beats a key value at 3, and a keyed emit at 6 then wins.
    slot.sequence = m_nextRetained++;
    deliver(topic, value, key);
}

const json::value* EventHub::retained(std::string_view topic, std::string_view key) const {
    auto it = m_retained.find(topic);
    if (it == m_retained.end()) return nullptr;
    const Retained* best = nullptr;
    if (auto whole = it->second.find(std::string_view{}); whole != it->second.end()) best = &whole->second;
    if (!key.empty()) {
        if (auto own = it->second.find(key); own != it->second.end() && (!best || own->second.sequence > best->sequence))
            best = &own->second;
    }
    return best ? &best->value : nullptr;
}

std::string EventHub::onRetained(std::string_view topic, EventListener listener, std::string key) {
    const std::string usedKey = on(topic, std::move(listener), std::move(key));
    if (const json::value* stored = retained(topic, usedKey)) {
        const json::value value = *stored;  // the listener may reset what is retained
        auto t = m_topics.find(topic);
        // The slot is copied so the listener can remove or replace itself during the call.
        const Slot slot = t->second.byOrder.at(t->second.orderByKey.at(usedKey));
        callListener(slot.listener->fn, value, topic, usedKey);
    }
    return usedKey;
}

std::string EventHub::onceRetained(std::string_view topic, EventListener listener, std::string key) {
    requireTopic(topic);
    requireListener(listener);
    // This key is not checked against the topic's keys, since the topic may not exist yet.
    if (key.empty()) key = freshKey(nullptr);
    if (const json::value* stored = retained(topic, key)) {
        const json::value value = *stored;
        // When the retained value is delivered at once, the listener is never registered, so the
        // returned key names no listener.
        const EventListener fn = std::move(listener);
        callListener(fn, value, topic, key);
        return key;
    }
    return once(topic, std::move(listener), std::move(key));
}

void EventHub::off(std::string_view topic, std::string_view key) {
    requireTopic(topic);
    auto it = m_topics.find(topic);
    if (it == m_topics.end()) return;
    Topic& t = it->second;
    if (key.empty()) {
        // Flagged before the topic is erased, so any delivery snapshot skips them.
        for (auto& [order, slot] : t.byOrder) slot.listener->removed = true;
        m_topics.erase(it);
        return;
    }
    auto order = t.orderByKey.find(key);
    if (order == t.orderByKey.end()) return;
    const auto listener = t.byOrder.at(order->second).listener;
    remove(topic, listener);
}

bool EventHub::has(std::string_view topic, std::string_view key) const {
    requireTopic(topic);
    auto it = m_topics.find(topic);
    if (it == m_topics.end()) return false;
    return key.empty() ? !it->second.byOrder.empty() : it->second.orderByKey.contains(key);
}

void EventHub::resetRetained(std::string_view topic) {
    // An empty topic clears the retained values of every topic.
    if (topic.empty())
        m_retained.clear();
    else if (auto it = m_retained.find(topic); it != m_retained.end())
        m_retained.erase(it);
}

void EventHub::reset() {
    for (auto& [name, topic] : m_topics)
        for (auto& [order, slot] : topic.byOrder) slot.listener->removed = true;
    m_topics.clear();
    m_retained.clear();
}

}  // namespace veltra
