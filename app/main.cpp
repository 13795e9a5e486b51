/*
 * Hands the command-line arguments to the host runner and returns its exit code.
 */
#include "host/HostApplication.h"

int main(int argc, char** argv) { return veltra::runHost(argc, argv); }
