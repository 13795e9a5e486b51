#pragma once
// The data services of one account session, built together on its SessionContext, and
// the additional-data loads of a login that belong to them.
#include "services/data/ComponentService.h"
#include "services/data/LoginDataLoader.h"
#include "services/data/NavigationMirror.h"
#include "services/data/NodeEventRouter.h"
#include "services/data/ServerService.h"
#include "services/data/StorageService.h"
#include "services/data/UserStorage.h"
#include "services/data/WidgetStateTimers.h"

#include <set>
#include <string>
#include <vector>

namespace veltra {

class DataServices {
public:
    explicit DataServices(SessionContext& context);
    ~DataServices();

    NodeEventRouter& router() { return m_router; }
    ComponentService& components() { return m_components; }
    ServerService& server() { return m_server; }
    StorageService& storage() { return m_storage; }
    UserStorage& userStorage() { return m_userStorage; }
    NavigationMirror& navigation() { return m_navigation; }
    WidgetStateTimers& widgetTimers() { return m_timers; }

    // The history flags of the interface, kept only with the feature componentHistory.
    const std::set<std::string>& supportedHistoryComponentIds() const { return m_supportedHistory; }
    const std::set<std::string>& enabledHistoryComponentIds() const { return m_enabledHistory; }

    // The loads of this area for the additional-data step: storage events and lists,
    // navigation, history lists, position, widget timers and features events. Other
    // areas append theirs (intercom, push, schedules, activities, peers, scenarios).
    std::vector<AdditionalDataLoad> additionalDataLoads();

private:
    static std::set<std::string> idsOf(const json::value& record);

    SessionContext& m_context;
    NodeEventRouter m_router;
    ComponentService m_components;
    ServerService m_server;
    StorageService m_storage;
    UserStorage m_userStorage;
    NavigationMirror m_navigation;
    WidgetStateTimers m_timers;
    std::set<std::string> m_supportedHistory;
    std::set<std::string> m_enabledHistory;
};

}  // namespace veltra
