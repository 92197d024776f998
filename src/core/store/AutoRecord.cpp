#include "store/AutoRecord.h"

std::optional<RecordSet> cAutoRecord::GetRecord(const QString& code) const {
    // The row id gives the order of remembering, so the first values stay on top.
    return Select(QStringLiteral("select RecordValue from AutoRecord where RecordCode = ? order by rowid"),
                  {code.toLower()});
}

QStringList cAutoRecord::GetRecordValues(const QString& code) const {
    QStringList values;
    if (const std::optional<RecordSet> set = GetRecord(code)) {
        for (const QSqlRecord& row : set->rows)
            values.append(NullToText(row.value(0)));
    }
    return values;
}

void cAutoRecord::DoAutoRecord(const QString& code, const QString& value) const {
    // "or ignore" covers the key over both columns and the check against blank values.
    Execute(QStringLiteral("insert or ignore into AutoRecord (RecordCode, RecordValue) values (?, ?)"),
            {code.toLower(), value});
}

bool cAutoRecord::DelRecord(const QString& code, const QString& value) const {
    return Execute(QStringLiteral("delete from AutoRecord where RecordCode = ? and RecordValue = ?"),
                   {code.toLower(), value}) >= 0;
}
