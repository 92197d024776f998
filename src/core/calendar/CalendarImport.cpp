/*
 * Turns the bytes of an iCalendar file into reminder and task rows, then stores them.
 * ParseCalendar checks the text, lets libical build a tree and hands each VCALENDAR in it to a
 * CalendarReader; the readers append to one CalendarImport. ApplyCalendarImport later writes that
 * result in one transaction, comparing versions per UID so that an entry already stored gives way
 * to a newer one alone. Reading touches no database, so a caller may show the result, its skipped
 * entries and its actions before applying it. Failures come back as an empty optional with a
 * message; an empty message means the progress callback asked to stop.
 */
#include "calendar/CalendarImport.h"

#include "calendar/Ical.h"
#include "reminders/RemindCodes.h"
#include "services/ErrorOut.h"
#include "store/BoundedFile.h"
#include "store/Database.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTimeZone>
#include <QUrl>

namespace {
// A moment of an entry in local terms: a day alone (all-day), or a local date and time.
struct Instant {
    // Set for timed instants too, as the local date of `time`, because Matches and the ordering
    // compare days across both forms.
    QDate day;
    QDateTime time; // invalid for a day alone

    bool IsDay() const { return !time.isValid(); }
    // Two instants are the same occurrence when their times meet, or their days where one is a day alone.
    bool Matches(const Instant& other) const {
        // An EXDATE of 24 December as a day alone thus removes an occurrence at 18:00 that day,
        // while a timed EXDATE of 17:00 leaves it. Two different times on one day both match the
        // day alone without matching each other.
        if (IsDay() || other.IsDay())
            return day == other.day;
        return time == other.time;
    }
    // Orders by day first; within a day, the day alone comes before every timed instant, and timed
    // ones follow by time.
    bool operator<(const Instant& other) const {
        if (day != other.day)
            return day < other.day;
        if (IsDay() != other.IsDay())
            return IsDay();
        return time < other.time;
    }
};

// The key an instance's done mark is listed under in our own files: its start in local wall time.
QString InstanceKey(const QDate& day, const QTime& time) {
    // 09:05 on 3 March 2025 gives 20250303T0905. Seconds are left out, which agrees with ReadEvent
    // cutting a row's time to the minute before it looks the key up.
    return day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') +
           time.toString(QStringLiteral("HHmm"));
}

// Every property of a kind, in order.
template <class F> void ForEachProperty(icalcomponent* component, icalproperty_kind kind, F f) {
    // libical keeps the position of this walk inside the component, so `f` must not start another
    // property walk on the same component. There is no early exit either: callers that are
    // finished carry a flag and return at once.
    for (icalproperty* p = icalcomponent_get_first_property(component, kind); p != nullptr;
         p = icalcomponent_get_next_property(component, kind))
        f(p);
}

// The same kind of walk over child components, with the same limit: `f` may look into the child it
// is given but must not restart the walk of `component`.
template <class F> void ForEachComponent(icalcomponent* component, icalcomponent_kind kind, F f) {
    for (icalcomponent* c = icalcomponent_get_first_component(component, kind); c != nullptr;
         c = icalcomponent_get_next_component(component, kind))
        f(c);
}

QString Summary(icalcomponent* component) {
    icalproperty* p = icalcomponent_get_first_property(component, ICAL_SUMMARY_PROPERTY);
    return p ? IcalText(icalproperty_get_summary(p)) : QString();
}

// An entry may carry several CATEGORIES properties; their texts are joined with commas into the
// one string a row holds. Without any, the result is empty, which ValuesOf takes as the sign to
// ask the series.
QString Categories(icalcomponent* component) {
    QStringList categories;
    ForEachProperty(component, ICAL_CATEGORIES_PROPERTY, [&categories](icalproperty* p) {
        categories.append(IcalText(icalproperty_get_categories(p)));
    });
    return categories.join(QLatin1Char(','));
}

// No STATUS gives an empty optional, which compares unequal to every status, so callers can
// compare the result directly without testing it first.
std::optional<icalproperty_status> Status(icalcomponent* component) {
    icalproperty* p = icalcomponent_get_first_property(component, ICAL_STATUS_PROPERTY);
    if (p == nullptr)
        return std::nullopt;
    return icalproperty_get_status(p);
}

// Our own stored type, percent-encoded so its leading space survives.
std::optional<QString> OwnType(icalcomponent* component) {
    // An absent property and a present but empty one stay distinct here. TypeOf treats both as
    // having no stored type of our own.
    const std::optional<QString> value = XPropertyValue(component, "X-QUILLON-TYPE");
    if (!value)
        return std::nullopt;
    return QUrl::fromPercentEncoding(value->toUtf8());
}

QString Quoted(const QString& title) {
    return title.isEmpty() ? QStringLiteral("（无标题）") : QStringLiteral("“%1”").arg(title);
}

// Reads one calendar's entries. Errors are kept as the first message; the caller stops at any.
class CalendarReader {
public:
    // `out` is not owned and must outlive the reader. The bytes are split into lines a second
    // time, apart from libical's parse, so that LineOf can give error messages a line number.
    CalendarReader(const QByteArray& bytes, const QString& fileName, CalendarImport* out,
                   const std::function<bool()>& next)
        : fileName_(fileName), out_(out), next_(next) {
        lines_ = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    }

