#pragma once

#include <QLibrary>
#include <QString>

#include <cstdint>

// Registers the freshly built OrvButton library in this test's own component registry (beneath the test's
// XDG_CONFIG_HOME), so the windows under test can create their styled buttons by program identifier.
// ORVBUTTON_LIBRARY is defined for every test (tests/controls/CMakeLists.txt).
inline bool RegisterOrvButtonForTest(QString* error = nullptr) {
    QLibrary library(QStringLiteral(ORVBUTTON_LIBRARY));
    if (!library.load()) {
        if (error != nullptr)
            *error = library.errorString();
        return false;
    }
    using Entry = std::int32_t (*)();
    auto registerServer = reinterpret_cast<Entry>(library.resolve("DllRegisterServer"));
    const bool ok = registerServer != nullptr && registerServer() == 0;
    if (!ok && error != nullptr)
        *error = QStringLiteral("DllRegisterServer failed");
    return ok; // the library stays loaded: controls made from it may outlive this call
}
