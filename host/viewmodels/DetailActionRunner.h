#pragma once
// Carries out the detail action-menu entries that this client has: "Rename" (the user's
// own label per interface language), "Favorites" (toggled when the detail closes),
// the widget background colour and "Default view". Entries of features this client does
// not have yet are left out of the menu rather than shown without effect, and the
// physical-button entries never show on the desktop.
#include "widgets/framework/DetailActions.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace veltra {

class DetailController;
class WidgetNode;

class DetailActionRunner {
public:
    // Whether this client carries out an entry (entries a detail view draws itself,
    // under a key, are the view's own and count as carried out).
    static bool carriesOut(const DetailAction& action);

    // Follows the node a controller has open (null: none).
    void bind(DetailController* controller, WidgetNode* node);

    // The menu's entries for the open node: the controller's list as the node, the user
    // and the platform allow, without the entries this client does not carry out.
    std::vector<DetailAction> entries() const;
    // Whether an entry shows as chosen (the node is a favourite, or the start page).
    bool isChecked(const std::string& renderId) const;

    // Runs an entry; false for entries that need an editor (rename, background) or are
    // not carried out.
    bool run(const std::string& renderId);

    // The favourite mark the menu shows: the pending toggle over the tree's state.
    bool isFavorite() const;
    QString ownLabel() const;
    void rename(const QString& label);
    QString backgroundColor() const;
    void setBackgroundColor(const QString& color);

private:
    void toggleFavoriteOnClose();

    QPointer<DetailController> m_controller;
    QPointer<WidgetNode> m_node;
    // Shared with the close callback, which may run after this runner has gone.
    std::shared_ptr<std::optional<bool>> m_pendingFavorite = std::make_shared<std::optional<bool>>();
};

}  // namespace veltra
