/*
 * Stores reminders in tRemind and reads them back. The reading methods build a select over the
 * same column list and pass it to Query, which runs it and has RecordLoader turn each row into a
 * cRemind. Add works out the days of a series and hands them to AddOnDays, which writes one row
 * per day inside a transaction, linked by a shared GroupID. The other writers are single
 * statements whose affected-row count becomes the bool result. Days and times are compared in SQL
 * in the text form that StoredDay and StoredMinute give, so writes and queries must both go
 * through those helpers.
 */
#include "reminders/clsRemind.h"

#include "reminders/RemindCodes.h"
#include "reminders/SeriesDays.h"
#include "services/ErrorOut.h"
#include "store/Database.h"
#include "store/OfficialDays.h"
#include "store/Period.h"
#include "store/Schema.h"
#include "store/StoredText.h"

#include <QByteArrayView>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {
// The select list of every query that RecordLoader reads. The order is free, because Load finds
// the columns by name, but a column dropped here reads as null there.
const QString kColumns = QStringLiteral(
    "RemindID, GroupID, RemindType, RemindTime, RemindDate, IsShowForm, FormType, RemindText, WorkType, "
    "WorkText, SoundFile, IsTask, pcSound, TypeValue, RemindAssort, IsDoRemind");

// Reads the rows of a reminder query. A row that cannot be read is left out and described in `skipped`,
// so one damaged row never hides the others.
class RecordLoader {
public:
    // The list is borrowed, not owned, and must outlive the loader. Null is allowed: bad rows are
    // then left out without a description.
    explicit RecordLoader(QStringList* skipped) : skipped_(skipped) {}

    // Steps through a bound statement and reads each row by column position, every text converted once
    // from SQLite's own UTF-8. False when a step fails.
    bool Load(sqlite3_stmt* row, cReminds* out) {
        cReminds& result = *out;
        // Every row has the same columns: find them once.
        for (int c = 0; c < kColumnCount; ++c) {
            // -1 marks a column the query did not return. IsNull then reports null, so a missing
            // number or date fails every row, while a missing text merely reads as empty.
            index_[c] = -1;
            for (int i = 0; i < sqlite3_column_count(row); ++i) {
                if (qstricmp(sqlite3_column_name(row, i), kColumnNames[c]) == 0)
                    index_[c] = i;
            }
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(row)) == SQLITE_ROW) {
            std::optional<cRemind> remind = Read(row);
            if (!remind)
                continue;
            // TryAdd refuses a RemindID that is already in the collection, so the first row met is
            // kept. Read has just succeeded, which leaves ok_ true and id_ set, so Fail still
            // records this row.
            if (!result.TryAdd(std::make_shared<cRemind>(std::move(*remind)), RemindKey(id_)))
                Fail(kRemindID, QStringLiteral("重复的提醒编号"));
        }
        // The loop also ends on an error such as a busy database. Rows read before it stay in
        // `out`, and it is Query that throws them away.
        return step == SQLITE_DONE;
    }

