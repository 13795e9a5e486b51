#pragma once
// The entries of a detail view's action menu. A detail starts from defaultDetailActions
// and may replace the list when it opens; visibleDetailActions() leaves out what the
// node, the user and the platform do not allow.
#include "core/Json.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltra {

class WidgetNode;

struct DetailAction {
    std::string renderId;  // "FavoriteAction", ... (empty for an entry the view draws itself)
    json::object config;
    std::string key;       // entries drawn by the view: their key
    std::string label;     // "Favorites", ...; empty when the entry has none
};

// What decides which entries show.
struct DetailActionContext {
    bool hideAppHome = false;               // the user has no home page: no favourites
    bool editDefaultGrid = false;           // voskEditDefaultGrid
    bool isDefaultGrid = false;             // the node is the user's start page already
    bool componentHistoryFeature = false;   // server feature componentHistory
    bool componentSupportsHistory = false;  // the component is in the server's history list
    bool desktop = true;                    // physical buttons exist only on panels and phones
};

std::vector<DetailAction> defaultCommonDetailActions();
std::vector<DetailAction> defaultDetailActions();
// The label an action renderId shows ("Rename", "Favorites", ...), empty when none.
std::string detailActionLabel(std::string_view renderId);
// Builds an entry from {renderId, config} or {key}.
DetailAction detailActionFromJson(const json::object& record);

std::vector<DetailAction> visibleDetailActions(const std::vector<DetailAction>& actions, const WidgetNode& node,
                                               const DetailActionContext& context);

}  // namespace veltra
