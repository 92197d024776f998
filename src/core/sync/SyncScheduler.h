#pragma once

#include "sync/SyncConfig.h"
#include "sync/SyncRun.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// When this machine syncs, judged at each tick of the scheduler's timer: at the first tick after start-up,
// when the interval has passed since the last attempt, a short while after a local change (so a burst of
// edits goes in one sync), and at once on "立即同步". A sync runs on the event loop's thread; a tick that
// comes while one runs (the client waits on a local event loop) starts no other. When the server cannot be
// reached the changes wait for the next success and the tray tooltip gives the reason.
class SyncScheduler {
public:
    // The quiet time after a local change before it is sent.
    static constexpr int kChangeDelaySeconds = 30;

    // The password of the account when no Secret Service keeps it: asked for once per run of the program.
    std::function<std::optional<QString>(const SyncConfig&)> askPassword;
    // Told after each sync that found conflicts.
    std::function<void(const SyncRunResult&)> onConflicts;

    // Reads the account again (the settings page saved it) and forgets the password asked for.
    void Reload();
    // The password for this run of the program, when no Secret Service could keep it.
    void UsePassword(const QString& password) { password_ = password; }
    void Tick(const QDateTime& now);
    // "立即同步": one sync now, whatever the interval. False with the reason (also in the tooltip).
    bool SyncNow(const QDateTime& now, QString* error = nullptr);

    bool Running() const { return running_; }
    // The tray tooltip line: the last sync's time and summary, or the error of the last attempt.
    QString Status() const { return status_; }
    const std::optional<SyncRunResult>& LastResult() const { return last_; }

private:
    bool Due(const QDateTime& now);

    std::optional<SyncConfig> config_;
    std::optional<QString> password_;
    QDateTime lastAttempt_;
    QDateTime changedAt_;
    qint64 seenChanges_ = -1;
    bool running_ = false;
    QString status_;
    std::optional<SyncRunResult> last_;
};

// The scheduler of this run of the program, ticked by the host window's timer.
SyncScheduler& AppSyncScheduler();
