#pragma once
// The ICE connection and gathering states of a peer, derived from its connection state.
//
// webrtcbin 1.22 keeps `ice-connection-state` at "new" and `ice-gathering-state` at
// "gathering" for the whole session; only `connection-state` follows what happens. The
// states the session relies on are therefore derived from it:
//
//   connection      ICE connection   ICE gathering
//   new             new              new
//   connecting      checking         gathering
//   connected       connected        complete
//   disconnected    disconnected     complete
//   failed          failed           complete   (reached through "disconnected")
//   closed          closed           complete
//
// "connected" implies a selected candidate pair, hence a finished gathering for the
// purpose of the session. A peer that had connected reaches "failed" the way a browser's
// ICE agent does, through "disconnected": the peer records ICE "disconnected" before the
// connection state "failed", so the connection-state rule (failed while ICE disconnected
// and gathering complete: the data path is gone) fires first, and ICE "failed"
// (restart) after it. A peer that never connected goes from "checking" to "failed".
#include <QString>

namespace veltra {

struct DerivedIceStates {
    QString iceConnection;
    QString iceGathering;
};

DerivedIceStates deriveIceStates(const QString& connectionState);

}  // namespace veltra
