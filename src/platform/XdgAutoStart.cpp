/*
 * Turns starting at login on or off by writing one desktop entry in the user's autostart folder,
 * and reads that entry back to tell which it is. Set builds the whole text anew, so keys added by
 * hand are gone after the next switch. IsOn remembers nothing: it parses the file at each call and
 * so sees changes made by other programs.
 */
#include "XdgAutoStart.h"

#include "services/ErrorOut.h"
#include "store/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Exec= quoting of the desktop entry format: the path in double quotes, with the reserved characters
// escaped, so a folder with blanks or quotes still names the program.
QString QuoteExec(const QString& path) {
    QString quoted;
    for (const QChar c : path) {
        // A backslash goes before these four characters, while a percent sign, which starts a
        // field code in Exec, is doubled: /opt/a$b 5% becomes "/opt/a\$b 5%%".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The keys of the [Desktop Entry] group.
QHash<QString, QString> ReadEntry(const QString& file) {
    QHash<QString, QString> keys;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        // Any other group header ends the reading of keys until the main group comes again, so the
        // Exec of a desktop action cannot replace the main one.
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // A line without an equals sign or with an empty key is dropped; a key given twice keeps
        // its last value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inGroup && eq > 0 && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}
} // namespace

XdgAutoStart::XdgAutoStart(QString programPath) : programPath_(std::move(programPath)) {}

QString XdgAutoStart::EntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/OrvQuillon.desktop");
}

bool XdgAutoStart::IsOn() const {
    const QString path = EntryPath();
    if (!QFileInfo::exists(path))
        return false;
    const QHash<QString, QString> keys = ReadEntry(path);
    // A missing Hidden counts as not hidden, but a missing or empty Exec means off, so a file that
    // cannot be read is off too.
    return keys.value(QStringLiteral("Hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) != 0 &&
           !keys.value(QStringLiteral("Exec")).isEmpty();
}

bool XdgAutoStart::Set(bool on, QString* error) {
    const QString path = EntryPath();
    // The folder may not exist yet; mkpath also succeeds when it is already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        SetError(error, QStringLiteral("无法创建文件夹 %1。").arg(QFileInfo(path).absolutePath()));
        return false;
    }
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Quillon\n"
                                  "Comment=个人事务提醒\n"
                                  "Icon=quillon\n"
                                  "Terminal=false\n");
    if (on) {
        text += QStringLiteral("Exec=%1\nHidden=false\nX-GNOME-Autostart-enabled=true\n")
                    .arg(QuoteExec(programPath_));
    } else {
        text += QStringLiteral("Exec=\nHidden=true\nX-GNOME-Autostart-enabled=false\n");
    }
    return SaveFileAtomically(path, text.toUtf8(), error);
}
