/*
 * Turns one typed line of Chinese into a reminder, describes it and saves it. ReadQuickAdd runs a
 * Reader over the line, which puts the days, times and repetitions it recognises into a Parts
 * record and leaves the other characters there as text. Only then are those parts placed on the
 * calendar relative to the present moment. The resulting QuickAdd holds the first moment and the
 * repeat; QuickAddDays expands it into the dates that SaveQuickAdd stores and QuickAddSummary
 * counts. Contradictory lines come back as not understood, impossible dates with a refusal
 * message.
 */
#include "calendar/QuickAdd.h"

#include "calendar/ChineseCalendar.h"
#include "reminders/RemindCodes.h"
#include "reminders/clsRemind.h"
#include "services/ErrorOut.h"
#include "store/OfficialDays.h"

#include <QStringView>

#include <array>
#include <optional>

namespace {

// The part of the day named in the line. It supplies an hour when none is said, and tells
// ResolveTime how to read a twelve-hour figure: 3 with Afternoon is 15:00, 1 with Evening is 01:00
// of the next day.
enum class Period { None, Dawn, Morning, Forenoon, Noon, Afternoon, Dusk, Evening };

// A line has one kind of day. SetDay notes a conflict when a second one is read, so ReadQuickAdd
// can switch on the kind and use just the fields that belong to it.
enum class DayKind {
    None,
    Offset,    // 今天, 明天, 后天: days from today
    Later,     // 3天后, 2个月后: a span of days, months or years that keeps the time of day
    Weekday,   // 周五, 下周一
    Date,      // 3月12日, 2027年3月12日
    MonthDay,  // 5号, 下个月5号
    Lunar,     // 农历八月十五, 中秋节
    LunarEve,  // 大年三十, 除夕
    MonthNext, // 下个月 without a day: the same day next month
};

// What the line says, before it is put on the calendar.
struct Parts {
    DayKind day = DayKind::None;
    int offset = 0;    // Offset: days
    // Weeks are kept here too: "3周后" is stored as 21 days.
    int laterDays = 0; // Later
    int laterMonths = 0;
    int laterYears = 0;
    int weekday = 0;    // 1 Monday to 7 Sunday; 0 with a week shift: today's weekday
    int weekShift = -1; // -1 the next one; 0 this week, 1 next week, 2 the week after
    int year = 0;       // Date: 0 for the next one
    int yearShift = -1; // 今年 0, 明年 1, 后年 2
    int month = 0;      // Date, Lunar
    int mday = 0;       // Date, MonthDay, Lunar
    // 0 for this month, 1 for the next one; -1 leaves ReadQuickAdd to search for the next month
    // that has the day.
    int monthShift = -1;
    bool leap = false; // Lunar

    Period period = Period::None;
    // The hour as said, before the period is applied; -1 for none, because 0 is midnight.
    int hour = -1;
    int minute = -1;
    int spanMinutes = -1; // 半小时后, 10分钟后

    QuickRepeat repeat = QuickRepeat::Once;
    // Once is also the default of repeat, so this flag is what tells a repetition that was read
    // from none at all.
    bool repeatSet = false;

    bool conflict = false; // two days, two times: the line is not read
    // Written by ResolveTime when the hour or minute cannot exist.
    QString refusal;
    // The characters no rule took, in their order; CleanText makes the reminder's text of them.
    QString text;
};

// The hour of a line that names neither a time nor a part of the day: "明天开会" is at 09:00. Spans
// such as "3天后" keep the present time instead.
constexpr int kDefaultHour = 9;

// Characters as a reader counts them: one outside the basic plane (an emoji) counts once.
qsizetype Characters(const QString& text) {
    qsizetype count = 0;
    for (const QChar c : text)
        count += c.isLowSurrogate() ? 0 : 1;
    return count;
}

// Full-width digits such as ０８ count as well, which is why values are read with digitValue and not
// from the character code.
bool IsDigit(QChar c) {
    return c.isDigit() && c.digitValue() >= 0 && c.digitValue() <= 9;
}

// Single digits only. 十, 廿 and 百 give -1 here, because ReadNumber treats them as places and not as
// digits.
int ChineseDigit(QChar c) {
    switch (c.unicode()) {
    case u'零':
    case u'〇':
        return 0;
    case u'一':
        return 1;
    case u'二':
    case u'两':
        return 2;
    case u'三':
        return 3;
    case u'四':
        return 4;
    case u'五':
        return 5;
    case u'六':
        return 6;
    case u'七':
        return 7;
    case u'八':
        return 8;
    case u'九':
        return 9;
    default:
        return -1;
    }
}

bool IsChineseNumeral(QChar c) {
    return ChineseDigit(c) >= 0 || c == u'十' || c == u'廿' || c == u'百';
}

// One number at `at`, Arabic ("15", "０８") or Chinese ("十五", "二十三", "两", "二〇二七"). Moves `at`
// past it. None when there is no number there or it is too long to mean anything here.
std::optional<int> ReadNumber(QStringView s, qsizetype& at) {
    // Reads on a copy: `at` moves only when a number is returned, so the caller can try something
    // else from the same place.
    qsizetype i = at;
    if (i < s.size() && IsDigit(s[i])) {
        int value = 0;
        while (i < s.size() && IsDigit(s[i])) {
            // A seventh digit makes the whole run no number: 123456 is read, 1234567 is not.
            if (i - at >= 6)
                return std::nullopt;
            value = value * 10 + s[i].digitValue();
            ++i;
        }
        at = i;
        return value;
    }
    // At most eight numerals belong to one number; the rest of a longer run is left for the next
    // read.
    while (i < s.size() && IsChineseNumeral(s[i]) && i - at < 8)
        ++i;
    if (i == at)
        return std::nullopt;
    const QStringView run = s.mid(at, i - at);
    const bool positional = run.contains(u'十') || run.contains(u'廿') || run.contains(u'百');
    int value = 0;
    if (!positional) {
        // "二〇二七", "零五": digit by digit.
        for (QChar c : run)
            value = value * 10 + ChineseDigit(c);
    } else {
        // `current` is a digit waiting for its place. In "二十三", 二 sets it to 2, 十 adds 20 and
        // clears it, 三 sets it to 3, and the addition after the loop gives 23. A 十 with no digit
        // before it counts as one ten, so "十五" is 15.
        int current = 0;
        for (QChar c : run) {
            if (c == u'十') {
                value += (current == 0 ? 1 : current) * 10;
                current = 0;
            } else if (c == u'百') {
                value += current * 100;
                current = 0;
            } else if (c == u'廿') {
                value += 20;
                current = 0;
            } else {
                current = ChineseDigit(c);
            }
        }
        value += current;
    }
    at = i;
    return value;
}

// Moves `at` only on a match, so a failed attempt leaves the position as it was and several words
// can be tried in a row.
bool Take(QStringView s, qsizetype& at, QStringView word) {
    if (s.mid(at).startsWith(word)) {
        at += word.size();
        return true;
    }
    return false;
}

// The first of the words found at `at`; its index, or -1.
template <size_t N> int TakeAny(QStringView s, qsizetype& at, const std::array<QStringView, N>& words) {
    // The order of the list decides, not the length of the match. A word that begins another one
    // has to stand after it, as 分 after 分钟, or the tail of the longer word would be left unread.
    for (size_t k = 0; k < N; ++k) {
        if (Take(s, at, words[k]))
            return int(k);
    }
    return -1;
}

// Numbers the days as QDate does, 1 for Monday to 7 for Sunday, so the result can be set against
// dayOfWeek; 0 means the character is no weekday.
int WeekdayOf(QChar c) {
    switch (c.unicode()) {
    case u'一':
    case u'1':
        return 1;
    case u'二':
    case u'2':
        return 2;
    case u'三':
    case u'3':
        return 3;
    case u'四':
    case u'4':
        return 4;
    case u'五':
    case u'5':
        return 5;
    case u'六':
    case u'6':
        return 6;
    case u'日':
    case u'天':
    case u'七':
    case u'7':
        return 7;
    default:
        return 0;
    }
}

// Walks the line once, from left to right. Each rule starts at at_, works on a local index, and
// either records what it found in p_ and moves at_ past it, or returns false with both as they
// were. The line and the Parts are only referred to and must outlive the reader. Numbers are
// stored as said; their ranges are checked later by ReadQuickAdd and ResolveTime.
class Reader {
public:
    Reader(QStringView line, Parts& parts) : s_(line), p_(parts) {}

