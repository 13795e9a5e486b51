#pragma once
// The choices the application settings page offers with what exists today: the interface
// languages and the selectable themes, with the ones in force.
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace veltra {

class Model;

class SettingsChoices : public QObject {
    Q_OBJECT
    // [{id, name}] of every interface language.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    // [{id, name}]: "Modern" (id "", no custom theme) and "Compact" when that theme exists;
    // the names are dictionary keys.
    Q_PROPERTY(QVariantList themes READ themes NOTIFY changed)
    // The custom theme in force ("" for none).
    Q_PROPERTY(QString currentTheme READ currentTheme NOTIFY changed)

public:
    explicit SettingsChoices(QObject* parent = nullptr);

    void setModel(Model* model);

    static QVariantList languages();
    QVariantList themes() const;
    QString currentTheme() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<Model> m_model;
    QMetaObject::Connection m_themes;
};

}  // namespace veltra
