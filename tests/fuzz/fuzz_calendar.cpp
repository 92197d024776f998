#include "calendar/CalendarImport.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Any bytes at all: the reader either gives a calendar or a message, and never crashes or leaks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<CalendarImport> calendar = ParseCalendar(bytes, QStringLiteral("fuzz.ics"), &error);
    if (!calendar && error.isEmpty())
        __builtin_trap();
    return 0;
}