private:
    // Positions in index_ and kColumnNames. A new entry must go into both this list and the names
    // at the same place, before kColumnCount.
    enum Column {
        kRemindID,
        kRemindTime,
        kRemindDate,
        kIsShowForm,
        kFormType,
        kIsDoRemind,
        kIsTask,
        kRemindType,
        kRemindText,
        kWorkText,
        kSoundFile,
        kRemindAssort,
        kGroupID,
        kWorkType,
        kPcSound,
        kColumnCount
    };
    static constexpr const char* kColumnNames[kColumnCount] = {
        "RemindID",   "RemindTime",   "RemindDate", "IsShowForm", "FormType",
        "IsDoRemind", "IsTask",       "RemindType", "RemindText", "WorkText",
        "SoundFile",  "RemindAssort", "GroupID",    "WorkType",   "pcSound"};

    bool IsNull(sqlite3_stmt* row, Column c) const {
        return index_[c] < 0 || sqlite3_column_type(row, index_[c]) == SQLITE_NULL;
    }
    // The value's UTF-8 bytes as SQLite holds them; a null view for null.
    QByteArrayView Bytes(sqlite3_stmt* row, Column c) const {
        // The view points into SQLite's own memory and is valid only until the statement is
        // stepped or reset, so it must be turned into a value before the next row.
        return index_[c] < 0 ? QByteArrayView() : ColumnBytes(row, index_[c]);
    }
    // The value as text, the empty text for null.
    QString Text(sqlite3_stmt* row, Column c) const { return ColumnText(Bytes(row, c)); }

    // Reads on after a bad column instead of stopping, since the helpers return a placeholder and
    // clear ok_. The verdict falls once at the end, and the placeholders are dropped with the
    // record.
    std::optional<cRemind> Read(sqlite3_stmt* row) {
        cRemind r;
        ok_ = true;
        // The identifier comes first because Fail quotes id_: read later, a message would name the
        // previous row.
        id_ = Text(row, kRemindID);
        r.RemindID = id_;
        r.RemindTime = Moment(row, kRemindTime);
        r.RemindDate = Moment(row, kRemindDate);
        r.IsShowForm = Number(row, kIsShowForm);
        r.FormType = Number(row, kFormType);
        r.IsDoRemind = Number(row, kIsDoRemind);
        r.IsTask = Number(row, kIsTask);
        r.RemindType = Text(row, kRemindType);
        r.RemindText = Text(row, kRemindText);
        r.WorkText = Text(row, kWorkText);
        r.SoundFile = Text(row, kSoundFile);
        r.RemindAssort = Text(row, kRemindAssort);
        r.GroupID = Text(row, kGroupID);
        // These two are read as text first: null and empty text both fail the conversion.
        r.WorkType = TextNumber(row, kWorkType);
        r.pcSound = TextNumber(row, kPcSound);
        if (!ok_)
            return std::nullopt;
        return r;
    }

    cMoment Moment(sqlite3_stmt* row, Column c) {
        const bool null = IsNull(row, c);
        const QByteArrayView bytes = null ? QByteArrayView() : Bytes(row, c);
        // The stored forms are short and plain ASCII: read them from a copy on the stack, not a new text.
        char16_t wide[32];
        // The size test keeps the copy within `wide`, and the ASCII test makes widening byte by
        // byte correct. A longer value or one with other characters takes the slower path through
        // fromUtf8 below.
        const bool plain = bytes.size() <= qsizetype(std::size(wide)) &&
                           std::all_of(bytes.begin(), bytes.end(),
                                       [](char b) { return static_cast<unsigned char>(b) < 0x80; });
        std::optional<cMoment> moment;
        if (!null && plain) {
            std::copy(bytes.begin(), bytes.end(), wide);
            moment = cMoment::FromText(QStringView(wide, bytes.size()));
        } else if (!null) {
            moment = cMoment::FromText(QString::fromUtf8(bytes));
        }
        if (!moment) {
            Fail(c, null ? QStringLiteral("值为空")
                         : QStringLiteral("“%1”不是日期或时间").arg(QString::fromUtf8(bytes)));
            return cMoment();
        }
        return *moment;
    }

    // For columns where null has to be told apart before any conversion. Null fails the row here;
    // any other value goes the same way as in TextNumber.
    qint16 Number(sqlite3_stmt* row, Column c) {
        if (IsNull(row, c)) {
            Fail(c, QStringLiteral("值为空"));
            return 0;
        }
        return TextNumber(row, c);
    }

    // Whole numbers come as numbers or as plain digits; anything else is read as a number in text form.
    qint16 TextNumber(sqlite3_stmt* row, Column c) {
        // The fast path avoids building a QString. Values it cannot settle, including whole
        // numbers outside the qint16 range, fall through to NumberFromText, which has the last
        // word.
        if (!IsNull(row, c)) {
            const int type = sqlite3_column_type(row, index_[c]);
            std::optional<qint64> whole;
            if (type == SQLITE_INTEGER)
                whole = sqlite3_column_int64(row, index_[c]);
            else if (type == SQLITE_TEXT)
                whole = PlainWhole(Bytes(row, c));
            if (whole && *whole >= std::numeric_limits<qint16>::min() &&
                *whole <= std::numeric_limits<qint16>::max())
                return static_cast<qint16>(*whole);
        }
        return NumberFromText(Text(row, c), c);
    }

    // "123" or "-123", at most five digits; none for anything else.
    static std::optional<qint64> PlainWhole(QByteArrayView bytes) {
        const bool negative = bytes.startsWith('-');
        const QByteArrayView digits = negative ? bytes.sliced(1) : bytes;
        // Five digits are enough for the qint16 range, whose ends are -32768 and 32767. A lone "-"
        // leaves no digits and gives none. "99999" passes here as 99999 and is turned away by the
        // range check in TextNumber.
        if (digits.isEmpty() || digits.size() > 5)
            return std::nullopt;
        qint64 value = 0;
        for (const char d : digits) {
            if (d < '0' || d > '9')
                return std::nullopt;
            // For "-123" the value grows 1, 12, 123 and the sign is applied at the end.
            value = value * 10 + (d - '0');
        }
        return negative ? -value : value;
    }

    qint16 NumberFromText(const QString& text, Column c) {
        const std::optional<qint16> number = StrictInt16(text);
        if (!number) {
            Fail(c,
                 text.isEmpty() ? QStringLiteral("值为空") : QStringLiteral("“%1”不是有效的数字").arg(text));
            return 0;
        }
        return *number;
    }

    void Fail(Column c, const QString& why) {
        // Only the first failure of a row is described, because ok_ is cleared right after. That
        // keeps it to one line per row even when several columns are damaged.
        if (ok_ && skipped_)
            skipped_->append(QStringLiteral("提醒记录 %1 的 %2 无法读取：%3")
                                 .arg(id_, QLatin1String(kColumnNames[c]), why));
        ok_ = false;
    }

    QStringList* skipped_;
    // Result column of each Column entry, filled by Load before the first row is read.
    int index_[kColumnCount] = {};
    QString id_;
    // Set at the start of each Read and cleared by Fail.
    bool ok_ = true;
};