    // In "明天下午3点开会", NamedDay takes 明天, PeriodWord takes 下午, NumberThing takes 3点, and 开会 goes to
    // the text. Each turn moves at_ by at least one character, so the loop ends.
    void Run() {
        // The characters a day, time or repetition can begin with: the rest of a long text is passed over
        // without trying every rule at every character.
        static constexpr QStringView kLeads =
            u"七上下个中之今以傍元农冬凌分初刻前午半号后周夜大天小工年当整日旧早时明星昨時"
            u"晚月本正每清点礼端腊这重钟闰阴除點";
        while (at_ < s_.size()) {
            const QChar c = s_[at_];
            // A new rule whose words begin with another character needs that character in kLeads,
            // or it is copied to the text before the rule is tried.
            if (!IsDigit(c) && !IsChineseNumeral(c) && !kLeads.contains(c)) {
                p_.text += c;
                ++at_;
                continue;
            }
            if (Repeat() || Lunar() || NamedDay() || Week() || MonthWord() || YearWord() || HalfSpan() ||
                NumberThing() || PeriodWord())
                continue;
            // A number that is no part of a day or time stays whole in the text: "123号" is not the 23rd.
            qsizetype end = at_;
            // ReadNumber fails here for a character that begins no number and for a run of digits
            // that is too long. In the second case the inner loop takes the whole run: all eight
            // digits of 12345678 go to the text at once, so its tail is not read again as a
            // shorter number.
            if (!ReadNumber(s_, end)) {
                end = at_ + 1;
                while (end < s_.size() && IsDigit(s_[end - 1]) && IsDigit(s_[end]))
                    ++end;
            }
            p_.text += s_.mid(at_, end - at_);
            at_ = end;
        }
    }

private:
    // The later kind overwrites the earlier one, which does no harm: with the conflict flag set,
    // ReadQuickAdd gives the line up before it looks at the mixed fields. Naming the same day
    // twice counts as a conflict too.
    void SetDay(DayKind kind) {
        if (p_.day != DayKind::None)
            p_.conflict = true;
        p_.day = kind;
    }
    // Unlike a day, a period may be repeated: "今晚晚上8点" sets Evening twice and is still read. Two
    // different periods conflict.
    void SetPeriod(Period period) {
        if (p_.period != Period::None && p_.period != period)
            p_.conflict = true;
        p_.period = period;
    }
    void SetRepeat(QuickRepeat repeat) {
        if (p_.repeatSet)
            p_.conflict = true;
        p_.repeat = repeat;
        p_.repeatSet = true;
    }
    // A clock time and a span both say when, so either one after the other is a conflict, as are
    // two of the same kind. SetSpan makes the same check.
    void SetTime(int hour, int minute) {
        if (p_.hour >= 0 || p_.spanMinutes >= 0)
            p_.conflict = true;
        p_.hour = hour;
        p_.minute = minute;
    }
    void SetSpan(int minutes) {
        if (p_.hour >= 0 || p_.spanMinutes >= 0)
            p_.conflict = true;
        p_.spanMinutes = minutes;
    }

    // Besides the repetition, some words carry a day or a period: "每周五" is Weekly with weekday 5,
    // "每晚" is Daily with Evening. Otherwise the rest of the line decides when the series starts.
    bool Repeat() {
        qsizetype i = at_;
        if (TakeAny<3>(s_, i, {u"每个工作日", u"每工作日", u"工作日"}) >= 0) {
            SetRepeat(QuickRepeat::Workdays);
            at_ = i;
            return true;
        }
        if (s_[i] != u'每')
            return false;
        if (TakeAny<2>(s_, i, {u"每天", u"每日"}) >= 0) {
            SetRepeat(QuickRepeat::Daily);
        } else if (Take(s_, i, u"每晚")) {
            SetRepeat(QuickRepeat::Daily);
            SetPeriod(Period::Evening);
        } else if (TakeAny<6>(s_, i, {u"每个星期", u"每个礼拜", u"每星期", u"每礼拜", u"每个周", u"每周"}) >=
                   0) {
            SetRepeat(QuickRepeat::Weekly);
            // An Arabic digit after 每周 is left unread, since it may count something, as in "每周3次".
            if (i < s_.size() && WeekdayOf(s_[i]) > 0 && !IsDigit(s_[i])) {
                SetDay(DayKind::Weekday);
                p_.weekday = WeekdayOf(s_[i]);
                ++i;
            }
        } else if (TakeAny<2>(s_, i, {u"每个月", u"每月"}) >= 0) {
            SetRepeat(QuickRepeat::Monthly);
        } else if (Take(s_, i, u"每年")) {
            SetRepeat(QuickRepeat::Yearly);
        } else {
            return false;
        }
        at_ = i;
        return true;
    }

