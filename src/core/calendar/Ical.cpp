/*
 * Small helpers over libical's C interface that turn its strings, components and error number into
 * Qt values and owned pointers. Text passes through as UTF-8 in both directions, and buffers
 * libical hands over are freed once copied. A failed lookup gives a null pointer or an empty
 * optional. Components made here stay with the caller until AddChild passes them to a parent.
 */
#include "calendar/Ical.h"

#include <optional>

void AddChild(icalcomponent* parent, IcalComponentPtr child) {
    // The parent frees its children, so the pointer must let go here or the component would be
    // freed twice.
    icalcomponent_add_component(parent, child.release());
}

QByteArray IcalBytes(icalcomponent* component) {
    // The _r form hands the buffer to the caller instead of libical's ring of temporary strings.
    char* text = icalcomponent_as_ical_string_r(component);
    if (text == nullptr)
        return QByteArray();
    // Copies the text, so the buffer can be freed on the next line.
    QByteArray bytes(text);
    icalmemory_free_buffer(text);
    return bytes;
}

icalproperty* NewXProperty(const char* name, const QString& value) {
    icalproperty* property = icalproperty_new_x(value.toUtf8().constData());
    icalproperty_set_x_name(property, name);
    return property;
}

std::optional<QString> XPropertyValue(icalcomponent* component, const char* name) {
    // The walk's position is kept inside the component, so the loop must not start another
    // property walk on it.
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_X_PROPERTY);
         property != nullptr; property = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
        const char* xName = icalproperty_get_x_name(property);
        if (xName != nullptr && qstricmp(xName, name) == 0)
            return IcalText(icalproperty_get_x(property));
    }
    return std::nullopt;
}

QString TakeIcalError() {
    QString text = IcalText(icalerror_strerror(icalerrno));
    icalerror_clear_errno();
    return text;
}

icaltimezone* BuiltinZone(const QString& location) {
    if (location.isEmpty())
        return nullptr;
    return icaltimezone_get_builtin_timezone(location.toUtf8().constData());
}

IcalComponentPtr PlainVTimezone(icaltimezone* zone, const QString& location) {
    icalcomponent* builtin = icaltimezone_get_component(zone);
    if (builtin == nullptr)
        return nullptr;
    // The zone owns its own component; the TZID is changed on a clone only.
    IcalComponentPtr copy(icalcomponent_new_clone(builtin));
    icalproperty* tzid = icalcomponent_get_first_property(copy.get(), ICAL_TZID_PROPERTY);
    if (tzid != nullptr)
        icalproperty_set_tzid(tzid, location.toUtf8().constData());
    return copy;
}

icaltimetype IcalDateTime(const QDate& day, const QTime& time) {
    icaltimetype t = icaltime_null_time();
    t.year = day.year();
    t.month = day.month();
    t.day = day.day();
    t.hour = time.hour();
    t.minute = time.minute();
    t.second = time.second();
    t.is_date = 0;
    return t;
}

icaltimetype IcalDate(const QDate& day) {
    icaltimetype t = icaltime_null_time();
    t.year = day.year();
    t.month = day.month();
    t.day = day.day();
    t.is_date = 1;
    return t;
}
