#include "store/IniFile.h"

#include "services/ProgramFolder.h"
#include "store/AtomicFile.h"

#include <QFile>
#include <QList>

namespace {
struct Line {
    QByteArray text;       // without its line break
    QByteArray terminator; // "\r\n", "\n", "\r" or empty for the last line
};

QList<Line> SplitLines(const QByteArray& bytes) {
    QList<Line> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        Line line{bytes.mid(start, end - start), {}};
        if (end < n) {
            const qsizetype len = (bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ? 2 : 1;
            line.terminator = bytes.mid(end, len);
            end += len;
        }
        lines.append(line);
        start = end;
    }
    return lines;
}

bool IsSectionHeader(const QByteArray& text, QByteArray* name) {
    const QByteArray trimmed = text.trimmed();
    if (!trimmed.startsWith('['))
        return false;
    const qsizetype close = trimmed.indexOf(']');
    if (close < 0)
        return false;
    *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

bool IsKeyLine(const QByteArray& text, const QByteArray& key, qsizetype* equals) {
    const QByteArray trimmed = text.trimmed();
    if (trimmed.startsWith(';') || trimmed.startsWith('#'))
        return false;
    const qsizetype pos = text.indexOf('=');
    if (pos < 0)
        return false;
    if (text.left(pos).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    *equals = pos;
    return true;
}

// Where the key's line sits in the file: the section header's index and the key's index (or -1 each).
struct Place {
    qsizetype section = -1;
    qsizetype sectionEnd = -1; // one past the section's last non-blank line
    qsizetype key = -1;
    qsizetype equals = -1;
};

Place Find(const QList<Line>& lines, const QByteArray& section, const QByteArray& key) {
    Place place;
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray name;
        if (IsSectionHeader(lines[i].text, &name)) {
            if (inside)
                break; // only the first section of that name counts, as with the Windows reader
            inside = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inside) {
                place.section = i;
                place.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inside)
            continue;
        if (!lines[i].text.trimmed().isEmpty())
            place.sectionEnd = i + 1;
        qsizetype equals = -1;
        if (place.key < 0 && IsKeyLine(lines[i].text, key, &equals)) {
            place.key = i;
            place.equals = equals;
        }
    }
    return place;
}

// Surrounding blanks and one pair of double quotes are dropped when reading, so a value that has
// them is written in quotes and reads back whole.
QByteArray EncodeValue(const QString& value) {
    QByteArray bytes = value.toUtf8();
    const bool blanks = !bytes.isEmpty() && bytes.trimmed().size() != bytes.size();
    const bool quoted = bytes.size() >= 2 && bytes.startsWith('"') && bytes.endsWith('"');
    if (blanks || quoted)
        bytes = '"' + bytes + '"';
    return bytes;
}

QString DecodeValue(const QByteArray& raw) {
    QByteArray bytes = raw.trimmed();
    if (bytes.size() >= 2 && bytes.startsWith('"') && bytes.endsWith('"'))
        bytes = bytes.mid(1, bytes.size() - 2);
    return QString::fromUtf8(bytes);
}

bool HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A key the file can hold is read back as the same key: a reader trims it, skips comment lines and takes
// a line that opens with "[" for a section.
bool IsWritableKey(const QString& key) {
    if (key.isEmpty() || key.toUtf8().trimmed().size() != key.toUtf8().size() || HasLineBreak(key) ||
        key.contains(QLatin1Char('=')))
        return false;
    const QChar first = key.front();
    return first != QLatin1Char(';') && first != QLatin1Char('#') && first != QLatin1Char('[');
}

// A section the file can hold is found again under the same name: a reader trims the name between the
// brackets and ends it at the first "]".
bool IsWritableSection(const QString& section) {
    const QByteArray bytes = section.toUtf8();
    return bytes.trimmed().size() == bytes.size() && !section.contains(QLatin1Char(']'));
}
} // namespace

QString ReadIniString(const QString& section, const QString& key, const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    const QList<Line> lines = SplitLines(in.readAll());
    const Place place = Find(lines, section.toUtf8(), key.toUtf8());
    if (place.key < 0)
        return QString();
    return DecodeValue(lines[place.key].text.mid(place.equals + 1));
}

bool WriteIniString(const QString& section, const QString& key, const QString& value, const QString& file) {
    // A line break, or a key or section that the file's syntax cannot hold, would corrupt the file.
    if (HasLineBreak(section) || HasLineBreak(value) || !IsWritableKey(key) || !IsWritableSection(section))
        return false;

    QByteArray bytes;
    QFile in(file);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return false;
        bytes = in.readAll();
        in.close();
    }
    QList<Line> lines = SplitLines(bytes);
    const QByteArray eol = bytes.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    const QByteArray keyBytes = key.toUtf8();
    const QByteArray encoded = EncodeValue(value);
    const Place place = Find(lines, section.toUtf8(), keyBytes);

    if (place.key >= 0) {
        Line& line = lines[place.key];
        line.text = line.text.left(place.equals + 1) + encoded;
    } else {
        const qsizetype at = place.section >= 0 ? place.sectionEnd : lines.size();
        // The line before a new one needs its break; only the file's last line can lack one.
        if (at > 0 && lines[at - 1].terminator.isEmpty())
            lines[at - 1].terminator = eol;
        QList<Line> added;
        if (place.section < 0)
            added.append(Line{'[' + section.toUtf8() + ']', eol});
        added.append(Line{keyBytes + '=' + encoded, eol});
        for (qsizetype i = 0; i < added.size(); ++i)
            lines.insert(at + i, added[i]);
    }

    QByteArray out;
    out.reserve(bytes.size() + encoded.size() + 64);
    for (const Line& line : lines)
        out += line.text + line.terminator;

    return SaveFileAtomically(file, out);
}

QString IniFilePath() {
    return ProgramFolder() + QStringLiteral("/config.ini");
}

QString ReadIni(const QString& key) {
    return ReadIniString(QStringLiteral("Quillon"), key, IniFilePath());
}

bool WriteIni(const QString& key, const QString& value) {
    return WriteIniString(QStringLiteral("Quillon"), key, value, IniFilePath());
}
