#pragma once
// Frame pacing without a display's vertical sync. The software scene graph (no GPU, a
// virtual machine, a panel without acceleration, the offscreen platform) draws a new
// frame as soon as anything changes, which under a stream of device events means far
// more frames than a screen shows. There the window waits most of a 60 Hz frame after a
// change before drawing, so the changes of that time share one frame. Call before the
// first window asks for an update; a value set in the environment stays.
namespace veltra {

void paceSoftwareFrames();

}  // namespace veltra
