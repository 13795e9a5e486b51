#pragma once
// The common base of the entries of a widget tree: real nodes and links to nodes.
// Items are QObjects so that views observe them through QPointer and never hold a
// dangling pointer when a tree is replaced.
#include "core/Json.h"
#include "model/ui/Record.h"

#include <QObject>

#include <memory>
#include <string>

namespace veltra {

class UserInterface;

class TreeItem : public QObject {
    Q_OBJECT
public:
    TreeItem(UserInterface* ui, std::string id, QObject* parent);

    const std::string& id() const { return m_id; }
    UserInterface* userInterface() const { return m_ui; }
    virtual bool isVirtual() const = 0;
    // The record form; exportData adds component content, childrenIds writes children as ids.
    virtual json::object toJSON(bool exportData = false, bool childrenIds = false) const = 0;

Q_SIGNALS:
    // A record, the behaviour or the children changed.
    void changed();

protected:
    UserInterface* m_ui;
    std::string m_id;
};

}  // namespace veltra
