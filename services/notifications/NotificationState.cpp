/*
 * Holds the notification state and emits changed after mutations. setRedirect and enqueue always
 * emit. clearRedirect, takeQueue and setAppFocused stay quiet when nothing changes, so
 * hasClickedNotification is re-read only on real changes.
 */
#include "services/notifications/NotificationState.h"

namespace veltra {

NotificationState::NotificationState(QObject* parent) : QObject(parent) {}

void NotificationState::setRedirect(NotificationRedirect redirect) {
    m_redirect = std::move(redirect);
    Q_EMIT changed();
}

void NotificationState::clearRedirect() {
    if (!m_redirect) return;
    m_redirect.reset();
    Q_EMIT changed();
}

void NotificationState::enqueue(QueuedNotification item) {
    m_queue.push_back(std::move(item));
    Q_EMIT changed();
}

std::vector<QueuedNotification> NotificationState::takeQueue() {
    std::vector<QueuedNotification> taken;
    taken.swap(m_queue);
    if (!taken.empty()) Q_EMIT changed();
    return taken;
}

void NotificationState::setAppFocused(bool focused) {
    if (focused == m_appFocused) return;
    m_appFocused = focused;
    Q_EMIT changed();
}

}  // namespace veltra