    // A lunar month: "正月", "冬月", "腊月", "八月", "十二月"; none when it is not one.
    std::optional<int> LunarMonth(qsizetype& i) {
        if (Take(s_, i, u"正月"))
            return 1;
        if (Take(s_, i, u"冬月"))
            return 11;
        if (Take(s_, i, u"腊月"))
            return 12;
        // Any number before 月 is accepted at this point; "农历十三月" is read as month 13 and refused
        // by ReadQuickAdd.
        qsizetype j = i;
        const std::optional<int> month = ReadNumber(s_, j);
        if (!month || !Take(s_, j, u"月"))
            return std::nullopt;
        i = j;
        return *month;
    }

    // A lunar day: "初五", "十五", "廿一", "三十", "15"; none when there is none.
    std::optional<int> LunarDay(qsizetype& i) {
        qsizetype j = i;
        const bool early = Take(s_, j, u"初");
        const std::optional<int> day = ReadNumber(s_, j);
        if (!day)
            return std::nullopt;
        // 初 goes with the first ten days only, so "初十五" is not a day.
        if (early && *day > 10)
            return std::nullopt;
        // Not an hour or a span that follows the month directly ("腊月3点").
        qsizetype k = j;
        // Looks ahead on a separate index and leaves `i` before the number, so the next turn of
        // Run can read "3点" as a time. The month then stands without a day.
        if (TakeAny<5>(s_, k, {u"点", u"時", u"时", u":", u"天"}) >= 0)
            return std::nullopt;
        TakeAny<2>(s_, j, {u"日", u"号"});
        i = j;
        return *day;
    }

    // Festival names are looked for first, then a month with an optional day. Nothing is recorded
    // until the month is certain, so a lone 农历 or 闰 goes back to the text.
    bool Lunar() {
        struct Festival {
            QStringView word;
            int month;
            int day;
        };
        static constexpr std::array<Festival, 9> kFestivals = {{
            {u"大年初一", 1, 1},
            {u"元宵节", 1, 15},
            {u"端午节", 5, 5},
            {u"七夕", 7, 7},
            {u"中秋节", 8, 15},
            {u"中秋", 8, 15},
            {u"重阳节", 9, 9},
            {u"腊八节", 12, 8},
            {u"腊八", 12, 8},
        }};
        qsizetype i = at_;
        if (TakeAny<2>(s_, i, {u"大年三十", u"除夕"}) >= 0) {
            SetDay(DayKind::LunarEve);
            at_ = i;
            return true;
        }
        // 中秋节 stands before 中秋 and 腊八节 before 腊八, so that 节 is taken along with the name.
        for (const Festival& festival : kFestivals) {
            if (Take(s_, i, festival.word)) {
                SetDay(DayKind::Lunar);
                p_.month = festival.month;
                p_.mday = festival.day;
                at_ = i;
                return true;
            }
        }
        const bool named = TakeAny<3>(s_, i, {u"农历", u"阴历", u"旧历"}) >= 0;
        const bool leap = Take(s_, i, u"闰");
        // Without 农历, only the months that only the lunar calendar names: 正月, 冬月, 腊月, 闰…月.
        if (!named && !leap && !s_.mid(i).startsWith(u"正月") && !s_.mid(i).startsWith(u"冬月") &&
            !s_.mid(i).startsWith(u"腊月"))
            return false;
        const std::optional<int> month = LunarMonth(i);
        if (!month)
            return false;
        const std::optional<int> day = LunarDay(i);
        SetDay(DayKind::Lunar);
        p_.month = *month;
        // A month without a day means its first day: "农历八月" is the 1st of the eighth month.
        p_.mday = day.value_or(1);
        p_.leap = leap;
        at_ = i;
        return true;
    }

    // A word can give a period together with the day. "今晚" is offset 0 with Evening, so the 8 of
    // "今晚8点" becomes 20:00 and "今晚" alone gets the evening's default hour.
    bool NamedDay() {
        struct Named {
            QStringView word;
            int offset;
            Period period;
        };
        static constexpr std::array<Named, 21> kNamed = {{
            {u"大后天", 3, Period::None},   {u"大前天", -3, Period::None}, {u"今天", 0, Period::None},
            {u"今日", 0, Period::None},     {u"今儿", 0, Period::None},    {u"今早", 0, Period::Morning},
            {u"今晨", 0, Period::Morning},  {u"今晚", 0, Period::Evening}, {u"今夜", 0, Period::Evening},
            {u"明天", 1, Period::None},     {u"明日", 1, Period::None},    {u"明儿", 1, Period::None},
            {u"明早", 1, Period::Morning},  {u"明晨", 1, Period::Morning}, {u"明晚", 1, Period::Evening},
            {u"后天", 2, Period::None},     {u"昨天", -1, Period::None},   {u"昨日", -1, Period::None},
            {u"昨晚", -1, Period::Evening}, {u"前天", -2, Period::None},   {u"当天", 0, Period::None},
        }};
        for (const Named& named : kNamed) {
            qsizetype i = at_;
            if (Take(s_, i, named.word)) {
                SetDay(DayKind::Offset);
                p_.offset = named.offset;
                if (named.period != Period::None)
                    SetPeriod(named.period);
                at_ = i;
                return true;
            }
        }
        return false;
    }

    bool Week() {
        qsizetype i = at_;
        int shift = -1;
        static constexpr std::array<QStringView, 6> kAfterNext = {u"下下个星期", u"下下个礼拜", u"下下星期",
                                                                  u"下下礼拜",   u"下下个周",   u"下下周"};
        static constexpr std::array<QStringView, 6> kNext = {u"下个星期", u"下个礼拜", u"下星期",
                                                             u"下礼拜",   u"下个周",   u"下周"};
        static constexpr std::array<QStringView, 9> kThis = {u"这个星期", u"这个礼拜", u"这星期",
                                                             u"这礼拜",   u"本星期",   u"这个周",
                                                             u"这周",     u"本周",     u"本礼拜"};
        static constexpr std::array<QStringView, 3> kBare = {u"星期", u"礼拜", u"周"};
        // The shift is the number of weeks from the present one. It stays -1 for a bare 周, 星期 or
        // 礼拜, which later means the next such weekday whose time is still ahead.
        if (TakeAny(s_, i, kAfterNext) >= 0)
            shift = 2;
        else if (TakeAny(s_, i, kNext) >= 0)
            shift = 1;
        else if (TakeAny(s_, i, kThis) >= 0)
            shift = 0;
        else if (TakeAny(s_, i, kBare) < 0)
            return false;
        int weekday = i < s_.size() ? WeekdayOf(s_[i]) : 0;
        // "周5" is Friday, but "周1次" is not a day: an Arabic weekday must stand alone.
        if (weekday > 0 && IsDigit(s_[i]) && i + 1 < s_.size() && IsDigit(s_[i + 1]))
            weekday = 0;
        // With a shift the week word is enough: "下周" keeps weekday 0, which ReadQuickAdd replaces
        // by today's weekday, one week on.
        if (weekday > 0)
            ++i;
        else if (shift < 0)
            return false; // "周报": not a day
        SetDay(DayKind::Weekday);
        p_.weekday = weekday;
        p_.weekShift = shift;
        at_ = i;
        return true;
    }

