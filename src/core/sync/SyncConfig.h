#pragma once

#include <QString>

#include <optional>

// The sync account of this user, group "Sync" of Quillon.conf: "Url", "User", "Interval" (minutes),
// "CalendarUrl", "TasksUrl", "AddressBookUrl" (empty: found by discovery, made when the server has none)
// and whether the user allowed actions that arrive from the server on this machine. Never the password.
struct SyncConfig {
    QString url;
    QString user;
    int interval = 15;
    QString calendarUrl;
    QString tasksUrl;
    QString addressBookUrl;
    bool actionsConfirmed = false;

    bool Configured() const { return !url.trimmed().isEmpty(); }
};

inline constexpr int kDefaultSyncInterval = 15;

SyncConfig LoadSyncConfig();
// Whether a server address may be used: https, or plain http to this machine only. False with the reason.
bool CheckSyncAddress(const QString& url, QString* error);
void SaveSyncConfig(const SyncConfig& config);

// Where the password of an account is kept: the desktop's Secret Service. Tests put a fake in its place.
class ISyncSecrets {
public:
    virtual ~ISyncSecrets() = default;
    // The password kept for the user at the server: the empty text when none is kept; none with the
    // reason when no Secret Service answers.
    virtual std::optional<QString> Password(const QString& url, const QString& user, QString* error) = 0;
    // False with the reason when no Secret Service answers.
    virtual bool SetPassword(const QString& url, const QString& user, const QString& password,
                             QString* error) = 0;
};
