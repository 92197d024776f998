#pragma once

#include <functional>

// SIGTERM (the session ending, a service manager), SIGINT and SIGHUP run `onQuit` on the event loop,
// so the windows save what they hold before the process ends. A SIGHUP that was ignored when the program
// started (nohup) stays ignored.
void InstallQuitSignals(std::function<void()> onQuit);
