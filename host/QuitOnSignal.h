#pragma once
// SIGTERM and SIGINT (console close and Ctrl+C on Windows) end the program through the
// normal quit path, QCoreApplication::quit(), so aboutToQuit handlers can still flush.
namespace veltra {

// Installs the signal handlers; call once, as early as possible. A signal that arrives
// before the event loop runs quits it as soon as it starts.
void installQuitSignalHandlers();

// Connects the handlers to the application's event loop; call once after the
// QCoreApplication exists.
void connectQuitSignalsToApplication();

}  // namespace veltra
