#pragma once
// The custom footer of the active account and the chooser of one of its slots
// (/custom-footer/:footerPosition): the slots to show, each opening its root page or its
// grid as /custom-footer/:footerPosition/:gridId, and the choices for the chooser's slot
// (default, hide, the navigation roots, the account's rooms and function grids).
// Choosing stores the slot in the shared widgetFooterButtons record.
#include "core/Json.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace veltra {

class Model;
class NavigationModel;
class UserInterface;
class UserStorage;

class CustomFooterModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The application model (app.model) and the shell's NavigationModel (root labels).
    Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY inputsChanged)
    Q_PROPERTY(QObject* navigation READ navigation WRITE setNavigation NOTIFY inputsChanged)
    // The custom footer replaces the navigation footer.
    Q_PROPERTY(bool active READ active NOTIFY changed)
    // [{position, label, iconKey, path, current}] of the shown slots, in footer order.
    Q_PROPERTY(QVariantList footerSlots READ footerSlotsList NOTIFY changed)
    // The chooser's slot while /custom-footer/:footerPosition shows; else empty.
    Q_PROPERTY(QString choosing READ choosing NOTIFY changed)
    // [{value, label, iconKey, group, chosen}] for the chooser's slot; group is "choice",
    // "root" or "grid".
    Q_PROPERTY(QVariantList choices READ choices NOTIFY changed)

public:
    explicit CustomFooterModel(QObject* parent = nullptr);
    ~CustomFooterModel() override;

    QObject* model() const;
    void setModel(QObject* model);
    QObject* navigation() const;
    void setNavigation(QObject* navigation);

    bool active() const { return m_active; }
    QVariantList footerSlotsList() const { return m_slots; }
    QString choosing() const { return m_choosing; }
    QVariantList choices() const { return m_choices; }

    // Stores `value` for the chooser's slot and leaves the chooser.
    Q_INVOKABLE void choose(const QString& value);
    // The chooser of a slot.
    Q_INVOKABLE void openChooser(const QString& position);
    Q_INVOKABLE void open(const QString& path);

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    void followAccount();
    void rebuild();
    UserInterface* interface() const;
    UserStorage* storage() const;
    json::value customFooterIds() const;
    json::value footerButtons() const;
    // Label, icon and path of a slot value; empty label when the value shows nothing.
    QVariantMap describe(const QString& value, const QString& position) const;

    QPointer<Model> m_model;
    QPointer<NavigationModel> m_navigation;
    QList<QMetaObject::Connection> m_modelConnections;
    QList<QMetaObject::Connection> m_accountConnections;
    bool m_active = false;
    QVariantList m_slots;
    QString m_choosing;
    QVariantList m_choices;
};

}  // namespace veltra
