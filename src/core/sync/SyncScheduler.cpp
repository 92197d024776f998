/*
 * Decides when a sync is due and runs it, one at a time. Tick asks Due, which weighs the time
 * since the last attempt and a count of rows written; SyncNow builds the account from the cached
 * settings and password, hands it to the runner and publishes the outcome. Due relies on the marks
 * SyncNow leaves: attempt time, pending change and row count.
 */
#include "sync/SyncScheduler.h"

#include "services/AppHost.h"
#include "services/ErrorOut.h"
#include "store/Database.h"

#include <sqlite3.h>

namespace {
// Every row this connection has written since it opened: a change here moves it, and so does a sync.
qint64 WrittenRows() {
    sqlite3* db = RawConnection();
    return db ? sqlite3_total_changes64(db) : 0;
}
} // namespace

void SyncScheduler::Reload() {
    config_.reset();
    password_.reset();
}

// Needs config_ loaded, which Tick does first.
bool SyncScheduler::Due(const QDateTime& now) {
    if (!lastAttempt_.isValid())
        return true; // start-up
    // The interval is in minutes. A clock set back before the last attempt also counts as due, or
    // the wait could grow by the whole step back.
    if (lastAttempt_.secsTo(now) >= qint64(config_->interval) * 60 || now < lastAttempt_)
        return true;
    const qint64 written = WrittenRows();
    // Each newly seen write restarts the delay: writes seen at 10:00:00 and 10:00:20 make the sync
    // due at 10:00:50.
    if (written != seenChanges_) {
        seenChanges_ = written;
        changedAt_ = now;
    }
    return changedAt_.isValid() && changedAt_.secsTo(now) >= kChangeDelaySeconds;
}

void SyncScheduler::Tick(const QDateTime& now) {
    if (running_)
        return;
    if (!config_)
        config_ = LoadSyncConfig();
    if (!config_->Configured() || !Due(now))
        return;
    SyncNow(now);
}

bool SyncScheduler::SyncNow(const QDateTime& now, QString* error) {
    if (running_) {
        SetError(error, QStringLiteral("正在同步。"));
        return false;
    }
    if (!config_)
        config_ = LoadSyncConfig();
    if (!config_->Configured()) {
        SetError(error, QStringLiteral("还没有设置同步：请在“设置”的“同步”页填写服务器地址。"));
        return false;
    }
    // Set before the password prompt and the run, since a tick can arrive during either.
    running_ = true;
    // Marked before the outcome is known, so a failed sync waits for the interval or a new change
    // instead of repeating at the next tick.
    lastAttempt_ = now;
    changedAt_ = QDateTime();
    SyncAccount account;
    account.url = QUrl(config_->url.trimmed());
    account.user = config_->user;
    account.calendarUrl = config_->calendarUrl;
    account.tasksUrl = config_->tasksUrl;
    account.addressBookUrl = config_->addressBookUrl;
    account.keepActions = config_->actionsConfirmed;
    QString why;
    bool done = true;
    if (!account.user.isEmpty() && !password_) {
        const std::optional<QString> kept =
            Service<ISyncSecrets>::IsSet()
                ? Service<ISyncSecrets>::Get().Password(config_->url, config_->user, &why)
                : std::nullopt;
        if (kept)
            password_ = *kept;
        else if (askPassword)
            password_ = askPassword(*config_);
        if (!password_) {
            why = QStringLiteral("没有同步密码，未同步。");
            done = false;
        }
    }
    SyncRunResult result;
    if (done) {
        account.password = password_.value_or(QString());
        done = Service<ISyncRunner>::Get().Run(account, &result, &why);
        if (result.calendarUrl != config_->calendarUrl || result.tasksUrl != config_->tasksUrl ||
            result.addressBookUrl != config_->addressBookUrl) {
            config_->calendarUrl = result.calendarUrl;
            config_->tasksUrl = result.tasksUrl;
            config_->addressBookUrl = result.addressBookUrl;
            SaveSyncConfig(*config_);
        }
    }
    // Counted after the run and the settings are saved, so that the sync's own writes don't look
    // like a local change and start another.
    seenChanges_ = WrittenRows();
    running_ = false;
    const QString time = now.toString(QStringLiteral("HH:mm"));
    if (done) {
        status_ = QStringLiteral("上次同步：%1（%2）").arg(time, result.summary.Line());
        last_ = result;
    } else {
        status_ = QStringLiteral("同步失败（%1）：%2 改动留待下次同步。").arg(time, why.simplified());
        SetError(error, why);
    }
    if (Service<IAppHost>::IsSet())
        Service<IAppHost>::Get().SetTrayTip(status_);
    // Called after running_ is cleared, so the handler may itself start a sync.
    if (done && !result.summary.conflictList.isEmpty() && onConflicts)
        onConflicts(result);
    return done;
}

SyncScheduler& AppSyncScheduler() {
    static SyncScheduler scheduler;
    return scheduler;
}
