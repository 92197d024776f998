#include "backup/Backup.h"

#include "mainwindow/Notes.h"
#include "services/AppHost.h"
#include "services/Clock.h"
#include "services/ErrorOut.h"
#include "services/ProgramFolder.h"
#include "store/AtomicFile.h"
#include "store/Database.h"
#include "store/IniFile.h"
#include "store/Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <tuple>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcBackup, "quillon.core.backup", QtWarningMsg)

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kPartSuffix = QStringLiteral(".part");
const QString kJournalName = QStringLiteral(".restore-journal");
const QString kStagePrefix = QStringLiteral(".restore-");
// The journal's word for "this file is removed": the backup had no such file.
const QString kRemoveMark = QStringLiteral("-");

RestoreStepHook restoreStepHook = nullptr;

void Passed(RestoreStep step) {
    if (restoreStepHook)
        restoreStepHook(step);
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The name part of a backup: the bare date for a day's first copy, "_02" to "_99" after it for the others.
QString BackupTag(const QDate& day, int number) {
    const QString date = day.toString(kDateFormat);
    return number <= 1 ? date : date + QStringLiteral("_%1").arg(number, 2, 10, QLatin1Char('0'));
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

// SQLite's online backup of the shared connection into a new file, page by page. Pages that the program
// writes through the same connection while the copy is made go into the copy as well, so it is a consistent
// snapshot however long it takes. The copy is only whole once Step has said Done and Close succeeded; until
// then, and whenever it is dropped unfinished, the file is removed.
class OnlineCopy {
public:
    enum class Progress { More, Busy, Done, Failed };

    static std::unique_ptr<OnlineCopy> Begin(const QString& path, QString* error) {
        sqlite3* source = RawConnection();
        if (source == nullptr) {
            SetError(error, QStringLiteral("数据库没有打开。"));
            return nullptr;
        }
        if (!RemoveIfThere(path, error))
            return nullptr;
        std::unique_ptr<OnlineCopy> copy(new OnlineCopy(path));
        const QByteArray name = QFile::encodeName(path);
        if (sqlite3_open_v2(name.constData(), &copy->target_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            SetError(error, copy->Failure());
            return nullptr;
        }
        // The file is synced once whole and renamed into place; until then it is nobody's, so it needs no
        // journal of its own.
        sqlite3_exec(copy->target_, "pragma journal_mode = off; pragma synchronous = off", nullptr, nullptr,
                     nullptr);
        copy->backup_ = sqlite3_backup_init(copy->target_, "main", source, "main");
        if (copy->backup_ == nullptr) {
            SetError(error, copy->Failure());
            return nullptr;
        }
        return copy;
    }

    ~OnlineCopy() {
        Release();
        if (!whole_)
            QFile::remove(path_);
    }
    OnlineCopy(const OnlineCopy&) = delete;
    OnlineCopy& operator=(const OnlineCopy&) = delete;

    // Copies up to `pages` more pages, all of them for -1. Busy: the connection is writing right now, try
    // again later.
    Progress Step(int pages, QString* error) {
        const int result = sqlite3_backup_step(backup_, pages);
        switch (result) {
        case SQLITE_OK:
            return Progress::More;
        case SQLITE_DONE:
            return Close(error) ? Progress::Done : Progress::Failed;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Progress::Busy;
        default:
            SetError(error, Failure());
            return Progress::Failed;
        }
    }
    QString Path() const { return path_; }

private:
    explicit OnlineCopy(const QString& path) : path_(path) {}

    bool Close(QString* error) {
        const bool finished = sqlite3_backup_finish(backup_) == SQLITE_OK;
        backup_ = nullptr;
        if (!finished)
            SetError(error, Failure());
        const bool closed = sqlite3_close(target_) == SQLITE_OK;
        target_ = nullptr;
        if (finished && !closed)
            SetError(error, QStringLiteral("无法写入 %1。").arg(Native(path_)));
        whole_ = finished && closed;
        return whole_;
    }

    void Release() {
        if (backup_)
            sqlite3_backup_finish(backup_);
        backup_ = nullptr;
        if (target_)
            sqlite3_close(target_);
        target_ = nullptr;
    }

    QString Failure() const {
        const QString reason =
            target_ ? QString::fromUtf8(sqlite3_errmsg(target_)) : QStringLiteral("out of memory");
        return QStringLiteral("无法复制数据库到 %1：%2").arg(Native(path_), reason);
    }

    QString path_;
    sqlite3* target_ = nullptr;
    sqlite3_backup* backup_ = nullptr;
    bool whole_ = false;
};

// Puts a whole copy in its place: on disk first, then renamed, so that no crash leaves half of one under
// the final name.
bool PlaceCopy(const QString& part, const QString& to, bool synced, QString* error) {
    if ((!synced && !SyncPath(part, false)) || !RenameOver(part, to, error)) {
        QFile::remove(part);
        SetError(error, QStringLiteral("无法写入 %1。").arg(Native(to)));
        return false;
    }
    SyncFolderOf(to);
    return true;
}

// The open database copied to `to` in one go.
bool CopyDatabase(const QString& to, QString* error) {
    const QString part = to + kPartSuffix;
    std::unique_ptr<OnlineCopy> copy = OnlineCopy::Begin(part, error);
    if (!copy)
        return false;
    switch (copy->Step(-1, error)) {
    case OnlineCopy::Progress::Done:
        return PlaceCopy(part, to, false, error);
    case OnlineCopy::Progress::Busy:
        // A write of this very connection under way: it cannot end while we wait for it.
        SetError(error, QStringLiteral("无法复制数据库到 %1：数据库正在写入。").arg(Native(to)));
        return false;
    default:
        return false;
    }
}

struct BackupCopy {
    QDate date;
    int number = 1;
    bool operator>(const BackupCopy& other) const {
        return std::pair(date.toJulianDay(), number) > std::pair(other.date.toJulianDay(), other.number);
    }
};

// Every backup that has a database copy, newest first.
QList<BackupCopy> BackupCopies() {
    static const QRegularExpression pattern(
        QStringLiteral("^dat-(\\d{4}-\\d{2}-\\d{2})(?:_(\\d{2}))?\\.db$"));
    QList<BackupCopy> copies;
    const QStringList names = QDir(BackupFolder()).entryList({QStringLiteral("dat-*.db")}, QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const QDate day = QDate::fromString(match.captured(1), kDateFormat);
        const int number = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
        // "_00" and "_01" are no names of ours: the day's first copy has the bare date.
        if (day.isValid() && number >= 1 && (match.captured(2).isEmpty() || number >= 2))
            copies.append({day, number});
    }
    std::sort(copies.begin(), copies.end(), std::greater<>());
    return copies;
}

// Keeps the newest seven days, each with all its copies.
void RemoveOldBackups() {
    const QString folder = BackupFolder();
    const QList<BackupCopy> copies = BackupCopies();
    QList<QDate> days;
    for (const BackupCopy& copy : copies) {
        if (days.isEmpty() || days.last() != copy.date)
            days.append(copy.date);
    }
    if (days.size() <= kBackupDaysKept)
        return;
    const QDate oldestKept = days[kBackupDaysKept - 1];
    for (const BackupCopy& copy : copies) {
        if (copy.date >= oldestKept)
            continue;
        const QString tag = BackupTag(copy.date, copy.number);
        // The database last: while it is there, the copy still counts as a backup.
        QFile::remove(NoteCopy(folder, tag));
        QFile::remove(IniCopy(folder, tag));
        QFile::remove(DatabaseCopy(folder, tag));
    }
}

// What a crash leaves in the backup folder: a copy cut short (".part", with its journal), a companion's
// save cut short ("Note-<day>.dat.XXXXXX"), companions of a day whose database copy was never put in place,
// and days beyond the newest seven. Only names of exactly those forms go; no backup of ours is being made
// while this runs.
void CleanBackupFolder() {
    static const QRegularExpression part(QStringLiteral("^dat-.+\\.db\\.part(-journal|-wal|-shm)?$"));
    static const QRegularExpression saveCopy(
        QStringLiteral("^(Note|config)-.+\\.(dat|ini)\\.[A-Za-z0-9]{6}$"));
    static const QRegularExpression companion(
        QStringLiteral("^(?:Note-(\\d{4}-\\d{2}-\\d{2}(?:_\\d{2})?)\\.dat|config-(\\d{4}-\\d{2}-\\d{2}(?:_"
                       "\\d{2})?)\\.ini)$"));
    const QString folder = BackupFolder();
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        bool leftover = part.match(name).hasMatch() || saveCopy.match(name).hasMatch();
        if (const QRegularExpressionMatch match = companion.match(name); match.hasMatch()) {
            const QString tag = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
            leftover = !QFileInfo::exists(DatabaseCopy(folder, tag));
        }
        if (leftover && QFile::remove(dir.filePath(name)))
            qCInfo(lcBackup) << "removed what an earlier backup left:" << name;
    }
    RemoveOldBackups();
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

const std::array<QString, 3> kCountedTables = {QStringLiteral("tRemind"), QStringLiteral("tTask"),
                                               QStringLiteral("bus_person")};

// A copy's size and counts, with the reason when it cannot be read.
BackupInfo ReadBackupInfo(const QString& databasePath) {
    BackupInfo info;
    info.databasePath = databasePath;
    info.size = QFileInfo(databasePath).size();
    const ReadOnlyDatabase db(databasePath);
    if (!db.IsOpen()) {
        info.problem = db.OpenError();
        return info;
    }
    for (auto [table, count] :
         {std::pair{kCountedTables[0], &info.reminders}, std::pair{kCountedTables[1], &info.tasks},
          std::pair{kCountedTables[2], &info.contacts}}) {
        const std::optional<QVariantList> rows =
            db.Column(QStringLiteral("select count(*) from %1").arg(table), &info.problem);
        if (!rows || rows->isEmpty())
            break;
        *count = rows->first().toLongLong();
    }
    return info;
}

const QString kKeptPrefix = QStringLiteral("before-restore-");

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
        Passed(entry.target == DatabasePath()   ? RestoreStep::PlacedDatabase
               : entry.target == NoteFilePath() ? RestoreStep::PlacedNote
                                                : RestoreStep::PlacedIni);
    }
    if (!RemoveIfThere(JournalPath(), error))
        return false;
    SyncFolderOf(JournalPath());
    Passed(RestoreStep::JournalRemoved);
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

const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");

QString RestoreStamp() {
    const QString folder = BackupFolder();
    const QString base = Now().toString(kStampFormat);
    QString stamp = base;
    for (int n = 2; QFileInfo::exists(DatabaseCopy(folder, kKeptPrefix + stamp)); ++n)
        stamp = base + QStringLiteral("-%1").arg(n);
    return stamp;
}

bool tipShowsFailure = false;

// A failure shows once in the tray tooltip, never in a message box; a later success takes it away again.
void ReportBackup(const QDate& day, bool ok, const QString& reason) {
    if (!Service<IAppHost>::IsSet())
        return;
    if (!ok) {
        Service<IAppHost>::Get().SetTrayTip(
            QStringLiteral("Quillon\n%1 的备份失败：%2").arg(day.toString(kDateFormat), reason));
        tipShowsFailure = true;
    } else if (tipShowsFailure) {
        Service<IAppHost>::Get().SetTrayTip(QStringLiteral("Quillon"));
        tipShowsFailure = false;
    }
}

// The day's backup made beside the windows: the companions at once, then the database a few pages at a
// time from the event loop, then synced to disk on a worker and put in place. A step stops after a few
// milliseconds, so the event loop is never kept longer than that.
class SteppedBackup {
public:
    static constexpr int kPagesPerStep = 32;
    static constexpr int kStepMilliseconds = 5;
    static constexpr int kBusyRetryMilliseconds = 20;

    explicit SteppedBackup(const QDate& day) : day_(day) {
        timer_.setSingleShot(false);
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Step(); });
    }
    ~SteppedBackup() { Drop(); }
    SteppedBackup(const SteppedBackup&) = delete;
    SteppedBackup& operator=(const SteppedBackup&) = delete;

    // Copies the companions and starts the steps, unless the day's copy is there already or cannot be
    // begun (reported).
    void Begin() {
        QString reason;
        if (!EnsureBackupFolder(&reason)) {
            Report(false, reason);
            return;
        }
        CleanBackupFolder();
        const QString folder = BackupFolder();
        const QString tag = day_.toString(kDateFormat);
        target_ = DatabaseCopy(folder, tag);
        if (QFileInfo::exists(target_)) {
            Report(true, QString());
            return;
        }
        // The companions first and the database last, so a day with a database copy is complete.
        if (CopyOrRemove(NoteFilePath(), NoteCopy(folder, tag), &reason) &&
            CopyOrRemove(IniFilePath(), IniCopy(folder, tag), &reason))
            copy_ = OnlineCopy::Begin(target_ + kPartSuffix, &reason);
        if (!copy_) {
            DropCompanions();
            Report(false, reason);
            return;
        }
        timer_.start();
    }

    // Makes the rest of the copy at once and puts it in place.
    void Finish() {
        timer_.stop();
        if (!copy_ || sync_) {
            Drop();
            return;
        }
        QString reason;
        const OnlineCopy::Progress progress = copy_->Step(-1, &reason);
        if (progress != OnlineCopy::Progress::Done) {
            if (progress == OnlineCopy::Progress::Busy)
                reason = QStringLiteral("数据库正在写入。");
            copy_.reset();
            DropCompanions();
            Report(false, reason);
            return;
        }
        synced_ = SyncPath(copy_->Path(), false);
        Place();
    }

    // Drops a copy still reading the database, with its file; one already whole and being synced is
    // waited for and put in place. What quitting, a restore and the connection closing do.
    void Drop() {
        timer_.stop();
        if (sync_) {
            Place();
            return;
        }
        if (!copy_)
            return;
        qCInfo(lcBackup) << "the daily backup was stopped before it was whole";
        copy_.reset();
        DropCompanions();
    }

    bool Running() const { return timer_.isActive() || sync_ != nullptr; }

private:
    void Step() {
        QElapsedTimer spent;
        spent.start();
        QString reason;
        for (;;) {
            switch (copy_->Step(kPagesPerStep, &reason)) {
            case OnlineCopy::Progress::More:
                if (spent.elapsed() < kStepMilliseconds)
                    continue;
                timer_.setInterval(0);
                return;
            case OnlineCopy::Progress::Busy:
                // A write of the program's own under way (a message box inside a transaction): later.
                timer_.setInterval(kBusyRetryMilliseconds);
                return;
            case OnlineCopy::Progress::Done:
                timer_.stop();
                StartSync();
                return;
            case OnlineCopy::Progress::Failed:
                timer_.stop();
                copy_.reset();
                DropCompanions();
                Report(false, reason);
                return;
            }
        }
    }

    // Syncing a copy of hundreds of megabytes may take seconds: not on the window's thread.
    void StartSync() {
        const QString part = copy_->Path();
        sync_.reset(QThread::create([this, part] { synced_ = SyncPath(part, false); }));
        QObject::connect(sync_.get(), &QThread::finished, &timer_, [this] {
            if (sync_)
                Place();
        });
        sync_->start();
    }

    void Place() {
        if (sync_) {
            sync_->wait();
            sync_.reset();
        }
        if (!copy_)
            return;
        QString reason = QStringLiteral("无法写入 %1。").arg(Native(target_));
        const bool ok = synced_ && PlaceCopy(copy_->Path(), target_, true, &reason);
        if (!ok)
            QFile::remove(copy_->Path());
        copy_.reset();
        if (ok)
            RemoveOldBackups();
        else
            DropCompanions();
        Report(ok, reason);
    }

    // Companions without their database are no backup.
    void DropCompanions() {
        const QString tag = day_.toString(kDateFormat);
        QFile::remove(NoteCopy(BackupFolder(), tag));
        QFile::remove(IniCopy(BackupFolder(), tag));
    }

    void Report(bool ok, const QString& reason) {
        ReportBackup(day_, ok, reason);
        if (!ok)
            qCWarning(lcBackup) << "the daily backup failed:" << reason;
    }

    QDate day_;
    QString target_;
    QTimer timer_;
    std::unique_ptr<OnlineCopy> copy_;
    std::unique_ptr<QThread> sync_;
    std::atomic<bool> synced_ = false;
};

