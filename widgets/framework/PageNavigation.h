#pragma once
// What the widget frame asks of the page shell's navigation: open a node's page as a
// child route, and keep the open detail in the navigation state (the `detail` and
// `behavior` parameters of the current page).
#include <string>
#include <vector>

namespace veltra {

class PageNavigation {
public:
    virtual ~PageNavigation() = default;
    // The node's page as a child route; replace: instead of a new history entry (while a
    // user scenario is being recorded).
    virtual void openChildPage(const std::string& nodeId, bool replace) = 0;
    // Opens the pages of ids in turn (outermost first), one history entry each, so that
    // Back returns level by level; with replace only the last page, instead of the
    // current entry.
    virtual void openPagePath(const std::vector<std::string>& ids, bool replace) {
        if (ids.empty()) return;
        if (replace) {
            openChildPage(ids.back(), true);
            return;
        }
        for (const std::string& id : ids) openChildPage(id, false);
    }
    // Sets detail = nodeId and, when not empty, behavior = componentId on the current page.
    virtual void setDetailParameters(const std::string& nodeId, const std::string& componentId) = 0;
    // One step back in history, removing both parameters (replacing the entry).
    virtual void clearDetailParameters() = 0;
};

}  // namespace veltra
