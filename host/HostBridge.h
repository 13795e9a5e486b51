#pragma once
// The host as views see it: the QML singleton `Host`. Views call host commands through
// it, never around it:
//
//   Host.invoke("set_window_title", { label: Host.currentWindowLabel, title: "…" })
//       .then(result => …, error => …)
#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace veltra {

struct ApplicationContext;
class CommandSurface;

class HostBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Host)
    QML_SINGLETON
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString currentWindowLabel READ currentWindowLabel)

public:
    HostBridge(ApplicationContext& context, CommandSurface& commands, QObject* parent = nullptr);
    ~HostBridge() override;

    // The instance QML engines receive; set by the host before any view loads.
    static HostBridge* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    QString productName() const;
    QString version() const;
    QString currentWindowLabel() const;

    // A promise of the command's result; it is rejected with the command's error value.
    Q_INVOKABLE QJSValue invoke(const QString& name, const QJSValue& args = QJSValue());
    // The URL of the packaged view that answers path (with the fallbacks), for loaders.
    Q_INVOKABLE QUrl viewUrl(const QString& path) const;

private:
    ApplicationContext& m_context;
    CommandSurface& m_commands;
    QPointer<QJSEngine> m_engine;
    QJSValue m_deferredFactory;
};

}  // namespace veltra