// The backup being made in steps, or the last one made.
std::unique_ptr<SteppedBackup>& Stepped() {
    static auto* const stepped = new std::unique_ptr<SteppedBackup>;
    return *stepped;
}

// The connection closing ends a copy that reads it.
void ReleaseConnectionForClose() {
    if (Stepped())
        Stepped()->Drop();
}
} // namespace

QString BackupFolder() {
    return DataFolder() + QStringLiteral("/backup");
}

bool MakeDailyBackup(const QDate& day, QString* error) {
    if (!day.isValid()) {
        SetError(error, QStringLiteral("备份的日期无效。"));
        return false;
    }
    // One backup at a time in the folder: one still being made in steps is finished first.
    if (Stepped() && Stepped()->Running())
        Stepped()->Finish();
    if (!EnsureBackupFolder(error))
        return false;
    CleanBackupFolder();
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
    ReportBackup(today, ok, reason);
    if (!ok)
        SetError(error, reason);
    return ok;
}

void StartDailyBackup(const QDate& today) {
    if (DailyBackupRunning())
        return;
    if (!today.isValid()) {
        ReportBackup(today, false, QStringLiteral("备份的日期无效。"));
        return;
    }
    SetConnectionClosingHook(ReleaseConnectionForClose);
    Stepped() = std::make_unique<SteppedBackup>(today);
    Stepped()->Begin();
}

