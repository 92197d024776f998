#pragma once

#include <QString>

// Run from its install prefix (the control library lies at <its folder>/QUILLON_BIN_TO_LIB/libOrvButton.so),
// the program registers that library in the per-user component registry and points a switched-on autostart
// entry at itself, so neither keeps naming a build tree or an older copy. Run from the build tree it does
// nothing. False with the reason when a step failed.
bool PointAtInstalledFiles(const QString& programPath, QString* error = nullptr);
