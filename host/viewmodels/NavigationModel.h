#pragma once
// The application shell's navigation for the active account: the main navigation entries
// (the settings, each root followed by the grids below it) with the current one marked,
// which parts of the shell show (header, sidebar, footer, settings and logout buttons)
// under the account's and the theme's hide flags, and the current page's title, title
// icon and the page Back leads to. Recomputed when the account, its tree, the theme, the
// account record, the language or the path changes.
#include "core/Json.h"
#include "host/viewmodels/ShellPage.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

namespace veltra {

class Model;
class Router;
class UserInterface;
class WidgetNode;

// The parts of the shell an account shows. The theme's value of the first seven flags
// wins over the account's; the others are the account's alone.
struct ShellFlags {
    bool hideAppFooter = false;
    bool hideAppAmbients = false;
    bool hideAppHome = false;
    bool hideAppFunctions = false;
    bool hideAppSchedules = false;
    bool hideAppActivity = false;
    bool hideAppHeader = false;
    bool hideAppSidebar = false;
    bool hideHeaderSettings = false;
    bool hideLogoutButton = false;

    bool operator==(const ShellFlags&) const = default;
};

ShellFlags shellFlags(const json::object& userRecord, const json::object& themeConfig);

class NavigationModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY entriesChanged)
    // The active account has a tree to navigate (else the shell shows the placeholder).
    Q_PROPERTY(bool hasTree READ hasTree NOTIFY pageChanged)
    // "grid", "schedule", "activities", "customFooter" (a footer slot's chooser) or "none":
    // what the content area shows.
    Q_PROPERTY(QString page READ pageName NOTIFY pageChanged)
    // The application settings are open above the page.
    Q_PROPERTY(bool settingsOpen READ settingsOpen NOTIFY pageChanged)
    // The grid shown (the default grid for the index of /route).
    Q_PROPERTY(QString gridId READ gridId NOTIFY pageChanged)
    // The page's title in the language in force, and its title picture key (may be empty).
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(QString titleIcon READ titleIcon NOTIFY pageChanged)
    // Where Back leads; empty on a root page.
    Q_PROPERTY(QString backPath READ backPath NOTIFY pageChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY pageChanged)
    Q_PROPERTY(bool onRootPage READ onRootPage NOTIFY pageChanged)

    Q_PROPERTY(bool headerVisible READ headerVisible NOTIFY flagsChanged)
    Q_PROPERTY(bool sidebarVisible READ sidebarVisible NOTIFY flagsChanged)
    Q_PROPERTY(bool footerVisible READ footerVisible NOTIFY flagsChanged)
    // The header's settings button (on root pages, or on every grid when the theme says).
    Q_PROPERTY(bool settingsButtonVisible READ settingsButtonVisible NOTIFY pageChanged)
    // The header's logout button (on the home page when the theme says).
    Q_PROPERTY(bool logoutButtonVisible READ logoutButtonVisible NOTIFY pageChanged)
    // The account may log out from the shell at all (the settings page's button).
    Q_PROPERTY(bool logoutAllowed READ logoutAllowed NOTIFY flagsChanged)
    Q_PROPERTY(bool compactHeader READ compactHeader NOTIFY flagsChanged)
    Q_PROPERTY(bool compactFooter READ compactFooter NOTIFY flagsChanged)
    Q_PROPERTY(bool compactSidebar READ compactSidebar NOTIFY flagsChanged)
    Q_PROPERTY(bool showExpandSidebar READ showExpandSidebar NOTIFY flagsChanged)
    Q_PROPERTY(bool carouselNavigation READ carouselNavigation NOTIFY flagsChanged)
    Q_PROPERTY(bool carouselIndicator READ carouselIndicator NOTIFY flagsChanged)
    // The room the home entry opens (the theme's openFirstAmbient); empty when none.
    Q_PROPERTY(QString firstAmbientGridId READ firstAmbientGridId NOTIFY entriesChanged)
    // The carousel of the theme's carouselNavigation: the grid pages of the entries, in
    // order, and the one shown (-1: the page is not one of them).
    Q_PROPERTY(QStringList carouselPaths READ carouselPaths NOTIFY entriesChanged)
    Q_PROPERTY(int carouselIndex READ carouselIndex NOTIFY pageChanged)

