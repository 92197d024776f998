#include "app/StaleCopies.h"

#include "services/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
// Held for the whole run: a second Quillon finds it taken and leaves the copies to the first.
QLockFile& RunningLock() {
    static QLockFile lock(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                          QStringLiteral("/Quillon.running.lock"));
    return lock;
}

// `caseless`: the file's name is matched without regard to case, as the data folder's files are found.
int RemoveCopies(const QString& folder, const QString& fileName, bool caseless = false) {
    // QSaveFile writes beside the file under its name, a dot and six letters or digits.
    const QRegularExpression copy(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(fileName)),
        caseless ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isFile() || !copy.match(entry.fileName()).hasMatch())
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}
} // namespace

int RemoveStaleSaveCopies() {
    QLockFile& lock = RunningLock();
    if (!lock.isLocked() && !lock.tryLock(0))
        return 0;
    const QString settingsFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quillon");
    return RemoveCopies(ProgramFolder(), QStringLiteral("config.ini")) +
           RemoveCopies(settingsFolder, QStringLiteral("Quillon.conf")) +
           RemoveCopies(DataFolder(), QStringLiteral("Note.dat"), true) +
           RemoveCopies(DataFolder(), QStringLiteral("Attain.jpg"), true);
}
