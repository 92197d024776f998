#pragma once

#include <optional>

// The jobs the program does from the command line without a window: --export-ics FILE (- for standard
// output), --import-ics FILE [--keep-actions], --help and --version. When the arguments ask for one, runs it
// and returns the exit code (0 done, 1 failed with one line on standard error); none when the program should
// start as usual. Call it before any application object exists: it makes its own, without a display.
std::optional<int> RunCommandLine(int argc, char* argv[]);
