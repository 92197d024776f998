#include "backup/Backup.h"

#include "mainwindow/Notes.h"
#include "reminders/TodayReminds.h"
#include "services/AppHost.h"
#include "services/Clock.h"
#include "services/ErrorOut.h"
#include "services/ProgramFolder.h"
#include "store/AtomicFile.h"
#include "store/Database.h"
#include "store/IniFile.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kJournalName = QStringLiteral(".restore-journal");
const QString kStagePrefix = QStringLiteral(".restore-");
// The journal's word for "this file is removed": the backup had no such file.
const QString kRemoveMark = QStringLiteral("-");

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString DatabaseCopy(const QString& folder, const QString& tag) {
    return folder + QStringLiteral("/dat-%1.db").arg(tag);
}
QString NoteCopy(const QString& folder, const QString& tag) {
    return folder + QStringLiteral("/Note-%1.dat").arg(tag);
}
QString IniCopy(const QString& folder, const QString& tag) {
    return folder + QStringLiteral("/config-%1.ini").arg(tag);
}

// A rename is only durable once its folder is on disk; a file's bytes only once the file is.
bool SyncPath(const QString& path, bool folder) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool SyncFolderOf(const QString& path) {
    return SyncPath(QFileInfo(path).absolutePath(), true);
}

// Replaces `to` with `from` in one step: a crash leaves one or the other under the name `to`.
bool RenameOver(const QString& from, const QString& to, QString* error) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    SetError(error, QStringLiteral("无法把 %1 换为 %2：%3")
                        .arg(Native(to), Native(from), QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

bool RemoveIfThere(const QString& path, QString* error) {
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    if (QFile::remove(path))
        return true;
    SetError(error, QStringLiteral("无法删除 %1。").arg(Native(path)));
    return false;
}

// A whole, synced copy of `from` at `to`, or `to` removed when there is no `from`.
bool CopyOrRemove(const QString& from, const QString& to, QString* error) {
    if (!QFileInfo::exists(from))
        return RemoveIfThere(to, error);
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("无法读取 %1：%2").arg(Native(from), source.errorString()));
        return false;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        SetError(error, QStringLiteral("无法读取 %1：%2").arg(Native(from), source.errorString()));
        return false;
    }
    return SaveFileAtomically(to, bytes, error);
}