    // The number and 号/日 of a day of the month right at `i`, if there is one.
    std::optional<int> DayOfMonth(qsizetype& i) {
        // 号 or 日 is required. In "下个月3次" the 3 is no day: `i` stays before it and MonthWord takes
        // 下个月 alone.
        qsizetype j = i;
        const std::optional<int> day = ReadNumber(s_, j);
        if (!day || TakeAny<2>(s_, j, {u"号", u"日"}) < 0)
            return std::nullopt;
        i = j;
        return *day;
    }

    bool MonthWord() {
        qsizetype i = at_;
        int shift = -1;
        if (TakeAny<2>(s_, i, {u"下个月", u"下月"}) >= 0)
            shift = 1;
        else if (TakeAny<3>(s_, i, {u"这个月", u"本月", u"当月"}) >= 0)
            shift = 0;
        else
            return false;
        if (const std::optional<int> day = DayOfMonth(i)) {
            SetDay(DayKind::MonthDay);
            p_.mday = *day;
        } else if (shift == 1) {
            SetDay(DayKind::MonthNext);
        } else {
            return false; // "这个月" alone names no day
        }
        p_.monthShift = shift;
        at_ = i;
        return true;
    }

    bool YearWord() {
        qsizetype i = at_;
        const int shift = TakeAny<3>(s_, i, {u"今年", u"明年", u"后年"});
        if (shift < 0)
            return false;
        // Only as the year of a date that follows ("明年3月12日"); the date sets the day.
        qsizetype j = i;
        const std::optional<int> month = ReadNumber(s_, j);
        if (!month || !Take(s_, j, u"月"))
            return false;
        // The index TakeAny returned is itself the shift: 今年 0, 明年 1, 后年 2. at_ stops before the
        // month, which NumberThing reads in the next turn of Run.
        p_.yearShift = shift;
        at_ = i;
        return true;
    }

    bool HalfSpan() {
        qsizetype i = at_;
        if (TakeAny<3>(s_, i, {u"半个小时", u"半小时", u"半个钟头"}) < 0)
            return false;
        // Without 后 the half hour is a length and not a moment, so "开会半小时" keeps it in the text.
        if (TakeAny<3>(s_, i, {u"以后", u"之后", u"后"}) < 0)
            return false;
        SetSpan(30);
        at_ = i;
        return true;
    }

    bool PeriodWord() {
        static constexpr std::array<QStringView, 13> kWords = {u"凌晨", u"半夜", u"清晨", u"早上", u"早晨",
                                                               u"上午", u"中午", u"下午", u"午后", u"傍晚",
                                                               u"晚上", u"夜里", u"夜晚"};
        // Entry k is the period of kWords[k]; the two lists have to be changed together.
        static constexpr std::array<Period, 13> kPeriods = {
            Period::Dawn,     Period::Dawn,    Period::Morning,   Period::Morning,   Period::Morning,
            Period::Forenoon, Period::Noon,    Period::Afternoon, Period::Afternoon, Period::Dusk,
            Period::Evening,  Period::Evening, Period::Evening};
        qsizetype i = at_;
        const int k = TakeAny(s_, i, kWords);
        if (k < 0)
            return false;
        SetPeriod(kPeriods[size_t(k)]);
        at_ = i;
        return true;
    }

    static constexpr std::array<QStringView, 3> kAfter = {u"以后", u"之后", u"后"};

    // Minutes after "N点": 半, 一刻, 三刻, 整, "05", "零五", "30分".
    int MinutesAfterHour(qsizetype& i) {
        if (Take(s_, i, u"半"))
            return 30;
        if (Take(s_, i, u"整"))
            return 0;
        // When what follows is no number, the result is 0 and `i` does not move: "3点开会" is the
        // full hour.
        qsizetype j = i;
        const std::optional<int> number = ReadNumber(s_, j);
        if (!number)
            return 0;
        // A quarter is 15 minutes, so "三刻" gives 45.
        if (Take(s_, j, u"刻")) {
            // "一刻钟后" after an hour is not a quarter past it.
            if (s_.mid(j).startsWith(u"钟"))
                return 0;
            i = j;
            return *number * 15;
        }
        // A number that begins another part ("8点3天后") is not minutes.
        qsizetype k = j;
        // Returning before `i` moves leaves the number for the next turn of Run: after 8点, "3天后"
        // is then read as the day.
        if (TakeAny<11>(s_, k,
                        {u"天", u"号", u"日", u"月", u"小时", u"个", u"周", u"年", u"点", u"點", u"时"}) >= 0)
            return 0;
        Take(s_, j, u"分");
        i = j;
        return *number;
    }

