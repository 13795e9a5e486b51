/*
 * Holds the visible toasts as a flat list model, oldest first, each with its own timer that closes
 * it by id. show either refreshes a toast with the same id in place and restarts its timer, or
 * drops the oldest toasts until there is room and appends a new one. Both close and the timers go
 * through removeAt, which emits the row signals and countChanged.
 */
#include "host/viewmodels/ToastModel.h"

namespace veltra {

ToastModel::ToastModel(QObject* parent) : QAbstractListModel(parent) {}
ToastModel::~ToastModel() = default;

// A flat list: only the invisible root has rows.
int ToastModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_toasts.size()); }

QVariant ToastModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Toast& toast = m_toasts[std::size_t(index.row())];
    switch (role) {
    case ToastIdRole: return toast.id;
    case TitleRole: return toast.title;
    case Qt::DisplayRole:
    // DisplayRole answers with the message too, so views that only read DisplayRole still show it.
    case TextRole: return toast.text;
    default: return {};
    }
}

QHash<int, QByteArray> ToastModel::roleNames() const {
    return {{ToastIdRole, "toastId"}, {TitleRole, "title"}, {TextRole, "text"}};
}

int ToastModel::indexOf(const QString& id) const {
    for (std::size_t i = 0; i < m_toasts.size(); ++i)
        if (m_toasts[i].id == id) return int(i);
    return -1;
}

void ToastModel::show(const QString& id, const QString& title, const QString& text) {
    // The timer closes by id rather than by row, because rows shift as older toasts are removed.
    auto expire = [this, id] { close(id); };
    if (const int row = indexOf(id); row >= 0) {
        Toast& toast = m_toasts[std::size_t(row)];
        toast.title = title;
        toast.text = text;
        // The refreshed toast gets the full 5,000 ms again; the row count stays the same, so only
        // dataChanged is emitted.
        toast.expiry->start(durationMs, expire);
        Q_EMIT dataChanged(index(row), index(row));
        return;
    }
    while (int(m_toasts.size()) >= maxToasts) removeAt(0);
    const int row = int(m_toasts.size());
    beginInsertRows({}, row, row);
    // The Timer is held by pointer, so when the vector moves toasts on insert or erase the running
    // timer itself stays put.
    m_toasts.push_back({id, title, text, std::make_unique<Timer>()});
    m_toasts.back().expiry->start(durationMs, expire);
    endInsertRows();
    Q_EMIT countChanged();
}

void ToastModel::showServerError(const QString& text, const QString& title, const QString& id) {
    // Empty arguments fall back to defaults: showServerError("") shows "Error!" and "Unknown
    // error" under id "error", replacing any earlier server error.
    show(id.isEmpty() ? QStringLiteral("error") : id, title.isEmpty() ? QStringLiteral("Error!") : title,
         text.isEmpty() ? QStringLiteral("Unknown error") : text);
}

void ToastModel::close(const QString& id) {
    // An unknown id does nothing, for example a tap arriving after the toast expired.
    if (const int row = indexOf(id); row >= 0) removeAt(row);
}

void ToastModel::removeAt(int row) {
    beginRemoveRows({}, row, row);
    // Erasing the toast also destroys its Timer through the unique_ptr.
    m_toasts.erase(m_toasts.begin() + row);
    endRemoveRows();
    Q_EMIT countChanged();
}

}  // namespace veltra
