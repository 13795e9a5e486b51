/*
 * Builds the shell's navigation list and page state for the active account. Its inputs are the
 * account's UI tree, its config record, the active theme and the router. setModel wires the
 * model's theme, locale, active-account and account-content signals. followActiveUser, setRouter
 * and setInterface each drop their earlier connections before wiring new ones. Every input change
 * runs rebuildEntries, which recomputes the shell flags and entries and ends in refreshPage.
 * refreshPage derives the page, title, Back path and current entry from the router's match, and
 * may redirect an unknown grid. Navigation actions go through the router, whose pathChanged runs
 * refreshPage again.
 */
#include "host/viewmodels/NavigationModel.h"

#include "assets/localization/Localizations.h"
#include "assets/themes/Themes.h"
#include "model/tree/UserInterface.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/boot/Model.h"
#include "services/boot/Router.h"
#include "services/login/AccountContent.h"

#include <algorithm>

namespace veltra {
namespace {

// Returns the member only when it exists and is a bool, so a string "true" counts as absent.
const json::value* boolMember(const json::object& record, std::string_view key) {
    const json::value* v = record.if_contains(key);
    return v && v->is_bool() ? v : nullptr;
}

// A missing or non-bool flag reads as false.
bool userFlag(const json::object& user, std::string_view key) {
    const json::value* v = boolMember(user, key);
    return v && v->get_bool();
}

// The theme's value, when it has one, wins over the account's.
bool themedFlag(const json::object& user, const json::object& theme, std::string_view key) {
    // For example, a theme hideAppFooter of false with the account's true gives false; with no
    // theme value the account's true holds.
    if (const json::value* v = boolMember(theme, key)) return v->get_bool();
    return userFlag(user, key);
}

QString text(const std::string& s) { return QString::fromStdString(s); }

// Accepts a plain string or an object with a string id; anything else gives an empty key.
QString iconKey(const json::value& icon) {
    if (icon.is_string()) return text(std::string(asView(icon.get_string())));
    if (icon.is_object())
        if (const json::value* id = icon.get_object().if_contains("id"); id && id->is_string())
            return text(std::string(asView(id->get_string())));
    return {};
}

// These ids keep the path their navigation entry carries; any other id is treated as a grid and
// mapped to a grid path.
bool isBuiltInRootEntry(const std::string& id) {
    return id == "app-settings" || id == "ambients" || id == "functions" || id == "favorites" || id == "schedule" ||
           id == "activities";
}

}  // namespace

// Only the first seven flags can be overridden by the theme. The sidebar, header-settings and
// logout-button flags come from the account record alone.
ShellFlags shellFlags(const json::object& user, const json::object& theme) {
    ShellFlags f;
    f.hideAppFooter = themedFlag(user, theme, "hideAppFooter");
    f.hideAppAmbients = themedFlag(user, theme, "hideAppAmbients");
    f.hideAppHome = themedFlag(user, theme, "hideAppHome");
    f.hideAppFunctions = themedFlag(user, theme, "hideAppFunctions");
    f.hideAppSchedules = themedFlag(user, theme, "hideAppSchedules");
    f.hideAppActivity = themedFlag(user, theme, "hideAppActivity");
    f.hideAppHeader = themedFlag(user, theme, "hideAppHeader");
    f.hideAppSidebar = userFlag(user, "hideAppSidebar");
    f.hideHeaderSettings = userFlag(user, "hideHeaderSettings");
    f.hideLogoutButton = userFlag(user, "hideLogoutButton");
    return f;
}

NavigationModel::NavigationModel(QObject* parent) : QAbstractListModel(parent) {}

NavigationModel::~NavigationModel() = default;

// --- inputs -----------------------------------------------------------------------------------

void NavigationModel::setModel(Model* model) {
    // Connections to a previous model are dropped first, so only the new model drives this one.
    for (const auto& c : std::as_const(m_modelConnections)) disconnect(c);
    m_modelConnections.clear();
    m_model = model;
    // With no model, the router, tree and record are cleared, and those setters refresh the page
    // and rebuild the entries to an empty state.
    if (!model) {
        setRouter(nullptr);
        setInterface(nullptr);
        setUserRecord({});
        return;
    }
    // Holds the model through a QPointer, so after the model is destroyed a key is shown as it is.
    m_translate = [model = QPointer<Model>(model)](const QString& key) {
        return model ? model->localizations().tr(key) : key;
    };
    // Empty until the active account is ready, so redirectUnknownGrid does nothing before then.
    m_defaultPath = [this]() -> QString {
        User* user = m_model ? m_model->users().activeUser() : nullptr;
        return user && user->isReady() ? m_model->defaultGridPath(user) : QString();
    };
    // Stored without a rebuild because followActiveUser below ends in setInterface, which
    // rebuilds.
    m_theme = model->themes().activeConfig();
    m_modelConnections << connect(&model->themes(), &Themes::changed, this, [this] {
        if (m_model) setThemeConfig(m_model->themes().activeConfig());
    });
    m_modelConnections << connect(&model->localizations(), &Localizations::localeChanged, this,
                                  &NavigationModel::rebuildEntries);
    m_modelConnections << connect(&model->users(), &Users::activeUserChanged, this, &NavigationModel::followActiveUser);
    // Account content can be created after its account became active; following again picks up the
    // new tree.
    m_modelConnections << connect(model, &Model::accountContentCreated, this, &NavigationModel::followActiveUser);
    setRouter(&model->router());
    followActiveUser();
}

void NavigationModel::followActiveUser() {
    User* user = m_model ? m_model->users().activeUser() : nullptr;
    // Connections to the previous account are dropped so its changes no longer rebuild this list.
    for (const auto& c : std::as_const(m_userConnections)) disconnect(c);
    m_userConnections.clear();
    m_activeUser = user;
    if (user) {
        // Each config change re-reads the account's whole record and rebuilds the entries.
        m_userConnections << connect(user, &User::changed, this, [this, user] { setUserRecord(user->config()); });
        // An account that becomes ready may be on a grid its new tree lacks.
        m_userConnections << connect(user, &User::readyChanged, this, &NavigationModel::refreshPage);
    }
    AccountContent* content = user ? m_model->accountContent(user->id()) : nullptr;
    // Assigned without a rebuild because setInterface on the next line rebuilds with this record.
    m_userRecord = user ? user->config() : json::object();
    setInterface(content ? &content->ui() : nullptr);
}

void NavigationModel::setRouter(Router* router) {
    for (const auto& c : std::as_const(m_routerConnections)) disconnect(c);
    m_routerConnections.clear();
    m_router = router;
    // refreshPage runs at once, so the page matches the new router's path, or is empty with no
    // router.
    if (router) m_routerConnections << connect(router, &Router::pathChanged, this, &NavigationModel::refreshPage);
    refreshPage();
}

void NavigationModel::setInterface(UserInterface* ui) {
    for (const auto& c : std::as_const(m_uiConnections)) disconnect(c);
    m_uiConnections.clear();
    m_ui = ui;
    if (ui) {
        m_uiConnections << connect(ui, &UserInterface::treesChanged, this, &NavigationModel::rebuildEntries);
        // A granted password reveals the grids behind it.
        m_uiConnections << connect(ui, &UserInterface::grantedPasswordsChanged, this, &NavigationModel::rebuildEntries);
    }
    // Runs for a null tree too, which empties the entries.
    rebuildEntries();
}

void NavigationModel::setUserRecord(const json::object& record) {
    m_userRecord = record;
    rebuildEntries();
}

void NavigationModel::setThemeConfig(const json::object& config) {
    m_theme = config;
    rebuildEntries();
}

void NavigationModel::setTranslate(Translate translate) {
    m_translate = std::move(translate);
    rebuildEntries();
}

// No rebuild: refreshPage only reads the default path when redirecting an unknown grid.
void NavigationModel::setDefaultPath(std::function<QString()> defaultPath) { m_defaultPath = std::move(defaultPath); }

// --- computed state ---------------------------------------------------------------------------

bool NavigationModel::themeFlag(std::string_view key) const {
    const json::value* v = boolMember(m_theme, key);
    return v && v->get_bool();
}

// Without a translator, keys are shown as they are.
QString NavigationModel::tr(const QString& key) const { return m_translate ? m_translate(key) : key; }

QString NavigationModel::nodeLabel(const WidgetNode* node) const {
    const std::string label = node->label();
    // Built-in roots carry a dictionary key; an account's own label is shown as written.
    const json::value* localized = node->config().if_contains("localized");
    // A label is translated only when config's localized is true and the label still equals
    // localizedConfigLabel(). Otherwise it is shown as stored.
    if (localized && localized->is_bool() && localized->get_bool() && label == node->localizedConfigLabel())
        return tr(text(label));
    return text(label);
}

QString NavigationModel::rootLabel(const QString& rootId, const QString& fallback) const {
    WidgetNode* root = m_ui ? m_ui->tree(rootId.toStdString()) : nullptr;
    // Only the fallback goes through tr; a root that exists supplies its own label.
    return root ? nodeLabel(root) : tr(fallback);
}

bool NavigationModel::hasTree() const { return m_ui && !m_ui->trees().empty(); }

// Flags are compared with the previous ones so that flagsChanged fires only when one really
// changes.
void NavigationModel::rebuildEntries() {
    const ShellFlags flags = shellFlags(m_userRecord, m_theme);
    const bool flagsDiffer = !(flags == m_flags);
    m_flags = flags;

    std::vector<Entry> next;
    QString firstAmbient;
    // Without a tree the entries and the first ambient grid id both end up empty.
    if (hasTree()) {
        firstAmbient = text(m_ui->firstAmbientGridId());
        NavigationChoices choices;
        choices.hideAppAmbients = flags.hideAppAmbients;
        choices.hideAppFunctions = flags.hideAppFunctions;
        choices.hideAppHome = flags.hideAppHome;
        choices.hideAppSchedules = flags.hideAppSchedules;
        choices.hideAppActivity = flags.hideAppActivity;
        choices.firstAmbientGridId = firstAmbient.toStdString();
        for (const NavigationEntry& e : m_ui->mainNavigationEntries(choices)) {
            Entry entry;
            entry.id = text(e.id);
            entry.icon = iconKey(e.icon);
            // The settings entry always gets the relative settings path and the translated
            // "Settings", whatever the tree calls it.
            if (e.id == "app-settings") {
                entry.path = RoutesUri::relativeAppSettings;
                entry.label = tr(QStringLiteral("Settings"));
            } else if (isBuiltInRootEntry(e.id)) {
                entry.path = text(e.path);
                entry.rootId = entry.id;
                WidgetNode* root = m_ui->tree(e.id);
                entry.label = root ? nodeLabel(root) : text(e.label);
            } else {
                // Grids are pages of /route; the entries' own "/{id}" would be an unknown path.
                WidgetNode* node = m_ui->getWidget(e.id);
                entry.path = gridPath(entry.id);
                // Depth 1 marks grid entries; carouselPaths keeps only these.
                entry.depth = 1;
                entry.label = node ? nodeLabel(node) : text(e.label);
                const std::vector<std::string> path = node ? node->path() : std::vector<std::string>{};
                // The root is the first id on the node's path; an unknown node gives no root.
                entry.rootId = path.empty() ? QString() : text(path.front());
            }
            next.push_back(std::move(entry));
        }
    }

    // When every entry has the same shape by Entry::sameShape, the model is not reset and views
    // keep their delegates. Current flags are updated afterwards by markCurrent in refreshPage.
    const bool sameShape = next.size() == m_entries.size() &&
                           std::equal(next.begin(), next.end(), m_entries.begin(),
                                      [](const Entry& a, const Entry& b) { return a.sameShape(b); });
    const bool firstAmbientChanged = firstAmbient != m_firstAmbient;
    m_firstAmbient = firstAmbient;
    if (!sameShape) {
        beginResetModel();
        m_entries = std::move(next);
        endResetModel();
    }
    // entriesChanged also fires when only the first ambient grid changed, because that grid
    // decides the home page for Back and the logout button.
    if (!sameShape || firstAmbientChanged) Q_EMIT entriesChanged();
    if (flagsDiffer) Q_EMIT flagsChanged();
    // Titles follow the language and the tree; Back and the current entry follow the entries.
    refreshPage();
}

WidgetNode* NavigationModel::pageNode() const {
    if (!m_ui || m_gridId.isEmpty()) return nullptr;
    const std::string id = m_gridId.toStdString();
    // A root nested below another node (lighting below devices) is reached through it.
    if (WidgetNode* tracked = m_ui->getWidget(id); tracked && tracked->parent()) return tracked;
    // Otherwise the grid is looked up by id; null when neither lookup finds it.
    return m_ui->gridById(id);
}

QString NavigationModel::parentPagePath(WidgetNode* node) const {
    // A null node or a root page has no Back.
    if (!node || node->isRoot()) return {};
    // With openFirstAmbient the first room is the home page itself.
    if (!m_firstAmbient.isEmpty() && text(node->id()) == m_firstAmbient) return {};
    WidgetNode* parent = node->parent();
    // Back leads to the parent's grid page; a node without a parent gives no Back.
    return parent ? shellPathOfGrid(text(parent->id())) : QString();
}

bool NavigationModel::redirectUnknownGrid() {
    // Only a Grid page naming a grid, with a router and a loaded tree, can be redirected.
    if (!m_router || !hasTree() || m_page.kind != ShellPage::Kind::Grid || m_page.gridId.isEmpty()) return false;
    if (m_ui->gridById(m_page.gridId.toStdString())) return false;
    const QString target = m_defaultPath ? m_defaultPath() : QString();
    // An empty default, or one equal to the current path with its query ignored, stops here.
    // Without this, replace would trigger pathChanged and redirect again endlessly.
    if (target.isEmpty() || target == pathWithoutQuery(m_router->path())) return false;
    m_router->replace(target);
    return true;
}

void NavigationModel::refreshPage() {
    // With no router the page is empty, so the title, Back and current entry all clear below.
    m_page = m_router ? shellPageOf(m_router->match()) : ShellPage{};
    if (redirectUnknownGrid()) return;  // the new path refreshes again

    m_gridId.clear();
    if (m_page.kind == ShellPage::Kind::Grid)
        m_gridId = !m_page.gridId.isEmpty() ? m_page.gridId : m_ui ? text(m_ui->defaultGridId()) : QString();

    m_title.clear();
    m_titleIcon.clear();
    m_backPath.clear();
    m_onRootPage = false;
    // Open settings take precedence over the page kind; Back goes to the path below the settings.
    if (m_page.settingsOpen) {
        m_title = tr(QStringLiteral("Settings"));
        m_backPath = m_router ? pathBelowSettings(m_router->path()) : QString();
    } else if (m_page.kind == ShellPage::Kind::Schedule) {
        m_title = rootLabel(m_page.rootId, QStringLiteral("Schedules"));
        m_onRootPage = true;
    } else if (m_page.kind == ShellPage::Kind::Activities) {
        m_title = rootLabel(m_page.rootId, QStringLiteral("Activity"));
        m_onRootPage = true;
    } else if (m_page.kind == ShellPage::Kind::FooterChooser) {
        m_title = rootLabel(QStringLiteral("custom-footer"), QStringLiteral("Customize menu"));
        // Back to the page the chooser was opened from.
        const QString previous = m_router ? m_router->previousPath() : QString();
        // When there is no previous path, or it is the login page, Back falls back to
        // RoutesUri::route.
        m_backPath = !previous.isEmpty() && matchRoute(previous).kind != RouteKind::Login ? previous : RoutesUri::route;
    } else if (WidgetNode* node = pageNode()) {
        m_title = nodeLabel(node);
        if (const json::value* icon = node->config().if_contains("gridTitleIcon")) m_titleIcon = iconKey(*icon);
        m_backPath = parentPagePath(node);
        // A grid page without Back counts as a root page, which shows the settings button.
        m_onRootPage = m_backPath.isEmpty();
    }
    // markCurrent runs before pageChanged so the list's current row is already updated when
    // listeners react.
    markCurrent();
    Q_EMIT pageChanged();
}

void NavigationModel::markCurrent() {
    // The page's own entry, else the entry of its nearest ancestor that has one.
    QString current;
    auto hasEntry = [this](const QString& id) {
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.id == id; });
    };
    // Settings come first, then the route's root id, then the nearest ancestor of the grid with an
    // entry.
    if (m_page.settingsOpen) {
        current = QStringLiteral("app-settings");
    } else if (!m_page.rootId.isEmpty()) {
        current = m_page.rootId;
    } else if (m_ui) {
        // For example, a room two levels below "ambients" with no entry of its own marks the
        // "ambients" entry.
        for (WidgetNode* n = pageNode(); n; n = n->parent()) {
            if (hasEntry(text(n->id()))) {
                current = text(n->id());
                break;
            }
        }
    }
    for (std::size_t row = 0; row < m_entries.size(); ++row) {
        Entry& e = m_entries[row];
        const bool isCurrent = !current.isEmpty() && e.id == current;
        // Only rows whose flag flips emit dataChanged, and only for CurrentRole.
        if (e.current == isCurrent) continue;
        e.current = isCurrent;
        const QModelIndex at = index(int(row));
        Q_EMIT dataChanged(at, at, {CurrentRole});
    }
}

