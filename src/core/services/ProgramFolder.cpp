#include "services/ProgramFolder.h"

#include "services/ErrorOut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

QString XdgProgramFolder::Path() const {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quillon");
}

namespace {
constexpr QFile::Permissions kPrivateDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

bool MakePrivateDir(const QString& path, QString* error) {
    if (!QDir(path).exists() && !QDir().mkpath(path)) {
        SetError(error, QStringLiteral("无法创建文件夹 %1。").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // A folder from an older start, or made by hand, may be open to others: it holds the user's data.
    QFile::setPermissions(path, kPrivateDir);
    return true;
}
} // namespace

QString DataFolder() {
    const QString folder = ProgramFolder();
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        if (name.compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return dir.filePath(QStringLiteral("data"));
}

bool EnsureProgramFolder(QString* error) {
    const QString folder = ProgramFolder();
    if (!MakePrivateDir(folder, error) || !MakePrivateDir(DataFolder(), error))
        return false;
    // A folder that exists but refuses new files would only fail later, half-way through a save.
    QTemporaryFile probe(DataFolder() + QStringLiteral("/.write-test-XXXXXX"));
    if (!probe.open()) {
        SetError(error, QStringLiteral("文件夹 %1 不可写入：%2")
                            .arg(QDir::toNativeSeparators(DataFolder()), probe.errorString()));
        return false;
    }
    return true;
}