    // Works in two passes. The first sorts events by UID and reads tasks straight away; the second
    // reads each event together with its changed occurrences, which may stand before their series
    // in the file. Returns false on an error or a stop, and Stopped() tells the two apart.
    bool Read(icalcomponent* calendar) {
        calendar_ = calendar;
        QHash<QString, icalcomponent*> masters;
        QHash<QString, QList<icalcomponent*>> overrides;
        QStringList order;
        bool ok = true;
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT);
             c != nullptr && ok; c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
            // Asked before each entry. An empty `next_` means that nobody is listening and the
            // reading goes on.
            if (next_ && !next_())
                return Stop();
            switch (icalcomponent_isa(c)) {
            case ICAL_VEVENT_COMPONENT: {
                const QString uid = UidOf(c);
                // Checked for series and changed occurrences alike, because ReadEvent fetches
                // DTSTART from both and uses it without a null test.
                if (icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY) == nullptr) {
                    return Fail(QStringLiteral("事件%1没有开始时间（DTSTART）").arg(Quoted(Summary(c))),
                                LineOf(QStringLiteral("UID:") + uid));
                }
                if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr) {
                    // RECURRENCE-ID marks a change to one occurrence, so several events may share
                    // a UID here without being duplicates.
                    overrides[uid].append(c);
                } else if (masters.contains(uid)) {
                    // The first event of a UID wins. Rows and versions are stored by UID, so
                    // taking a second one in would make the two compete for the same place.
                    out_->skipped.append(
                        QStringLiteral("事件%1：UID 与前面的事件相同，已跳过").arg(Quoted(Summary(c))));
                } else {
                    masters.insert(uid, c);
                }
                // The hashes have no dependable order; this list keeps the file's own and holds
                // each UID once, however many changes belong to it.
                if (!order.contains(uid))
                    order.append(uid);
                break;
            }
            case ICAL_VTODO_COMPONENT:
                ok = ReadTodo(c);
                break;
            case ICAL_VTIMEZONE_COMPONENT:
                // Not an entry and not reported as skipped: ZoneOf looks these up when a TZID
                // names them.
                break;
            default:
                out_->skipped.append(
                    QStringLiteral("%1 不是事件或待办，已跳过")
                        .arg(QString::fromUtf8(icalcomponent_kind_to_string(icalcomponent_isa(c)))));
                break;
            }
        }
        if (!ok)
            return false;
        for (const QString& uid : order) {
            if (next_ && !next_())
                return Stop();
            icalcomponent* master = masters.value(uid);
            const QList<icalcomponent*> changed = overrides.value(uid);
            if (master != nullptr) {
                if (!ReadEvent(uid, master, changed))
                    return false;
                continue;
            }
            // Changed occurrences of a series this file does not hold: each is an event of its own.
            for (icalcomponent* c : changed) {
                // Two or more such changes need distinct UIDs, or storing one would meet the other
                // as already present. With UID abc, a change to the occurrence of 20250303T090000
                // becomes abc#20250303T090000. A lone change keeps the UID as it is.
                const QString ownUid =
                    changed.size() == 1 ? uid : uid + QStringLiteral("#") + RecurrenceKey(c);
                if (!ReadEvent(ownUid, c, {}))
                    return false;
            }
        }
        return true;
    }

    QString Error() const { return error_; }
    bool Stopped() const { return stopped_; }