// Runs a select and gives all its readable rows, or none with a description when preparing or
// stepping fails. Unreadable rows are not an error: they only add to `skipped`.
std::optional<cReminds> Query(const QString& statement, const QVariantList& values, QString* error,
                              QStringList* skipped) {
    QString prepareError;
    sqlite3_stmt* rows = PreparedStatement(statement, values, &prepareError);
    if (rows == nullptr) {
        SetError(error, prepareError);
        return std::nullopt;
    }
    cReminds result;
    const bool read = RecordLoader(skipped).Load(rows, &result);
    // The error text is fetched before the reset, while the statement still stands at the failed
    // step.
    if (!read)
        SetError(error, StatementError(rows));
    // Resetting ends the read on success and failure alike; a statement left in mid-step would
    // keep its read lock on the database.
    sqlite3_reset(rows);
    if (!read)
        return std::nullopt;
    return result;
}

} // namespace

std::optional<cReminds> clsRemind::GetByID(const QString& remindID, QString* error,
                                           QStringList* skipped) const {
    return Query(QStringLiteral("select %1 from tRemind where RemindID = ?").arg(kColumns), {remindID}, error,
                 skipped);
}

QString clsRemind::Add(const QString& RemindType, const QTime& RemindTime, const QDate& startDay,
                       qint16 IsShowForm, qint16 FormType, const QString& RemindText, qint16 WorkType,
                       const QString& WorkText, const QString& SoundFile, qint16 IsTask,
                       const QString& pcSound, qint16 TypeValue, const QString& RemindAssort,
                       QString* error) {
    if (!startDay.isValid()) {
        SetError(error, QStringLiteral("提醒的日期或时间无效。"));
        return QString();
    }
    // A workday series and one that skips the official days off have their days from the arrangements.
    QString daysError;
    // The type is normalized first so that the days are worked out from the same text that
    // AddOnDays will store.
    const QList<QDate> days = RemindSeriesDays(NormalizedRemindType(RemindType), startDay, &daysError);
    // No days has two causes: with a description in daysError the calculation failed, without one
    // every day of the series was skipped as an official day off.
    if (days.isEmpty()) {
        SetError(error, daysError.isEmpty()
                            ? QStringLiteral("这个系列的每一天都是法定节假日，没有可以提醒的日子。")
                            : daysError);
        return QString();
    }
    return AddOnDays(RemindType, RemindTime, days, IsShowForm, FormType, RemindText, WorkType, WorkText,
                     SoundFile, IsTask, pcSound, TypeValue, RemindAssort, error);
}

