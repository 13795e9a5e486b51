/*
 * Builds the active account's grid model, each time with its own router navigation, detail
 * controller and password gate, and keeps it on the grid the route names. setModel sends
 * account-content creation and active-user changes to rebuild, and route changes to
 * refreshGrid(false). rebuild sends the account's tree changes to refreshGrid(true).
 * followConnection passes the user's connection state and the detail's action context to the
 * objects just built.
 */
#include "host/viewmodels/GridPageController.h"

#include "host/viewmodels/NavigationModel.h"
#include "host/viewmodels/ShellPage.h"

#include "assets/themes/Themes.h"

#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/lifecycle/UserSession.h"
#include "services/boot/Model.h"
#include "services/boot/Router.h"
#include "services/login/AccountContent.h"
#include "widgets/framework/DetailController.h"
#include "widgets/framework/PasswordGate.h"
#include "widgets/framework/RouterPageNavigation.h"
#include "widgets/framework/WidgetTypeRegistry.h"

namespace veltra {

namespace {

// What the account and the theme allow in the detail's action menu.
DetailActionContext actionContextOf(const User& user, const json::object& theme) {
    DetailActionContext context;
    context.hideAppHome = shellFlags(user.config(), theme).hideAppHome;
    const json::value* edit = user.config().if_contains("voskEditDefaultGrid");
    // Only a boolean true enables editing; a missing key, a string or a number leaves it false.
    context.editDefaultGrid = edit && edit->is_bool() && edit->get_bool();
    return context;
}

}  // namespace

GridPageController::GridPageController(QObject* parent) : QObject(parent) {}

GridPageController::~GridPageController() = default;

void GridPageController::setModel(Model* model) {
    if (m_model) {
        disconnect(m_model, nullptr, this, nullptr);
        disconnect(&m_model->users(), nullptr, this, nullptr);
        disconnect(&m_model->router(), nullptr, this, nullptr);
    }
    m_model = model;
    if (m_model) {
        connect(m_model, &Model::accountContentCreated, this, &GridPageController::rebuild);
        connect(&m_model->users(), &Users::activeUserChanged, this, &GridPageController::rebuild);
        connect(&m_model->router(), &Router::pathChanged, this, [this] { refreshGrid(false); });
    }
    rebuild();
}

void GridPageController::rebuild() {
    User* active = m_model ? m_model->users().activeUser() : nullptr;
    AccountContent* content = active ? m_model->accountContent(active->id()) : nullptr;
    UserInterface* ui = content ? &content->ui() : nullptr;
    // The same account interface with a grid already built needs nothing, so a repeated
    // activeUserChanged keeps the cells and any open detail.
    if (ui && ui == m_ui && m_grid) return;

    disconnect(m_treeConnection);
    // The cells hold the old account's nodes and controllers: they go first.
    m_grid.reset();
    m_passwords.reset();
    m_detail.reset();
    m_navigation.reset();
    m_ui = ui;
    if (ui) {
        m_navigation = std::make_unique<RouterPageNavigation>(m_model->router());
        m_detail = std::make_unique<DetailController>(m_navigation.get());
        m_passwords = std::make_unique<PasswordGate>(ui);
        m_grid = std::make_unique<GridModel>(
            WidgetEnvironment{ui, &WidgetTypeRegistry::global(), m_navigation.get(), m_detail.get(), m_passwords.get(), {}});
        m_treeConnection = connect(ui, &UserInterface::treesChanged, this, [this] { refreshGrid(true); });
        refreshGrid(true);
    }
    followConnection(active);
    Q_EMIT gridChanged();
}

void GridPageController::followConnection(User* user) {
    // The previous user's connections are dropped first, so only one user's changes reach the
    // grid.
    for (const QMetaObject::Connection& c : m_userConnections) disconnect(c);
    m_userConnections.clear();
    if (!user || !m_grid) return;
    // The QPointer lets a late signal find the user gone and skip it, rather than read a deleted
    // object.
    const auto update = [this, user = QPointer<User>(user)] {
        if (m_grid && user)
            m_grid->setConnected(user->isDemo() || user->connectionStatus() == ConnectionStatus::connected);
        if (m_detail && user && m_model) m_detail->setActionContext(actionContextOf(*user, m_model->themes().activeConfig()));
    };
    m_userConnections << connect(user, &User::changed, this, update);
    m_userConnections << connect(user, &User::readyChanged, this, update);
    if (UserSession* session = user->session()) {
        m_userConnections << connect(session, &UserSession::connected, this, update);
        m_userConnections << connect(session, &UserSession::disconnected, this, update);
    }
    // Runs once at once, so the new grid starts with the real connection state instead of its
    // default of connected.
    update();
}

void GridPageController::refreshGrid(bool treeChanged) {
    // The account's tree is gone (logout): the cells wait for the next rebuild.
    if (!m_grid || !m_model || !m_ui) return;
    if (m_detail->isOpen()) {
        // A new tree replaces the node the detail shows: it closes before the cells go.
        if (!treeChanged) return;
        m_detail->close(true);
    }
    const ShellPage page = shellPageOf(m_model->router().match());
    // The schedule and activity pages, the login page and unknown paths keep the cells.
    if (page.kind != ShellPage::Kind::Grid && m_grid->rowCount() > 0 && !treeChanged) return;
    const QString gridId = page.gridId;
    // A route change within the page (detail parameters) keeps the cells.
    if (!treeChanged && m_grid->rowCount() > 0 && (gridId.isEmpty() || gridId == m_grid->gridId())) return;
    m_grid->setGrid(gridId);
}

}  // namespace veltra