bool NavigationModel::settingsButtonVisible() const {
    if (m_flags.hideHeaderSettings || m_page.settingsOpen) return false;
    // Outside root pages the button shows only when the theme sets showSettingsButtonOnAllGrids.
    return m_onRootPage || themeFlag("showSettingsButtonOnAllGrids");
}

bool NavigationModel::logoutButtonVisible() const {
    if (m_flags.hideLogoutButton || m_page.settingsOpen || !themeFlag("showLogoutButtonOnHome")) return false;
    // The home page: the ambients root, or the first room that stands for it.
    return m_gridId == QLatin1String("ambients") || (!m_firstAmbient.isEmpty() && m_gridId == m_firstAmbient);
}

QString NavigationModel::pageName() const {
    switch (m_page.kind) {
    case ShellPage::Kind::Grid: return QStringLiteral("grid");
    case ShellPage::Kind::Schedule: return QStringLiteral("schedule");
    case ShellPage::Kind::Activities: return QStringLiteral("activities");
    case ShellPage::Kind::FooterChooser: return QStringLiteral("customFooter");
    case ShellPage::Kind::None: break;
    }
    return QStringLiteral("none");
}

// --- actions ----------------------------------------------------------------------------------

void NavigationModel::open(const QString& path) {
    // Without a router, or for an empty path, nothing happens.
    if (!m_router || path.isEmpty()) return;
    // From the settings an entry opens its page, not one nested below the settings.
    m_router->navigate(path);
}

