#pragma once
// What the detail frame draws for the node a DetailController has open: the label, the
// detail view to load and a view model of its own over the node's behaviour, the
// visible action-menu entries, the age of the component's last server value, whether
// it shows as a side popup, and the account's shared palettes for the light details.
// The node's tree may be replaced while the detail is open: the frame then closes the
// detail and reports nodeVanished so the page rebuilds its cells.
#include "core/Clock.h"
#include "host/viewmodels/DetailActionRunner.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace veltra {

class DetailController;
class Model;
class UserInterface;
class WidgetNode;
namespace lighting {
class SharedPaletteViewModel;
}

class DetailFrameModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A DetailController (the page's, or an alert's own).
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
    // The application model (app.model): the theme's popup rule; may stay null.
    Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY changed)
    Q_PROPERTY(bool timestampShown READ timestampShown WRITE setTimestampShown NOTIFY changed)
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString nodeId READ nodeId NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    // "details/XDetail.qml", empty when this host has no detail view for the type.
    Q_PROPERTY(QString detailView READ detailView NOTIFY changed)
    Q_PROPERTY(QObject* viewModel READ viewModel NOTIFY changed)
    // [{renderId, key, label, checked}] of the menu, as the node, user and platform
    // allow, leaving out entries whose feature this client does not have.
    Q_PROPERTY(QVariantList actions READ actions NOTIFY changed)
    Q_PROPERTY(bool hasActions READ hasActions NOTIFY changed)
    Q_PROPERTY(bool actionsShown READ actionsShown NOTIFY changed)
    // A map widget whose mapModeStyle asks for a popup, unless the theme forbids it.
    Q_PROPERTY(bool popup READ popup NOTIFY changed)
    Q_PROPERTY(QString timestampText READ timestampText NOTIFY timestampChanged)
    Q_PROPERTY(bool syncing READ isSyncing NOTIFY timestampChanged)
    // The user's own label in the widget language (empty: none), for the rename editor.
    Q_PROPERTY(QString ownLabel READ ownLabel NOTIFY changed)
    // "#rrggbb" of the widget's own background, empty when none.
    Q_PROPERTY(QString backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(QObject* hsvPalette READ hsvPalette NOTIFY changed)
    Q_PROPERTY(QObject* temperaturePalette READ temperaturePalette NOTIFY changed)

public:
    explicit DetailFrameModel(QObject* parent = nullptr);
    ~DetailFrameModel() override;

    QObject* controller() const;
    void setController(QObject* controller);
    QObject* model() const;
    void setModel(QObject* model);
    bool timestampShown() const { return m_timestampShown; }
    void setTimestampShown(bool shown);

    bool isOpen() const;
    QString nodeId() const;
    QString label() const;
    QString detailView() const { return m_detailView; }
    QObject* viewModel() const { return m_viewModel.get(); }
    QVariantList actions() const;
    bool hasActions() const { return !actions().isEmpty(); }
    bool actionsShown() const;
    bool popup() const;
    QString timestampText() const { return m_timestampText; }
    QString ownLabel() const { return m_runner.ownLabel(); }
    QString backgroundColor() const { return m_runner.backgroundColor(); }
    bool isSyncing() const;
    QObject* hsvPalette() const;
    QObject* temperaturePalette() const;

    // The menu button: toggles the menu when it has entries.
    Q_INVOKABLE void toggleActions();
    Q_INVOKABLE void hideActions();
    // The close button, Escape, the back action (the controller may refuse).
    Q_INVOKABLE bool closeDetail();
    // A detail view replaces the menu's entries ([{renderId, config} or {key}]).
    Q_INVOKABLE void setDetailActions(const QVariantList& actions);
    Q_INVOKABLE void triggerAction(const QString& renderId);
    // The rename editor's answer (empty: back to the node's own label).
    Q_INVOKABLE void rename(const QString& label);
    // The background editor's answer (empty: no background).
    Q_INVOKABLE void setBackgroundColor(const QString& color);
    // The node's runtime data (the light detail remembers its tabs there).
    Q_INVOKABLE QVariant nodeData(const QString& key) const;
    Q_INVOKABLE void setNodeData(const QString& key, const QVariant& value);

Q_SIGNALS:
    void controllerChanged();
    void changed();
    void timestampChanged();
    // The open node left the tree (a reload); the detail was closed.
    void nodeVanished();
    // A menu entry was chosen; the feature behind it answers.
    void actionTriggered(const QString& renderId);
    // An entry that needs an editor was chosen (WidgetLabelAction, WidgetBackgroundAction).
    void editorRequested(const QString& renderId);

private:
    void follow();
    void bind(WidgetNode* node);
    void onTreesChanged();
    void tick();

    QPointer<DetailController> m_controller;
    QPointer<Model> m_model;
    QPointer<WidgetNode> m_node;
    std::string m_nodeId;
    QString m_detailView;
    std::unique_ptr<QObject> m_viewModel;
    std::unique_ptr<lighting::SharedPaletteViewModel> m_hsvPalette;
    std::unique_ptr<lighting::SharedPaletteViewModel> m_temperaturePalette;
    QPointer<UserInterface> m_paletteUi;
    QMetaObject::Connection m_treeConnection;
    QMetaObject::Connection m_behaviorConnection;
    QMetaObject::Connection m_storageConnection;
    DetailActionRunner m_runner;
    bool m_timestampShown = false;
    QString m_timestampText;
    Timer m_timer;
};

}  // namespace veltra
