#pragma once

#include <functional>

// SIGTERM (the session ending, a service manager) and SIGINT run `onQuit` on the event loop,
// so the windows save what they hold before the process ends.
void InstallQuitSignals(std::function<void()> onQuit);