    // The unit behind the number decides what it is. Spans come before dates because they share
    // their first characters: "3日后" tried as a date would become the 3rd, with 后 left in the text.
    // Most tests set `j` back to `i` first, since a unit without its 后, such as the 个月 of "3个月",
    // has already moved it.
    bool NumberThing() {
        qsizetype i = at_;
        const bool arabic = IsDigit(s_[i]);
        const std::optional<int> number = ReadNumber(s_, i);
        if (!number)
            return false;
        const int n = *number;
        qsizetype j = i;
        // Spans.
        if (TakeAny<4>(s_, j, {u"天以后", u"天之后", u"天后", u"日后"}) >= 0) {
            SetDay(DayKind::Later);
            p_.laterDays = n;
        } else if (TakeAny<6>(s_, j, {u"个星期", u"个礼拜", u"星期", u"礼拜", u"周", u"个周"}) >= 0 &&
                   TakeAny(s_, j, kAfter) >= 0) {
            SetDay(DayKind::Later);
            p_.laterDays = n * 7;
        } else if ((j = i, Take(s_, j, u"个月")) && TakeAny(s_, j, kAfter) >= 0) {
            SetDay(DayKind::Later);
            p_.laterMonths = n;
        } else if ((j = i, Take(s_, j, u"年")) && TakeAny(s_, j, kAfter) >= 0) {
            SetDay(DayKind::Later);
            p_.laterYears = n;
        } else if ((j = i, TakeAny<4>(s_, j, {u"个半小时", u"个半钟头", u"个小时", u"小时"})) >= 0 &&
                   TakeAny(s_, j, kAfter) >= 0) {
            // Only the forms with 个半 add half an hour, so the unit is looked at again: "2个半小时后" is
            // 2 * 60 + 30 = 150 minutes.
            const bool half = s_.mid(i).startsWith(u"个半");
            SetSpan(n * 60 + (half ? 30 : 0));
        } else if ((j = i, TakeAny<3>(s_, j, {u"个钟头", u"钟头"})) >= 0 && TakeAny(s_, j, kAfter) >= 0) {
            SetSpan(n * 60);
        } else if ((j = i, TakeAny<3>(s_, j, {u"分钟", u"刻钟", u"分"})) >= 0 &&
                   TakeAny(s_, j, kAfter) >= 0) {
            SetSpan(s_.mid(i).startsWith(u"刻钟") ? n * 15 : n);
        }
        // Dates.
        else if ((j = i, Take(s_, j, u"年")) && ReadsMonth(j)) {
            // ReadsMonth looks ahead on its own copy of the index, so `j` still stands between 年
            // and the month.
            p_.year = n < 100 ? 2000 + n : n; // "27年3月1日"
            // The month that follows is read next, as a date.
        } else if ((j = i, Take(s_, j, u"月")) && ReadsDate(j, n)) {
            // done by ReadsDate
        } else if ((j = i, TakeAny<2>(s_, j, {u"号", u"日"})) >= 0) {
            SetDay(DayKind::MonthDay);
            p_.mday = n;
        }
        // Times of day.
        else if ((j = i, TakeAny<4>(s_, j, {u"点钟", u"點", u"点", u"时"})) >= 0) {
            // 點钟 is not in the list of units, so after 點 the 钟 is taken here.
            Take(s_, j, u"钟");
            const int minute = MinutesAfterHour(j);
            // The hour goes in unchecked; "25点" is refused by ResolveTime.
            SetTime(n, minute);
        } else if (arabic && (j = i, TakeAny<2>(s_, j, {u":", u"："})) >= 0 && j + 1 < s_.size() &&
                   IsDigit(s_[j]) && IsDigit(s_[j + 1])) {
            // Two digits must follow the colon: "15:30" is a time, while "3:2" stays in the text.
            SetTime(n, s_[j].digitValue() * 10 + s_[j + 1].digitValue());
            j += 2;
        } else {
            return false;
        }
        at_ = j;
        return true;
    }

    // Whether "M月" follows at `i`.
    bool ReadsMonth(qsizetype i) {
        const std::optional<int> month = ReadNumber(s_, i);
        return month && Take(s_, i, u"月");
    }

    // "月" has been read after the month `month`: a day follows ("12日", "12号", "12"). Sets the date.
    bool ReadsDate(qsizetype& j, int month) {
        // Reads on a copy, so `j` is unchanged when the answer is false. A month with no day
        // behind it, as in "3月开会", is not a date and stays in the text.
        qsizetype k = j;
        const std::optional<int> day = ReadNumber(s_, k);
        if (!day)
            return false;
        if (TakeAny<2>(s_, k, {u"日", u"号"}) < 0) {
            // "3月12" without 日, but not "3月12点".
            qsizetype t = k;
            if (TakeAny<7>(s_, t, {u"点", u"時", u"时", u"天", u"个", u"分", u"小时"}) >= 0)
                return false;
        }
        SetDay(DayKind::Date);
        p_.month = month;
        p_.mday = *day;
        j = k;
        return true;
    }

    QStringView s_;
    Parts& p_;
    qsizetype at_ = 0;
};

// Tidies what the reader left over: "明天下午3点，提醒我开会" leaves "，提醒我开会", which becomes "开会". The result
// is empty when nothing but such words and punctuation was left; ReadQuickAdd then falls back to
// the whole line.
QString CleanText(QString text) {
    text = text.simplified();
    static const QString kEdge = QStringLiteral(" ，,。.、：:；;！!？?～~—-");
    static const std::array<QString, 4> kLeading = {QStringLiteral("提醒我"), QStringLiteral("提醒"),
                                                    QStringLiteral("的"), QStringLiteral("记得")};
    // Removing a word can bring punctuation or another word to the front, so both steps are
    // repeated until neither finds anything.
    for (bool changed = true; changed && !text.isEmpty();) {
        changed = false;
        while (!text.isEmpty() && kEdge.contains(text.front())) {
            text.remove(0, 1);
            changed = true;
        }
        // 提醒我 is tried before 提醒, which would otherwise leave the 我 behind.
        for (const QString& word : kLeading) {
            if (text.startsWith(word)) {
                text.remove(0, word.size());
                changed = true;
            }
        }
    }
    while (!text.isEmpty() && kEdge.contains(text.back()))
        text.chop(1);
    return text;
}

QString MonthDayText(int month, int day) {
    return QStringLiteral("%1月%2日").arg(month).arg(day);
}

// The carry is kept apart from the time, so that the day is chosen as it was said and shifted only
// when it is compared with the present or made into the moment.
struct TimeOfDay {
    QTime time;
    int carry = 0; // days: "今晚12点" is the next day's 00:00
};

// The hour as said, with its period; none with the refusal set when it cannot be.
std::optional<TimeOfDay> ResolveTime(Parts& p, const QTime& present) {
    TimeOfDay result;
    // No hour was said: the period gives one, as 20:00 for "明晚". With no period either, a span of
    // days, months or years keeps the present hour and minute.
    if (p.hour < 0) {
        switch (p.period) {
        case Period::Dawn:
            result.time = QTime(5, 0);
            break;
        case Period::Morning:
            result.time = QTime(8, 0);
            break;
        case Period::Forenoon:
            result.time = QTime(9, 0);
            break;
        case Period::Noon:
            result.time = QTime(12, 0);
            break;
        case Period::Afternoon:
            result.time = QTime(15, 0);
            break;
        case Period::Dusk:
            result.time = QTime(18, 0);
            break;
        case Period::Evening:
            result.time = QTime(20, 0);
            break;
        case Period::None:
            result.time =
                p.day == DayKind::Later ? QTime(present.hour(), present.minute()) : QTime(kDefaultHour, 0);
            break;
        }
        return result;
    }
    int hour = p.hour;
    const int minute = p.minute < 0 ? 0 : p.minute;
    // 24点 is accepted as the end of the day, but only without minutes; further down it becomes
    // 00:00 of the next day.
    if (hour > 24 || minute > 59 || (hour == 24 && minute > 0)) {
        p.refusal = minute > 59 ? QStringLiteral("没有%1点%2分这个时间。").arg(hour).arg(minute)
                                : QStringLiteral("没有%1点这个时间。").arg(hour);
        return std::nullopt;
    }
    // Hours from 13 to 23 are already in the 24-hour form and pass every case unchanged: "下午15点"
    // is 15:00.
    switch (p.period) {
    case Period::Dawn:
        if (hour == 12)
            hour = 0;
        break;
    case Period::Morning:
    case Period::Forenoon:
        break;
    case Period::Noon:
        // "中午1点" is 13:00, while 11 and 12 stay as they are.
        if (hour >= 1 && hour <= 4)
            hour += 12;
        break;
    case Period::Afternoon:
    case Period::Dusk:
        if (hour < 12)
            hour += 12;
        break;
    case Period::Evening:
        // After midnight the evening goes on: "今晚12点", "晚上1点" are early next day.
        if (hour == 12 || hour <= 4) {
            // The remainder turns 12 into 0 and leaves 0 to 4 alone: "晚上12点" is 00:00 and "晚上1点"
            // is 01:00, both with a carry of one day. "晚上8点" takes the other branch and becomes
            // 20:00.
            hour %= 12;
            result.carry = 1;
        } else if (hour < 12) {
            hour += 12;
        }
        break;
    case Period::None:
        // Without a period, 1 to 5 are taken as afternoon hours: "3点" is 15:00, but "6点" stays
        // 06:00.
        if (hour >= 1 && hour <= 5)
            hour += 12;
        break;
    }
    // The Evening case leaves 24 untouched, so the carry becomes 1 here and not 2.
    if (hour == 24) {
        hour = 0;
        result.carry += 1;
    }
    result.time = QTime(hour, minute);
    return result;
}

// dayOfWeek is 1 on a Monday, so a Wednesday (3) goes back two days and a Sunday (7) six.
QDate MondayOf(const QDate& day) {
    return day.addDays(1 - day.dayOfWeek());
}

// Tests against 2000, a leap year: 2月29日 passes as a day that some years have, 2月30日 does not.
// Whether the day exists in the year that is meant is checked by the caller.
bool ValidMonthDay(int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && QDate(2000, month, day).isValid();
}

} // namespace