bool EnsureBackupFolder(QString* error) {
    const QString folder = BackupFolder();
    if (!QDir().mkpath(folder)) {
        SetError(error, QStringLiteral("无法创建备份文件夹 %1。").arg(Native(folder)));
        return false;
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// SQLite's online copy of the open database: a consistent snapshot even while it is in use, written to
// a temporary name and renamed into place once it is on disk.
bool CopyDatabase(const QString& to, QString* error) {
    if (!gConn().isOpen()) {
        SetError(error, QStringLiteral("数据库没有打开。"));
        return false;
    }
    const QString part = to + QStringLiteral(".part");
    if (!RemoveIfThere(part, error))
        return false;
    QSqlError sqlError;
    if (Execute(QStringLiteral("vacuum into ?"), {part}, &sqlError) < 0) {
        QFile::remove(part);
        SetError(error, QStringLiteral("无法复制数据库到 %1：%2").arg(Native(to), ErrorText(sqlError)));
        return false;
    }
    if (!SyncPath(part, false) || !RenameOver(part, to, error)) {
        QFile::remove(part);
        SetError(error, QStringLiteral("无法写入 %1。").arg(Native(to)));
        return false;
    }
    SyncFolderOf(to);
    return true;
}

// Every day that has a database copy, newest first.
QList<QDate> BackupDays() {
    static const QRegularExpression pattern(QStringLiteral("^dat-(\\d{4}-\\d{2}-\\d{2})\\.db$"));
    QList<QDate> days;
    const QStringList names = QDir(BackupFolder()).entryList({QStringLiteral("dat-*.db")}, QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const QDate day = QDate::fromString(match.captured(1), kDateFormat);
        if (day.isValid())
            days.append(day);
    }
    std::sort(days.begin(), days.end(), std::greater<>());
    return days;
}

void RemoveOldBackups() {
    const QString folder = BackupFolder();
    const QList<QDate> days = BackupDays();
    for (qsizetype i = kBackupDaysKept; i < days.size(); ++i) {
        const QString tag = days[i].toString(kDateFormat);
        // The database last: while it is there, the day still counts as a backup.
        QFile::remove(NoteCopy(folder, tag));
        QFile::remove(IniCopy(folder, tag));
        QFile::remove(DatabaseCopy(folder, tag));
    }
}

// A connection of its own that reads a backup file and can never write it.
class ReadOnlyDatabase {
public:
    explicit ReadOnlyDatabase(const QString& path)
        : name_(QStringLiteral("backup-read-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            error_ = ErrorText(db.lastError());
    }
    ~ReadOnlyDatabase() {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

    bool IsOpen() const { return error_.isEmpty(); }
    QString OpenError() const { return error_; }

    // The first column of every row, or none with the reason.
    std::optional<QVariantList> Column(const QString& statement, QString* error) const {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        query.setForwardOnly(true);
        if (!query.exec(statement)) {
            SetError(error, ErrorText(query.lastError()));
            return std::nullopt;
        }
        QVariantList values;
        while (query.next())
            values.append(query.value(0));
        if (query.lastError().isValid()) {
            SetError(error, ErrorText(query.lastError()));
            return std::nullopt;
        }
        return values;
    }

private:
    QString name_;
    QString error_;
};

struct StagedFile {
    QString staged; // kRemoveMark when the target is to be removed
    QString target;
};

QString JournalPath() {
    return DataFolder() + QLatin1Char('/') + kJournalName;
}

std::optional<QList<StagedFile>> ReadJournal(QString* error) {
    QFile file(JournalPath());
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("无法读取 %1：%2").arg(Native(file.fileName()), file.errorString()));
        return std::nullopt;
    }
    QList<StagedFile> entries;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() != 2 || parts[1].isEmpty()) {
            SetError(error, QStringLiteral("恢复记录 %1 无法读懂。").arg(Native(file.fileName())));
            return std::nullopt;
        }
        entries.append({parts[0], parts[1]});
    }
    return entries;
}

// Puts every staged file in its place; each step may run again after a crash with the same result.
bool ApplyJournal(const QList<StagedFile>& entries, QString* error) {
    for (const StagedFile& entry : entries) {
        if (entry.staged == kRemoveMark) {
            if (!RemoveIfThere(entry.target, error))
                return false;
        } else if (QFileInfo::exists(entry.staged)) {
            if (entry.target == DatabasePath()) {
                // A journal beside the old database belongs to the old file; SQLite would play it into
                // the new one.
                for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal")}) {
                    if (!RemoveIfThere(entry.target + suffix, error))
                        return false;
                }
            }
            if (!RenameOver(entry.staged, entry.target, error))
                return false;
        }
        SyncFolderOf(entry.target);
    }
    if (!RemoveIfThere(JournalPath(), error))
        return false;
    SyncFolderOf(JournalPath());
    return true;
}

void RemoveStagedFiles() {
    for (const QString& folder : {DataFolder(), ProgramFolder()}) {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList({kStagePrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            if (name != kJournalName)
                QFile::remove(dir.filePath(name));
        }
    }
}

QString RestoreStamp() {
    const QString folder = BackupFolder();
    const QString base = Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString stamp = base;
    for (int n = 2; QFileInfo::exists(DatabaseCopy(folder, QStringLiteral("before-restore-") + stamp)); ++n)
        stamp = base + QStringLiteral("-%1").arg(n);
    return stamp;
}

bool tipShowsFailure = false;
} // namespace

QString BackupFolder() {
    return DataFolder() + QStringLiteral("/backup");
}

