#include "host/viewmodels/GridPageController.h"

#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/boot/Model.h"
#include "services/boot/Router.h"
#include "services/login/AccountContent.h"
#include "widgets/framework/DetailController.h"
#include "widgets/framework/PasswordGate.h"
#include "widgets/framework/RouterPageNavigation.h"
#include "widgets/framework/WidgetTypeRegistry.h"

namespace veltra {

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
    Q_EMIT gridChanged();
}

void GridPageController::refreshGrid(bool treeChanged) {
    // The account's tree is gone (logout): the cells wait for the next rebuild.
    if (!m_grid || !m_model || !m_ui) return;
    // An open detail belongs to a cell that would be replaced.
    if (m_detail->isOpen()) return;
    const QString gridId = m_model->router().gridId();
    // A route change within the page (detail parameters) keeps the cells.
    if (!treeChanged && m_grid->rowCount() > 0 && (gridId.isEmpty() || gridId == m_grid->gridId())) return;
    m_grid->setGrid(gridId);
}

}  // namespace veltra
