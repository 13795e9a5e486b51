#pragma once
// The grid page of the active account: the cells of the grid the route shows (/route/:gridId,
// /ambients, /functions, /home; the account's default grid when the route names none),
// rebuilt when the account, the route or the account's tree changes. Each account gets its own detail controller and password gate.
#include "host/viewmodels/GridModel.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace veltra {

class DetailController;
class Model;
class PasswordGate;
class RouterPageNavigation;
class User;
class UserInterface;

class GridPageController : public QObject {
    Q_OBJECT
    // Null while no account's tree is loaded.
    Q_PROPERTY(QObject* grid READ grid NOTIFY gridChanged)

public:
    explicit GridPageController(QObject* parent = nullptr);
    ~GridPageController() override;

    // Follows `model` (null: shows nothing); called again when the model is replaced.
    void setModel(Model* model);
    QObject* grid() const { return m_grid.get(); }

Q_SIGNALS:
    void gridChanged();

private:
    void rebuild();
    void refreshGrid(bool treeChanged);
    // Cells take no input while the active account is disconnected (a demo never is).
    void followConnection(User* user);

    QPointer<Model> m_model;
    QPointer<UserInterface> m_ui;
    std::unique_ptr<RouterPageNavigation> m_navigation;
    std::unique_ptr<DetailController> m_detail;
    std::unique_ptr<PasswordGate> m_passwords;
    std::unique_ptr<GridModel> m_grid;
    QMetaObject::Connection m_treeConnection;
    QList<QMetaObject::Connection> m_userConnections;
};

}  // namespace veltra
