/*
 * Tracks the active account of an application model and turns its widget alerts into an open
 * detail. followAccount reacts to model, active-user and content changes, rewires the user and
 * session signals, and passes the account's user interface to setUserInterface, which replaces the
 * alert center. The center reports through onAlertChanged, which opens the alert's node in the
 * private DetailController and records its id in m_shownId; closing that controller goes through
 * onDetailClosed, which clears the shown alert.
 */
#include "host/viewmodels/AccountWidgetState.h"

#include "assets/settings/Settings.h"
#include "model/tree/UserInterface.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/boot/Model.h"
#include "services/lifecycle/UserSession.h"
#include "services/login/AccountContent.h"
#include "services/notifications/NotificationState.h"
#include "widgets/framework/DetailController.h"

namespace veltra {

AccountWidgetState::AccountWidgetState(QObject* parent)
    : QObject(parent), m_alertDetail(std::make_unique<DetailController>(nullptr)) {
    // The controller has no Qt parent; the unique_ptr owns it, and its closed signal ends a shown
    // alert.
    connect(m_alertDetail.get(), &DetailController::closed, this, &AccountWidgetState::onDetailClosed);
}

AccountWidgetState::~AccountWidgetState() {
    // Dropping these links before the members are destroyed keeps the closing controller and the
    // dying center from calling back into an object that is being torn down.
    disconnect(m_treeConnection);
    // The center goes before the controller it would close.
    if (m_alerts) disconnect(m_alerts.get(), nullptr, this, nullptr);
    disconnect(m_alertDetail.get(), nullptr, this, nullptr);
}

QObject* AccountWidgetState::model() const { return m_model.data(); }
QObject* AccountWidgetState::alertDetail() const { return m_alertDetail.get(); }

void AccountWidgetState::setModel(QObject* model) {
    auto* next = qobject_cast<Model*>(model);
    if (next == m_model) return;
    if (m_model) {
        disconnect(m_model, nullptr, this, nullptr);
        // The users are a sub-object of the old model, so their signals are cut separately while
        // m_model still points at that model.
        disconnect(&m_model->users(), nullptr, this, nullptr);
    }
    m_model = next;
    if (m_model) {
        connect(m_model, &Model::accountContentCreated, this, &AccountWidgetState::followAccount);
        connect(&m_model->users(), &Users::activeUserChanged, this, &AccountWidgetState::followAccount);
        connect(&m_model->users(), &Users::userChanged, this, &AccountWidgetState::stateChanged);
    }
    Q_EMIT modelChanged();
    followAccount();
}

void AccountWidgetState::followAccount() {
    User* active = m_model ? m_model->users().activeUser() : nullptr;
    if (active != m_user) {
        if (m_user) disconnect(m_user, nullptr, this, nullptr);
        // The old session is disconnected before m_user is replaced, because afterwards it can no
        // longer be reached.
        if (m_user && m_user->session()) disconnect(m_user->session(), nullptr, this, nullptr);
        m_user = active;
        if (m_user) {
            connect(m_user, &User::changed, this, &AccountWidgetState::stateChanged);
            // The account goes away (logout, or the model tearing down, when its users can no
            // longer be asked): drop it; the next active account arrives by activeUserChanged.
            connect(m_user, &QObject::destroyed, this, [this] {
                m_user = nullptr;
                setUserInterface(nullptr, {});
                Q_EMIT stateChanged();
            });
            if (UserSession* session = m_user->session()) {
                connect(session, &UserSession::connected, this, &AccountWidgetState::stateChanged);
                connect(session, &UserSession::disconnected, this, &AccountWidgetState::stateChanged);
            }
        }
    }
    // With alerts disabled no content is looked up, so ui is null and any existing center is torn
    // down; only an instance with alerts enabled builds one.
    AccountContent* content = m_user && m_model && m_alertsEnabled ? m_model->accountContent(m_user->id()) : nullptr;
    UserInterface* ui = content ? &content->ui() : nullptr;
    // A center is also built when the interface is unchanged but none exists yet.
    if (ui != m_ui || (ui && !m_alerts)) setUserInterface(ui, modelGates());
    Q_EMIT stateChanged();
}

void AccountWidgetState::setAlertsEnabled(bool enabled) {
    if (enabled == m_alertsEnabled) return;
    m_alertsEnabled = enabled;
    Q_EMIT alertsEnabledChanged();
    followAccount();
}

WidgetAlertGates AccountWidgetState::modelGates() const {
    if (!m_model) return {};
    Settings* settings = &m_model->settings();
    // Notifications are captured through a guarded pointer, so this gate reads false once that
    // object is gone.
    QPointer<NotificationState> notifications = &m_model->notificationState();
    return WidgetAlertGates{
        WidgetAlertGates::doNotDisturbOf(settings),
        [notifications] { return notifications && notifications->hasClickedNotification(); },
        // An alert counts as activity: the screen saver gives way to it.
        [settings] { settings->refreshInteractionTimer(false); },
    };
}

void AccountWidgetState::setUserInterface(UserInterface* ui, WidgetAlertGates gates) {
    // Teardown comes before any new wiring: the tree and destroyed links are cut, the detail is
    // closed, and the old center is disconnected before it is destroyed so it emits nothing into
    // this object.
    disconnect(m_treeConnection);
    if (m_ui) disconnect(m_ui, &QObject::destroyed, this, nullptr);
    m_alertDetail->close(true);
    if (m_alerts) disconnect(m_alerts.get(), nullptr, this, nullptr);
    m_alerts.reset();
    m_shownId.clear();
    m_ui = ui;
    if (ui) {
        m_alerts = std::make_unique<WidgetAlertCenter>(ui, std::move(gates));
        connect(m_alerts.get(), &WidgetAlertCenter::alertChanged, this, &AccountWidgetState::onAlertChanged);
        // Behaviours are rebuilt with every tree; an alert of a node that went closes.
        m_treeConnection = connect(ui, &UserInterface::treesChanged, this, [this] {
            if (m_alertDetail->isOpen()) m_alertDetail->close(true);
            m_alerts->watchBehaviors();
        });
        m_alerts->watchBehaviors();
        // The account's content goes at logout: its alerts go first.
        connect(ui, &QObject::destroyed, this, [this] { setUserInterface(nullptr, {}); });
    }
    Q_EMIT alertChanged();
}

bool AccountWidgetState::isDisconnected() const {
    // No user reads as connected, and so does any demo account, whatever its status.
    return m_user && !m_user->isDemo() && m_user->connectionStatus() != ConnectionStatus::connected;
}

void AccountWidgetState::onAlertChanged() {
    const WidgetAlert* current = alert();
    WidgetNode* node = current && m_ui ? m_ui->getWidget(current->widgetId) : nullptr;
    // Taken first: opening closes the previous alert's detail, which must not clear
    // the alert that replaces it.
    m_shownId.clear();
    // The detail is only reopened when it shows another node, so a repeated alert for the same
    // node leaves it as it is.
    if (node && m_alertDetail->node() != node) m_alertDetail->open(node, false);
    // Checked after opening because the open may not take: only an open detail on this node counts
    // as shown.
    if (node && m_alertDetail->isOpen() && m_alertDetail->node() == node) {
        m_shownId = node->id();
    } else {
        m_alertDetail->close(true);
        // A node that is locked by a password or gone shows nothing: the alert ends.
        if (current && m_alerts) m_alerts->clearAlert();
    }
    Q_EMIT alertChanged();
}

void AccountWidgetState::onDetailClosed() {
    // An empty id means no alert was on show, as with a close issued by onAlertChanged itself, so
    // nothing is cleared.
    if (m_shownId.empty()) return;
    m_shownId.clear();
    if (m_alerts) m_alerts->clearAlert();
    Q_EMIT alertChanged();
}

}  // namespace veltra
