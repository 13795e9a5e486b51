/*
 * Exposes the host to QML as a singleton. The host constructs the single HostBridge before any
 * view loads, and create() returns that instance under C++ ownership and records the script
 * engine. invoke() turns a script call into a JavaScript promise that settles when the
 * CommandSurface result does, converting between script values and JSON.
 */
#include "host/HostBridge.h"

#include "host/ApplicationContext.h"
#include "host/CommandSurface.h"
#include "host/JsonScriptValue.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

namespace veltra {

namespace {
HostBridge* g_instance = nullptr;
}

HostBridge::HostBridge(ApplicationContext& context, CommandSurface& commands, QObject* parent)
    : QObject(parent), m_context(context), m_commands(commands) {
    Q_ASSERT(!g_instance);
    g_instance = this;
}

HostBridge::~HostBridge() {
    if (g_instance == this) g_instance = nullptr;
}

HostBridge* HostBridge::create(QQmlEngine*, QJSEngine* scriptEngine) {
    Q_ASSERT_X(g_instance, "HostBridge::create", "the host creates its bridge before any view loads");
    // C++ ownership keeps the script engine from deleting a bridge it did not create.
    scriptEngine->setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    g_instance->m_engine = scriptEngine;
    return g_instance;
}

QString HostBridge::productName() const { return m_context.identity.productName; }

QString HostBridge::version() const { return m_context.identity.version; }

QString HostBridge::currentWindowLabel() const { return m_context.windowRegistry->currentWindowLabel(); }

QUrl HostBridge::viewUrl(const QString& path) const {
    const std::optional<QString> view = m_context.files->resolve(path);
    return view ? m_context.files->urlOf(*view) : QUrl();
}

QJSValue HostBridge::invoke(const QString& name, const QJSValue& args) {
    QJSEngine* engine = m_engine.data();
    // Before create() has run there is no engine, and the call returns undefined instead of a
    // promise.
    if (!engine) return QJSValue();
    // The factory is evaluated once per bridge and then reused; each call yields a fresh promise
    // with its resolve and reject functions exposed.
    if (m_deferredFactory.isUndefined())
        m_deferredFactory = engine->evaluate(QStringLiteral(
            "(function () { const d = {}; d.promise = new Promise(function (resolve, reject) {"
            " d.resolve = resolve; d.reject = reject; }); return d; })"));
    const QJSValue deferred = m_deferredFactory.call();

    json::object arguments;
    // Undefined or null args mean an empty argument object, and anything that converts to a
    // non-object is rejected without reaching the surface.
    if (!args.isUndefined() && !args.isNull()) {
        json::value converted = jsonFromScriptValue(args);
        if (!converted.is_object()) {
            deferred.property(QStringLiteral("reject"))
                .call({QStringLiteral("invalid args for command `%1`: the arguments are not an object").arg(name)});
            return deferred.property(QStringLiteral("promise"));
        }
        arguments = std::move(converted.get_object());
    }

    // commandName owns the UTF-8 bytes that the string_view points into while invoke() looks the
    // command up.
    const QByteArray commandName = name.toUtf8();
    QPointer<HostBridge> self(this);
    m_commands.invoke(std::string_view(commandName.constData(), std::size_t(commandName.size())), std::move(arguments))
        .onSettled([self, deferred](const PCancelable<json::value>& result) {
            // If the bridge was destroyed before an async command settled, the QPointer is null
            // and the promise is left pending.
            QJSEngine* settledEngine = self ? self->m_engine.data() : nullptr;
            if (!settledEngine) return;
            if (result.isResolved())
                deferred.property(QStringLiteral("resolve")).call({scriptValueFromJson(*settledEngine, result.value())});
            else
                deferred.property(QStringLiteral("reject"))
                    .call({scriptValueFromJson(*settledEngine, commandErrorValue(result.error()))});
        });
    return deferred.property(QStringLiteral("promise"));
}

}  // namespace veltra
