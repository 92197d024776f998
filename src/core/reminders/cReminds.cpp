/*
 * Keeps the records in a list that fixes their order and, for those added with a key, in a hash
 * that finds them. Additions all end in the list, keyed ones by way of TryAdd, which fills both;
 * Remove takes a record out of both. A record added without a key is out of Remove's reach.
 */
#include "reminders/cReminds.h"

#include <stdexcept>

cReminds gReminds;

cRemindRef cReminds::Add(const QString& RemindID, const QString& RemindType, const cMoment& RemindTime,
                         const cMoment& RemindDate, const QString& RemindText, qint16 IsShowForm,
                         qint16 FormType, qint16 WorkType, const QString& WorkText, const QString& SoundFile,
                         qint16 IsDoRemind, qint16 IsTask, qint16 pcSound, const QString& RemindAssort,
                         const QString& GroupID, const QString& key) {
    auto remind = std::make_shared<cRemind>();
    remind->RemindID = RemindID;
    remind->RemindType = RemindType;
    remind->RemindTime = RemindTime;
    remind->RemindDate = RemindDate;
    remind->RemindText = RemindText;
    remind->IsShowForm = IsShowForm;
    remind->FormType = FormType;
    remind->WorkType = WorkType;
    remind->WorkText = WorkText;
    remind->SoundFile = SoundFile;
    remind->IsDoRemind = IsDoRemind;
    remind->IsTask = IsTask;
    remind->pcSound = pcSound;
    remind->RemindAssort = RemindAssort;
    remind->GroupID = GroupID;
    return Add(remind, key);
}

cRemindRef cReminds::Add(const cRemindRef& remind, const QString& key) {
    // Tested before TryAdd, which answers null for a missing record and a used key alike.
    if (!remind)
        throw std::invalid_argument("cReminds::Add: no record");
    // No duplicate check applies here, so several records can share the empty key.
    if (key.isEmpty()) {
        items_.append(remind);
        return remind;
    }
    if (!TryAdd(remind, key))
        throw std::invalid_argument("cReminds::Add: the key " + key.toStdString() + " is already used");
    return remind;
}

cRemindRef cReminds::TryAdd(const cRemindRef& remind, const QString& key) {
    if (!remind || key.isEmpty())
        return nullptr;
    // One look-up: the slot is made when the key is new, so an unchanged size means it was taken.
    const qsizetype before = keys_.size();
    cRemindRef& slot = keys_[key];
    if (keys_.size() == before)
        return nullptr;
    // Until this assignment the new key maps to a null record; the reference must be used before
    // the hash changes again.
    slot = remind;
    items_.append(remind);
    return remind;
}

cRemindRef cReminds::Item(qsizetype index) const {
    // With three records, positions 1 to 3 pass and 3 reads index 2.
    if (index < 1 || index > items_.size())
        throw std::out_of_range("cReminds::Item: no record at position " + std::to_string(index));
    return items_.at(index - 1);
}

cRemindRef cReminds::Item(const QString& key) const {
    const auto it = keys_.constFind(key);
    if (it == keys_.cend())
        throw std::out_of_range("cReminds::Item: no record under the key " + key.toStdString());
    return it.value();
}

void cReminds::Remove(const QString& key) {
    const auto it = keys_.find(key);
    if (it == keys_.end())
        throw std::out_of_range("cReminds::Remove: no record under the key " + key.toStdString());
    // This copy outlives the erase, which invalidates the iterator.
    const cRemindRef remind = it.value();
    keys_.erase(it);
    // Matches by pointer, so another record with equal fields stays.
    items_.removeOne(remind);
}
