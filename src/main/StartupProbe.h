#pragma once

class QApplication;

// With QUILLON_STARTUP_PROBE set in the environment, prints two lines to standard error, each with the
// CLOCK_MONOTONIC time in nanoseconds: "startup-probe mapped N" when the main window is first exposed on
// the screen, and "startup-probe painted N" when, after that, the program first has nothing left to do and
// every window it shows is exposed (Qt paints a window whole when it is first exposed, so its first paint
// is done). bench/startup.sh starts the program and the floor beside it with the same probe. Without the
// variable it does nothing.
void InstallStartupProbe(QApplication& app);
