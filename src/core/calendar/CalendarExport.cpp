/*
 * Turns the stored reminders, tasks and holidays into one iCalendar text with libical and sends it
 * to a byte array, a file or standard output. ExportCalendarFile calls ExportCalendarBytes, which
 * reads the database, has the holiday events written first and hands them with the rows to
 * CalendarWriter. The writer groups reminder rows by UID, finds the rule that fits each group, and
 * writes one main VEVENT with its exceptions, followed by a VEVENT for each row whose values
 * differ. What iCalendar cannot express goes into X-QUILLON properties. One reading of the clock
 * stamps every entry of an export.
 */
#include "calendar/CalendarExport.h"

#include "calendar/Ical.h"
#include "reminders/RemindCodes.h"
#include "services/Clock.h"
#include "services/ErrorOut.h"
#include "store/AtomicFile.h"
#include "store/Period.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <QUrl>

#include <cstdlib>
#include <vector>

namespace {
// Everything a row of a series may hold apart from its identifiers, its day and its done mark. Rows that
// differ from their series in any of these were changed one by one.
struct Values {
    // ValuesOf fills these fields by position, so their order here must match its list. A field
    // added here also takes part in the comparison that decides which rows need an event of their
    // own.
    QString type;
    QTime time;
    qint16 isShowForm = 1;
    qint16 formType = 1;
    QString text;
    qint16 workType = 0;
    QString workText;
    QString sound;
    qint16 isTask = 0;
    QString pcSound;
    // Unset and 0 are different values here, and AddValues writes them differently.
    std::optional<qint16> typeValue;
    QString assort;

    bool operator==(const Values&) const = default;
    // Puts the other's time into a copy and compares the whole, so a field added later is covered
    // without a change here. WriteSeries uses it for extra dates, whose RDATE already carries the
    // row's own time.
    bool SameBesidesTime(const Values& other) const {
        Values a = *this;
        a.time = other.time;
        return a == other;
    }
};

Values ValuesOf(const CalendarRemindRow& r) {
    return {r.RemindType, r.RemindTime, r.IsShowForm, r.FormType, r.RemindText, r.WorkType,
            r.WorkText,   r.SoundFile,  r.IsTask,     r.pcSound,  r.TypeValue,  r.RemindAssort};
}

// Only these kinds are written as an RRULE. A series of another kind, such as workdays, becomes a
// start on its first row and an RDATE for each further row.
bool IsRecurringKind(QChar kind) {
    return kind == QChar(RemindKind::Daily) || kind == QChar(RemindKind::Weekly) ||
           kind == QChar(RemindKind::Monthly) || kind == QChar(RemindKind::Yearly);
}

const char* FrequencyName(QChar kind) {
    switch (kind.unicode()) {
    case RemindKind::Daily:
        return "DAILY";
    case RemindKind::Weekly:
        return "WEEKLY";
    case RemindKind::Monthly:
        return "MONTHLY";
    // Yearly falls here. WriteSeries calls this only for kinds that IsRecurringKind accepts, so no
    // other kind arrives.
    default:
        return "YEARLY";
    }
}

// The key an instance's done mark is listed under: its start in local wall time.
QString InstanceKey(const QDate& day, const QTime& time) {
    // Seconds are dropped: 5 March 2024 at 08:30 gives "20240305T0830".
    return day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') +
           time.toString(QStringLiteral("HHmm"));
}

QString StyleName(qint16 formType) {
    switch (formType) {
    case 1:
        return QStringLiteral("PLAIN");
    case 2:
        return QStringLiteral("PICTURE");
    case 3:
        return QStringLiteral("DRAWN");
    default:
        // A number without a name is written as digits, so the value is not lost.
        return QString::number(formType);
    }
}

QString ActionName(qint16 workType) {
    // Takes the key of the first table entry with this value; a value the table lacks is written
    // as its number.
    for (const WorkTypeEntry& entry : WorkTypeEntries()) {
        if (entry.value == workType)
            return entry.key;
    }
    return QString::number(workType);
}

// The days of a series that its rule gives from `anchor`.
QList<QDate> RuleDays(QChar kind, const QDate& anchor, int count) {
    QList<QDate> days;
    days.reserve(count);
    // Each day is worked out from the anchor and not from the day before it, so a day shortened by
    // one month cannot shift those after it.
    for (int i = 0; i < count; ++i)
        days.append(SeriesDay(kind, anchor, i));
    return days;
}

// The first day of the rule that explains most of the rows. It is the series' first row when that row
// is still there and unmoved; otherwise it is searched back from the earliest row, which may have lost
// its predecessors (deleted one by one) or sit on a month's last day in place of a later day.
QDate FindAnchor(QChar kind, int count, const QList<const CalendarRemindRow*>& rows, const QString& groupID) {
    // `rows` must be sorted by date and not be empty, because the first row is taken as the
    // earliest. A candidate's score is the number of distinct row days its rule reaches, and a
    // full score means that no row lies off the rule. Days the rule gives without a row do not
    // lower the score; WriteSeries excludes them one by one.
    QSet<QDate> present;
    for (const CalendarRemindRow* row : rows)
        present.insert(row->RemindDate);
    const auto score = [&](const QDate& anchor) {
        int matched = 0;
        // Two steps of a rule may give the same day, which must count once, or the score could
        // pass `wanted` and the test for equality would fail.
        QSet<QDate> seen;
        for (const QDate& day : RuleDays(kind, anchor, count)) {
            if (present.contains(day) && !seen.contains(day)) {
                seen.insert(day);
                ++matched;
            }
        }
        return matched;
    };
    // Counts distinct days and not rows, since two rows on one day can match only one day of the
    // rule.
    const qsizetype wanted = present.size();
    // The row whose own identifier is the group's is tried first. It is taken only with a full
    // score: if that row was moved, its date would give a rule that the other rows do not follow.
    for (const CalendarRemindRow* row : rows) {
        if (row->RemindID == groupID && score(row->RemindDate) == wanted)
            return row->RemindDate;
    }
    const QDate earliest = rows.constFirst()->RemindDate;
    QDate best = earliest;
    int bestScore = -1;
    const bool monthEnd = earliest.day() == earliest.daysInMonth();
    const bool monthly = kind == QChar(RemindKind::Monthly) || kind == QChar(RemindKind::Yearly);
    // Steps back one period at a time, up to count - 1, beyond which the rule would no longer
    // reach the earliest row. Take five daily rows with the first deleted: k = 0 already matches
    // all four that are left, so the rule starts on the second day, and its fifth day, which has
    // no row, becomes an EXDATE.
    for (int k = 0; k < count; ++k) {
        const QDate base = k == 0 ? earliest : SeriesDay(kind, earliest, -k);
        QList<QDate> candidates = {base};
        // A row on a month's last day may stand for a later day that the month lacks. With rows on
        // 30 April and 31 May, stepping back to March also tries 31 March, whose rule can reach
        // both, while one from the 30th misses 31 May.
        if (monthly && monthEnd) {
            for (int day = base.day() + 1; day <= base.daysInMonth(); ++day)
                candidates.append(QDate(base.year(), base.month(), day));
        }
        for (const QDate& candidate : candidates) {
            const int s = score(candidate);
            // Strictly greater, so among equal scores the start nearest the earliest row wins, and
            // within a month the smallest day.
            if (s > bestScore) {
                bestScore = s;
                best = candidate;
            }
            // Nothing can beat a full score. Stopping here also saves work: a daily series of 999
            // would otherwise compute 999 times 999 days.
            if (s == wanted)
                return best;
        }
    }
    return best;
}

class CalendarWriter {
public:
    // The writer keeps references to `rows` and `holidayEvents`, so both must outlive it. When
    // `holidayEvents` is left out, its empty default lasts only to the end of the expression that
    // creates the writer, so such a writer must be used within that expression, as
    // CountCalendarEntries does.
    CalendarWriter(const CalendarRows& rows, const QString& zoneId, const QDateTime& stamp,
                   const QByteArray& holidayEvents = {})
        : rows_(rows), holidayEvents_(holidayEvents), location_(zoneId), zone_(BuiltinZone(zoneId)) {
        const QDateTime utc = stamp.toUTC();
        stamp_ = IcalDateTime(utc.date(), utc.time());
        // The UTC zone makes libical write the time with a trailing Z; without it the stamp would
        // read as floating local time.
        stamp_.zone = icaltimezone_get_utc_timezone();
    }

