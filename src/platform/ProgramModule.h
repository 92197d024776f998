#pragma once

#include <QString>

// Where a module of the program is: beside the program (the build tree), else in the program's library
// folder relative to it (the installed tree). The first that exists; the first candidate when none does, so
// an error names where it was looked for.
QString ProgramModulePath(const QString& folder, const QString& fileName);