public:
    enum Role {
        EntryIdRole = Qt::UserRole + 1,  // "app-settings", a root id or a grid's node id
        PathRole,                        // what open() takes for this entry
        LabelRole,                       // in the language in force
        IconRole,                        // application or account icon key
        CurrentRole,                     // the entry of the page shown
        DepthRole,                       // 0: settings and roots, 1: a grid below a root
        RootIdRole,                      // the root the entry belongs to ("" for settings)
    };

    // How a dictionary key reads in the language in force.
    using Translate = std::function<QString(const QString& key)>;

    explicit NavigationModel(QObject* parent = nullptr);
    ~NavigationModel() override;

    // Follows the model's active account, theme, language and router (null: nothing).
    void setModel(Model* model);

    // The inputs one by one (setModel sets them all and keeps them current).
    void setRouter(Router* router);
    void setInterface(UserInterface* ui);
    void setUserRecord(const json::object& record);
    void setThemeConfig(const json::object& config);
    void setTranslate(Translate translate);
    // Where an unknown grid of a ready account goes (empty: nowhere).
    void setDefaultPath(std::function<QString()> defaultPath);

    int count() const { return int(m_entries.size()); }
    bool hasTree() const;
    QString pageName() const;
    bool settingsOpen() const { return m_page.settingsOpen; }
    QString gridId() const { return m_gridId; }
    QString title() const { return m_title; }
    QString titleIcon() const { return m_titleIcon; }
    QString backPath() const { return m_backPath; }
    bool canGoBack() const { return !m_backPath.isEmpty(); }
    bool onRootPage() const { return m_onRootPage; }
    bool headerVisible() const { return !m_flags.hideAppHeader; }
    bool sidebarVisible() const { return !m_flags.hideAppSidebar; }
    bool footerVisible() const { return !m_flags.hideAppFooter; }
    bool settingsButtonVisible() const;
    bool logoutButtonVisible() const;
    bool logoutAllowed() const { return !m_flags.hideLogoutButton; }
    bool compactHeader() const { return themeFlag("compactHeader"); }
    bool compactFooter() const { return themeFlag("compactFooter"); }
    bool compactSidebar() const { return themeFlag("compactSidebar"); }
    bool showExpandSidebar() const { return themeFlag("showExpandSidebar"); }
    bool carouselNavigation() const { return themeFlag("carouselNavigation"); }
    bool carouselIndicator() const { return themeFlag("carouselIndicator"); }
    QString firstAmbientGridId() const { return m_firstAmbient; }
    QStringList carouselPaths() const;
    int carouselIndex() const;
    const ShellFlags& flags() const { return m_flags; }

    // Goes to an entry's path (the settings open below the current page).
    Q_INVOKABLE void open(const QString& path);
    Q_INVOKABLE void openSettings();
    // Back: out of the settings, else up to the parent page; nothing on a root page.
    Q_INVOKABLE void back();
    // The carousel's page `steps` away from the one shown (ends stop), replacing it.
    Q_INVOKABLE void carouselStep(int steps);
    // An entry's roles by row, for views that are not item views.
    Q_INVOKABLE QVariantMap entry(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void entriesChanged();
    void pageChanged();
    void flagsChanged();

private:
    struct Entry {
        QString id;
        QString path;
        QString label;
        QString icon;
        int depth = 0;
        QString rootId;
        bool current = false;

        bool sameShape(const Entry& other) const {
            return id == other.id && path == other.path && label == other.label && icon == other.icon &&
                   depth == other.depth && rootId == other.rootId;
        }
    };

    void followInterface();
    void followActiveUser();
    // Entries and flags (tree, theme, account record, language, granted passwords).
    void rebuildEntries();
    // Page, title, Back and the current entry (every path change too).
    void refreshPage();
    void markCurrent();
    bool redirectUnknownGrid();
    bool themeFlag(std::string_view key) const;
    QString tr(const QString& key) const;
    QString nodeLabel(const WidgetNode* node) const;
    QString rootLabel(const QString& rootId, const QString& fallback) const;
    WidgetNode* pageNode() const;
    QString parentPagePath(WidgetNode* node) const;

    QPointer<Model> m_model;
    QPointer<Router> m_router;
    QPointer<UserInterface> m_ui;
    QPointer<QObject> m_activeUser;
    json::object m_userRecord;
    json::object m_theme;
    Translate m_translate;
    std::function<QString()> m_defaultPath;
    QList<QMetaObject::Connection> m_modelConnections;
    QList<QMetaObject::Connection> m_routerConnections;
    QList<QMetaObject::Connection> m_uiConnections;
    QList<QMetaObject::Connection> m_userConnections;

    std::vector<Entry> m_entries;
    ShellFlags m_flags;
    QString m_firstAmbient;
    ShellPage m_page;
    QString m_gridId;
    QString m_title;
    QString m_titleIcon;
    QString m_backPath;
    bool m_onRootPage = false;
};

}  // namespace veltra
