#pragma once
// Opens and closes the detail of a node. Opening through the navigation state sets the
// page's `detail` and `behavior` parameters, marks data.isDetailOpen and logs
// tracking:detail:open; closing runs, in this order, the detail view's own close
// callback, every action's close callback, the unkeyed onCloseDetail callback and the
// container's close, then goes back removing the parameters and logs
// tracking:detail:close. A detail hosted by its view (map popups, alerts, group
// details) opens without the parameters and its close only runs the callbacks.
// A node still locked by its own or its ancestors' password gets no detail.
#include "widgets/framework/DetailActions.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace veltra {

class PageNavigation;
class WidgetNode;

class DetailController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString nodeId READ qmlNodeId NOTIFY changed)
    Q_PROPERTY(bool preventClose READ preventClose WRITE setPreventClose NOTIFY changed)
    Q_PROPERTY(bool actionsShown READ actionsShown NOTIFY changed)

public:
    using Callback = std::function<void()>;

    explicit DetailController(PageNavigation* navigation = nullptr, QObject* parent = nullptr);
    ~DetailController() override;

    void setNavigation(PageNavigation* navigation) { m_navigation = navigation; }
    void setActionContext(DetailActionContext context) { m_actionContext = context; }
    const DetailActionContext& actionContext() const { return m_actionContext; }

    // Opens node's detail (closing another one first). containerClose runs last on close.
    // Answers false, opening nothing, for a node still locked by a password.
    bool open(WidgetNode* node, bool throughNavigation = true, Callback containerClose = {});
    // Closes the open detail; refused while preventClose is set unless forced.
    Q_INVOKABLE bool close(bool force = false);

    bool isOpen() const { return m_open; }
    WidgetNode* node() const { return m_node; }
    QString qmlNodeId() const { return QString::fromStdString(m_nodeId); }
    bool openedThroughNavigation() const { return m_throughNavigation; }

    // --- what the detail view registers ---
    void setViewCloseCallback(Callback callback) { m_viewClose = std::move(callback); }
    // Under a key: an action's callback (replaced when registered again); an empty key is
    // the unkeyed callback, which runs after every keyed one.
    void onCloseDetail(const std::string& key, Callback callback);
    void setDetailActions(std::vector<DetailAction> actions);
    const std::vector<DetailAction>& detailActions() const { return m_actions; }
    // The entries the menu shows for the open node.
    std::vector<DetailAction> visibleActions() const;
    Q_INVOKABLE void showDetailActions() { setActionsShown(true); }
    Q_INVOKABLE void hideDetailActions() { setActionsShown(false); }
    bool actionsShown() const { return m_actionsShown; }
    bool preventClose() const { return m_preventClose; }
    void setPreventClose(bool prevent);

Q_SIGNALS:
    void changed();
    void opened(const QString& nodeId);
    void closed(const QString& nodeId);

private:
    void setActionsShown(bool shown);
    void setNodeOpenFlag(bool open);

    PageNavigation* m_navigation;
    DetailActionContext m_actionContext;
    bool m_open = false;
    bool m_throughNavigation = false;
    bool m_preventClose = false;
    bool m_actionsShown = false;
    QPointer<WidgetNode> m_node;
    std::string m_nodeId;
    Callback m_viewClose;
    Callback m_containerClose;
    std::vector<std::pair<std::string, Callback>> m_keyedClose;
    Callback m_unkeyedClose;
    std::vector<DetailAction> m_actions;
};

}  // namespace veltra
