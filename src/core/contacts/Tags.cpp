#include "contacts/Tags.h"

#include "services/ErrorOut.h"
#include "store/StoredText.h"

#include <QStringList>

std::optional<QString> CountTags(const QString& tagText, bool countExisting, QString* error) {
    const QString text = TrimOrdinarySpaces(tagText);
    if (text.isEmpty())
        return QString();
    QStringList tags;
    for (const QString& piece : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!CountTag(piece, countExisting, error))
            return std::nullopt;
        tags.append(piece);
    }
    return tags.join(QLatin1Char(' '));
}

bool CountTag(const QString& tagName, bool countExisting, QString* error) {
    // One statement: add the tag with 1, or on the known name add 1 when counting existing tags.
    // "where ?" keeps a known tag as it is when the flag is cleared.
    QSqlError sqlError;
    const int rows = Execute(QStringLiteral("insert into bus_tag (tag_name, tag_count) values (?, 1) "
                                            "on conflict (tag_name) do update set tag_count = tag_count + 1 "
                                            "where ?"),
                             {tagName, countExisting ? 1 : 0}, &sqlError);
    if (rows < 0) {
        SetError(error, ErrorText(sqlError));
        return false;
    }
    return true;
}

std::optional<RecordSet> GetTags() {
    return GetRecordSet(QStringLiteral("select tag_id, tag_name, tag_count from bus_tag "
                                       "order by tag_count desc, tag_id"));
}
