/*
 * Builds the data services of one session on a shared SessionContext and NodeEventRouter, and
 * lists the login loads that start their listeners and first reads. The services are members, so
 * they are constructed in declaration order and destroyed in reverse order, which keeps the router
 * alive while the services that use it are torn down. The two history id sets are filled by those
 * loads and by the history events.
 */
#include "services/data/DataServices.h"

#include "services/data/SessionContext.h"

namespace veltra {

// The init list follows declaration order: the router exists before the services that take it,
// m_storage before m_userStorage, and m_server before m_timers, which keeps its address.
DataServices::DataServices(SessionContext& context)
    : m_context(context),
      m_router(context),
      m_components(context, m_router),
      m_server(context, m_router),
      m_storage(context, m_router),
      m_userStorage(m_storage),
      m_navigation(context, m_router),
      m_timers(&m_server) {}

DataServices::~DataServices() = default;

// Accepts a record {ids:[...]} or a bare array. Non-string items are skipped, and any other shape
// yields an empty set. Example: {ids:["a",1,"b","a"]} gives {a,b}.
std::set<std::string> DataServices::idsOf(const json::value& record) {
    std::set<std::string> out;
    const json::value* ids = record.is_object() ? record.get_object().if_contains("ids") : &record;
    if (ids && ids->is_array())
        for (const auto& id : ids->get_array())
            if (id.is_string()) out.insert(std::string(asView(id.get_string())));
    return out;
}

std::vector<AdditionalDataLoad> DataServices::additionalDataLoads() {
    std::vector<AdditionalDataLoad> loads;
    // Storage events are followed before the full read starts.
    loads.push_back({"storage", [this] {
                         m_userStorage.followEvents();
                         return m_userStorage.readAll();
                     }});
    loads.push_back({"features", [this] {
                         m_server.listenServerFeaturesEvent();
                         return PCancelable<void>::resolved();
                     }});
    loads.push_back({"navigation", [this] {
                         m_navigation.listenAppNavigationEvent();
                         return PCancelable<void>::resolved();
                     }});
    loads.push_back({"widgetTimers", [this] {
                         // Both the list event and the initial read feed applyServerList, while
                         // single-timer events go to applyServerEvent.
                         m_server.listenWidgetStateTimerListEvent([this](const json::value& v) { m_timers.applyServerList(v); });
                         m_server.listenWidgetStateTimerEvent([this](const json::value& v) { m_timers.applyServerEvent(v); });
                         return m_server.readWidgetStateTimerList().then([this](const json::value& v) { m_timers.applyServerList(v); });
                     }});
    loads.push_back({"componentHistory", [this]() -> PCancelable<void> {
                         // Without the feature neither set is touched, so both stay empty.
                         if (!m_context.hasFeature("componentHistory")) return PCancelable<void>::resolved();
                         m_components.listenSupportedComponentsHistory(
                             [this](const json::value& v) { m_supportedHistory = idsOf(v); });
                         m_components.listenEnabledComponentsHistory([this](const json::value& v) {
                             const json::object* o = v.if_object();
                             const auto* id = o ? o->if_contains("id") : nullptr;
                             const auto* active = o ? o->if_contains("active") : nullptr;
                             if (!id || !id->is_string()) return;
                             const std::string name(asView(id->get_string()));
                             // Only a literal true adds the id; false, a missing flag or any other
                             // value removes it.
                             if (active && active->is_bool() && active->get_bool())
                                 m_enabledHistory.insert(name);
                             else
                                 m_enabledHistory.erase(name);
                         });
                         auto supported = m_components.readSupportedComponentsHistory().then(
                             [this](const json::value& v) { m_supportedHistory = idsOf(v); });
                         auto enabled = m_components.readEnabledComponentsHistory().then(
                             [this](const json::value& v) { m_enabledHistory = idsOf(v); });
                         // The two reads run together, are joined with all() and then mapped to
                         // void.
                         return all(std::vector<PCancelable<void>>{supported, enabled}).then([](const auto&) {});
                     }});
    loads.push_back({"position", [this]() -> PCancelable<void> {
                         // The position event is followed with an empty listener whatever the
                         // features. The read runs only with serverPositionEditor, and its value
                         // is discarded.
                         m_server.listenGpsPositionEvent({});
                         if (!m_context.hasFeature("serverPositionEditor")) return PCancelable<void>::resolved();
                         return m_server.readGpsPosition().then([](const json::value&) {});
                     }});
    return loads;
}

}  // namespace veltra
