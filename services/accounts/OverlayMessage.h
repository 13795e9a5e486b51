#pragma once
// What the loading overlay shows in its centre, first match wins: the PIN pad, the
// progress of a login without error, the pending authorisation, or the error by class.
// The view only draws the result.
#include <QString>

#include <exception>

namespace veltra {

struct OverlayState {
    bool demandsPin = false;
    std::exception_ptr error;  // the users' currentConnectionError
    bool hasActiveConnection = false;
    bool hasToken = false;
    bool hasConnectionAttempt = false;
    QString stepName;          // loginProgress.stepName
    // Packets of a long message arriving on the main channel (0 expected: none).
    int receivedPackets = 0;
    int expectedPackets = 0;
};

struct OverlayMessage {
    enum class Kind {
        Pin,                   // "PIN required!" with the PIN pad
        Progress,              // title with pulsing dots
        PendingAuthorization,  // title, text and RETRY
        Error,                 // title (detail below for unknown errors), RETRY and CANCEL
    };
    Kind kind = Kind::Progress;
    QString title;
    QString detail;
};

OverlayMessage chooseOverlayMessage(const OverlayState& state);

// The overlay's title for an error (without the progress or PIN cases); empty for a
// cancellation, which the overlay treats as no error.
QString overlayErrorTitle(const std::exception_ptr& error);

}  // namespace veltra