    // Each entry is written out by libical on its own and freed at once, so a hundred thousand rows never
    // stand in memory as components, and libical's buffer never grows past one entry.
    QByteArray Write() {
        IcalComponentPtr calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
        icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Quillon//Quillon//ZH"));
        icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
        // Only reminders have times that refer to a zone. Tasks and holidays are written as whole
        // dates, so a calendar without reminders needs no VTIMEZONE.
        if (zone_ != nullptr && !rows_.reminds.isEmpty()) {
            IcalComponentPtr vtimezone = PlainVTimezone(zone_, location_);
            if (vtimezone)
                AddChild(calendar.get(), std::move(vtimezone));
        }
        const QByteArray shell = IcalBytes(calendar.get());
        // The calendar is written out with its header only and cut before its closing line. The
        // entries go into the gap, and the closing line is put back after them.
        const qsizetype end = shell.lastIndexOf("END:VCALENDAR");
        QByteArray out = shell.left(end);
        // An estimate of the room each row takes. It only spares reallocations; a longer text
        // still fits.
        out.reserve(shell.size() + qsizetype(rows_.reminds.size()) * 400 +
                    qsizetype(rows_.tasks.size()) * 400);
        for (const QList<const CalendarRemindRow*>& series : Series())
            WriteSeries(&out, series);
        for (const CalendarTaskRow& task : rows_.tasks)
            out += IcalBytes(Todo(task).get());
        out += holidayEvents_;
        out += shell.mid(end);
        return out;
    }

