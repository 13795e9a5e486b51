#pragma once
// The gestures of the widget frame as a state machine over pointer and key input:
//   tap or click            -> Click (swallowed right after a long press)
//   hold 600 ms within 10 px with any button but the right one -> LongPress
//   right click without a modifier key                         -> ContextMenu
//   Space or Enter                                             -> Click
// Touch taps are synthesised by the frame itself (the touch fix): a touch that ends
// within 18 px of its start, less than 400 ms later, never having moved 18 px or more,
// is one click. Frames of the types in preventClickFixWidgetTypes take the platform's
// click instead (they handle their pointer input themselves). The long-press wait runs
// on core/Clock.h.
#include "core/Clock.h"

#include <cstdint>
#include <functional>

namespace veltra {

enum class GestureOutcome { Click, LongPress, ContextMenu };
enum class PointerKind { Mouse, Touch };
enum class PointerButton { Left, Middle, Right };

struct GestureOptions {
    bool allowLongPress = true;
    bool touchClickFix = true;
    std::int64_t longPressMs = 600;
    double longPressSlop = 10;
    std::int64_t touchTapMaxMs = 400;
    double touchTapSlop = 18;
    // A mouse click must end within this distance of its press (negative: anywhere over
    // the frame).
    double clickSlop = -1;

    // Widgets on map pages: a 400 ms hold opens the detail, a release within 10 px
    // before that is the tap.
    static GestureOptions forMap() {
        GestureOptions o;
        o.longPressMs = 400;
        o.clickSlop = 10;
        return o;
    }
};

class GestureMachine {
public:
    enum class State { Idle, Pressed, LongPressed };
    using Sink = std::function<void(GestureOutcome)>;

    explicit GestureMachine(Sink sink, GestureOptions options = {});

    void setOptions(const GestureOptions& options) { m_options = options; }
    const GestureOptions& options() const { return m_options; }
    State state() const { return m_state; }

    void press(double x, double y, PointerKind kind = PointerKind::Mouse, PointerButton button = PointerButton::Left);
    void move(double x, double y);
    // inside: the pointer was released over the frame (a mouse click needs it).
    void release(double x, double y, bool inside = true);
    void cancel();
    // A Qt key code on the focused frame; answers whether it was taken.
    bool key(int qtKey);
    // A context-menu click; with a modifier key held it is left to the platform.
    bool contextMenu(bool modifierHeld = false);

private:
    void emitOutcome(GestureOutcome outcome);

    Sink m_sink;
    GestureOptions m_options;
    State m_state = State::Idle;
    PointerKind m_kind = PointerKind::Mouse;
    double m_startX = 0, m_startY = 0;
    double m_maxDistance = 0;
    std::int64_t m_pressedAt = 0;
    Timer m_longPress;
};

}  // namespace veltra