private:
    // Leaves `error_` empty on purpose: ParseCalendar reads `stopped_` and reports an empty
    // message in place of a failure.
    bool Stop() {
        stopped_ = true;
        return false;
    }

    // Returns false so that callers can fail in one statement. A later call leaves the first
    // message alone, since the first problem met is the one to report.
    bool Fail(const QString& what, int line = 0) {
        if (error_.isEmpty()) {
            error_ = line > 0 ? QStringLiteral("第 %1 行：%2").arg(line).arg(what) : what;
        }
        return false;
    }

    // The first line (from 1) that holds the text; 0 when none does.
    int LineOf(const QString& text) const {
        if (text.isEmpty())
            return 0;
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            if (lines_.at(i).contains(text))
                return int(i + 1);
        }
        return 0;
    }

    // The UID of an entry; one made from what it says where it has none, so importing it again finds it.
    QString UidOf(icalcomponent* c) const {
        // The made UID is a hash over summary, start, due date and rule as libical writes them, so
        // the same entry gives the same UID at each import. Changing one of the four makes it a
        // new entry, and two events alike in all four count as duplicates in Read.
        QString uid = IcalText(icalcomponent_get_uid(c));
        if (!uid.isEmpty())
            return uid;
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (icalproperty_kind kind :
             {ICAL_SUMMARY_PROPERTY, ICAL_DTSTART_PROPERTY, ICAL_DUE_PROPERTY, ICAL_RRULE_PROPERTY}) {
            icalproperty* p = icalcomponent_get_first_property(c, kind);
            if (p != nullptr)
                hash.addData(QByteArray(icalproperty_as_ical_string(p)));
        }
        return QString::fromLatin1(hash.result().toHex()) + QStringLiteral("@import.quillon");
    }

    // Needs an entry that has a RECURRENCE-ID; the property is used without a null test. Read
    // calls it for the entries in `overrides`, which were sorted there because they have one.
    QString RecurrenceKey(icalcomponent* c) const {
        icalproperty* p = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
        return IcalText(icaltime_as_ical_string(icalproperty_get_recurrenceid(p)));
    }

    // The zone a TZID names: the file's own VTIMEZONE, else libical's zone of that name. Null for none.
    icaltimezone* ZoneOf(const QByteArray& tzid) const {
        // The file's own definition goes first because its TZID may be a name made up by the
        // program that wrote it. The last lookup takes identifiers that carry libical's own prefix
        // before the zone name. The caller does not own the zone returned.
        icaltimezone* zone = icalcomponent_get_timezone(calendar_, tzid.constData());
        if (zone == nullptr)
            zone = icaltimezone_get_builtin_timezone(tzid.constData());
        if (zone == nullptr)
            zone = icaltimezone_get_builtin_timezone_from_tzid(tzid.constData());
        return zone;
    }

    // A value of the property, in local terms. None (with the error set) for a zone nobody knows.
    std::optional<Instant> ToLocal(icalproperty* property, const icaltimetype& t) {
        // Reads the value `t` with the parameters of `property`. The two may come from different
        // places: for the dates of a rule ReadEvent passes DTSTART as the property, so that they
        // get its TZID.
        if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) {
            Fail(QStringLiteral("无效的日期或时间“%1”")
                     .arg(IcalText(icalproperty_get_value_as_string(property))),
                 LineOf(IcalText(icalproperty_get_value_as_string(property))));
            return std::nullopt;
        }
        // A DATE value has no zone. Returning it before any conversion keeps the day from
        // shifting.
        if (t.is_date)
            return Instant{QDate(t.year, t.month, t.day), QDateTime()};
        icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
        // Here the day must come from the converted time: 23:30 UTC on 3 March is 07:30 on 4 March
        // for a reader at UTC+8.
        if (icaltime_is_utc(t)) {
            const QDateTime local =
                QDateTime::fromSecsSinceEpoch(icaltime_as_timet(t), Qt::UTC).toLocalTime();
            return Instant{local.date(), local};
        }
        if (tzid != nullptr) {
            const QByteArray name = icalparameter_get_tzid(tzid);
            icaltimezone* zone = ZoneOf(name);
            if (zone == nullptr) {
                Fail(QStringLiteral("未知的时区（TZID）“%1”").arg(QString::fromUtf8(name)),
                     LineOf(QStringLiteral("TZID=") + QString::fromUtf8(name)));
                return std::nullopt;
            }
            // The digits are wall time in the named zone, so any zone libical attached is cleared
            // and the right one passed explicitly. 09:00 in a zone at UTC+8 is 01:00 UTC and
            // becomes 10:00 for a reader at UTC+9. Since each occurrence is converted on its own,
            // a series keeps its wall time in its own zone across clock changes.
            icaltimetype wall = t;
            wall.zone = nullptr;
            const QDateTime local = QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(wall, zone));
            return Instant{local.date(), local};
        }
        // Floating: the same wall time wherever it is read.
        const QDateTime local(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
        return Instant{local.date(), local};
    }

    // Seconds from the start to the first alarm's relative trigger; none without such an alarm.
    std::optional<qint64> AlarmOffset(icalcomponent* event) const {
        // Looks at the first alarm alone. Without an offset, MomentOf falls back to the start
        // itself, or to nine o'clock for an all-day event.
        icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
        if (alarm == nullptr)
            return std::nullopt;
        icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (trigger == nullptr)
            return std::nullopt;
        const icaltriggertype value = icalproperty_get_trigger(trigger);
        // A trigger given as a fixed date and time has no distance from the start that could be
        // applied to each occurrence, so it counts as no offset.
        if (!icaltime_is_null_time(value.time))
            return std::nullopt;
        // Negative before the start: a trigger of -PT15M gives -900.
        qint64 offset = icaldurationtype_as_int(value.duration);
        icalparameter* related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
        // A trigger counted from the end is turned into one from the start by adding the event's
        // length. For an event from 10:00 to 11:00 with -PT10M that is -600 + 3600 = 3000 seconds,
        // so 10:50. DURATION is asked before DTEND; with neither, the offset stays counted from
        // the start.
        if (related != nullptr && icalparameter_get_related(related) == ICAL_RELATED_END) {
            icalproperty* duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY);
            icalproperty* end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
            icalproperty* start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
            if (duration != nullptr) {
                offset += icaldurationtype_as_int(icalproperty_get_duration(duration));
            } else if (end != nullptr && start != nullptr) {
                const icaltimetype s = icalproperty_get_dtstart(start);
                const icaltimetype e = icalproperty_get_dtend(end);
                offset += icaldurationtype_as_int(icaltime_subtract(e, s));
            }
        }
        return offset;
    }

    // The reminder's moment of an occurrence that starts at `start`.
    static QDateTime MomentOf(const Instant& start, const std::optional<qint64>& offset) {
        // An all-day event counts its alarm from midnight: -PT15H on 4 March gives 09:00 on 3
        // March, so the reminder's day can differ from the event's. With no offset it rings at
        // 09:00 on the day itself.
        if (start.IsDay()) {
            if (!offset)
                return QDateTime(start.day, QTime(9, 0));
            return QDateTime(start.day, QTime(0, 0)).addSecs(*offset);
        }
        return offset ? start.time.addSecs(*offset) : start.time;
    }

    // The row values an event gives; `fallback` fills what an occurrence of a series leaves out.
    CalendarRemindRow ValuesOf(icalcomponent* event, icalcomponent* fallback) const {
        // Fills what the reminder says and does; date, time, type, UID and done mark are left to
        // ReadEvent. The fallback works value by value, so an occurrence that changes only its
        // summary still takes its categories, sound and action from the series.
        CalendarRemindRow row;
        row.RemindText = Summary(event);
        if (row.RemindText.isEmpty() && fallback != nullptr)
            row.RemindText = Summary(fallback);
        row.RemindAssort = Categories(event);
        if (row.RemindAssort.isEmpty() && fallback != nullptr)
            row.RemindAssort = Categories(fallback);
        const auto x = [event, fallback](const char* name) {
            std::optional<QString> value = XPropertyValue(event, name);
            if (!value && fallback != nullptr)
                value = XPropertyValue(fallback, name);
            return value;
        };
        if (const std::optional<QString> popup = x("X-QUILLON-POPUP"))
            row.IsShowForm = popup->toShort();
        if (const std::optional<QString> style = x("X-QUILLON-STYLE")) {
            static const QStringList kStyles = {QStringLiteral("PLAIN"), QStringLiteral("PICTURE"),
                                                QStringLiteral("DRAWN")};
            // The names map to 1, 2 and 3 in list order, so the order of the list matters. Any
            // other text is read as a number, which gives 0 when it is none.
            const qsizetype known = kStyles.indexOf(style->toUpper());
            row.FormType = known >= 0 ? qint16(known + 1) : style->toShort();
        }
        if (const std::optional<QString> tone = x("X-QUILLON-TONE"))
            row.pcSound = *tone;
        if (const std::optional<QString> action = x("X-QUILLON-ACTION")) {
            // Splits at the first colon only, as the text may hold colons itself: 5:a:b gives the
            // key 5 and the text a:b. A key with no colon leaves the text empty.
            const QString key = action->section(QLatin1Char(':'), 0, 0);
            row.WorkText = action->mid(key.size() + 1);
            bool number = false;
            // A numeric key is taken as the type directly. A name gives 0 here and is then looked
            // up, ignoring case, in the loop below; an unknown name stays 0.
            row.WorkType = key.toShort(&number);
            for (const WorkTypeEntry& entry : WorkTypeEntries()) {
                if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
                    row.WorkType = entry.value;
            }
        }
        if (const std::optional<QString> isTask = x("X-QUILLON-ISTASK"))
            row.IsTask = isTask->toShort();
        // Three cases are kept apart: without the property the row's default stays, EMPTY clears
        // the value, and anything else is read as a number.
        if (const std::optional<QString> typeValue = x("X-QUILLON-TYPEVALUE")) {
            if (typeValue->compare(QLatin1String("EMPTY"), Qt::CaseInsensitive) == 0)
                row.TypeValue.reset();
            else
                row.TypeValue = typeValue->toShort();
        }
        // The first sound alarm whose attachment is a file on this computer.
        for (icalcomponent* from : {event, fallback}) {
            // The event comes first in the list, so the alarms of the series are searched only
            // when the event itself named no sound file.
            if (from == nullptr || !row.SoundFile.isEmpty())
                continue;
            ForEachComponent(from, ICAL_VALARM_COMPONENT, [&row](icalcomponent* alarm) {
                icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
                icalproperty* attach = icalcomponent_get_first_property(alarm, ICAL_ATTACH_PROPERTY);
                if (!row.SoundFile.isEmpty() || action == nullptr || attach == nullptr ||
                    icalproperty_get_action(action) != ICAL_ACTION_AUDIO)
                    return;
                icalattach* value = icalproperty_get_attach(attach);
                // An attachment can also be data embedded in the file; that has no path to store,
                // so the alarm is passed over.
                if (value == nullptr || !icalattach_get_is_url(value))
                    return;
                const QUrl url = QUrl::fromEncoded(QByteArray(icalattach_get_url(value)));
                if (url.isLocalFile())
                    row.SoundFile = url.toLocalFile();
            });
        }
        return row;
    }

    static QStringList Marks(icalcomponent* event, const char* name) {
        const std::optional<QString> value = XPropertyValue(event, name);
        return value ? value->split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
    }

    // Works out the occurrences, lets the changed ones replace theirs, and makes one row of each.
    // Returns false only with an error set; an event that is left out is noted in `skipped` and
    // returns true, so that the rest of the file is still read. Nothing is added to the reminders
    // until the very end.
    bool ReadEvent(const QString& uid, icalcomponent* master, const QList<icalcomponent*>& changed) {
        const QString title = Summary(master);
        // Our own holidays travel for other calendars to show; here they are holidays already.
        if (XPropertyValue(master, "X-QUILLON-HOLIDAY")) {
            out_->skipped.append(
                QStringLiteral("事件%1是 Quillon 的节日，不作为提醒导入").arg(Quoted(title)));
            return true;
        }
        if (Status(master) == ICAL_STATUS_CANCELLED) {
            out_->skipped.append(QStringLiteral("事件%1已取消，已跳过").arg(Quoted(title)));
            return true;
        }
        icalproperty* startProperty = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY);
        const icaltimetype start = icalproperty_get_dtstart(startProperty);
        const std::optional<Instant> first = ToLocal(startProperty, start);
        if (!first)
            return false;

        // The occurrences: the start, what the rule gives, the extra dates, less the excluded ones.
        QList<Instant> excluded;
        // Shared by the EXDATE and RDATE walks, which cannot be left early: once a value fails,
        // the remaining ones are passed over and the event fails after the walk.
        bool ok = true;
        ForEachProperty(master, ICAL_EXDATE_PROPERTY, [&](icalproperty* p) {
            const std::optional<Instant> day = ok ? ToLocal(p, icalproperty_get_exdate(p)) : std::nullopt;
            if (day)
                excluded.append(*day);
            else
                ok = false;
        });
        if (!ok)
            return false;
        // Exclusions are gathered before any occurrence is added, since they apply equally to the
        // start, the rule's dates and the extra dates.
        const auto isExcluded = [&excluded](const Instant& i) {
            return std::any_of(excluded.cbegin(), excluded.cend(),
                               [&i](const Instant& e) { return e.Matches(i); });
        };
        QList<Instant> occurrences;
        // Also drops repeats: the rule normally yields the start again, and an RDATE may name a
        // date the rule has given already.
        const auto add = [&occurrences, &isExcluded](const Instant& i) {
            if (isExcluded(i))
                return;
            if (std::none_of(occurrences.cbegin(), occurrences.cend(),
                             [&i](const Instant& o) { return o.Matches(i); }))
                occurrences.append(i);
        };
        // DTSTART counts as an occurrence even where the rule does not produce it, such as a start
        // on Wednesday with a rule for Mondays, unless an EXDATE takes it out.
        add(*first);
        bool truncated = false;
        icalproperty* ruleProperty = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY);
        std::optional<icalrecurrencetype> rule;
        if (ruleProperty != nullptr) {
            rule = icalproperty_get_rrule(ruleProperty);
            // A rule without a frequency takes the same failing path as one libical refuses to
            // follow. Importing such an event with its start alone would silently lose the
            // repetition.
            IcalRecurIteratorPtr iterator(
                rule->freq == ICAL_NO_RECURRENCE ? nullptr : icalrecur_iterator_new(*rule, start));
            if (!iterator) {
                TakeIcalError();
                const QString text = IcalText(icalproperty_get_value_as_string(ruleProperty));
                // Only the first 30 characters are looked for, since a long rule may be folded
                // over several lines in the file and would not be found whole.
                return Fail(
                    QStringLiteral("事件%1的重复规则（RRULE）“%2”无效或不受支持").arg(Quoted(title), text),
                    LineOf(text.left(30)));
            }
            // A rule that keeps finding nothing new (every date excluded) is not followed forever.
            int steps = 0;
            // `steps` counts every date the rule gives, including those `add` turns down, while
            // the other limit counts those kept. Excluded dates are added on top so that they do
            // not use up the allowance. A rule that ends exactly at kMaxSeriesRows leaves the loop
            // by itself and is not marked as cut.
            const int maxSteps = kMaxSeriesRows * 4 + int(excluded.size());
            for (icaltimetype t = icalrecur_iterator_next(iterator.get()); !icaltime_is_null_time(t);
                 t = icalrecur_iterator_next(iterator.get())) {
                if (occurrences.size() >= kMaxSeriesRows || ++steps > maxSteps) {
                    truncated = true;
                    break;
                }
                const std::optional<Instant> i = ToLocal(startProperty, t);
                if (!i)
                    return false;
                add(*i);
            }
        }
        ForEachProperty(master, ICAL_RDATE_PROPERTY, [&](icalproperty* p) {
            if (!ok)
                return;
            // An RDATE holds either a plain date or time or a period; of a period only the start
            // matters here.
            const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
            const icaltimetype t =
                icaltime_is_null_time(value.period.start) ? value.time : value.period.start;
            // Read with its own TZID, which may differ from that of DTSTART. The extra dates share
            // the limit of kMaxSeriesRows with those of the rule.
            const std::optional<Instant> i = ToLocal(p, t);
            if (!i)
                ok = false;
            else if (occurrences.size() < kMaxSeriesRows)
                add(*i);
            else
                truncated = true;
        });
        if (!ok)
            return false;
        // The extra dates were appended after the rule's, though they may fall before or between
        // them.
        std::sort(occurrences.begin(), occurrences.end());

        // Occurrences changed one by one replace their own.
        QList<std::pair<Instant, icalcomponent*>> replaced;
        // A change is found by its RECURRENCE-ID, the start the occurrence had in the series, and
        // not by its new DTSTART. One whose RECURRENCE-ID meets no occurrence gives no row.
        for (icalcomponent* c : changed) {
            icalproperty* id = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
            const std::optional<Instant> which = ToLocal(id, icalproperty_get_recurrenceid(id));
            if (!which)
                return false;
            replaced.append({*which, c});
        }

        ImportedRemind remind;
        remind.uid = uid;
        remind.version = VersionOf(master);
        remind.title = title;
        const std::optional<qint64> offset = AlarmOffset(master);
        const CalendarRemindRow base = ValuesOf(master, nullptr);
        const QStringList done = Marks(master, "X-QUILLON-DONE");
        const QStringList acknowledged = Marks(master, "X-QUILLON-ACKNOWLEDGED");
        // 1 is done, -1 acknowledged, 0 neither; done wins when a key stands in both lists. The
        // key is built from the row's date and time, so both must be set before this is called.
        const auto mark = [](CalendarRemindRow* row, const QStringList& d, const QStringList& a) {
            const QString key = InstanceKey(row->RemindDate, row->RemindTime);
            row->IsDoRemind = d.contains(key) ? 1 : a.contains(key) ? -1 : 0;
        };
        // Each change is used once. If its RECURRENCE-ID is a day alone and the series has two
        // occurrences that day, only the earlier one is replaced.
        QList<bool> used(replaced.size(), false);
        for (const Instant& occurrence : occurrences) {
            icalcomponent* own = nullptr;
            for (qsizetype r = 0; r < replaced.size(); ++r) {
                if (!used.at(r) && replaced.at(r).first.Matches(occurrence)) {
                    own = replaced.at(r).second;
                    used[r] = true;
                    break;
                }
            }
            // `base` was read once for the whole series and is copied here; only changed
            // occurrences are read again, with the series as fallback.
            CalendarRemindRow row = own ? ValuesOf(own, master) : base;
            Instant at = occurrence;
            std::optional<qint64> alarm = offset;
            if (own != nullptr) {
                // Drops this occurrence alone. Its change is already marked as used, so it cannot
                // go on to cancel another.
                if (Status(own) == ICAL_STATUS_CANCELLED)
                    continue;
                icalproperty* ownStart = icalcomponent_get_first_property(own, ICAL_DTSTART_PROPERTY);
                const std::optional<Instant> moved = ToLocal(ownStart, icalproperty_get_dtstart(ownStart));
                if (!moved)
                    return false;
                at = *moved;
                // A change with an alarm of its own overrides the one of the series, even when
                // that alarm yields no offset and the reminder falls on the start. A change
                // without an alarm keeps the series' offset.
                if (icalcomponent_get_first_component(own, ICAL_VALARM_COMPONENT) != nullptr)
                    alarm = AlarmOffset(own);
            }
            const QDateTime moment = MomentOf(at, alarm);
            row.RemindDate = moment.date();
            // Cut to whole minutes, not rounded: 08:59:30 becomes 08:59.
            row.RemindTime = QTime(moment.time().hour(), moment.time().minute());
            if (own != nullptr) {
                // Left empty when the change has no stored type; the loop after the sort then
                // gives it the type of the series. Its marks come from the change itself and not
                // from the lists of the series.
                row.RemindType = OwnType(own).value_or(QString());
                mark(&row, Marks(own, "X-QUILLON-DONE"), Marks(own, "X-QUILLON-ACKNOWLEDGED"));
            } else {
                mark(&row, done, acknowledged);
            }
            remind.rows.append(row);
        }
        // Every ImportedRemind handed on therefore has at least one row.
        if (remind.rows.isEmpty()) {
            out_->skipped.append(QStringLiteral("事件%1的每一次都已排除或取消，已跳过").arg(Quoted(title)));
            return true;
        }
        // Sorted again, now by the reminder's moment, because a moved occurrence may have passed
        // its neighbours. ApplyCalendarImport names the group after the first row, so this order
        // decides which one that is.
        std::stable_sort(remind.rows.begin(), remind.rows.end(), [](const auto& a, const auto& b) {
            return std::tie(a.RemindDate, a.RemindTime) < std::tie(b.RemindDate, b.RemindTime);
        });

        // Takes the rows that are left after exclusions and cancellations, so a count drawn from
        // them matches what is stored.
        const QString type = TypeOf(master, rule, remind.rows.size());
        const QChar kind = RemindKindOf(type);
        remind.single = (kind == QChar(RemindKind::Once) || kind == QChar(RemindKind::AtStartup)) &&
                        remind.rows.size() == 1;
        // The kinds Once and AtStartup cannot describe several rows. A start with two extra dates
        // and no rule is of kind Once with three rows, so it becomes the Blank kind with a count
        // of 3.
        const QString seriesType =
            remind.single || (kind != QChar(RemindKind::Once) && kind != QChar(RemindKind::AtStartup))
                ? type
                : MakeRemindType(QChar(RemindKind::Blank), int(remind.rows.size()));
        for (CalendarRemindRow& row : remind.rows) {
            if (row.RemindType.isEmpty())
                row.RemindType = seriesType;
            row.UID = uid;
            // Gathers a readable line for each distinct action, so a caller can show what the
            // reminders would do. A series whose rows all open the same target gives one line, not
            // one per row.
            if (row.WorkType != 0) {
                const auto entry =
                    std::find_if(WorkTypeEntries().cbegin(), WorkTypeEntries().cend(),
                                 [&row](const WorkTypeEntry& e) { return e.value == row.WorkType; });
                const QString caption =
                    entry != WorkTypeEntries().cend() ? entry->caption : QString::number(row.WorkType);
                // The stored text starts with a prefix of fixed length that is not part of the
                // target, so it is cut from the line shown.
                const QString target = row.WorkType == WorkType::OpenTarget
                                           ? QStringLiteral(" ") + row.WorkText.mid(kWorkTextPrefixLength)
                                           : QString();
                const QString line = QStringLiteral("%1：%2%3").arg(Quoted(row.RemindText), caption, target);
                if (!remind.actions.contains(line))
                    remind.actions.append(line);
            }
        }
        if (truncated)
            out_->notes.append(QStringLiteral("事件%1重复超过 %2 次，只导入了前 %2 次")
                                   .arg(Quoted(title))
                                   .arg(kMaxSeriesRows));
        out_->reminds.append(std::move(remind));
        return true;
    }

    // The stored type of a series: our own where the file kept it and the rule still says the same, else
    // the kind of the rule's frequency with its count.
    static QString TypeOf(icalcomponent* master, const std::optional<icalrecurrencetype>& rule,
                          qsizetype rows) {
        // A stored type is trusted only as far as the event still agrees with it, since another
        // program may have changed the rule and left our property in place.
        const std::optional<QString> own = OwnType(master);
        const bool startup = XPropertyValue(master, "X-QUILLON-TRIGGER")
                                 .value_or(QString())
                                 .compare(QLatin1String("STARTUP"), Qt::CaseInsensitive) == 0;
        // The startup mark decides before the rule is looked at: whatever the rule says, the
        // result is of kind AtStartup.
        if (startup)
            return own && RemindKindOf(*own) == QChar(RemindKind::AtStartup)
                       ? *own
                       : MakeRemindType(QChar(RemindKind::AtStartup), 1);
        QChar letter;
        int count = 1;
        if (rule) {
            switch (rule->freq) {
            case ICAL_DAILY_RECURRENCE:
                letter = QChar(RemindKind::Daily);
                break;
            case ICAL_WEEKLY_RECURRENCE:
                letter = QChar(RemindKind::Weekly);
                break;
            case ICAL_MONTHLY_RECURRENCE:
                letter = QChar(RemindKind::Monthly);
                break;
            case ICAL_YEARLY_RECURRENCE:
                letter = QChar(RemindKind::Yearly);
                break;
            default:
                letter = QChar(RemindKind::Blank);
                break;
            }
            // COUNT is used when it lies between 1 and kMaxSeriesRows; a rule with an end date, no
            // end or a larger count takes the number of rows. With COUNT=10 and two excluded dates
            // the count stays 10, although 8 rows are left.
            count = rule->count > 0 && rule->count <= kMaxSeriesRows ? rule->count : int(rows);
        }
        if (own && !own->isEmpty()) {
            const QChar ownKind = RemindKindOf(*own);
            const bool ownRecurs =
                ownKind == QChar(RemindKind::Daily) || ownKind == QChar(RemindKind::Weekly) ||
                ownKind == QChar(RemindKind::Monthly) || ownKind == QChar(RemindKind::Yearly);
            const int ownCount = std::max(1, RemindCountOf(*own));
            // With a rule, kind and count must both agree: a stored daily type of 10 is dropped
            // when the rule now says COUNT=5, and a daily type of 5 is made instead. Without a
            // rule, the stored type is dropped only if it recurs more than once.
            if (rule ? (ownKind == letter && ownCount == count) : (!ownRecurs || ownCount == 1))
                return *own;
        }
        if (!rule)
            return MakeRemindType(QChar(RemindKind::Once), 1);
        // The count written into a type is capped at 999, whatever the number of rows.
        return MakeRemindType(letter, std::min(count, 999));
    }

    // What ApplyCalendarImport compares to decide whether the file is newer. A missing SEQUENCE or
    // LAST-MODIFIED leaves that field at its default.
    CalendarVersion VersionOf(icalcomponent* c) const {
        CalendarVersion version;
        if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_SEQUENCE_PROPERTY))
            version.sequence = icalproperty_get_sequence(p);
        if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_LASTMODIFIED_PROPERTY)) {
            icaltimetype t = icalproperty_get_lastmodified(p);
            if (!icaltime_is_null_time(t)) {
                // Written in a fixed-width UTC form so that Newer can compare two of them as plain
                // text. A value not marked as UTC has its digits taken as UTC.
                const QDateTime utc = icaltime_is_utc(t)
                                          ? QDateTime::fromSecsSinceEpoch(icaltime_as_timet(t), Qt::UTC)
                                          : QDateTime(QDate(t.year, t.month, t.day),
                                                      QTime(t.hour, t.minute, t.second), Qt::UTC);
                version.lastModified = utc.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
            }
        }
        return version;
    }

    // Like ReadEvent, returns false only on an error; a cancelled task, or one that cannot be
    // placed in time, is noted and returns true.
    bool ReadTodo(icalcomponent* todo) {
        const QString title = Summary(todo);
        if (Status(todo) == ICAL_STATUS_CANCELLED) {
            out_->skipped.append(QStringLiteral("任务%1已取消，已跳过").arg(Quoted(title)));
            return true;
        }
        ImportedTask task;
        task.uid = UidOf(todo);
        task.version = VersionOf(todo);
        // A reference into `task`, so what is set through it goes along when `task` is moved into
        // the result.
        cTask& t = task.row.task;
        t.TaskName = title;
        if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_DESCRIPTION_PROPERTY))
            t.TaskContent = IcalText(icalproperty_get_description(p));
        t.TaskPrament = Categories(todo);

        std::optional<Instant> start;
        std::optional<Instant> due;
        if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY)) {
            start = ToLocal(p, icalproperty_get_dtstart(p));
            if (!start)
                return false;
        }
        if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY)) {
            due = ToLocal(p, icalproperty_get_due(p));
            if (!due)
                return false;
        }
        const std::optional<QString> period = XPropertyValue(todo, "X-QUILLON-PERIOD");
        if (period) {
            // The three names are matched without regard to case; any other text is read as a
            // number.
            const QString p = period->toUpper();
            t.TaskType = p == QLatin1String("YEAR")    ? qint16(kYearTask)
                         : p == QLatin1String("MONTH") ? qint16(kMonthTask)
                         : p == QLatin1String("WEEK")  ? qint16(kWeekTask)
                                                       : period->toShort();
        } else if (start && due) {
            // With no stored period the length decides: 1 to 8 March is 7 days and a week task, 1
            // February to 1 March 2025 is 28 days and a month task, 1 January to 1 January is at
            // least 365 and a year task. The 28 lets February count as a month.
            const qint64 days = start->day.daysTo(due->day);
            t.TaskType = days >= 365 ? kYearTask : days >= 28 ? kMonthTask : kWeekTask;
        } else {
            t.TaskType = kWeekTask;
        }
        const std::optional<QString> time = XPropertyValue(todo, "X-QUILLON-TASKTIME");
        const QDateTime own =
            time ? QDateTime::fromString(*time, QStringLiteral("yyyyMMdd'T'HHmmss")) : QDateTime();
        // The first usable source wins: our own time, the start, then the due date. A due date
        // that is a day alone is moved back one day, so a task due on Monday 10 March with no
        // start lands on Sunday 9 March, in the week before. A task with a stored period but no
        // date is still taken in.
        if (own.isValid())
            t.TaskTime = own;
        else if (start)
            t.TaskTime = start->IsDay() ? QDateTime(start->day, QTime(0, 0)) : start->time;
        else if (due)
            t.TaskTime = due->IsDay() ? QDateTime(due->day.addDays(-1), QTime(0, 0)) : due->time;
        else if (!period) {
            out_->skipped.append(
                QStringLiteral("任务%1没有日期（DTSTART 或 DUE），无法归入年、月或周，已跳过")
                    .arg(Quoted(title)));
            return true;
        }

        if (const std::optional<QString> grade = XPropertyValue(todo, "X-QUILLON-GRADE")) {
            t.TaskValue = grade->toShort();
        } else if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY)) {
            const int priority = icalproperty_get_priority(p);
            // iCalendar priorities run from 1, the highest, to 9, with 0 for none given. 1 and 2
            // become 0, 3 and 4 become 1, 5 and 6 become 2; the rest, 0 included, becomes 3, the
            // same as for a task without a priority.
            t.TaskValue = priority >= 1 && priority <= 2   ? 0
                          : priority >= 3 && priority <= 4 ? 1
                          : priority >= 5 && priority <= 6 ? 2
                                                           : 3;
        } else {
            t.TaskValue = 3;
        }
        if (const std::optional<QString> state = XPropertyValue(todo, "X-QUILLON-STATE")) {
            t.DoState = state->toShort();
        } else {
            icalproperty* percent = icalcomponent_get_first_property(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
            // Any one of the three signs is enough, as programs differ in which of them they write
            // for a finished task.
            const bool completed =
                Status(todo) == ICAL_STATUS_COMPLETED ||
                icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY) != nullptr ||
                (percent != nullptr && icalproperty_get_percentcomplete(percent) >= 100);
            t.DoState = completed ? 1 : 0;
        }
        task.row.UID = task.uid;
        out_->tasks.append(std::move(task));
        return true;
    }

    QString fileName_;
    // Not owned. ParseCalendar gives the same result to the reader of each calendar in a file, so
    // entries add up across them.
    CalendarImport* out_;
    std::function<bool()> next_; // told before each entry; false stops the reading
    bool stopped_ = false;
    // Split at line feeds, so a carriage return may remain at the end of a line; that does no harm
    // as the lines are only searched.
    QStringList lines_;
    // Set by Read and needed by ZoneOf for the file's own time zones. It belongs to the tree
    // ParseCalendar holds.
    icalcomponent* calendar_ = nullptr;
    QString error_;
};