    // The rows of each UID, in the order they were read; rows without one are grouped by their series.
    QList<QList<const CalendarRemindRow*>> Series() const {
        // Maps each UID to its place in `series`, which keeps the order of reading that a hash
        // alone would lose. The pointers stored lead into rows_.reminds, so the lists are valid
        // only as long as those rows are neither moved nor changed.
        QHash<QString, qsizetype> index;
        QList<QList<const CalendarRemindRow*>> series;
        for (const CalendarRemindRow& row : rows_.reminds) {
            const QString key = UidOf(row);
            const auto found = index.constFind(key);
            if (found == index.constEnd()) {
                // The size before the append is the place the new group is about to take.
                index.insert(key, series.size());
                series.append({&row});
            } else {
                series[*found].append(&row);
            }
        }
        return series;
    }

private:
    // A row written before rows had UIDs is known by its series, or by itself.
    static QString UidOf(const CalendarRemindRow& row) {
        if (!row.UID.isEmpty())
            return row.UID;
        // The group comes before the row's own identifier, so that all rows of an old series share
        // one UID and become one event.
        return (row.GroupID.isEmpty() ? row.RemindID : row.GroupID) + QStringLiteral("@quillon");
    }

    // A moment of a reminder: in the local zone when libical knows it, else floating local time.
    icalproperty* Zoned(icalproperty* property) const {
        // Returns the property it was given, so a call can wrap the creation of one. The TZID is
        // the same location_ that Write gives the VTIMEZONE; the two must agree, or a reader
        // cannot find the zone's rules.
        if (zone_ != nullptr)
            icalproperty_add_parameter(property, icalparameter_new_tzid(location_.toUtf8().constData()));
        return property;
    }

    // Also used for overrides, which share the series' UID and so carry the same sequence and
    // modification time as the main event. An entry without a stored version gets only its UID and
    // the stamp.
    void AddStamp(icalcomponent* component, const QString& uid) const {
        icalcomponent_add_property(component, icalproperty_new_uid(uid.toUtf8().constData()));
        icalcomponent_add_property(component, icalproperty_new_dtstamp(stamp_));
        const auto version = rows_.versions.constFind(uid);
        if (version != rows_.versions.constEnd()) {
            if (version->sequence > 0)
                icalcomponent_add_property(component, icalproperty_new_sequence(version->sequence));
            if (!version->lastModified.isEmpty()) {
                const icaltimetype modified =
                    icaltime_from_string(version->lastModified.toUtf8().constData());
                // libical gives a null time for text it cannot parse; the property is then left
                // out instead of being written without a meaning.
                if (!icaltime_is_null_time(modified))
                    icalcomponent_add_property(component, icalproperty_new_lastmodified(modified));
            }
        }
    }

