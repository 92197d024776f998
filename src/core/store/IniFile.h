#pragma once

#include <QString>

// A Windows-style ini file edited in place: only the line of the key that is written changes, and every
// other byte of the file (other sections, comments, lines we cannot parse, odd bytes) stays as it was.
// Sections and keys are matched without regard to case; values are UTF-8 and read whole.
// A write is refused (false, the file as it was) for a value with a line break, for a section name the file
// cannot hold so that it reads back (with blanks at either end, a line break or "]"), and for such a key:
// empty, with blanks at either end, with "=" or a line break, or opening with ";", "#" (a comment) or "["
// (a section).
QString ReadIniString(const QString& section, const QString& key, const QString& file);
bool WriteIniString(const QString& section, const QString& key, const QString& value, const QString& file);

// Section "Quillon" of config.ini in the program folder.
QString ReadIni(const QString& key);
bool WriteIni(const QString& key, const QString& value);
QString IniFilePath();