// The time is resolved before the day, because whether a day is still ahead depends on it; the
// move to a workday comes after both. Check the outcome before using the reminder: its text and
// repeat are filled in first, so a reading that ends in a refusal can hold part of one.
QuickAddReading ReadQuickAdd(const QString& line, const QDateTime& now) {
    QuickAddReading reading;
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) {
        reading.outcome = QuickAddReading::Outcome::Refused;
        reading.message = QStringLiteral("请输入要添加的提醒，例如“明天下午3点开会”。");
        return reading;
    }
    // Counted on the trimmed line and before the Reader runs, so spaces around the text do not
    // count.
    if (Characters(trimmed) > kQuickAddMaxLine) {
        reading.outcome = QuickAddReading::Outcome::Refused;
        reading.message =
            QStringLiteral("这段文字有 %1 个字，快速添加最多读 %2 个字。较长的提醒请在提醒编辑器里填写。")
                .arg(Characters(trimmed))
                .arg(kQuickAddMaxLine);
        return reading;
    }

    Parts p;
    Reader(trimmed, p).Run();
    const bool foundSomething = p.day != DayKind::None || p.hour >= 0 || p.spanMinutes >= 0 ||
                                p.period != Period::None || p.repeatSet;
    const auto notUnderstood = [&reading] {
        reading.outcome = QuickAddReading::Outcome::NotUnderstood;
        return reading;
    };
    const auto refuse = [&reading](const QString& message) {
        reading.outcome = QuickAddReading::Outcome::Refused;
        reading.message = message;
        return reading;
    };
    const auto tooLong = [&refuse](const QString& text) {
        return refuse(
            QStringLiteral("提醒文字有 %1 个字，最多 %2 个字。").arg(Characters(text)).arg(kQuickAddMaxText));
    };
    // The editor takes what cannot be read, but no more than it holds: nothing is cut unseen.
    if (!foundSomething || p.conflict)
        return Characters(trimmed) > kQuickAddMaxText ? tooLong(trimmed) : notUnderstood();

    QuickAdd& r = reading.reminder;
    r.text = CleanText(p.text);
    // A line with nothing but a time, such as "明天下午3点", becomes its own text, so the reminder is
    // not left blank.
    if (r.text.isEmpty())
        r.text = trimmed.simplified();
    if (Characters(r.text) > kQuickAddMaxText)
        return tooLong(r.text);
    r.repeat = p.repeat;

    // Seconds are dropped, so a time in the current minute still counts as ahead: at 15:00:30,
    // "下午3点" means today.
    const QDateTime present(now.date(), QTime(now.time().hour(), now.time().minute()));
    const QDate today = present.date();

    // A span from now: nothing else may say when.
    if (p.spanMinutes >= 0) {
        // "明天半小时后" or "每天半小时后" would give two answers to when. A clock time beside a span has
        // already been caught as a conflict by the reader.
        if (p.day != DayKind::None || p.period != Period::None || p.repeatSet)
            return notUnderstood();
        // Counted from the full minute: "半小时后" at 14:10:40 is 14:40.
        r.moment = present.addSecs(qint64(p.spanMinutes) * 60);
        reading.outcome = QuickAddReading::Outcome::Understood;
        return reading;
    }

    std::optional<TimeOfDay> time = ResolveTime(p, present.time());
    if (!time)
        return refuse(p.refusal);
    // Whether the moment made from this day has not passed yet, with the carry included. At 23:00,
    // "晚上12点" is still ahead for today, because it means 00:00 tomorrow.
    const auto ahead = [&](const QDate& day) {
        return QDateTime(day.addDays(time->carry), time->time) >= present;
    };

    // Looked up only when a lunar day is asked for, and kept for the call; empty when today has no
    // lunar date.
    std::optional<int> lunarYearNow;
    const auto lunarYear = [&]() -> std::optional<int> {
        if (!lunarYearNow) {
            if (const std::optional<LunarDate> lunar = LunarDateOf(today))
                lunarYearNow = lunar->year;
        }
        return lunarYearNow;
    };

    QDate day;
    switch (p.day) {
    case DayKind::None:
        // With no day said, the time falls today or, once it has passed, tomorrow: at 16:00,
        // "下午3点" is tomorrow's.
        day = ahead(today) ? today : today.addDays(1);
        break;
    case DayKind::Offset:
        // The day is taken as said, even when its time has passed; nothing moves it forward.
        day = today.addDays(p.offset);
        break;
    case DayKind::Later:
        // At most one of the three is set, as a second span would have been a conflict. QDate
        // keeps to the last day of a shorter month: a month after 31 January is 28 or 29 February.
        day = today.addYears(p.laterYears).addMonths(p.laterMonths).addDays(p.laterDays);
        break;
    case DayKind::MonthNext:
        day = today.addMonths(1);
        break;
    case DayKind::Weekday: {
        const int weekday = p.weekday > 0 ? p.weekday : today.dayOfWeek();
        if (p.weekShift >= 0) {
            // Counted from this week's Monday: on a Wednesday, "下周一" is 7 days after that Monday,
            // so 5 days from today. "本周一" may lie in the past and is kept.
            day = MondayOf(today).addDays(qint64(7) * p.weekShift + weekday - 1);
        } else {
            // Gives 0 to 6 days. On a Wednesday (3), 周一 is (1 - 3 + 7) % 7 = 5 days away. 周三 is
            // today itself, and moves a week on when its time has passed.
            day = today.addDays((weekday - today.dayOfWeek() + 7) % 7);
            if (!ahead(day))
                day = day.addDays(7);
        }
        break;
    }
    case DayKind::Date: {
        if (!ValidMonthDay(p.month, p.mday))
            return refuse(QStringLiteral("%1不存在。").arg(MonthDayText(p.month, p.mday)));
        // A year said as a number comes before 今年 or 明年. Either one fixes the date, which is then
        // not moved forward when it has passed.
        const int year = p.year > 0 ? p.year : p.yearShift >= 0 ? today.year() + p.yearShift : 0;
        if (year > 0) {
            day = QDate(year, p.month, p.mday);
            if (!day.isValid())
                return refuse(QStringLiteral("%1年%2不存在。").arg(year).arg(MonthDayText(p.month, p.mday)));
            break;
        }
        // 2月29日 waits for the next leap year.
        for (int y = today.year(); y <= today.year() + 8 && !day.isValid(); ++y) {
            // Eight years are enough even across a century year without a leap day: after 29
            // February 2096 the next one is in 2104.
            const QDate candidate(y, p.month, p.mday);
            if (candidate.isValid() && ahead(candidate))
                day = candidate;
        }
        break;
    }
    case DayKind::MonthDay: {
        if (p.mday < 1 || p.mday > 31)
            return refuse(QStringLiteral("一个月里没有%1号。").arg(p.mday));
        // Months are counted from the 1st, so addMonths has no day to shorten and lands in the
        // month that is wanted.
        const QDate first(today.year(), today.month(), 1);
        if (p.monthShift >= 0) {
            const QDate month = first.addMonths(p.monthShift);
            day = QDate(month.year(), month.month(), p.mday);
            if (!day.isValid())
                return refuse(QStringLiteral("%1没有%2号（%3只有 %4 天）。")
                                  .arg(p.monthShift == 0 ? QStringLiteral("本月") : QStringLiteral("下个月"))
                                  .arg(p.mday)
                                  .arg(QStringLiteral("%1月").arg(month.month()))
                                  .arg(month.daysInMonth()));
            break;
        }
        // Months without the day are passed over: on 15 April, "31号" skips April and gives 31 May.
        for (int k = 0; k <= 12 && !day.isValid(); ++k) {
            const QDate month = first.addMonths(k);
            const QDate candidate(month.year(), month.month(), p.mday);
            if (candidate.isValid() && ahead(candidate))
                day = candidate;
        }
        break;
    }
    case DayKind::Lunar: {
        if (p.month < 1 || p.month > 12 || p.mday < 1 || p.mday > 30)
            return refuse(QStringLiteral("农历没有%1月%2日。").arg(p.month).arg(p.mday));
        const std::optional<int> year = lunarYear();
        if (!year)
            return refuse(
                QStringLiteral("农历日期只算到 %1 年至 %2 年。").arg(kFirstLunarYear).arg(kLastLunarYear));
        // A yearly series keeps to the month itself, not its leap month.
        const bool leap = p.leap && r.repeat != QuickRepeat::Yearly;
        // Starts a year back because of the carry: at 00:30 on the first day of a lunar year,
        // 01:00 of the previous year's last night is still ahead. Years in which the date does not
        // exist are skipped.
        for (int y = *year - 1; y <= kLastLunarYear && !day.isValid(); ++y) {
            const QDate candidate = GregorianOf(LunarDate{y, p.month, p.mday, leap});
            if (candidate.isValid() && ahead(candidate))
                day = candidate;
        }
        if (!day.isValid())
            return refuse(QStringLiteral("%1年前农历里没有%2%3。")
                              .arg(kLastLunarYear + 1)
                              .arg(LunarMonthText(p.month, leap))
                              .arg(LunarDayText(p.mday)));
        // Kept for any repeat: QuickAddSummary shows the lunar date when the month is set, and
        // QuickAddDays counts a lunar yearly series by it.
        r.lunarMonth = p.month;
        r.lunarDay = p.mday;
        if (r.repeat == QuickRepeat::Yearly)
            r.repeat = QuickRepeat::LunarYearly;
        break;
    }
    case DayKind::LunarEve: {
        const std::optional<int> year = lunarYear();
        if (!year)
            return refuse(
                QStringLiteral("农历日期只算到 %1 年至 %2 年。").arg(kFirstLunarYear).arg(kLastLunarYear));
        // The year before is tried here for the same reason: the last night of a lunar year runs
        // over into the next one.
        for (int y = *year - 1; y <= kLastLunarYear && !day.isValid(); ++y) {
            const QDate candidate = LunarYearLastDay(y);
            if (candidate.isValid() && ahead(candidate))
                day = candidate;
        }
        r.lunarMonth = 12;
        r.lunarDay = 30; // the last day, whether the 29th or the 30th
        if (r.repeat == QuickRepeat::Yearly)
            r.repeat = QuickRepeat::LunarYearly;
        break;
    }
    }
    // Catches what the branches above left without a day, such as 除夕 when no year up to
    // kLastLunarYear has one ahead.
    if (!day.isValid())
        return refuse(QStringLiteral("算不出这个日期。"));
    if (r.repeat == QuickRepeat::Workdays) {
        // The series begins on its first workday, as the editor's "工作日执行" does: after a holiday, or
        // on a make-up Saturday. A store that cannot be read leaves Monday to Friday for the preview; the
        // save then reports the store's error.
        const QList<QDate> first = WorkdaysFrom(day, 1);
        if (!first.isEmpty())
            day = first.constFirst();
        // Runs only when the lookup gave nothing: a Saturday or Sunday moves to Monday.
        while (first.isEmpty() && day.dayOfWeek() > 5)
            day = day.addDays(1);
    }
    // The carry comes last, after the day and its workday have been chosen: "今晚12点" said on 5
    // March is 00:00 on 6 March.
    r.moment = QDateTime(day.addDays(time->carry), time->time);
    reading.outcome = QuickAddReading::Outcome::Understood;
    return reading;
}