// The properties an import reads for dates and recurrences: libical's complaint about any of them stops the
// import. A complaint about another (an empty DESCRIPTION, as web calendars write) drops only that property.
bool MattersForImport(const QString& property) {
    static const QStringList kUsed = {
        QStringLiteral("DTSTART"),  QStringLiteral("DTEND"),         QStringLiteral("DUE"),
        QStringLiteral("DURATION"), QStringLiteral("RRULE"),         QStringLiteral("EXDATE"),
        QStringLiteral("RDATE"),    QStringLiteral("RECURRENCE-ID"), QStringLiteral("TRIGGER"),
        QStringLiteral("SEQUENCE"), QStringLiteral("LAST-MODIFIED"), QStringLiteral("UID"),
        QStringLiteral("STATUS"),   QStringLiteral("TZID")};
    // A complaint that names no property counts as one that matters, since it cannot be shown to
    // be harmless.
    return property.isEmpty() || kUsed.contains(property.toUpper());
}

// libical names the property it complains about as "... in RRULE property" or "... for DESCRIPTION property".
QString PropertyOfError(const QString& text) {
    static const QRegularExpression kProperty(QStringLiteral("([A-Za-z][A-Za-z0-9-]*) property"));
    const QRegularExpressionMatch match = kProperty.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The first error libical left in the tree (an X-LIC-ERROR property) about what the import reads.
std::optional<QString> LibicalError(icalcomponent* component) {
    // Looks at the component's own properties, then goes down into its children. libical does not
    // fail its parse over a bad value but drops it and leaves this mark, so without the search an
    // event with a broken rule would come in as a single one.
    for (icalproperty* error = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
         error != nullptr; error = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        const QString text = IcalText(icalproperty_get_xlicerror(error));
        if (MattersForImport(PropertyOfError(text)))
            return text;
    }
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c != nullptr;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        if (std::optional<QString> inner = LibicalError(c))
            return inner;
    }
    return std::nullopt;
}