    // What every VEVENT of a reminder says: the text, the category, the alarms and our own words.
    void AddValues(icalcomponent* event, const Values& v) const {
        icalcomponent_add_property(event, icalproperty_new_summary(v.text.toUtf8().constData()));
        if (!v.assort.isEmpty())
            icalcomponent_add_property(event, icalproperty_new_categories(v.assort.toUtf8().constData()));
        if (IsStartupRemind(v.type))
            icalcomponent_add_property(event, NewXProperty("X-QUILLON-TRIGGER", QStringLiteral("STARTUP")));
        // Percent-encoded: a once reminder's type begins with a space, which a property value would lose.
        icalcomponent_add_property(
            event, NewXProperty("X-QUILLON-TYPE", QString::fromLatin1(QUrl::toPercentEncoding(v.type))));
        // The days of these series follow the official arrangements, which other calendars do not know:
        // they are written out (RDATE, EXDATE), and this says why they are where they are.
        if (RemindKindOf(v.type) == QChar(RemindKind::Workday))
            icalcomponent_add_property(event,
                                       NewXProperty("X-QUILLON-OFFICIAL-DAYS", QStringLiteral("WORKDAYS")));
        else if (SkipsHolidays(v.type))
            icalcomponent_add_property(
                event, NewXProperty("X-QUILLON-OFFICIAL-DAYS", QStringLiteral("SKIP-HOLIDAYS")));
        // Usual values are left out here and in the checks below, so a missing property means the
        // default: 1 for the popup, "0" for the tone, and 0 for the task flag and the type value.
        if (v.isShowForm != 1)
            icalcomponent_add_property(event, NewXProperty("X-QUILLON-POPUP", QString::number(v.isShowForm)));
        icalcomponent_add_property(event, NewXProperty("X-QUILLON-STYLE", StyleName(v.formType)));
        if (v.pcSound != QLatin1String("0"))
            icalcomponent_add_property(event, NewXProperty("X-QUILLON-TONE", v.pcSound));
        // Action and text share one property: the action's name, a colon, then the text. Text
        // without an action is still written, so it is not lost.
        if (v.workType != 0 || !v.workText.isEmpty())
            icalcomponent_add_property(
                event,
                NewXProperty("X-QUILLON-ACTION", ActionName(v.workType) + QLatin1Char(':') + v.workText));
        if (v.isTask != 0)
            icalcomponent_add_property(event, NewXProperty("X-QUILLON-ISTASK", QString::number(v.isTask)));
        // EMPTY marks an unset value. Leaving the property out already means 0, so without this
        // word the two could not be told apart.
        if (!v.typeValue)
            icalcomponent_add_property(event, NewXProperty("X-QUILLON-TYPEVALUE", QStringLiteral("EMPTY")));
        else if (*v.typeValue != 0)
            icalcomponent_add_property(event,
                                       NewXProperty("X-QUILLON-TYPEVALUE", QString::number(*v.typeValue)));

        // With a null time libical writes the trigger as a duration, and a duration of zero rings
        // at the event's start. As it is relative, the same alarm fits every instance of the
        // series.
        icaltriggertype atStart{};
        atStart.time = icaltime_null_time();
        atStart.duration = icaldurationtype_from_int(0);
        IcalComponentPtr display(icalcomponent_new(ICAL_VALARM_COMPONENT));
        icalcomponent_add_property(display.get(), icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(display.get(), icalproperty_new_trigger(atStart));
        // A display alarm must have a description, so a reminder without text gets a fixed one.
        const QString description = v.text.isEmpty() ? QStringLiteral("Quillon") : v.text;
        icalcomponent_add_property(display.get(),
                                   icalproperty_new_description(description.toUtf8().constData()));
        AddChild(event, std::move(display));
        // The sound is a second alarm at the same moment, pointing to the local file by URL, so
        // the display alarm stays complete without it.
        if (!v.sound.isEmpty()) {
            IcalComponentPtr audio(icalcomponent_new(ICAL_VALARM_COMPONENT));
            icalcomponent_add_property(audio.get(), icalproperty_new_action(ICAL_ACTION_AUDIO));
            icalcomponent_add_property(audio.get(), icalproperty_new_trigger(atStart));
            const QByteArray url = QUrl::fromLocalFile(v.sound).toEncoded();
            icalattach* attach = icalattach_new_from_url(url.constData());
            icalcomponent_add_property(audio.get(), icalproperty_new_attach(attach));
            // The property holds its own reference to the attachment; this gives up ours, without
            // which each exported sound would leak one.
            icalattach_unref(attach);
            AddChild(event, std::move(audio));
        }
    }

    static void AddMarks(icalcomponent* event, const QStringList& done, const QStringList& acknowledged) {
        if (!done.isEmpty())
            icalcomponent_add_property(event, NewXProperty("X-QUILLON-DONE", done.join(QLatin1Char(','))));
        if (!acknowledged.isEmpty())
            icalcomponent_add_property(
                event, NewXProperty("X-QUILLON-ACKNOWLEDGED", acknowledged.join(QLatin1Char(','))));
    }

    // 1 lists the instance as done and -1 as acknowledged; any other state is listed nowhere. The
    // key is made from the row's own day and time, so a moved row is listed under where it now is.
    static void Mark(const CalendarRemindRow& row, QStringList* done, QStringList* acknowledged) {
        if (row.IsDoRemind == 1)
            done->append(InstanceKey(row.RemindDate, row.RemindTime));
        else if (row.IsDoRemind == -1)
            acknowledged->append(InstanceKey(row.RemindDate, row.RemindTime));
    }

    // Takes the list by value because it sorts it. The work runs in order: find the values most
    // rows share, fit a rule, sort the rows into rule days, missing days and extra dates, then
    // write the main event and the overrides.
    void WriteSeries(QByteArray* out, QList<const CalendarRemindRow*> rows) const {
        // FindAnchor relies on this order, and `anchor` takes the first row's date when there is
        // no rule. The sort is stable, so rows of the same moment keep the order they were read
        // in.
        std::stable_sort(
            rows.begin(), rows.end(), [](const CalendarRemindRow* a, const CalendarRemindRow* b) {
                return std::tie(a->RemindDate, a->RemindTime) < std::tie(b->RemindDate, b->RemindTime);
            });
        const QString uid = UidOf(*rows.constFirst());
        // The series' own values are those most of its rows hold; the others were changed one by one.
        QList<std::pair<Values, int>> tally;
        for (const CalendarRemindRow* row : rows) {
            const Values v = ValuesOf(*row);
            const auto found = std::find_if(tally.begin(), tally.end(),
                                            [&v](const auto& entry) { return entry.first == v; });
            if (found == tally.end())
                tally.append({v, 1});
            else
                ++found->second;
        }
        // On a tie max_element returns the first entry, so the values that appear earliest in the
        // series win. With two rows of one text and then two of another, the first text becomes
        // the master and the later two rows become overrides.
        const Values master =
            std::max_element(tally.cbegin(), tally.cend(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->first;

        const QChar kind = RemindKindOf(master.type);
        const QString groupID = rows.constFirst()->GroupID;
        // A row without a group stands alone even if its type names a repeating kind, so it gets
        // no rule that would invent further days.
        const bool recurring = IsRecurringKind(kind) && !groupID.isEmpty();
        // The count comes from the type and not from the rows left, since deleted rows are
        // excluded below. It stays within 1 to 999, which also bounds the search in FindAnchor;
        // rows beyond the rule's reach become extra dates.
        const int count = recurring ? std::clamp(RemindCountOf(master.type), 1, 999) : 1;
        const QDate anchor =
            recurring ? FindAnchor(kind, count, rows, groupID) : rows.constFirst()->RemindDate;
        const QList<QDate> ruleDays = recurring ? RuleDays(kind, anchor, count) : QList<QDate>{anchor};

        // Each rule day takes the first unmatched row of that day; rows left over are extra dates.
        QHash<QDate, QList<const CalendarRemindRow*>> byDay;
        for (const CalendarRemindRow* row : rows)
            byDay[row->RemindDate].append(row);
        QList<std::pair<QDate, const CalendarRemindRow*>> onRule; // a rule day and its row
        QList<QDate> missing;
        QSet<QDate> ruleSeen;
        // With rule days Monday to Wednesday and rows on Monday, Monday and Wednesday, the first
        // Monday row and the Wednesday row are on the rule, Tuesday is missing and the second
        // Monday row is extra.
        for (const QDate& day : ruleDays) {
            auto found = byDay.find(day);
            // A day the rule gives twice may take only one row, and must not be reported missing
            // the second time.
            if (ruleSeen.contains(day))
                continue;
            ruleSeen.insert(day);
            if (found == byDay.end() || found->isEmpty()) {
                missing.append(day);
                continue;
            }
            onRule.append({day, found->takeFirst()});
        }
        // What the rule days did not take is still in byDay. Going through `rows` again instead of
        // the hash keeps the extras in date order.
        QList<const CalendarRemindRow*> extra;
        for (const CalendarRemindRow* row : rows) {
            const auto left = byDay.constFind(row->RemindDate);
            if (left != byDay.constEnd() && left->contains(row))
                extra.append(row);
        }

        IcalComponentPtr event(icalcomponent_new(ICAL_VEVENT_COMPONENT));
        AddStamp(event.get(), uid);
        // The start carries the master's time even when the anchor day has no row or a changed
        // one; an EXDATE or an override then corrects that day.
        icalcomponent_add_property(event.get(),
                                   Zoned(icalproperty_new_dtstart(IcalDateTime(anchor, master.time))));
        if (recurring) {
            // A plain rule passes over months that lack the day. From 31 January with a count of 3
            // it would give January, March and May; with SKIP=BACKWARD February's last day takes
            // the second place. SKIP needs RSCALE beside it, so both are added together. Other
            // anchors get the plain rule, which more programs can read.
            const bool skipsBack =
                (kind == QChar(RemindKind::Monthly) && anchor.day() > 28) ||
                (kind == QChar(RemindKind::Yearly) && anchor.month() == 2 && anchor.day() == 29);
            // COUNT includes the days that EXDATE removes, so it stays the full length of the
            // series; lowering it for deleted rows would cut days off the end.
            const QByteArray rule = QByteArray(skipsBack ? "RSCALE=GREGORIAN;" : "") +
                                    "FREQ=" + FrequencyName(kind) + ";COUNT=" + QByteArray::number(count) +
                                    (skipsBack ? ";SKIP=BACKWARD" : "");
            icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.constData());
            icalcomponent_add_property(event.get(), icalproperty_new_rrule(recurrence));
            std::free(recurrence.rscale); // the property holds its own copy
        }
        // An EXDATE removes an instance only if it equals its start, hence the master's time and
        // the same zone as DTSTART.
        for (const QDate& day : missing)
            icalcomponent_add_property(event.get(),
                                       Zoned(icalproperty_new_exdate(IcalDateTime(day, master.time))));
        std::vector<IcalComponentPtr> overrides;
        QStringList done;
        QStringList acknowledged;
        // A row equal to the master needs no event of its own, only its mark. Any difference, even
        // in time alone, needs an override here, because the rule has already fixed the instance's
        // time.
        for (const auto& [day, row] : onRule) {
            const Values v = ValuesOf(*row);
            if (v == master) {
                Mark(*row, &done, &acknowledged);
                continue;
            }
            // The instance is named by the time the rule gives it, not by the row's. With a master
            // at 08:00 and a row changed to 09:30, RECURRENCE-ID says 08:00 and the override's
            // DTSTART says 09:30.
            overrides.push_back(Override(uid, IcalDateTime(day, master.time), *row));
        }
        // A row moved to a day off the rule ends up here, while the day it left is among the
        // missing ones: an EXDATE and an RDATE together express the move.
        for (const CalendarRemindRow* row : extra) {
            icaldatetimeperiodtype date{};
            date.time = IcalDateTime(row->RemindDate, row->RemindTime);
            // With the time set and the period null, libical writes a plain moment and not a
            // period.
            date.period = icalperiodtype_null_period();
            icalcomponent_add_property(event.get(), Zoned(icalproperty_new_rdate(date)));
            if (ValuesOf(*row).SameBesidesTime(master))
                Mark(*row, &done, &acknowledged);
            else
                overrides.push_back(Override(uid, date.time, *row));
        }
        // Only rows without an override have their marks listed here; Override writes its own
        // row's mark, so each mark appears once.
        AddValues(event.get(), master);
        AddMarks(event.get(), done, acknowledged);
        *out += IcalBytes(event.get());
        // The overrides follow their main event, tied to it by the shared UID and told apart by
        // RECURRENCE-ID.
        for (const IcalComponentPtr& component : overrides)
            *out += IcalBytes(component.get());
    }

    // A row changed on its own: the instance it replaces, and its own day, time and values.
    IcalComponentPtr Override(const QString& uid, const icaltimetype& instance,
                              const CalendarRemindRow& row) const {
        // Repeats all of the row's values and not just the changed ones, since an override
        // replaces the instance as a whole.
        IcalComponentPtr event(icalcomponent_new(ICAL_VEVENT_COMPONENT));
        AddStamp(event.get(), uid);
        icalcomponent_add_property(event.get(), Zoned(icalproperty_new_recurrenceid(instance)));
        icalcomponent_add_property(
            event.get(), Zoned(icalproperty_new_dtstart(IcalDateTime(row.RemindDate, row.RemindTime))));
        AddValues(event.get(), ValuesOf(row));
        QStringList done;
        QStringList acknowledged;
        Mark(row, &done, &acknowledged);
        AddMarks(event.get(), done, acknowledged);
        return event;
    }

    IcalComponentPtr Todo(const CalendarTaskRow& row) const {
        const cTask& task = row.task;
        IcalComponentPtr todo(icalcomponent_new(ICAL_VTODO_COMPONENT));
        AddStamp(todo.get(), row.UID.isEmpty() ? task.TaskID + QStringLiteral("@quillon") : row.UID);
        icalcomponent_add_property(todo.get(), icalproperty_new_summary(task.TaskName.toUtf8().constData()));
        if (!task.TaskContent.isEmpty())
            icalcomponent_add_property(todo.get(),
                                       icalproperty_new_description(task.TaskContent.toUtf8().constData()));
        if (!task.TaskPrament.isEmpty())
            icalcomponent_add_property(todo.get(),
                                       icalproperty_new_categories(task.TaskPrament.toUtf8().constData()));
        // Week is also the fallback: a task type that is none of the three gets a week's dates,
        // but its number as the period's name, so the type can still be told.
        PeriodKind period = PeriodKind::Week;
        QString periodName = QStringLiteral("WEEK");
        if (task.TaskType == kYearTask) {
            period = PeriodKind::Year;
            periodName = QStringLiteral("YEAR");
        } else if (task.TaskType == kMonthTask) {
            period = PeriodKind::Month;
            periodName = QStringLiteral("MONTH");
        } else if (task.TaskType != kWeekTask) {
            periodName = QString::number(task.TaskType);
        }
        icalcomponent_add_property(todo.get(), NewXProperty("X-QUILLON-PERIOD", periodName));
        // Without a valid time the task has no start, no due date and no X-QUILLON-TASKTIME.
        if (task.TaskTime.isValid()) {
            const DatePeriod days = PeriodOf(task.TaskTime.date(), period);
            icalcomponent_add_property(todo.get(), icalproperty_new_dtstart(IcalDate(days.first)));
            icalcomponent_add_property(todo.get(), icalproperty_new_due(IcalDate(days.next)));
            // The dates above show only the period's edges, so the stored moment is kept as well:
            // 15 March 2024 at 09:05:07 becomes "20240315T090507".
            icalcomponent_add_property(
                todo.get(), NewXProperty("X-QUILLON-TASKTIME",
                                         task.TaskTime.toString(QStringLiteral("yyyyMMddTHHmmss"))));
        }
        icalcomponent_add_property(
            todo.get(),
            icalproperty_new_status(task.DoState == 1 ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
        // The status tells only 1 from the rest, so a state other than 0 and 1 is written out as
        // its number.
        if (task.DoState != 0 && task.DoState != 1)
            icalcomponent_add_property(todo.get(),
                                       NewXProperty("X-QUILLON-STATE", QString::number(task.DoState)));
        // Grades 0 to 3 as the priorities other programs show; the grade itself for the way back.
        static constexpr int kPriority[] = {1, 3, 5, 9};
        // The range check also guards the four-entry table. Grade 2 gives priority 5; a grade
        // outside 0 to 3 gets no priority, but its number is still written below.
        if (task.TaskValue >= 0 && task.TaskValue <= 3)
            icalcomponent_add_property(todo.get(), icalproperty_new_priority(kPriority[task.TaskValue]));
        icalcomponent_add_property(todo.get(),
                                   NewXProperty("X-QUILLON-GRADE", QString::number(task.TaskValue)));
        return todo;
    }

    const CalendarRows& rows_;
    const QByteArray& holidayEvents_;
    QString location_;
    // Null when the zone is not known; times are then written without a TZID and no VTIMEZONE is
    // added.
    icaltimezone* zone_;
    icaltimetype stamp_;
};
} // namespace

namespace {
// Our own word for the holiday's date, so the way back knows it: "GREGORIAN:1:1", "LUNAR:8:15",
// "LUNAR:4L:5", "TERM:6".
QString HolidayKey(const Holiday& h) {
    // The solar term is asked first, so when it is set the month and day do not enter the key.
    if (h.SolarTerm >= 0)
        return QStringLiteral("TERM:%1").arg(h.SolarTerm);
    return QStringLiteral("%1:%2%3:%4")
        .arg(h.IsLunar ? QStringLiteral("LUNAR") : QStringLiteral("GREGORIAN"))
        .arg(h.HolidayMonth)
        .arg(h.IsLeapMonth ? QStringLiteral("L") : QString())
        .arg(h.HolidayDay);
}

void AddRule(icalcomponent* event, const QByteArray& rule) {
    icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.constData());
    icalcomponent_add_property(event, icalproperty_new_rrule(recurrence));
    std::free(recurrence.rscale); // the property holds its own copy
}

// Chooses between two forms: a list of dates for solar terms, and for lunar holidays when years to
// write out are asked for; otherwise a yearly rule from a first date. Gives null when no valid
// date is found, and WriteHolidayEvents then leaves the holiday out.
IcalComponentPtr HolidayEvent(const Holiday& h, const HolidayExport& options, const QDate& today,
                              const icaltimetype& stamp) {
    const int year = today.year();
    QList<QDate> dates;
    QByteArray rule;
    const bool writtenOut = h.SolarTerm >= 0 || (h.IsLunar && options.writtenYears > 0);
    if (writtenOut) {
        // A solar term is written out even when no number of years is asked for, and then takes
        // its own default number.
        const int years = options.writtenYears > 0 ? options.writtenYears : kSolarTermYears;
        // The current year is the first: in 2024 with five years this covers 2024 to 2028. A year
        // without a valid date is passed over, and a date that two years both give is taken once.
        for (int y = year; y < year + years; ++y) {
            const QDate date = HolidayDateIn(h, y);
            if (date.isValid() && !dates.contains(date))
                dates.append(date);
        }
    } else if (h.IsLunar) {
        dates.append(HolidayDateIn(h, year));
        // A 30th in a month of 29 days, and a leap month the year lacks, fall back as the holiday does.
        const bool skips = h.HolidayDay == 30 || h.IsLeapMonth;
        // The 15th of the eighth lunar month gives
        // "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15". For a leap fourth month BYMONTH is
        // "4L" and SKIP=BACKWARD is added.
        rule = "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=" + QByteArray::number(h.HolidayMonth) +
               (h.IsLeapMonth ? "L" : "") + ";BYMONTHDAY=" + QByteArray::number(h.HolidayDay) +
               (skips ? ";SKIP=BACKWARD" : "");
    } else {
        QDate start(year, h.HolidayMonth, h.HolidayDay);
        // 29 February starts in a leap year and falls on the 28th in the others.
        for (int y = year; !start.isValid() && y > year - 8; --y)
            start = QDate(y, h.HolidayMonth, h.HolidayDay);
        // Still invalid for a day that no year has, such as 31 April; the holiday's own
        // calculation then gives the date, and the rule repeats that date yearly.
        if (!start.isValid())
            start = HolidayDateIn(h, year);
        dates.append(start);
        rule = start.day() == h.HolidayDay && h.HolidayMonth == 2 && h.HolidayDay == 29
                   ? QByteArray("RSCALE=GREGORIAN;FREQ=YEARLY;SKIP=BACKWARD")
                   : QByteArray("FREQ=YEARLY");
    }
    // The list is empty when no year gave a date; in the two rule forms it has one entry, which
    // may be invalid.
    if (dates.isEmpty() || !dates.constFirst().isValid())
        return nullptr;

    IcalComponentPtr event(icalcomponent_new(ICAL_VEVENT_COMPONENT));
    // Made from stored data alone, so a later export gives the holiday the same UID and a calendar
    // can update it instead of adding a second one. Without an identifier the name's UTF-8 bytes
    // in hex stand in, which keeps the UID plain ASCII.
    const QString uid =
        QStringLiteral("holiday-%1@quillon")
            .arg(h.HolidayID.isEmpty() ? QString::fromLatin1(h.HolidayName.toUtf8().toHex()) : h.HolidayID);
    icalcomponent_add_property(event.get(), icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(event.get(), icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(event.get(), icalproperty_new_dtstart(IcalDate(dates.constFirst())));
    if (!rule.isEmpty())
        AddRule(event.get(), rule);
    // Starts at 1 because the first date is already the DTSTART. With a rule there is only one
    // date, so the loop does nothing.
    for (qsizetype i = 1; i < dates.size(); ++i) {
        icaldatetimeperiodtype date{};
        date.time = IcalDate(dates.at(i));
        date.period = icalperiodtype_null_period();
        icalproperty* rdate = icalproperty_new_rdate(date);
        // RDATE holds a date with a time unless told otherwise, so whole dates must be declared to
        // match the DTSTART.
        icalproperty_add_parameter(rdate, icalparameter_new_value(ICAL_VALUE_DATE));
        icalcomponent_add_property(event.get(), rdate);
    }
    icalcomponent_add_property(event.get(), icalproperty_new_summary(h.HolidayName.toUtf8().constData()));
    icalcomponent_add_property(event.get(), icalproperty_new_categories("节日"));
    // Transparent, so the holiday does not show the day as busy.
    icalcomponent_add_property(event.get(), icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    icalcomponent_add_property(event.get(), NewXProperty("X-QUILLON-HOLIDAY", HolidayKey(h)));
    icaltriggertype ahead{};
    ahead.time = icaltime_null_time();
    // Negative, so the alarm comes before the start of the day: 3 days give -259200 seconds, and 0
    // rings as the day begins.
    ahead.duration = icaldurationtype_from_int(-h.RemindDays * 24 * 3600);
    IcalComponentPtr alarm(icalcomponent_new(ICAL_VALARM_COMPONENT));
    icalcomponent_add_property(alarm.get(), icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm.get(), icalproperty_new_trigger(ahead));
    icalcomponent_add_property(alarm.get(), icalproperty_new_description(h.HolidayName.toUtf8().constData()));
    AddChild(event.get(), std::move(alarm));
    return event;
}
} // namespace

// Returns bare VEVENTs without a calendar around them, ready for CalendarWriter to place before
// its closing line.
QByteArray WriteHolidayEvents(const QList<Holiday>& holidays, const HolidayExport& options,
                              const QDate& today, const QDateTime& stamp) {
    const QDateTime utc = stamp.toUTC();
    icaltimetype at = IcalDateTime(utc.date(), utc.time());
    at.zone = icaltimezone_get_utc_timezone();
    QByteArray out;
    for (const Holiday& holiday : holidays) {
        if (IcalComponentPtr event = HolidayEvent(holiday, options, today, at))
            out += IcalBytes(event.get());
    }
    return out;
}

QByteArray WriteCalendar(const CalendarRows& rows, const QString& zoneId, const QDateTime& stamp,
                         const QByteArray& holidayEvents) {
    return CalendarWriter(rows, zoneId, stamp, holidayEvents).Write();
}

// Counts series, not rows: a daily reminder of 30 rows is one entry, and rows changed on their own
// add none. It uses the writer's own grouping, so the number agrees with what Write puts out.
// Grouping needs neither zone nor stamp, so both are left empty.
ExportResult CountCalendarEntries(const CalendarRows& rows) {
    ExportResult result;
    result.reminders = int(CalendarWriter(rows, QString(), QDateTime()).Series().size());
    result.tasks = int(rows.tasks.size());
    return result;
}

// Fills `bytes` only when everything was read; on failure it returns none and leaves them as they
// were. Holidays are loaded only when they are asked for.
std::optional<ExportResult> ExportCalendarBytes(QByteArray* bytes, QString* error,
                                                const HolidayExport& holidays) {
    QStringList skipped;
    const std::optional<CalendarRows> rows = ReadCalendarRows(error, &skipped);
    if (!rows)
        return std::nullopt;
    // Read once, so that the stamps and the year the holidays start from belong to the same
    // moment.
    const QDateTime now = Now();
    QByteArray holidayEvents;
    int holidayCount = 0;
    if (holidays.include) {
        const std::optional<QList<Holiday>> stored = LoadHolidays(error);
        if (!stored)
            return std::nullopt;
        holidayEvents = WriteHolidayEvents(*stored, holidays, now.date(), now);
        // Counted in the text and not in the stored list, because a holiday without a valid date
        // writes no event.
        holidayCount = int(holidayEvents.count("BEGIN:VEVENT"));
    }
    *bytes = WriteCalendar(*rows, QString::fromUtf8(QTimeZone::systemTimeZoneId()), now, holidayEvents);
    ExportResult result = CountCalendarEntries(*rows);
    result.holidays = holidayCount;
    result.skipped = skipped;
    return result;
}

// The whole calendar is built in memory before the target is touched, so a failed read of the
// database leaves an existing file as it is.
std::optional<ExportResult> ExportCalendarFile(const QString& path, QString* error,
                                               const HolidayExport& holidays) {
    const QString name = path == QLatin1String("-") ? QStringLiteral("标准输出") : path;
    QString reason;
    QByteArray bytes;
    std::optional<ExportResult> result = ExportCalendarBytes(&bytes, &reason, holidays);
    if (!result) {
        SetError(error, QStringLiteral("无法导出日历到“%1”：读取数据库失败（%2）。").arg(name, reason));
        return std::nullopt;
    }
    if (path == QLatin1String("-")) {
        QFile out;
        // The flush is checked too: written bytes may still sit in a buffer, and an error such as
        // a full disk may show only when they are passed on.
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
            SetError(error, QStringLiteral("无法导出日历到标准输出：%1").arg(out.errorString()));
            return std::nullopt;
        }
    } else if (!SaveFileAtomically(path, bytes, &reason)) {
        SetError(error, QStringLiteral("无法导出日历到“%1”：%2").arg(path, reason));
        return std::nullopt;
    }
    return result;
}
