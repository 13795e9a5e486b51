#pragma once
// The whole program in this process, as the host starts it (application context,
// runtime, application model, main window with its entry view), over memory stores, and
// the lookups that end-to-end tests and benchmarks need on its views.
#include "host/AppStart.h"
#include "host/ApplicationContext.h"
#include "host/FrontendBoot.h"
#include "host/HostRuntime.h"
#include "host/LaunchOptions.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/boot/Model.h"
#include "services/boot/Router.h"
#include "tests/services/support/BootRig.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <memory>

namespace veltra::test {

struct ProgramRig {
    BootStores stores;
    std::unique_ptr<ApplicationContext> context;
    std::unique_ptr<HostRuntime> runtime;
    std::unique_ptr<AppStart> start;
    QQuickView* window = nullptr;

    ProgramRig() = default;
    ProgramRig(const ProgramRig&) = delete;
    ProgramRig& operator=(const ProgramRig&) = delete;
    ~ProgramRig() {
        // The views before the model they show.
        runtime.reset();
        start.reset();
        context.reset();
    }

    // Builds the program with these launch options (a login code and its server, for
    // example), loads the entry view, runs the front end's boot (which shows the window)
    // and starts the model. False when no main window could be made.
    bool launch(const LaunchOptions& options) {
        context = createApplicationContext(options);
        runtime = std::make_unique<HostRuntime>(*context);
        start = std::make_unique<AppStart>(options, [this](ModelOptions& model) {
            model.persistentStore = std::make_unique<SharedStore>(stores.persistent);
            model.temporaryStore = std::make_unique<SharedStore>(stores.temporary);
            model.secretStore = std::make_unique<SharedSecrets>(stores.secrets);
            model.flushOnQuit = false;
        });
        start->exposeTo(runtime->engine());
        window = runtime->createWindows();
        if (!window) return false;
        start->attachMainWindow(*window);
        runtime->loadEntryViews();
        runFrontendBoot(*window, context->windowRegistry->labelOf(window), runtime->commands());
        start->start();
        return true;
    }

    Model& model() const { return start->model(); }
    Router& router() const { return start->model().router(); }

    // The active account is logged in and its content loaded.
    bool loggedIn() const {
        User* user = start ? start->model().users().activeUser() : nullptr;
        return user && user->isReady() && user->loadCompleted() && user->connectionStatus() == ConnectionStatus::connected;
    }

    // The `gridPage` context property's current GridModel (null without an account).
    QObject* grid() const {
        QObject* page = qvariant_cast<QObject*>(runtime->engine().rootContext()->contextProperty(QStringLiteral("gridPage")));
        return page ? qvariant_cast<QObject*>(page->property("grid")) : nullptr;
    }

    // A shown item of the views by object name (delegates are visual children only, so
    // the search walks the item tree).
    QQuickItem* item(const QString& objectName) const {
        return window && window->rootObject() ? find(window->rootObject(), objectName) : nullptr;
    }
    // A grid cell's frame ("cell:<node id>"), and the cell view loaded inside it.
    QQuickItem* cellFrame(const QString& nodeId) const { return item(QStringLiteral("cell:") + nodeId); }
    QObject* cellView(const QString& nodeId) const {
        QQuickItem* frame = cellFrame(nodeId);
        return frame ? qvariant_cast<QObject*>(frame->property("cellItem")) : nullptr;
    }

    // Hidden pages (a stacked page below the current one) may hold the same names.
    static QQuickItem* find(QQuickItem* item, const QString& objectName) {
        if (!item->isVisible() || item->opacity() <= 0) return nullptr;
        if (item->objectName() == objectName) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find(child, objectName)) return found;
        return nullptr;
    }
};

}  // namespace veltra::test
