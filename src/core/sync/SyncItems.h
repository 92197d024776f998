#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// A server item read: the UID it carries and the hash of what it would be stored as here, so it compares
// with the hash of a local item regardless of how the server formats it.
struct ReadItem {
    QString uid;
    QByteArray hash;
};

// The local side of one collection: reminders, tasks or contacts, each known by its UID.
class ISyncItems {
public:
    virtual ~ISyncItems() = default;
    // "text/calendar; charset=utf-8" or "text/vcard; charset=utf-8".
    virtual QString ContentType() const = 0;
    // ".ics" or ".vcf": the end of the name a new item gets on the server.
    virtual QString Suffix() const = 0;
    // Every item here, UID to the hash of the item as stored.
    virtual std::optional<QHash<QString, QByteArray>> Hashes(QString* error) = 0;
    // The item as it goes to the server.
    virtual std::optional<QByteArray> Serialize(const QString& uid, QString* error) = 0;
    // Reads a server item; none with the reason when it is not one this side can store.
    virtual std::optional<ReadItem> Read(const QByteArray& data, QString* error) = 0;
    // Stores the server's item in place of the one of that UID, or as a new one. Gives the hash of what
    // is now stored.
    virtual std::optional<QByteArray> Store(const QString& uid, const QByteArray& data, QString* error) = 0;
    virtual bool Remove(const QString& uid, QString* error) = 0;
    // Keeps the item as a copy under a new UID, its title marked "冲突副本", and gives that UID with the
    // copy's hash.
    virtual std::optional<ReadItem> KeepCopy(const QString& uid, QString* error) = 0;
};
