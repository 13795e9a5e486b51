#pragma once
// What every view model of this family starts from: the shared behaviour it reads and
// writes, the node's merged configuration, and what the containing view imposes
// (read-only, a virtual list entry). It re-emits the behaviour's changes, so several
// view models over one behaviour redraw together.
#include "core/Json.h"
#include "widgets/framework/WidgetBehavior.h"

#include <QObject>
#include <QPointer>

namespace veltra::lighting {

struct ViewOptions {
    bool containerReadonly = false;
    bool virtualEntry = false;
};

class WidgetViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool syncing READ isSyncing NOTIFY changed)
    Q_PROPERTY(bool noRemote READ isNoRemote NOTIFY changed)
    Q_PROPERTY(bool readonly READ isReadonly NOTIFY changed)

public:
    WidgetViewModel(WidgetBehavior* behavior, json::object config, ViewOptions options, QObject* parent = nullptr);

    bool isSyncing() const { return m_behavior && m_behavior->showsSyncing(); }
    bool isNoRemote() const { return m_behavior && m_behavior->drawnWithoutRemote(); }
    // The container's read-only state or `config.readonly` (as a flag).
    virtual bool isReadonly() const;
    const json::object& config() const { return m_config; }
    const ViewOptions& options() const { return m_options; }

Q_SIGNALS:
    void changed();

protected:
    WidgetBehavior* baseBehavior() const { return m_behavior; }

private:
    QPointer<WidgetBehavior> m_behavior;
    json::object m_config;
    ViewOptions m_options;
};

}  // namespace veltra::lighting
