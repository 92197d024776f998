#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

// The ordered collection behind the record lists (tasks, notes): records keep the order in which they
// were added, are numbered from 1, and may carry a text key. The collection owns its records; a record
// taken out of it is shared, not copied, so every holder sees the same record.
template <class T> class RecordCollection {
public:
    using Ptr = std::shared_ptr<T>;
    using const_iterator = typename QList<Ptr>::const_iterator;

    // Appends the record under `key` (the empty text means no key) and returns it.
    // Returns nullptr and adds nothing when the record is null or the key is already in use.
    Ptr Add(Ptr record, const QString& key = QString()) {
        if (!record || (!key.isEmpty() && byKey_.contains(key)))
            return nullptr;
        records_.append(record);
        keys_.append(key);
        if (!key.isEmpty())
            byKey_.insert(key, record);
        return record;
    }

    // The record at a position from 1 to Count(), or nullptr outside that range.
    Ptr Item(qsizetype index) const {
        if (index < 1 || index > records_.size())
            return nullptr;
        return records_.at(index - 1);
    }
    // The record under a key, or nullptr.
    Ptr Item(const QString& key) const { return byKey_.value(key); }

    qsizetype Count() const { return records_.size(); }
    bool IsEmpty() const { return records_.isEmpty(); }

    // Takes the record at a position (from 1) out. False when there is none.
    bool Remove(qsizetype index) {
        if (index < 1 || index > records_.size())
            return false;
        const QString key = keys_.takeAt(index - 1);
        records_.removeAt(index - 1);
        if (!key.isEmpty())
            byKey_.remove(key);
        return true;
    }
    // Takes the record under a key out. False when there is none.
    bool Remove(const QString& key) {
        if (key.isEmpty())
            return false;
        const qsizetype index = keys_.indexOf(key);
        return index >= 0 && Remove(index + 1);
    }

    // Takes every record out.
    void Clear() {
        records_.clear();
        keys_.clear();
        byKey_.clear();
    }

    // Walks the records in order (range-for).
    const_iterator begin() const { return records_.cbegin(); }
    const_iterator end() const { return records_.cend(); }

private:
    QList<Ptr> records_;
    QList<QString> keys_;
    QHash<QString, Ptr> byKey_;
};
