/*
 * Opens the database on request and closes it before the temporary folder and the fakes go.
 */
#include "Fakes.h"

#include "store/Database.h"

TestServices::TestServices() = default;

TestServices::~TestServices() {
    CloseDatabase();
}

bool TestServices::OpenDatabase() {
    QString error;
    const bool ok = ::OpenDatabase(&error);
    if (!ok)
        qWarning("OpenDatabase failed: %s", qPrintable(error));
    return ok;
}
