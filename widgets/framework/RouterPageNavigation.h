#pragma once
// PageNavigation over the application's router: a node's page is /route/{id}; the open
// detail is the query of the current path ("?detail={node id}&behavior={component id}"),
// which the route table ignores, so the page stays the same and the back button closes
// the detail. Closing goes back over the detail's entry, or, for a detail named by the
// link that opened the page, replaces the entry without the parameters.
#include "widgets/framework/PageNavigation.h"

#include <QString>

#include <string>

namespace veltra {

class Router;

struct DetailParameters {
    std::string detail;    // node id; empty when the path names no detail
    std::string behavior;  // component id; may be empty
};

class RouterPageNavigation : public PageNavigation {
public:
    explicit RouterPageNavigation(Router& router) : m_router(router) {}

    void openChildPage(const std::string& nodeId, bool replace) override;
    // Levels up to the page shown are already in the history and are not opened again.
    void openPagePath(const std::vector<std::string>& ids, bool replace) override;
    void setDetailParameters(const std::string& nodeId, const std::string& componentId) override;
    void clearDetailParameters() override;

    // The route of a node's page: a root's own route, else /route/{id}.
    static QString pagePath(const std::string& nodeId);
    // The detail a path names (a page entered from a link opens that cell's detail).
    static DetailParameters detailParameters(const QString& path);
    // The path without its detail parameters (other query members stay).
    static QString withoutDetailParameters(const QString& path);

private:
    Router& m_router;
    QString m_pushed;  // the path setDetailParameters went to
};

}  // namespace veltra
