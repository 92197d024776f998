/*
 * Registers the control library found relative to the program's folder, then renews autostart if
 * it is already on, stopping at the first failure.
 */
#include "InstalledFiles.h"

#include "XdgAutoStart.h"
#include "services/ErrorOut.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstdint>

bool PointAtInstalledFiles(const QString& programPath, QString* error) {
    const QFileInfo program(programPath);
    const QString library = QDir::cleanPath(program.absolutePath() + QStringLiteral("/" QUILLON_BIN_TO_LIB) +
                                            QStringLiteral("/libOrvButton.so"));
    // With no library there, the result is still true, and the autostart step below is skipped
    // too.
    if (!QFileInfo(library).isFile())
        return true;

    // The library records its own path, as orvregsvr has it do.
    QLibrary controls(library);
    using EntryPoint = std::int32_t (*)();
    // resolve() loads the library on demand, so null means a failed load or a missing symbol.
    const auto registerServer = reinterpret_cast<EntryPoint>(controls.resolve("DllRegisterServer"));
    if (registerServer == nullptr) {
        SetError(
            error,
            QStringLiteral("无法载入 %1：%2").arg(QDir::toNativeSeparators(library), controls.errorString()));
        return false;
    }
    if (registerServer() != 0) {
        SetError(error, QStringLiteral("无法注册 %1。").arg(QDir::toNativeSeparators(library)));
        return false;
    }

    XdgAutoStart autoStart(program.absoluteFilePath());
    // Autostart that is off stays off and counts as success.
    return !autoStart.IsOn() || autoStart.Set(true, error);
}
