/*
 * Builds the custom footer's slots and a slot chooser for the active account from three sources:
 * the customFooterIds field of the account config, the widgetFooterButtons entry in the account's
 * user storage, and the current route. Model, navigation, account, storage, tree, route and locale
 * changes all lead into rebuild, which recomputes the active flag, the slots, the chooser position
 * and the choices, then emits changed. A slot value resolves first to a depth-0 navigation entry
 * and then to a visible, unlocked grid of the tree. choose writes the new value back to storage
 * and leaves the chooser through the router.
 */
#include "host/viewmodels/CustomFooterModel.h"

#include "assets/localization/Localizations.h"
#include "host/viewmodels/CustomFooterSlots.h"
#include "host/viewmodels/NavigationModel.h"
#include "model/tree/UserInterface.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/boot/Model.h"
#include "services/boot/Router.h"
#include "services/login/AccountContent.h"

namespace veltra {
namespace {

// Name of the user storage entry that holds the per-position footer choices; entryChanged is
// filtered against it.
const QString kUserStorageName = QStringLiteral("widgetFooterButtons");

QString text(const std::string& s) { return QString::fromStdString(s); }

// Reads config.icons.DEFAULT.id; a missing level, a non-object or a non-string value gives an
// empty key.
QString defaultIconOf(const WidgetNode* node) {
    const json::object* icons = node->config().if_contains("icons") ? node->config().at("icons").if_object() : nullptr;
    const json::value* entry = icons ? icons->if_contains("DEFAULT") : nullptr;
    const json::value* id = entry && entry->is_object() ? entry->get_object().if_contains("id") : nullptr;
    return id && id->is_string() ? text(std::string(id->get_string())) : QString();
}

// With position p and grid g this gives the custom footer route followed by "/p/g".
QString footerGridPath(const QString& position, const QString& gridId) {
    return RoutesUri::customFooter + QLatin1Char('/') + position + QLatin1Char('/') + gridId;
}

}  // namespace

CustomFooterModel::CustomFooterModel(QObject* parent) : QObject(parent) {}

CustomFooterModel::~CustomFooterModel() = default;

QObject* CustomFooterModel::model() const { return m_model.data(); }
QObject* CustomFooterModel::navigation() const { return m_navigation.data(); }

// These signals come from sub-objects of the model, so the links are kept by handle and cut one by
// one when the model changes.
void CustomFooterModel::setModel(QObject* model) {
    auto* next = qobject_cast<Model*>(model);
    if (next == m_model) return;
    for (const auto& c : std::as_const(m_modelConnections)) disconnect(c);
    m_modelConnections.clear();
    m_model = next;
    if (m_model) {
        m_modelConnections << connect(&m_model->users(), &Users::activeUserChanged, this, &CustomFooterModel::followAccount);
        m_modelConnections << connect(m_model, &Model::accountContentCreated, this, &CustomFooterModel::followAccount);
        m_modelConnections << connect(&m_model->router(), &Router::pathChanged, this, &CustomFooterModel::rebuild);
        m_modelConnections << connect(&m_model->localizations(), &Localizations::localeChanged, this,
                                      &CustomFooterModel::rebuild);
    }
    Q_EMIT inputsChanged();
    // followAccount rewires the account links and then rebuilds.
    followAccount();
}

void CustomFooterModel::setNavigation(QObject* navigation) {
    auto* next = qobject_cast<NavigationModel*>(navigation);
    if (next == m_navigation) return;
    if (m_navigation) disconnect(m_navigation, nullptr, this, nullptr);
    m_navigation = next;
    if (m_navigation) {
        connect(m_navigation, &NavigationModel::entriesChanged, this, &CustomFooterModel::rebuild);
        // Which root is current follows the page.
        connect(m_navigation, &NavigationModel::pageChanged, this, &CustomFooterModel::rebuild);
    }
    Q_EMIT inputsChanged();
    rebuild();
}

// Storage and tree exist only once the active account's content does, which is why
// accountContentCreated also leads here to pick them up; the links are replaced on every call.
void CustomFooterModel::followAccount() {
    for (const auto& c : std::as_const(m_accountConnections)) disconnect(c);
    m_accountConnections.clear();
    User* user = m_model ? m_model->users().activeUser() : nullptr;
    if (user) m_accountConnections << connect(user, &User::changed, this, &CustomFooterModel::rebuild);
    if (UserStorage* s = storage())
        m_accountConnections << connect(s, &UserStorage::entryChanged, this, [this](const QString& name) {
            if (name == kUserStorageName) rebuild();
        });
    if (UserInterface* ui = interface())
        m_accountConnections << connect(ui, &UserInterface::treesChanged, this, &CustomFooterModel::rebuild);
    rebuild();
}

UserInterface* CustomFooterModel::interface() const {
    User* user = m_model ? m_model->users().activeUser() : nullptr;
    AccountContent* content = user ? m_model->accountContent(user->id()) : nullptr;
    return content ? &content->ui() : nullptr;
}

UserStorage* CustomFooterModel::storage() const {
    User* user = m_model ? m_model->users().activeUser() : nullptr;
    AccountContent* content = user ? m_model->accountContent(user->id()) : nullptr;
    return content ? &content->data().userStorage() : nullptr;
}

// Returns a copy, or null when there is no active user or no such key.
json::value CustomFooterModel::customFooterIds() const {
    User* user = m_model ? m_model->users().activeUser() : nullptr;
    const json::value* v = user ? user->config().if_contains("customFooterIds") : nullptr;
    return v ? *v : json::value();
}

json::value CustomFooterModel::footerButtons() const {
    UserStorage* s = storage();
    return s ? s->value(kUserStorageName.toStdString()) : json::value();
}

QVariantMap CustomFooterModel::describe(const QString& value, const QString& position) const {
    QVariantMap out;
    // Empty and "hidden" resolve to nothing, so rebuild drops such slots.
    if (value.isEmpty() || value == QLatin1String("hidden")) return out;
    // A root's word: the navigation's own entry (hidden roots are not offered).
    if (m_navigation) {
        for (int row = 0; row < m_navigation->count(); ++row) {
            const QVariantMap entry = m_navigation->entry(row);
            // Only depth-0 navigation entries are roots; the first one with this id wins and
            // carries the navigation's own current flag.
            if (entry.value(QStringLiteral("depth")).toInt() != 0 || entry.value(QStringLiteral("entryId")) != value)
                continue;
            out.insert(QStringLiteral("label"), entry.value(QStringLiteral("label")));
            out.insert(QStringLiteral("iconKey"), entry.value(QStringLiteral("iconKey")));
            out.insert(QStringLiteral("path"), entry.value(QStringLiteral("path")));
            out.insert(QStringLiteral("current"), entry.value(QStringLiteral("current")));
            return out;
        }
    }
    UserInterface* ui = interface();
    WidgetNode* node = ui ? ui->gridById(value.toStdString()) : nullptr;
    // A grid the tree lacks, or one behind a password not yet given, shows nothing.
    if (!node || node->isHidden() || node->hasPassword()) return out;
    out.insert(QStringLiteral("label"), text(node->label()));
    out.insert(QStringLiteral("iconKey"), defaultIconOf(node));
    // Grids set no "current" key, so rebuild reads false for them and only the route decides.
    out.insert(QStringLiteral("path"), footerGridPath(position, value));
    return out;
}

void CustomFooterModel::rebuild() {
    const json::value ids = customFooterIds();
    const json::value buttons = footerButtons();
    // Inactive without a tree, even when the account config and storage ask for the custom footer.
    m_active = interface() && customFooterInForce(ids, buttons);

    const RouteMatch match = m_model ? m_model->router().match() : RouteMatch{};
    const bool onFooterRoute = match.kind == RouteKind::CustomFooter && match.overlay.isEmpty();
    // For position p with no grid and no overlay, choosing becomes p; with a grid g, choosing
    // stays empty but p's slot is marked current; any overlay clears both.
    m_choosing = onFooterRoute && match.gridId.isEmpty() && isFooterPosition(match.footerPosition)
                     ? match.footerPosition
                     : QString();

    m_slots.clear();
    if (m_active) {
        for (const FooterSlot& slot : footerSlots(ids, buttons)) {
            QVariantMap shown = describe(slot.value, slot.position);
            // Slots whose value describes nothing are left out, so the list can be shorter than
            // the footer's positions.
            if (shown.isEmpty()) continue;
            shown.insert(QStringLiteral("position"), slot.position);
            const bool rootShown = shown.value(QStringLiteral("current")).toBool();
            shown.insert(QStringLiteral("current"), rootShown || (onFooterRoute && match.footerPosition == slot.position));
            m_slots << shown;
        }
    }

    m_choices.clear();
    if (!m_choosing.isEmpty()) {
        // Without a model the key itself is shown.
        const auto tr = [this](const char* key) {
            return m_model ? m_model->localizations().tr(QString::fromUtf8(key)) : QString::fromUtf8(key);
        };
        // The stored value for the chooser's position; non-object storage or a non-string value
        // reads empty, which marks "default" as chosen.
        const QString stored = [&] {
            const json::object* o = buttons.if_object();
            const json::value* v = o ? o->if_contains(m_choosing.toStdString()) : nullptr;
            return v && v->is_string() ? text(std::string(v->get_string())) : QString();
        }();
        auto add = [this](const QString& value, const QString& label, const QString& icon,
                                   const QString& group, bool isChosen) {
            m_choices << QVariantMap{{QStringLiteral("value"), value},   {QStringLiteral("label"), label},
                                     {QStringLiteral("iconKey"), icon},  {QStringLiteral("group"), group},
                                     {QStringLiteral("chosen"), isChosen}};
        };
        add(QStringLiteral("default"), tr("Default"), QString(), QStringLiteral("choice"),
            stored.isEmpty() || stored == QLatin1String("default"));
        add(QStringLiteral("hidden"), tr("Hide"), QString(), QStringLiteral("choice"), stored == QLatin1String("hidden"));
        if (m_navigation) {
            for (int row = 0; row < m_navigation->count(); ++row) {
                const QVariantMap entry = m_navigation->entry(row);
                if (entry.value(QStringLiteral("depth")).toInt() != 0) continue;
                const QString id = entry.value(QStringLiteral("entryId")).toString();
                add(id, entry.value(QStringLiteral("label")).toString(), entry.value(QStringLiteral("iconKey")).toString(),
                    QStringLiteral("root"), stored == id);
            }
        }
        if (UserInterface* ui = interface()) {
            // Grids come from the "ambients" and "functions" trees, skipping hidden and
            // password-locked ones just as describe does.
            for (const char* rootId : {"ambients", "functions"}) {
                WidgetNode* root = ui->tree(rootId);
                if (!root) continue;
                for (WidgetNode* node : ui->getAllParentWidgetsByRoot(root)) {
                    if (node->isHidden() || node->hasPassword()) continue;
                    const QString id = text(node->id());
                    add(id, text(node->label()), defaultIconOf(node), QStringLiteral("grid"), stored == id);
                }
            }
        }
    }
    // Emitted on every rebuild, whether or not anything changed.
    Q_EMIT changed();
}

void CustomFooterModel::choose(const QString& value) {
    UserStorage* s = storage();
    // storage() is non-null only with a model, so m_model is set from here on.
    if (m_choosing.isEmpty() || !s) return;
    // Copied because the write may lead to a rebuild that recomputes m_choosing.
    const QString position = m_choosing;
    s->write(kUserStorageName.toStdString(), footerButtonsWithChoice(footerButtons(), position, value));
    // Back to the page the chooser was opened from, else to the slot's new page.
    Router& router = m_model->router();
    const QString previous = router.previousPath();
    // A previous login page does not count as a page to return to.
    if (!previous.isEmpty() && matchRoute(previous).kind != RouteKind::Login)
        router.back();
    else
        router.replace(gridPath(QString()));
}

void CustomFooterModel::openChooser(const QString& position) {
    // Invalid positions are ignored, so from here the route only ever carries a footer position.
    if (m_model && isFooterPosition(position)) m_model->router().navigate(RoutesUri::customFooter + QLatin1Char('/') + position);
}

void CustomFooterModel::open(const QString& path) {
    // Empty paths are ignored.
    if (m_model && !path.isEmpty()) m_model->router().navigate(path);
}

}  // namespace veltra