bool DailyBackupRunning() {
    return Stepped() && Stepped()->Running();
}

void CancelDailyBackup() {
    Stepped().reset();
}

DataCounts CurrentCounts() {
    DataCounts counts;
    for (auto [table, count] :
         {std::pair{kCountedTables[0], &counts.reminders}, std::pair{kCountedTables[1], &counts.tasks},
          std::pair{kCountedTables[2], &counts.contacts}}) {
        QSqlQuery query(gConn());
        if (query.exec(QStringLiteral("select count(*) from %1").arg(table)) && query.next())
            *count = query.value(0).toLongLong();
    }
    return counts;
}

std::optional<BackupInfo> MakeBackupNow(QString* error) {
    const QDate day = Now().date();
    if (!day.isValid()) {
        SetError(error, QStringLiteral("备份的日期无效。"));
        return std::nullopt;
    }
    // One backup at a time in the folder: one still being made in steps is finished first.
    if (Stepped() && Stepped()->Running())
        Stepped()->Finish();
    if (!EnsureBackupFolder(error))
        return std::nullopt;
    CleanBackupFolder();
    // After the day's newest copy, even when the user removed some in between: the names keep their order.
    int number = 1;
    for (const BackupCopy& copy : BackupCopies()) {
        if (copy.date == day) {
            number = copy.number + 1;
            break;
        }
    }
    if (number > kBackupsPerDay) {
        SetError(error, QStringLiteral("今天已经有 %1 份备份，请先删除备份文件夹 %2 中今天的一些备份。")
                            .arg(kBackupsPerDay)
                            .arg(Native(BackupFolder())));
        return std::nullopt;
    }
    const QString folder = BackupFolder();
    const QString tag = BackupTag(day, number);
    // The companions first and the database last, so a copy with its database is complete.
    if (!CopyOrRemove(NoteFilePath(), NoteCopy(folder, tag), error) ||
        !CopyOrRemove(IniFilePath(), IniCopy(folder, tag), error) ||
        !CopyDatabase(DatabaseCopy(folder, tag), error)) {
        QFile::remove(NoteCopy(folder, tag));
        QFile::remove(IniCopy(folder, tag));
        return std::nullopt;
    }
    RemoveOldBackups();
    BackupInfo info = ReadBackupInfo(DatabaseCopy(folder, tag));
    info.date = day;
    info.number = number;
    return info;
}