bool MakeDailyBackup(const QDate& day, QString* error) {
    if (!day.isValid()) {
        SetError(error, QStringLiteral("备份的日期无效。"));
        return false;
    }
    if (!EnsureBackupFolder(error))
        return false;
    const QString folder = BackupFolder();
    const QString tag = day.toString(kDateFormat);
    const QString database = DatabaseCopy(folder, tag);
    if (!QFileInfo::exists(database)) {
        // The companions first and the database last, so a day with a database copy is complete.
        if (!CopyOrRemove(NoteFilePath(), NoteCopy(folder, tag), error) ||
            !CopyOrRemove(IniFilePath(), IniCopy(folder, tag), error) || !CopyDatabase(database, error))
            return false;
    }
    RemoveOldBackups();
    return true;
}

bool RunDailyBackup(const QDate& today, QString* error) {
    QString reason;
    const bool ok = MakeDailyBackup(today, &reason);
    if (Service<IAppHost>::IsSet()) {
        if (!ok) {
            Service<IAppHost>::Get().SetTrayTip(
                QStringLiteral("Quillon\n%1 的备份失败：%2").arg(today.toString(kDateFormat), reason));
            tipShowsFailure = true;
        } else if (tipShowsFailure) {
            Service<IAppHost>::Get().SetTrayTip(QStringLiteral("Quillon"));
            tipShowsFailure = false;
        }
    }
    if (!ok)
        SetError(error, reason);
    return ok;
}

QList<BackupInfo> ListBackups() {
    QList<BackupInfo> backups;
    const QString folder = BackupFolder();
    for (const QDate& day : BackupDays()) {
        BackupInfo info;
        info.date = day;
        info.databasePath = DatabaseCopy(folder, day.toString(kDateFormat));
        info.size = QFileInfo(info.databasePath).size();
        const ReadOnlyDatabase db(info.databasePath);
        if (!db.IsOpen()) {
            info.problem = db.OpenError();
        } else {
            for (auto [table, count] : {std::pair{QStringLiteral("tRemind"), &info.reminders},
                                        std::pair{QStringLiteral("tTask"), &info.tasks},
                                        std::pair{QStringLiteral("bus_person"), &info.contacts}}) {
                const std::optional<QVariantList> rows =
                    db.Column(QStringLiteral("select count(*) from %1").arg(table), &info.problem);
                if (!rows || rows->isEmpty())
                    break;
                *count = rows->first().toLongLong();
            }
        }
        backups.append(info);
    }
    return backups;
}

bool CheckBackup(const QString& databasePath, QString* error) {
    const QString shown = Native(databasePath);
    if (!QFileInfo(databasePath).isFile()) {
        SetError(error, QStringLiteral("找不到备份 %1。").arg(shown));
        return false;
    }
    const ReadOnlyDatabase db(databasePath);
    if (!db.IsOpen()) {
        SetError(error, QStringLiteral("备份 %1 无法打开：%2").arg(shown, db.OpenError()));
        return false;
    }
    QString reason;
    const std::optional<QVariantList> integrity =
        db.Column(QStringLiteral("pragma integrity_check"), &reason);
    if (!integrity || integrity->size() != 1 || integrity->first().toString() != QLatin1String("ok")) {
        if (integrity && !integrity->isEmpty())
            reason = integrity->first().toString();
        SetError(error, QStringLiteral("备份 %1 已损坏：%2").arg(shown, reason));
        return false;
    }
    const std::optional<QVariantList> version = db.Column(QStringLiteral("pragma user_version"), &reason);
    if (!version || version->isEmpty()) {
        SetError(error, QStringLiteral("备份 %1 无法读取：%2").arg(shown, reason));
        return false;
    }
    const int backupVersion = version->first().toInt();
    if (backupVersion > kSchemaVersion) {
        SetError(error,
                 QStringLiteral("备份 %1 来自较新版本的 Quillon（数据版本 %2，本程序为 %3），无法恢复。")
                     .arg(shown)
                     .arg(backupVersion)
                     .arg(kSchemaVersion));
        return false;
    }
    const std::optional<QVariantList> tables =
        db.Column(QStringLiteral("select name from sqlite_master where type = 'table'"), &reason);
    if (!tables) {
        SetError(error, QStringLiteral("备份 %1 无法读取：%2").arg(shown, reason));
        return false;
    }
    QSet<QString> present;
    for (const QVariant& name : *tables)
        present.insert(name.toString().toLower());
    QStringList missing;
    for (const QString& table : SchemaTables()) {
        if (!present.contains(table.toLower()))
            missing.append(table);
    }
    if (!missing.isEmpty()) {
        SetError(error,
                 QStringLiteral("备份 %1 缺少数据表：%2").arg(shown, missing.join(QStringLiteral("、"))));
        return false;
    }
    return true;
}