void NavigationModel::openSettings() {
    if (m_router && !m_page.settingsOpen) m_router->navigate(RoutesUri::relativeAppSettings);
}

void NavigationModel::back() {
    if (!m_router || m_backPath.isEmpty()) return;
    // Back over the history entry when it is the page Back means; else straight there
    // (never back through the login page or another account's page).
    if (m_router->previousPath() == m_backPath)
        m_router->back();
    else
        m_router->replace(m_backPath);
}

// Grid entries (depth above 0) in list order; built-in roots are left out.
QStringList NavigationModel::carouselPaths() const {
    QStringList paths;
    for (const Entry& e : m_entries)
        if (e.depth > 0) paths << e.path;
    return paths;
}

int NavigationModel::carouselIndex() const {
    if (m_page.settingsOpen || m_page.kind != ShellPage::Kind::Grid) return -1;
    // -1 outside grid pages, or when the current grid has no entry, since indexOf returns -1.
    return int(carouselPaths().indexOf(gridPath(m_gridId)));
}

void NavigationModel::carouselStep(int steps) {
    const QStringList paths = carouselPaths();
    const int at = carouselIndex();
    if (!m_router || at < 0) return;
    // For example, with three paths at index 2, a step of +5 clamps to 2 and does nothing; at 0, a
    // step of -1 also stays.
    const int next = std::clamp(at + steps, 0, int(paths.size()) - 1);
    // Swiping moves along the carousel without piling up history.
    if (next != at) m_router->replace(paths[next]);
}

// --- list model -------------------------------------------------------------------------------

int NavigationModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QVariant NavigationModel::data(const QModelIndex& index, int role) const {
    // Invalid indexes and indexes with a parent give an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Entry& e = m_entries[std::size_t(index.row())];
    switch (role) {
    // DisplayRole falls through to the label.
    case Qt::DisplayRole:
    case LabelRole: return e.label;
    case EntryIdRole: return e.id;
    case PathRole: return e.path;
    case IconRole: return e.icon;
    case CurrentRole: return e.current;
    case DepthRole: return e.depth;
    case RootIdRole: return e.rootId;
    default: return {};
    }
}

QHash<int, QByteArray> NavigationModel::roleNames() const {
    return {{EntryIdRole, "entryId"}, {PathRole, "path"},   {LabelRole, "label"},   {IconRole, "iconKey"},
            {CurrentRole, "current"}, {DepthRole, "depth"}, {RootIdRole, "rootId"}};
}

// Returns one value per role, keyed by its role name (label, path, iconKey and so on); a row
// outside the list gives an empty map.
QVariantMap NavigationModel::entry(int row) const {
    QVariantMap out;
    if (row < 0 || row >= count()) return out;
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        out.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
    return out;
}

}  // namespace veltra