namespace {
// A lunar yearly series has no stored kind of its own, so its caption is written here and not
// taken from RemindKindCaption.
QString RepeatCaption(QuickRepeat repeat) {
    switch (repeat) {
    case QuickRepeat::Once:
        return RemindKindCaption(QChar(RemindKind::Once));
    case QuickRepeat::Daily:
        return RemindKindCaption(QChar(RemindKind::Daily));
    case QuickRepeat::Weekly:
        return RemindKindCaption(QChar(RemindKind::Weekly));
    case QuickRepeat::Monthly:
        return RemindKindCaption(QChar(RemindKind::Monthly));
    case QuickRepeat::Yearly:
        return RemindKindCaption(QChar(RemindKind::Yearly));
    case QuickRepeat::Workdays:
        return RemindKindCaption(QChar(RemindKind::Workday));
    case QuickRepeat::LunarYearly:
        return QStringLiteral("每年农历执行");
    }
    return QString();
}

// Both yearly repeats are stored as the same kind. What sets them apart is the list of dates
// QuickAddDays works out, which is saved along with the kind.
QChar StoredKind(QuickRepeat repeat) {
    switch (repeat) {
    case QuickRepeat::Once:
        return QChar(RemindKind::Once);
    case QuickRepeat::Daily:
        return QChar(RemindKind::Daily);
    case QuickRepeat::Workdays:
        return QChar(RemindKind::Workday);
    case QuickRepeat::Weekly:
        return QChar(RemindKind::Weekly);
    case QuickRepeat::Monthly:
        return QChar(RemindKind::Monthly);
    case QuickRepeat::Yearly:
    case QuickRepeat::LunarYearly:
        return QChar(RemindKind::Yearly);
    }
    return QChar(RemindKind::Once);
}

// The next days are called by name, others by date and weekday, as in "3月12日 周五"; the year is
// added when it is not the present one.
QString DayName(const QDate& day, const QDate& today) {
    static const std::array<QString, 3> kNear = {QStringLiteral("今天"), QStringLiteral("明天"),
                                                 QStringLiteral("后天")};
    const qint64 ahead = today.daysTo(day);
    // The lower bound keeps a past day, whose distance is negative, out of the array.
    if (ahead >= 0 && ahead < 3)
        return kNear[size_t(ahead)];
    static const std::array<QString, 7> kWeekdays = {
        QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"), QStringLiteral("周四"),
        QStringLiteral("周五"), QStringLiteral("周六"), QStringLiteral("周日")};
    QString text = MonthDayText(day.month(), day.day());
    if (day.year() != today.year())
        text.prepend(QStringLiteral("%1年").arg(day.year()));
    return text + QLatin1Char(' ') + kWeekdays[size_t(day.dayOfWeek() - 1)];
}
} // namespace