QString FileError(const QString& fileName, const QString& why) {
    return QStringLiteral("无法导入日历文件“%1”：%2。没有导入任何内容。").arg(fileName, why);
}

// The last line that holds something.
QByteArray LastLine(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.constLast().trimmed();
}
} // namespace

QStringList CalendarImport::Actions() const {
    QStringList lines;
    for (const ImportedRemind& remind : reminds)
        lines += remind.actions;
    return lines;
}

// The checks on the raw text come before the parse so that a wrong kind of file gets a clear
// message instead of libical's. `error` is set on every failing path, and is empty where the
// progress asked to stop.
std::optional<CalendarImport> ParseCalendar(const QByteArray& input, const QString& fileName, QString* error,
                                            const CalendarProgress& progress) {
    QByteArray bytes = input;
    // A byte order mark in front would make the test for BEGIN:VCALENDAR below fail.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.trimmed().isEmpty()) {
        SetError(error, FileError(fileName, QStringLiteral("文件是空的")));
        return std::nullopt;
    }
    // libical reads C strings: a zero byte would end the file early without a word.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder knows of errors only after it has decoded, so this must come before hasError().
    // The text is used again below to find the line of a bad value.
    const QString text = utf8(bytes);
    if (bytes.contains('\0') || utf8.hasError()) {
        SetError(error,
                 FileError(fileName, QStringLiteral("它不是 UTF-8 编码的文本（可能是其他编码或二进制文件），"
                                                    "iCalendar 文件应为 UTF-8")));
        return std::nullopt;
    }
    if (!bytes.trimmed().toUpper().startsWith("BEGIN:VCALENDAR")) {
        SetError(error,
                 FileError(fileName, QStringLiteral("它不是 iCalendar 日历（应以 BEGIN:VCALENDAR 开头）")));
        return std::nullopt;
    }
    if (LastLine(bytes).toUpper() != "END:VCALENDAR") {
        SetError(error,
                 FileError(fileName, QStringLiteral("文件不完整（缺少结尾的 END:VCALENDAR），可能被截断了")));
        return std::nullopt;
    }
    // Reading the file is the first tenth, libical's parse the next (it cannot be asked in between), the
    // entries the rest.
    constexpr int kParsed = 200;
    // Progress runs from 0 to 1000. This is called even when the bytes did not come from a file,
    // so every caller sees the same scale.
    if (progress && !progress(100)) {
        SetError(error, QString());
        return std::nullopt;
    }
    // Owns the whole tree. The list of calendars and the readers hold bare pointers into it, so it
    // has to live until the last entry is read.
    IcalComponentPtr root(icalparser_parse_string(bytes.constData()));
    if (progress && !progress(kParsed)) {
        SetError(error, QString());
        return std::nullopt;
    }
    if (!root) {
        const QString why = TakeIcalError();
        SetError(error, FileError(fileName, QStringLiteral("libical 无法读取它（%1）").arg(why)));
        return std::nullopt;
    }
    if (const std::optional<QString> libicalError = LibicalError(root.get())) {
        // libical names the value it dropped after the last colon: find its line.
        const QString value = libicalError->section(QStringLiteral(": "), -1).trimmed();
        int line = 0;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size() && line == 0 && !value.isEmpty(); ++i) {
            // Only the first 40 characters are searched for, as a longer value may be folded in
            // the file. If nothing is found the message goes without a line number.
            if (lines.at(i).contains(value.left(40)))
                line = int(i + 1);
        }
        const QString where = line > 0 ? QStringLiteral("第 %1 行：").arg(line) : QString();
        const QString property = PropertyOfError(*libicalError);
        const QString what =
            property.isEmpty() ? QStringLiteral("libical 无法读取其中的内容（%1）").arg(*libicalError)
                               : QStringLiteral("%1 的值“%2”无效（libical：%3）")
                                     .arg(property, value, libicalError->section(QStringLiteral("."), 0, 0));
        SetError(error, FileError(fileName, where + what));
        return std::nullopt;
    }
    QList<icalcomponent*> calendars;
    // A file with a single calendar has it as the root; with several, libical puts them under a
    // root of another kind.
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT)
        calendars.append(root.get());
    else
        ForEachComponent(root.get(), ICAL_VCALENDAR_COMPONENT,
                         [&calendars](icalcomponent* c) { calendars.append(c); });
    if (calendars.isEmpty()) {
        SetError(error, FileError(fileName, QStringLiteral("其中没有 VCALENDAR 日历")));
        return std::nullopt;
    }
    CalendarImport result;
    result.fileName = fileName;
    // Each entry is met twice (sorted, then read); told every 64 steps, so asking costs nothing.
    qint64 entries = 0;
    for (icalcomponent* calendar : calendars)
        entries += icalcomponent_count_components(calendar, ICAL_ANY_COMPONENT);
    // At least 1, because a calendar without entries would otherwise lead to a division by zero
    // below.
    const qint64 steps = std::max<qint64>(1, 2 * entries);
    qint64 step = 0;
    // Between multiples of 64 it answers true without asking. With 1000 entries there are 2000
    // steps, and step 1024 reports 200 + 800 * 1024 / 2000 = 609. The minimum keeps the value from
    // passing 1000.
    const std::function<bool()> next = [&progress, &step, steps] {
        ++step;
        return !progress || step % 64 != 0 ||
               progress(kParsed + int((1000 - kParsed) * std::min(step, steps) / steps));
    };
    for (icalcomponent* calendar : calendars) {
        CalendarReader reader(bytes, fileName, &result, next);
        // The result is local to this function, so a failure in a later calendar also discards
        // what earlier ones gave.
        if (!reader.Read(calendar)) {
            SetError(error, reader.Stopped() ? QString() : FileError(fileName, reader.Error()));
            return std::nullopt;
        }
    }
    // The last word: past it, the calendar is read.
    if (progress && !progress(1000)) {
        SetError(error, QString());
        return std::nullopt;
    }
    return result;
}

