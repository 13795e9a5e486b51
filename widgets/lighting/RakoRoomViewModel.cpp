/*
 * Exposes a Rako room behaviour's scene, scene list, level and store state to views, and forwards
 * scene and level commands to it. Every getter falls back to a placeholder ("...", kNoScene, 0, an
 * empty list) once the behaviour is gone. Commands are refused while read-only. Running and
 * storing a scene return pending results that track() counts, so busy stays true until each one
 * settles, and a failure also emits commandFailed.
 */
#include "widgets/lighting/RakoRoomViewModel.h"

#include "core/Errors.h"

#include <QPointer>

namespace veltra::lighting {

RakoRoomViewModel::RakoRoomViewModel(RakoRoomBehavior* behavior, json::object config, ViewOptions options, QObject* parent)
    : WidgetViewModel(behavior, std::move(config), options, parent) {}

QString RakoRoomViewModel::sceneName() const {
    return behavior() ? QString::fromStdString(behavior()->sceneName()) : QStringLiteral("...");
}

qint64 RakoRoomViewModel::currentScene() const { return behavior() ? behavior()->currentRoomId() : kNoScene; }

QVariantList RakoRoomViewModel::scenes() const {
    QVariantList out;
    if (!behavior()) return out;
    // The current id is read once, so every entry's active flag is compared against the same
    // value.
    const auto current = behavior()->currentRoomId();
    for (const auto& room : behavior()->rooms())
        out.append(QVariantMap{{QStringLiteral("id"), qint64(room.id)},
                               {QStringLiteral("name"), QString::fromStdString(room.name)},
                               {QStringLiteral("active"), room.id == current}});
    return out;
}

double RakoRoomViewModel::level() const { return behavior() ? behavior()->level() : 0; }
bool RakoRoomViewModel::canStore() const { return behavior() && !isReadonly() && behavior()->canStore(); }

void RakoRoomViewModel::track(const QString& command, PCancelable<json::value> pending) {
    // A counter rather than a flag: two overlapping runScene calls give 2, and busy stays true
    // after the first settles until the second does.
    ++m_pending;
    Q_EMIT busyChanged();
    // The guarded pointer turns null if the view model is destroyed, so the callbacks check it
    // before touching the counter.
    QPointer<RakoRoomViewModel> self(this);
    // The completion may arrive after the view went away; it then only ends here.
    pending
        .then([self](const json::value&) {
            if (!self) return;
            --self->m_pending;
            Q_EMIT self->busyChanged();
        })
        .catchError([self, command](std::exception_ptr error) {
            if (!self) return;
            --self->m_pending;
            Q_EMIT self->busyChanged();
            QString text;
            // A non-std exception leaves text empty, but commandFailed is still emitted.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                text = QString::fromUtf8(e.what());
            } catch (...) {
            }
            Q_EMIT self->commandFailed(command, text);
        });
}

void RakoRoomViewModel::runScene(qint64 id) {
    if (!behavior() || isReadonly()) return;
    // Only the read-only check applies here; canStore guards storing alone.
    track(QStringLiteral("runScene"), behavior()->runScene(id));
}

void RakoRoomViewModel::storeScene() {
    if (!canStore()) return;
    track(QStringLiteral("storeScene"), behavior()->storeScene());
}

void RakoRoomViewModel::moveLevel(double position) {
    // Level moves are not tracked, so dragging never sets busy; the preview while dragging and the
    // final release go to separate behaviour calls.
    if (behavior() && !isReadonly()) behavior()->previewLevel(position);
}

void RakoRoomViewModel::releaseLevel(double position) {
    if (behavior() && !isReadonly()) behavior()->finishLevel(position);
}

}  // namespace veltra::lighting
