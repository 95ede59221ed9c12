#pragma once

// Everything the program does without a window: help, version, usage errors
// and the data commands (--save-data, --lyapunov). Needs no display.

#include "program/CommandLine.h"

// Prints to stdout/stderr and returns the exit status: 0 done, 1 an error
// while computing or writing (nothing written), 2 a usage error.
int RunWithoutWindow(int& argc, char** argv, const TCommandLine& line);
