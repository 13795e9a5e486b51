#pragma once
// What the application knows of the notifications the user opened: the redirect to a
// widget waiting for the page layout, the push messages queued for opening, and whether
// the application has the focus. While an opened notification is being handled
// (hasClickedNotification) behaviours hold back their own alerts, so the widget the
// user asked for is not covered by another one. Filled by the push delivery; on a
// machine without push messages the queue and the redirect stay empty.
#include "core/Json.h"

#include <QObject>

#include <optional>
#include <string>
#include <vector>

namespace veltra {

struct NotificationRedirect {
    std::string gridId;
    std::string widgetId;
};

struct QueuedNotification {
    std::string type;  // "popup", or how the message arrived
    json::value customData;
};

class NotificationState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasClickedNotification READ hasClickedNotification NOTIFY changed)

public:
    explicit NotificationState(QObject* parent = nullptr);

    const std::optional<NotificationRedirect>& redirect() const { return m_redirect; }
    void setRedirect(NotificationRedirect redirect);
    void clearRedirect();

    const std::vector<QueuedNotification>& queue() const { return m_queue; }
    void enqueue(QueuedNotification item);
    // Empties the queue and hands its items over in arrival order.
    std::vector<QueuedNotification> takeQueue();

    bool appFocused() const { return m_appFocused; }
    void setAppFocused(bool focused);

    // A redirect is pending or messages are queued, and the application has the focus.
    bool hasClickedNotification() const { return m_appFocused && (m_redirect || !m_queue.empty()); }

Q_SIGNALS:
    void changed();

private:
    std::optional<NotificationRedirect> m_redirect;
    std::vector<QueuedNotification> m_queue;
    bool m_appFocused = true;
};

}  // namespace veltra
