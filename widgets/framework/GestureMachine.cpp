/*
 * Turns press, move, release, key and context-menu input into Click, LongPress or ContextMenu
 * outcomes sent to the sink. A press starts the long-press timer, and moves record the furthest
 * distance from the press point, stopping the timer once it passes longPressSlop. A release then
 * decides on a click. A touch release under touchClickFix uses a time-and-distance test. A mouse
 * release uses the inside flag and clickSlop.
 */
#include "widgets/framework/GestureMachine.h"

#include <QtCore/qnamespace.h>

#include <cmath>

namespace veltra {

GestureMachine::GestureMachine(Sink sink, GestureOptions options) : m_sink(std::move(sink)), m_options(options) {}

void GestureMachine::emitOutcome(GestureOutcome outcome) {
    if (m_sink) m_sink(outcome);
}

void GestureMachine::press(double x, double y, PointerKind kind, PointerButton button) {
    // Stops a timer left over from a press that never got its release.
    m_longPress.stop();
    if (button == PointerButton::Right) {
        // The right button only ever opens the context menu (contextMenu()).
        m_state = State::Idle;
        return;
    }
    m_state = State::Pressed;
    m_kind = kind;
    m_startX = x;
    m_startY = y;
    m_maxDistance = 0;
    m_pressedAt = clock().monotonicMs();
    if (m_options.allowLongPress) {
        // Fires after longPressMs only while still Pressed. Moving to LongPressed makes the
        // following release emit nothing.
        m_longPress.start(m_options.longPressMs, [this] {
            if (m_state != State::Pressed) return;
            m_state = State::LongPressed;
            emitOutcome(GestureOutcome::LongPress);
        });
    }
}

void GestureMachine::move(double x, double y) {
    if (m_state == State::Idle) return;
    const double distance = std::hypot(x - m_startX, y - m_startY);
    // Keeps the maximum, not the current distance. Moving 12 px out and back still counts as 12,
    // so the long press stays stopped.
    if (distance > m_maxDistance) m_maxDistance = distance;
    if (m_maxDistance > m_options.longPressSlop) m_longPress.stop();
}

void GestureMachine::release(double x, double y, bool inside) {
    // The release point counts as a last move, so it can push m_maxDistance past a slop.
    move(x, y);
    m_longPress.stop();
    const State was = m_state;
    m_state = State::Idle;
    if (was != State::Pressed) return;  // idle, or the click after a long press
    // With default options a touch clicks when its end distance and its maximum distance are both
    // under 18 px and it was held under 400 ms. A 300 ms tap that drifted 5 px clicks; one held
    // 450 ms does not. inside is ignored here.
    if (m_kind == PointerKind::Touch && m_options.touchClickFix) {
        const double endDistance = std::hypot(x - m_startX, y - m_startY);
        const std::int64_t held = clock().monotonicMs() - m_pressedAt;
        if (endDistance < m_options.touchTapSlop && m_maxDistance < m_options.touchTapSlop &&
            held < m_options.touchTapMaxMs)
            emitOutcome(GestureOutcome::Click);
        return;
    }
    if (!inside) return;
    // With clickSlop -1 there is no distance check. forMap's 10 rejects a release 11 px from the
    // press.
    if (m_options.clickSlop >= 0 && std::hypot(x - m_startX, y - m_startY) > m_options.clickSlop) return;
    emitOutcome(GestureOutcome::Click);
}

void GestureMachine::cancel() {
    m_longPress.stop();
    m_state = State::Idle;
}

// Key clicks neither read nor change the pointer state.
bool GestureMachine::key(int qtKey) {
    if (qtKey != Qt::Key_Space && qtKey != Qt::Key_Return && qtKey != Qt::Key_Enter) return false;
    emitOutcome(GestureOutcome::Click);
    return true;
}

bool GestureMachine::contextMenu(bool modifierHeld) {
    // A false answer leaves the event to the platform. Otherwise any press in progress ends, so
    // its release emits nothing.
    if (modifierHeld) return false;
    m_longPress.stop();
    m_state = State::Idle;
    emitOutcome(GestureOutcome::ContextMenu);
    return true;
}

}  // namespace veltra
