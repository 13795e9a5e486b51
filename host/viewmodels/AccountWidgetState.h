#pragma once
// What the detail frames need from the active account: whether it is disconnected (a
// detail then takes no input; demo accounts never are), and its widget alerts. Each
// account gets one WidgetAlertCenter, made when its tree is loaded and fed again after
// every tree replacement; an alert opens the node's detail in its own controller (not
// through the page's navigation), and closing that detail clears the alert.
#include "widgets/framework/WidgetAlerts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace veltra {

class DetailController;
class Model;
class User;
class UserInterface;

class AccountWidgetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The application model (app.model); null shows no alert and reads connected.
    Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
    // Whether this instance raises the account's alerts (one per window does: the shell's);
    // others read only whether the account is disconnected.
    Q_PROPERTY(bool alertsEnabled READ alertsEnabled WRITE setAlertsEnabled NOTIFY alertsEnabledChanged)
    Q_PROPERTY(bool disconnected READ isDisconnected NOTIFY stateChanged)
    Q_PROPERTY(bool alertActive READ alertActive NOTIFY alertChanged)
    Q_PROPERTY(bool alertPopup READ alertPopup NOTIFY alertChanged)
    Q_PROPERTY(bool alertHideOverlay READ alertHideOverlay NOTIFY alertChanged)
    Q_PROPERTY(bool alertHideActions READ alertHideActions NOTIFY alertChanged)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY alertChanged)
    // The alert's own DetailController (open while an alert shows).
    Q_PROPERTY(QObject* alertDetail READ alertDetail CONSTANT)

public:
    explicit AccountWidgetState(QObject* parent = nullptr);
    ~AccountWidgetState() override;

    QObject* model() const;
    void setModel(QObject* model);
    bool alertsEnabled() const { return m_alertsEnabled; }
    void setAlertsEnabled(bool enabled);
    // Without a model (tests, hosts of one tree): the alerts of this tree.
    void setUserInterface(UserInterface* ui, WidgetAlertGates gates);

    bool isDisconnected() const;
    WidgetAlertCenter* alerts() const { return m_alerts.get(); }
    bool alertActive() const { return m_alerts && m_alerts->isActive() && m_shownId.size() > 0; }
    bool alertPopup() const { return alert() && alert()->popup; }
    bool alertHideOverlay() const { return alert() && alert()->hideOverlay; }
    bool alertHideActions() const { return alert() && alert()->hideActions; }
    QString alertTitle() const { return alert() ? QString::fromStdString(alert()->title) : QString(); }
    QObject* alertDetail() const;

Q_SIGNALS:
    void modelChanged();
    void alertsEnabledChanged();
    void stateChanged();
    void alertChanged();

private:
    const WidgetAlert* alert() const { return m_alerts && m_alerts->alert() ? &*m_alerts->alert() : nullptr; }
    void followAccount();
    // Do-not-disturb, the opened notification and the interaction timer of the model.
    WidgetAlertGates modelGates() const;
    void followUser();
    void onAlertChanged();
    void onDetailClosed();

    QPointer<Model> m_model;
    QPointer<User> m_user;
    QPointer<UserInterface> m_ui;
    std::unique_ptr<DetailController> m_alertDetail;
    std::unique_ptr<WidgetAlertCenter> m_alerts;
    std::string m_shownId;
    bool m_alertsEnabled = true;
    QMetaObject::Connection m_treeConnection;
};

}  // namespace veltra
