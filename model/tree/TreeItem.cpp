/*
 * Constructs the shared base of tree items, storing the interface and id.
 */
#include "model/tree/TreeItem.h"

namespace veltra {

TreeItem::TreeItem(UserInterface* ui, std::string id, QObject* parent)
    : QObject(parent), m_ui(ui), m_id(std::move(id)) {}

}  // namespace veltra