std::optional<CalendarImport> ReadCalendarFile(const QString& path, QString* error,
                                               const CalendarProgress& progress) {
    QString why;
    // At least 1, so an empty or missing file does not divide by zero. The minimum in the callback
    // holds the value at 100 if the file has grown since.
    const qint64 expected = std::max<qint64>(1, QFileInfo(path).size()); // for the progress only
    const std::optional<QByteArray> bytes =
        ReadRegularFile(path, kMaxCalendarBytes, &why, [&progress, expected](qint64 read) {
            return !progress || progress(int(100 * std::min(read, expected) / expected));
        });
    if (!bytes) {
        // An empty reason: the progress stopped the reading.
        SetError(error, why.isEmpty() ? QString() : FileError(path, why));
        return std::nullopt;
    }
    return ParseCalendar(*bytes, path, error, progress);
}

QString ImportSummary::Line() const {
    return QStringLiteral("导入提醒 %1 个、任务 %2 个，跳过 %3 个").arg(reminders).arg(tasks).arg(skipped);
}

namespace {
// SEQUENCE decides first. On a tie the later LAST-MODIFIED wins, compared as text, which works
// because of its fixed-width form: 20250303T090000Z is greater than 20250228T235959Z. Equal
// versions, or an incoming one without a date, are not newer, so importing the same file twice
// changes nothing.
bool Newer(const CalendarVersion& incoming, const CalendarVersion& stored) {
    if (incoming.sequence != stored.sequence)
        return incoming.sequence > stored.sequence;
    return !incoming.lastModified.isEmpty() && incoming.lastModified > stored.lastModified;
}

// Makes room for an entry: false (and nothing changed) when the stored one is as new; `skip` says why.
bool Replace(const QString& uid, const CalendarVersion& version, const QString& what, QString* skip,
             QString* error, bool* failed) {
    // There are three outcomes: true means the caller may insert, false with `failed` set is a
    // database error, and false without it means skip. The stored rows are deleted before the new
    // ones exist, so it must be called inside the transaction that also inserts them.
    const std::optional<CalendarVersion> stored = StoredCalendarVersion(uid, error, failed);
    if (*failed)
        return false;
    if (!stored)
        return true;
    if (!Newer(version, *stored)) {
        *skip = QStringLiteral("%1已在 Quillon 中，文件里的不比它新").arg(what);
        return false;
    }
    if (!DeleteCalendarRows(uid, error)) {
        *failed = true;
        return false;
    }
    return true;
}
} // namespace