QString QuickAddSummary(const QuickAdd& reminder, const QDate& today) {
    QString summary = DayName(reminder.moment.date(), today);
    if (reminder.lunarMonth > 0) {
        // Worked out from the moment's date and not from lunarDay, which is 30 for 除夕 even when
        // the last month has 29 days. The brackets are left out when the date has no lunar
        // counterpart.
        if (const std::optional<LunarDate> lunar = LunarDateOf(reminder.moment.date()))
            summary += QStringLiteral("（农历%1%2）")
                           .arg(LunarMonthText(lunar->month, lunar->leap), LunarDayText(lunar->day));
    }
    summary += QLatin1Char(' ') + reminder.moment.time().toString(QStringLiteral("HH:mm")) +
               QLatin1Char(' ') + reminder.text + QStringLiteral(" · ") + RepeatCaption(reminder.repeat);
    // A workday series always has its count of workdays: the preview need not read the arrangements.
    if (reminder.repeat == QuickRepeat::Workdays)
        summary += QStringLiteral("，共 %1 次").arg(RemindKindDefaultCount(QChar(RemindKind::Workday)));
    else if (reminder.repeat != QuickRepeat::Once)
        summary += QStringLiteral("，共 %1 次").arg(QuickAddDays(reminder).size());
    return summary;
}

// Lists the dates of the series, the first being the reminder's own day except for workdays, where
// WorkdaysFrom supplies the whole list. `error` is passed on in that case only.
QList<QDate> QuickAddDays(const QuickAdd& reminder, QString* error) {
    const QDate start = reminder.moment.date();
    QList<QDate> days;
    switch (reminder.repeat) {
    case QuickRepeat::Once:
        days.append(start);
        break;
    case QuickRepeat::Daily:
    case QuickRepeat::Weekly:
    case QuickRepeat::Monthly:
    case QuickRepeat::Yearly: {
        const QChar kind = StoredKind(reminder.repeat);
        const int count = RemindKindDefaultCount(kind);
        for (int i = 0; i < count; ++i)
            days.append(SeriesDay(kind, start, i));
        break;
    }
    case QuickRepeat::Workdays:
        days = WorkdaysFrom(start, RemindKindDefaultCount(QChar(RemindKind::Workday)), error);
        break;
    case QuickRepeat::LunarYearly: {
        days.append(start);
        // Without a lunar date for the first day there is no year to count on from, and the series
        // is that one day.
        const std::optional<LunarDate> first = LunarDateOf(start);
        if (!first)
            break;
        const int count = RemindKindDefaultCount(QChar(RemindKind::Yearly));
        // The first day counts toward the total, so the search starts a year later. It stops at
        // kLastLunarYear, which can leave a series near the end of the range shorter than the
        // usual count.
        for (int year = first->year + 1; days.size() < count && year <= kLastLunarYear; ++year) {
            QDate day = GregorianOf(LunarDate{year, reminder.lunarMonth, reminder.lunarDay, false});
            // The 30th of a month that has 29 days this year: its last day (除夕 is always the year's last).
            if (!day.isValid() && reminder.lunarDay == 30)
                day = GregorianOf(LunarDate{year, reminder.lunarMonth, 29, false});
            // A year in which the date cannot be found is skipped and does not use up one of the
            // count.
            if (day.isValid())
                days.append(day);
        }
        break;
    }
    }
    return days;
}

// Returns the result of AddOnDays, or the empty text when there is nothing valid to store.
QString SaveQuickAdd(const QuickAdd& reminder, QString* error) {
    if (!reminder.moment.isValid()) {
        SetError(error, QStringLiteral("提醒的日期或时间无效。"));
        return QString();
    }
    // The error goes along because the list of workdays may not be readable; an empty list then
    // ends the save before anything is written.
    const QList<QDate> days = QuickAddDays(reminder, error);
    if (days.isEmpty())
        return QString();
    const QChar kind = StoredKind(reminder.repeat);
    // A single reminder is stored with a count of 0. A series carries the number of dates really
    // found, which for a lunar one may be below the default.
    const QString type = MakeRemindType(kind, kind == QChar(RemindKind::Once) ? 0 : int(days.size()));
    // As the editor saves a new reminder with nothing changed but its text, day and time.
    return clsRemind().AddOnDays(type, reminder.moment.time(), days, 1, 1, reminder.text, 0,
                                 QStringLiteral("File:"), QString(), 0, QStringLiteral("0"), 0, QString(),
                                 error);
}
