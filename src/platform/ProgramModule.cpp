/*
 * Finds a module's path by testing two places on disk in turn, neither opening nor loading what it
 * finds there.
 */
#include "ProgramModule.h"

#include <QDir>
#include <QFileInfo>

QString ProgramModulePath(const QString& folder, const QString& fileName) {
    QString beside = QDir(folder).filePath(fileName);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed =
        QDir::cleanPath(QDir(folder).filePath(QStringLiteral(QUILLON_MODULES_FROM_BIN "/") + fileName));
    return QFileInfo::exists(installed) ? installed : beside;
}
