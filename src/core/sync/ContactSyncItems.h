#pragma once

#include "contacts/Person.h"
#include "sync/SyncItems.h"

#include <QHash>

// The contacts of the open database as vCard 3.0 items of an address book, each known by the UID kept in
// tContactUid. A contact without one is given one when the address book is first compared.
class ContactSyncItems final : public ISyncItems {
public:
    QString ContentType() const override;
    QString Suffix() const override;
    std::optional<QHash<QString, QByteArray>> Hashes(QString* error) override;
    std::optional<QByteArray> Serialize(const QString& uid, QString* error) override;
    std::optional<ReadItem> Read(const QByteArray& data, QString* error) override;
    std::optional<QByteArray> Store(const QString& uid, const QByteArray& data, QString* error) override;
    bool Remove(const QString& uid, QString* error) override;
    std::optional<ReadItem> KeepCopy(const QString& uid, QString* error) override;

private:
    struct Stored {
        QString personID;
        cPersonFields fields;
    };
    QHash<QString, Stored> byUid_;
};

// The UID of a vCard; the empty text when it names none.
QString VCardUid(const QByteArray& card);
// The card of one contact with its UID.
QByteArray ContactCard(const cPersonFields& contact, const QString& uid);
