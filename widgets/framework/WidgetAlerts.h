#pragma once
// Full-screen widget alerts: an intrusion alarm whose state is or becomes "detected" or
// "alarm", an alarm sensor whose state is or becomes "alarm", a doorbell's ringEvent
// (its dismissEvent clears the alert). The alert shows the detail of the first node of
// the component in the home tree, else in the functions tree. Nothing is raised without
// such a node, with do-not-disturb on, or while a notification the user opened is being
// handled; the behaviours still update. A new alert replaces the old one.
#include "core/Json.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltra {

class Behaviour;
class Settings;
class UserInterface;

struct WidgetAlert {
    std::string widgetId;
    bool popup = false;
    bool hideOverlay = false;
    std::string title;  // replaces the header label when set
    bool hideActions = false;
    json::object toJson() const;
};

struct WidgetAlertGates {
    std::function<bool()> doNotDisturb;                // the user setting userDoNotDisturb
    std::function<bool()> handlingClickedNotification;  // hasClickedNotification
    std::function<void()> userInteraction;             // refreshes the interaction timer
    // doNotDisturb read from the device settings (the settings must outlive the gates).
    static std::function<bool()> doNotDisturbOf(const Settings* settings);
};

class WidgetAlertCenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive NOTIFY alertChanged)
    Q_PROPERTY(QString widgetId READ qmlWidgetId NOTIFY alertChanged)

public:
    WidgetAlertCenter(UserInterface* ui, WidgetAlertGates gates, QObject* parent = nullptr);
    ~WidgetAlertCenter() override;

    // Follows the behaviours of the alerting types in the tree (again after the tree was
    // replaced) and evaluates their current values (saved ones included).
    void watchBehaviors();

    const std::optional<WidgetAlert>& alert() const { return m_alert; }
    bool isActive() const { return m_alert.has_value(); }
    QString qmlWidgetId() const { return m_alert ? QString::fromStdString(m_alert->widgetId) : QString(); }

    // Replaces the alert; refused (false) while do-not-disturb or a clicked notification
    // holds.
    bool setAlert(WidgetAlert alert);
    // Raises the alert for the first node of the component (home tree, then functions).
    bool raiseFor(const std::string& componentId);
    Q_INVOKABLE void clearAlert();

Q_SIGNALS:
    void alertChanged();

private:
    void evaluateState(Behaviour* behavior, const std::string& renderId);
    void onCommand(const std::string& componentId, const QString& cmd);

    UserInterface* m_ui;
    WidgetAlertGates m_gates;
    std::optional<WidgetAlert> m_alert;
    std::map<std::string, std::string> m_lastState;  // by component id
    std::vector<QMetaObject::Connection> m_connections;
};

}  // namespace veltra