QList<BackupInfo> ListBackups() {
    QList<BackupInfo> backups;
    const QString folder = BackupFolder();
    for (const BackupCopy& copy : BackupCopies()) {
        BackupInfo info = ReadBackupInfo(DatabaseCopy(folder, BackupTag(copy.date, copy.number)));
        info.date = copy.date;
        info.number = copy.number;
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

// Replaces the data with the backup set named `tag` in the backup folder (see RestoreBackup).
static bool RestoreSet(const QString& tag, QString* error) {
    const QString folder = BackupFolder();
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
    const QString kept = kKeptPrefix + RestoreStamp();
    if (!CopyOrRemove(NoteFilePath(), NoteCopy(folder, kept), error) ||
        !CopyOrRemove(IniFilePath(), IniCopy(folder, kept), error) ||
        !CopyDatabase(DatabaseCopy(folder, kept), error))
        return false;
    Passed(RestoreStep::KeptPresentFiles);

    // 2. The restored files, whole and on disk beside their targets, so that each swap is one rename.
    struct Swap {
        QString from;
        QString to;
        RestoreStep staged;
    };
    const QList<Swap> files = {
        {backup, DatabasePath(), RestoreStep::StagedDatabase},
        {NoteCopy(folder, tag), NoteFilePath(), RestoreStep::StagedNote},
        {IniCopy(folder, tag), IniFilePath(), RestoreStep::StagedIni},
    };
    QList<StagedFile> entries;
    QString journal;
    for (const auto& [from, to, staged] : files) {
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
        Passed(staged);
    }

    // 3. From the moment the journal is on disk the restore is decided: a crash is finished at start-up.
    if (!SaveFileAtomically(JournalPath(), journal.toUtf8(), error)) {
        RemoveStagedFiles();
        return false;
    }
    SyncFolderOf(JournalPath());
    Passed(RestoreStep::JournalWritten);

    // 4. The swap, with nothing holding the old database open.
    CloseDatabase();
    Passed(RestoreStep::DatabaseClosed);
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
    Passed(RestoreStep::Reopened);
    return true;
}

bool RestoreBackup(const QDate& day, QString* error) {
    return RestoreBackup(day, 1, error);
}

bool RestoreBackup(const QDate& day, int number, QString* error) {
    if (!day.isValid() || number < 1 || number > kBackupsPerDay) {
        SetError(error, QStringLiteral("没有这样的备份。"));
        return false;
    }
    return RestoreSet(BackupTag(day, number), error);
}

namespace {
// The tag of the copy the newest restore kept, and when that restore was made.
std::optional<std::pair<QString, QDateTime>> LastKeptTag() {
    static const QRegularExpression pattern(
        QStringLiteral("^dat-before-restore-(\\d{8}-\\d{6})(?:-(\\d+))?\\.db$"));
    std::optional<std::tuple<QDateTime, int, QString>> newest;
    const QStringList names =
        QDir(BackupFolder()).entryList({QStringLiteral("dat-before-restore-*.db")}, QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const QDateTime when = QDateTime::fromString(match.captured(1), kStampFormat);
        // A second restore within the same second is numbered from 2 on.
        const int number = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
        const QString tag = name.mid(4, name.size() - 4 - 3);
        if (when.isValid() &&
            (!newest || std::tie(when, number) > std::tie(std::get<0>(*newest), std::get<1>(*newest))))
            newest = std::tuple{when, number, tag};
    }
    if (!newest)
        return std::nullopt;
    return std::pair{std::get<2>(*newest), std::get<0>(*newest)};
}
} // namespace

std::optional<BackupInfo> LastRestoreKept() {
    const std::optional<std::pair<QString, QDateTime>> kept = LastKeptTag();
    if (!kept)
        return std::nullopt;
    BackupInfo info = ReadBackupInfo(DatabaseCopy(BackupFolder(), kept->first));
    info.date = kept->second.date();
    info.number = 0;
    info.keptAt = kept->second;
    return info;
}

bool UndoLastRestore(QString* error) {
    const std::optional<std::pair<QString, QDateTime>> kept = LastKeptTag();
    if (!kept) {
        SetError(error, QStringLiteral("没有可以撤销的恢复。"));
        return false;
    }
    return RestoreSet(kept->first, error);
}

const char* RestoreStepName(RestoreStep step) {
    switch (step) {
    case RestoreStep::KeptPresentFiles:
        return "kept-present-files";
    case RestoreStep::StagedDatabase:
        return "staged-database";
    case RestoreStep::StagedNote:
        return "staged-note";
    case RestoreStep::StagedIni:
        return "staged-ini";
    case RestoreStep::JournalWritten:
        return "journal-written";
    case RestoreStep::DatabaseClosed:
        return "database-closed";
    case RestoreStep::PlacedDatabase:
        return "placed-database";
    case RestoreStep::PlacedNote:
        return "placed-note";
    case RestoreStep::PlacedIni:
        return "placed-ini";
    case RestoreStep::JournalRemoved:
        return "journal-removed";
    case RestoreStep::Reopened:
        return "reopened";
    }
    return "";
}

void SetRestoreStepHook(RestoreStepHook hook) {
    restoreStepHook = hook;
}

bool FinishInterruptedRestore(QString* error) {
    if (!QFileInfo::exists(JournalPath())) {
        RemoveStagedFiles();
        return true;
    }
    const std::optional<QList<StagedFile>> entries = ReadJournal(error);
    return entries && ApplyJournal(*entries, error);
}