QString clsRemind::AddOnDays(const QString& RemindType, const QTime& RemindTime, const QList<QDate>& days,
                             qint16 IsShowForm, qint16 FormType, const QString& RemindText, qint16 WorkType,
                             const QString& WorkText, const QString& SoundFile, qint16 IsTask,
                             const QString& pcSound, qint16 TypeValue, const QString& RemindAssort,
                             QString* error) {
    // Every day is checked before anything is written, even for a single-row type that will use
    // only the first.
    const bool daysValid = !days.isEmpty() && std::all_of(days.begin(), days.end(),
                                                          [](const QDate& day) { return day.isValid(); });
    if (!RemindTime.isValid() || !daysValid) {
        SetError(error, QStringLiteral("提醒的日期或时间无效。"));
        return QString();
    }
    const QString type = NormalizedRemindType(RemindType);
    const QChar kind = RemindKindOf(type);
    const bool single = kind == QChar(RemindKind::Once) || kind == QChar(RemindKind::AtStartup);
    // A once or start-up type takes the first day and ignores the rest; any other kind gets one
    // row per day.
    const int rows = single ? 1 : int(days.size());
    // Another Quillon (a second start, a command line) may take an identifier between the reading of the
    // largest stored one and the insert: the whole series is then tried again with the next ones.
    for (int attempt = 0;; ++attempt) {
        QString idError;
        // All identifiers are fetched up front, one per row and in the order of `days`. If they
        // were 41, 42 and 43, the three rows would all carry GroupID 41 and the method would
        // return 41.
        const QStringList ids =
            GetNewRowIDs(QStringLiteral("tRemind"), QStringLiteral("RemindID"), rows, &idError);
        if (ids.isEmpty()) {
            SetError(error, idError);
            return QString();
        }
        const QString& firstID = ids.constFirst();
        // The empty GroupID marks a row that belongs to no series; Update and DelGroupID rely on
        // this and refuse to match on it.
        const QString groupID = single ? QString() : firstID;

        // Opened anew for each attempt. Any way out of the loop body without Commit rolls the
        // attempt back, so no rows of a failed try remain.
        Transaction transaction;
        if (!transaction.IsOpen()) {
            SetError(error, ErrorText(gConn().lastError()));
            return QString();
        }
        // The values every row shares are bound once; each row binds only its identifier and its day.
        static const QString statement = QStringLiteral(
            "insert into tRemind (RemindID, GroupID, RemindType, RemindTime, RemindDate, IsShowForm, "
            "FormType, RemindText, WorkType, WorkText, SoundFile, IsTask, pcSound, TypeValue, RemindAssort, "
            "UID) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // SQLite counts parameters from 1: RemindID is the first and RemindDate the fifth in the
        // insert above. Reordering its columns means changing these two as well.
        constexpr int kIdValue = 1;
        constexpr int kDayValue = 5;
        QString statementError;
        // Binds the complete first row. The UID is among the values not bound again, so all rows
        // of the series share the one made here, and a retry makes a new one.
        sqlite3_stmt* insert =
            PreparedStatement(statement,
                              {firstID, groupID, type, StoredMinute(RemindTime), StoredDay(days.constFirst()),
                               IsShowForm, FormType, RemindText, WorkType, WorkText, SoundFile, IsTask,
                               pcSound, TypeValue, RemindAssort, NewCalendarUid()},
                              &statementError);
        if (insert == nullptr) {
            SetError(error, statementError);
            return QString();
        }
        bool retry = false;
        for (int i = 0; i < rows; ++i) {
            // Row 0 was bound by PreparedStatement. Later rows replace only two values, since
            // sqlite3_reset keeps the other bindings.
            const bool bound = i == 0 || (BindStatementValue(insert, kIdValue, ids.at(i)) &&
                                          BindStatementValue(insert, kDayValue, StoredDay(days.at(i))));
            if (!bound || sqlite3_step(insert) != SQLITE_DONE) {
                const QString failed = StatementError(insert);
                sqlite3_reset(insert);
                // Only a taken identifier is worth another try, so the table is asked whether the
                // row's identifier now exists; any other failure is final. Attempts count from 0,
                // so there are at most kNewIDRetries + 1 tries.
                retry = bound && attempt < kNewIDRetries &&
                        RowIDExists(QStringLiteral("tRemind"), QStringLiteral("RemindID"), ids.at(i));
                if (!retry) {
                    SetError(error, failed);
                    return QString(); // the transaction rolls back: no part of the series stays
                }
                break;
            }
            // A statement must be reset before it can be bound again, and before the commit it
            // must not be left in mid-step.
            sqlite3_reset(insert);
        }
        if (retry)
            continue; // rolled back as the transaction goes out of scope
        if (!transaction.Commit()) {
            SetError(error, ErrorText(gConn().lastError()));
            return QString();
        }
        return firstID;
    }
}

bool clsRemind::Update(const QString& RemindID, const QString& RemindType, const QTime& RemindTime,
                       const QDate& day, qint16 IsShowForm, qint16 FormType, const QString& RemindText,
                       qint16 WorkType, const QString& WorkText, const QString& SoundFile, qint16 IsTask,
                       const QString& pcSound, qint16 TypeValue, const QString& RemindAssort,
                       const QString& GroupID, bool wholeSeries) {
    if (!RemindTime.isValid())
        return false;
    const QString set = QStringLiteral(
        "update tRemind set GroupID = ?, RemindType = ?, RemindTime = ?, IsShowForm = ?, FormType = ?, "
        "RemindText = ?, WorkType = ?, WorkText = ?, SoundFile = ?, IsTask = ?, pcSound = ?, TypeValue = ?, "
        "RemindAssort = ?");
    // In the order of the placeholders in `set`. The values for the where clause are appended
    // after them, so the two lists must change together.
    QVariantList values = {GroupID,
                           NormalizedRemindType(RemindType),
                           StoredMinute(RemindTime),
                           IsShowForm,
                           FormType,
                           RemindText,
                           WorkType,
                           WorkText,
                           SoundFile,
                           IsTask,
                           pcSound,
                           TypeValue,
                           RemindAssort};
    // The day is neither checked nor written on this path, so each row of the series keeps its
    // own. With an empty GroupID control falls through to the single-row update.
    if (wholeSeries && !GroupID.isEmpty()) {
        values.append(GroupID);
        return Execute(set + QStringLiteral(" where GroupID = ?"), values) >= 0;
    }
    if (!day.isValid())
        return false;
    // RemindDate stands before RemindID in the text appended below, so the day has to be appended
    // first.
    values.append(StoredDay(day));
    values.append(RemindID);
    // Zero changed rows still counts as success: an unknown RemindID gives true.
    return Execute(set + QStringLiteral(", RemindDate = ? where RemindID = ?"), values) >= 0;
}

bool clsRemind::Del(const QString& remindID) {
    // Unlike Update, this needs at least one affected row, so an unknown identifier gives false
    // just as an error does.
    return Execute(QStringLiteral("delete from tRemind where RemindID = ?"), {remindID}) > 0;
}

bool clsRemind::DelGroupID(const QString& groupID, const std::optional<QDate>& firstDay) {
    // Once and start-up rows are stored with an empty GroupID, so without this check an empty
    // argument would delete them all.
    if (groupID.isEmpty())
        return false;
    // The first day itself is deleted too. The comparison is between stored texts and holds as
    // long as StoredDay's form sorts in date order.
    if (firstDay)
        return Execute(QStringLiteral("delete from tRemind where GroupID = ? and RemindDate >= ?"),
                       {groupID, StoredDay(*firstDay)}) > 0;
    return Execute(QStringLiteral("delete from tRemind where GroupID = ?"), {groupID}) > 0;
}

std::optional<cReminds> clsRemind::GetTheseRemind(const QDate& day, PeriodKind period, QString* error,
                                                  QStringList* skipped) const {
    if (!day.isValid()) {
        SetError(error, QStringLiteral("查询的日期无效。"));
        return std::nullopt;
    }
    // Checked before PeriodOf is called, so a year or a number cast to PeriodKind ends here with a
    // description.
    if (period != PeriodKind::Day && period != PeriodKind::Week && period != PeriodKind::Month) {
        SetError(error, QStringLiteral("无效的查询时段 %1（只能是 1 日、2 周、3 月）。").arg(int(period)));
        return std::nullopt;
    }
    // The period is half open, with `next` the first day after it. For a Wednesday the 10th, the
    // week runs from Sunday the 7th up to but not including Sunday the 14th.
    const DatePeriod days = PeriodOf(day, period);
    const QDate& first = days.first;
    const QDate& next = days.next;
    // Each of the three alternatives can be served by an index of its own: the type index for the
    // until-dated "D" rows and the start-up rows, the day index for the period. Kind letters are judged in
    // upper case, so both spellings are asked for.
    static const QString statement =
        QStringLiteral(
            "select %1 from tRemind where "
            "(RemindType in ('D', 'd') and RemindDate >= ?) "
            "or (RemindDate >= ? and RemindDate < ? and (TypeValue = 0 or TypeValue is null or TypeValue = "
            "'')) "
            "or (RemindType >= 'A' and RemindType < 'B') or (RemindType >= 'a' and RemindType < 'b') "
            "order by RemindTime")
            .arg(kColumns);
    // The first value is the asked day, not the start of the period: a "D" row dated earlier in
    // the same week comes back only if it meets the TypeValue condition of the second alternative.
    // A row that meets several alternatives is still returned once.
    return Query(statement, {StoredDay(day), StoredDay(first), StoredDay(next)}, error, skipped);
}

// The state is stored as given, without a range check, and an unknown RemindID still gives true.
bool clsRemind::SetIsDoRemind(const QString& remindID, qint16 state) {
    return Execute(QStringLiteral("update tRemind set IsDoRemind = ? where RemindID = ?"),
                   {state, remindID}) >= 0;
}

std::optional<cReminds> clsRemind::GetNoRemind(const QDateTime& now, QStringList* skipped) const {
    if (!now.isValid())
        return std::nullopt;
    const QString today = StoredDay(now.date());
    // A reminder in the current minute is not yet missed. At 09:30:45 the bound is 09:30, so one
    // set for 09:29 is returned and one for 09:30 is not.
    const QString minute = StoredMinute(now.time());
    static const QString statement = QStringLiteral("select %1 from tRemind where IsDoRemind = 0 and "
                                                    "(RemindDate < ? or (RemindDate = ? and RemindTime < ?))")
                                         .arg(kColumns);
    // The error description is dropped here: a caller gets the same empty result for a failed
    // query as for no missed reminders. When every matching row was unreadable, the result is also
    // none, and only `skipped` tells.
    std::optional<cReminds> result = Query(statement, {today, today, minute}, nullptr, skipped);
    if (!result || result->Count() == 0)
        return std::nullopt;
    return result;
}

std::optional<cReminds> GetMissedReminds(const QDateTime& now, QStringList* skipped) {
    return clsRemind().GetNoRemind(now, skipped);
}
