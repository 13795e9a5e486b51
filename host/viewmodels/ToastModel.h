#pragma once
// The toast area: at most three toasts, each closed by a tap or after 5,000 ms. A toast
// shown under the id of one already shown replaces it.
#include "core/Clock.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace veltra {

class ToastModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    static constexpr int maxToasts = 3;
    static constexpr int durationMs = 5000;

    enum Role {
        ToastIdRole = Qt::UserRole + 1,  ///< the toast's id ("error" for server errors)
        TitleRole,                       ///< the title ("Error!" for server errors)
        TextRole,                        ///< the message
    };
    Q_ENUM(Role)

    explicit ToastModel(QObject* parent = nullptr);
    ~ToastModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Shows a toast; the oldest goes when a fourth arrives.
    Q_INVOKABLE void show(const QString& id, const QString& title, const QString& text);
    Q_INVOKABLE void close(const QString& id);
    // A server error toast: title "Error!" unless given, id "error" unless given.
    Q_INVOKABLE void showServerError(const QString& text, const QString& title = {}, const QString& id = {});

Q_SIGNALS:
    void countChanged();

private:
    struct Toast {
        QString id;
        QString title;
        QString text;
        std::unique_ptr<Timer> expiry;
    };
    int indexOf(const QString& id) const;
    void removeAt(int row);

    std::vector<Toast> m_toasts;
};

}  // namespace veltra
