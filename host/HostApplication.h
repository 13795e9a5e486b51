#pragma once
// The host's start-up: prepare the process, read the command line, build the application
// context on its own thread, open the main window and run the event loop. The program's
// main() only calls runHost().
namespace veltra {

// Exit status when the application context cannot be built.
inline constexpr int kContextFailedExitCode = 101;
// Exit status for a refused command line or deployment file.
inline constexpr int kUsageExitCode = 2;

int runHost(int argc, char** argv);

}  // namespace veltra
