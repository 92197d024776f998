#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <libical/ical.h>

#include <memory>
#include <optional>

// Thin owners of libical's C objects, so every path out of a function frees what it made.

struct IcalComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
// A component that belongs to no parent; one added to a parent is released from it first.
using IcalComponentPtr = std::unique_ptr<icalcomponent, IcalComponentFree>;

struct IcalRecurIteratorFree {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using IcalRecurIteratorPtr = std::unique_ptr<icalrecur_iterator, IcalRecurIteratorFree>;

// Adds a component to a parent, which owns it from then on.
void AddChild(icalcomponent* parent, IcalComponentPtr child);

// The component written out as iCalendar text (CRLF line ends, long lines folded).
QByteArray IcalBytes(icalcomponent* component);

// libical's texts are UTF-8; a null pointer gives the empty text.
inline QString IcalText(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// An X- property with a text value (libical escapes line breaks and backslashes).
icalproperty* NewXProperty(const char* name, const QString& value);
// The value of the component's first X- property of that name; none when it has none.
std::optional<QString> XPropertyValue(icalcomponent* component, const char* name);

// libical reports errors through a global number; reads it and clears it for the next call.
QString TakeIcalError();

// libical's built-in zone of an IANA name ("Asia/Shanghai"); null when libical does not know it.
icaltimezone* BuiltinZone(const QString& location);
// The VTIMEZONE of a built-in zone, its TZID the plain name without libical's "/freeassociation..."
// prefix, so other programs recognise it.
IcalComponentPtr PlainVTimezone(icaltimezone* zone, const QString& location);

// A floating date and time (no zone in the value; a TZID parameter names it where wanted).
icaltimetype IcalDateTime(const QDate& day, const QTime& time);
// A date without a time of day.
icaltimetype IcalDate(const QDate& day);