bool RestoreBackup(const QDate& day, QString* error) {
    const QString folder = BackupFolder();
    const QString tag = day.toString(kDateFormat);
    const QString backup = DatabaseCopy(folder, tag);
    if (!CheckBackup(backup, error))
        return false;
    // A journal still there is a restore that failed half-way in this run; only a fresh start, with the
    // database closed, may finish it.
    if (QFileInfo::exists(JournalPath())) {
        SetError(error, QStringLiteral("上一次恢复没有完成，请先重新启动 Quillon。"));
        return false;
    }
    RemoveStagedFiles();
    if (!EnsureBackupFolder(error))
        return false;

    // 1. The present files, kept where the user can find them.
    const QString kept = QStringLiteral("before-restore-") + RestoreStamp();
    if (!CopyOrRemove(NoteFilePath(), NoteCopy(folder, kept), error) ||
        !CopyOrRemove(IniFilePath(), IniCopy(folder, kept), error) ||
        !CopyDatabase(DatabaseCopy(folder, kept), error))
        return false;

    // 2. The restored files, whole and on disk beside their targets, so that each swap is one rename.
    const QList<std::pair<QString, QString>> files = {
        {backup, DatabasePath()},
        {NoteCopy(folder, tag), NoteFilePath()},
        {IniCopy(folder, tag), IniFilePath()},
    };
    QList<StagedFile> entries;
    QString journal;
    for (const auto& [from, to] : files) {
        StagedFile entry{kRemoveMark, to};
        if (QFileInfo::exists(from)) {
            entry.staged =
                QFileInfo(to).absolutePath() + QLatin1Char('/') + kStagePrefix + QFileInfo(to).fileName();
            if (!CopyOrRemove(from, entry.staged, error)) {
                RemoveStagedFiles();
                return false;
            }
        }
        entries.append(entry);
        journal += entry.staged + QLatin1Char('\t') + entry.target + QLatin1Char('\n');
    }

    // 3. From the moment the journal is on disk the restore is decided: a crash is finished at start-up.
    if (!SaveFileAtomically(JournalPath(), journal.toUtf8(), error)) {
        RemoveStagedFiles();
        return false;
    }
    SyncFolderOf(JournalPath());

    // 4. The swap, with nothing holding the old database open.
    CloseDatabase();
    QString reason;
    const bool swapped = ApplyJournal(entries, &reason);
    if (!swapped)
        reason = QStringLiteral("恢复没有完成，下次启动时将继续：%1").arg(reason);

    // 5. Whatever happened, the program goes on with the database that is now in place.
    QString openError;
    if (!OpenDatabase(&openError)) {
        SetError(error, swapped ? openError : reason);
        return false;
    }
    if (!swapped) {
        SetError(error, reason);
        return false;
    }
    return true;
}

bool FinishInterruptedRestore(QString* error) {
    if (!QFileInfo::exists(JournalPath())) {
        RemoveStagedFiles();
        return true;
    }
    const std::optional<QList<StagedFile>> entries = ReadJournal(error);
    return entries && ApplyJournal(*entries, error);
}
