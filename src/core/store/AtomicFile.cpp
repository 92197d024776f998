/*
 * Writes a whole file through QSaveFile, so the target changes only at commit.
 */
#include "store/AtomicFile.h"

#include "services/ErrorOut.h"

#include <QDir>
#include <QSaveFile>

bool SaveFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // A short write fails too, before commit can replace the old file.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    SetError(error,
             QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    file.cancelWriting();
    return false;
}
