#pragma once
// The frame around every widget view, as a controller the view drives with its pointer
// and key input. It turns gestures into the node's action: navigation to the node's page,
// the view's own action (onClick), or the detail; a protected node asks for its password
// first. Long press and right click open the detail where the type has one.
#include "model/tree/WidgetNode.h"
#include "widgets/framework/GestureMachine.h"
#include "widgets/framework/WidgetStatus.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace veltra {

class DetailController;
class PageNavigation;
class PasswordGate;
class UserInterface;
class WidgetTypeRegistry;
struct WidgetType;

// What the frames of one page share.
struct WidgetEnvironment {
    UserInterface* ui = nullptr;
    const WidgetTypeRegistry* registry = nullptr;
    PageNavigation* navigation = nullptr;
    DetailController* detail = nullptr;
    PasswordGate* passwords = nullptr;
    // The active user's connection (empty: connected).
    std::function<bool()> connected;
};

class WidgetContainer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString mode READ modeName WRITE setModeName NOTIFY changed)
    Q_PROPERTY(bool readonly READ readonly WRITE setReadonly NOTIFY changed)
    Q_PROPERTY(bool allowNavigation READ allowNavigation WRITE setAllowNavigation NOTIFY changed)
    Q_PROPERTY(bool isVirtualNode READ isVirtualNode WRITE setVirtualNode NOTIFY changed)
    Q_PROPERTY(bool hasOnClick READ hasOnClick WRITE setHasOnClick NOTIFY changed)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY changed)

public:
    enum class DefaultAction { None, Navigate, OpenDetail };

    WidgetContainer(WidgetEnvironment environment, WidgetNode* node, QObject* parent = nullptr);
    ~WidgetContainer() override;

    WidgetNode* node() const { return m_node; }
    const WidgetType* type() const { return m_type; }

    // --- inputs from the view ---
    RenderMode mode() const { return m_mode; }
    void setMode(RenderMode mode);
    QString modeName() const;
    void setModeName(const QString& name) { setMode(renderModeFromName(name.toStdString())); }
    bool readonly() const { return m_readonly; }
    void setReadonly(bool readonly);
    bool allowNavigation() const { return m_allowNavigation; }
    void setAllowNavigation(bool allow);
    bool isVirtualNode() const { return m_virtual; }
    void setVirtualNode(bool isVirtual);
    // The view replaces the default action with its own (clicked() is emitted instead).
    bool hasOnClick() const { return m_hasOnClick; }
    void setHasOnClick(bool has);
    // Unset: the mode's rule (allowed in cell mode, else not).
    void setAllowLongPress(std::optional<bool> allow);
    // Whether the frame may open a detail at all (the view passes no openDetail: false).
    void setDetailAllowed(bool allowed);

    // --- derived ---
    bool navigable() const;
    // A linked grid opens its page on a tap whatever its children (virtual entries too).
    bool opensLinkedGrid() const;
    bool canOpenDetail() const;
    bool longPressEnabled() const;
    DefaultAction defaultAction() const;
    CellStatus status() const;
    bool isEnabled() const { return !status().inputBlocked; }

    // --- gestures ---
    // button: Qt::MouseButton value.
    Q_INVOKABLE void press(qreal x, qreal y, int button = 1, bool touch = false);
    Q_INVOKABLE void move(qreal x, qreal y);
    Q_INVOKABLE void release(qreal x, qreal y, bool inside = true);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE bool key(int qtKey);
    // modifiers: Qt::KeyboardModifiers value.
    Q_INVOKABLE bool rightClick(int modifiers = 0);
    Q_INVOKABLE bool openDetail();

Q_SIGNALS:
    void changed();
    // The view's own action runs (after the password where one is needed).
    void clicked();
    // The page opened (for a linked grid, the page that stands for it).
    void navigated(const QString& nodeId);

private:
    void onGesture(GestureOutcome outcome);
    void onClick();
    void runAction();
    void navigate(bool replace);
    void updateGestureOptions();

    WidgetEnvironment m_env;
    QPointer<WidgetNode> m_node;
    const WidgetType* m_type = nullptr;
    RenderMode m_mode = RenderMode::Generic;
    bool m_readonly = false;
    bool m_allowNavigation = true;
    bool m_virtual = false;
    bool m_hasOnClick = false;
    bool m_detailAllowed = true;
    std::optional<bool> m_allowLongPress;
    GestureMachine m_gestures;
};

}  // namespace veltra
