#pragma once

#include "SingleInstance.h"

#include <QStringList>

#include <functional>
#include <optional>

// The jobs the program does from the command line without a window: --export-ics FILE (- for standard
// output), --import-ics FILE [--keep-actions], --help and --version. When the arguments ask for one, does it
// and returns the exit code (0 done, 1 failed with one line on standard error); none when the program should
// start as usual. Call it before any application object exists: it makes its own, without a display.
//
// With a Quillon of this user already running, a job is handed to that one over the single-instance socket,
// so its lists and today's reminders show the result at once; this process prints its answer and exits with
// its code. File names are made absolute here first, since the running one has another working folder.
std::optional<int> RunCommandLine(int argc, char* argv[]);

// In the running Quillon: does a job a later start handed over (its arguments as RunCommandLine sends them,
// without the program's name), with the data already open and the password passed. After a job that changed
// the data, today's list is reloaded and `dataChanged` runs, so the windows show it.
InstanceReply RunHandedOverJob(const QStringList& arguments, const std::function<void()>& dataChanged);