// Everything happens in one transaction, and each failing path returns before Commit, so a file
// goes in whole or not at all. Entries that are not newer than the stored ones are counted as
// skipped and do not fail the import.
std::optional<ImportSummary> ApplyCalendarImport(const CalendarImport& calendar, bool keepActions,
                                                 QString* error) {
    ImportSummary summary;
    summary.skipped = int(calendar.skipped.size());
    // Notes, such as a series cut at the limit, are listed among the reasons but not counted as
    // skipped, because those events are imported.
    summary.reasons = calendar.skipped + calendar.notes;
    const auto fail = [&](const QString& reason) {
        SetError(error, QStringLiteral("无法导入日历文件“%1”：写入数据库失败（%2）。没有导入任何内容。")
                            .arg(calendar.fileName, reason));
        return std::nullopt;
    };
    Transaction transaction;
    if (!transaction.IsOpen())
        return fail(ErrorText(gConn().lastError()));
    QString reason;
    for (const ImportedRemind& remind : calendar.reminds) {
        QString skip;
        bool failed = false;
        if (!Replace(remind.uid, remind.version, QStringLiteral("事件") + Quoted(remind.title), &skip,
                     &reason, &failed)) {
            if (failed)
                return fail(reason);
            ++summary.skipped;
            summary.reasons.append(skip);
            continue;
        }
        QList<CalendarRemindRow> rows = remind.rows;
        // Read inside the transaction: no other Quillon can store a row between this and the insert.
        const QStringList ids =
            GetNewRowIDs(QStringLiteral("tRemind"), QStringLiteral("RemindID"), int(rows.size()), &reason);
        // Each row takes the ID at its own index, so fewer IDs than rows is a failure.
        if (ids.size() != rows.size())
            return fail(reason);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            CalendarRemindRow& row = rows[i];
            row.RemindID = ids.at(i);
            // The rows of a series share the ID of the first as their group: with the IDs A, B and
            // C all three get A. A single reminder has no group.
            row.GroupID = remind.single ? QString() : ids.constFirst();
            // Without the caller's consent the reminder still comes in but no longer does
            // anything: both the type and its text are cleared, so the target is not kept either.
            if (!keepActions && row.WorkType != WorkType::None) {
                row.WorkType = WorkType::None;
                row.WorkText.clear();
            }
        }
        // The version is stored along with the rows because the next import of this UID is
        // measured against it.
        if (!InsertRemindRows(rows, &reason) || !SaveCalendarVersion(remind.uid, remind.version, &reason))
            return fail(reason);
        ++summary.reminders;
    }
    for (const ImportedTask& task : calendar.tasks) {
        QString skip;
        bool failed = false;
        // Tasks go through the same version check as reminders and share their transaction, so a
        // task that fails to be written also undoes the reminders before it.
        if (!Replace(task.uid, task.version, QStringLiteral("任务") + Quoted(task.row.task.TaskName), &skip,
                     &reason, &failed)) {
            if (failed)
                return fail(reason);
            ++summary.skipped;
            summary.reasons.append(skip);
            continue;
        }
        CalendarTaskRow row = task.row;
        const QStringList ids = GetNewRowIDs(QStringLiteral("tTask"), QStringLiteral("TaskID"), 1, &reason);
        if (ids.isEmpty())
            return fail(reason);
        row.task.TaskID = ids.constFirst();
        if (!InsertTaskRow(row, &reason) || !SaveCalendarVersion(task.uid, task.version, &reason))
            return fail(reason);
        ++summary.tasks;
    }
    // The counts in `summary` hold only once this succeeds, so a failed commit returns the error
    // and not the summary.
    if (!transaction.Commit())
        return fail(ErrorText(gConn().lastError()));
    return summary;
}

std::optional<ImportSummary> ImportCalendarFile(const QString& path, bool keepActions, QString* error) {
    // The file is read and checked in full before the transaction opens, so a bad file fails
    // without touching the database.
    const std::optional<CalendarImport> calendar = ReadCalendarFile(path, error);
    if (!calendar)
        return std::nullopt;
    return ApplyCalendarImport(*calendar, keepActions, error);
}
