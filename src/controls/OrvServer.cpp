#include "OrvServer.h"

#include "OrvLiveObjects.h"
#include "xpcheckbox.h"
#include "xpcmdbutton.h"
#include "xpradiobutton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <dlfcn.h>

#include <array>
#include <cstring>

namespace {

struct ClassEntry {
    const char* clsid;
    const char* progId;
    QWidget* (*create)(QWidget* parent);
};

const std::array<ClassEntry, 3> kClasses = {{
    {"{4D2F6A31-8C0B-4E57-9A1D-2B7E5C90F1A1}", "OrvButton.xpcmdbutton",
     [](QWidget* parent) -> QWidget* { return new xpcmdbutton(parent); }},
    {"{4D2F6A31-8C0B-4E57-9A1D-2B7E5C90F1A2}", "OrvButton.xpcheckbox",
     [](QWidget* parent) -> QWidget* { return new xpcheckbox(parent); }},
    {"{4D2F6A31-8C0B-4E57-9A1D-2B7E5C90F1A3}", "OrvButton.xpradiobutton",
     [](QWidget* parent) -> QWidget* { return new xpradiobutton(parent); }},
}};

const ClassEntry* FindClass(const char* clsid) {
    const QString wanted = QString::fromLatin1(clsid).trimmed();
    for (const ClassEntry& entry : kClasses) {
        if (wanted.compare(QLatin1String(entry.clsid), Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

// Hands out the controls of one class.
class OrvClassFactory final : public QObject {
    Q_OBJECT
public:
    explicit OrvClassFactory(const ClassEntry& entry) : entry_(entry) { OrvLiveObjects::Add(); }
    ~OrvClassFactory() override { OrvLiveObjects::Remove(); }

    // Null without a widget application (controls need one).
    Q_INVOKABLE QWidget* CreateInstance(QWidget* parent) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
            return nullptr;
        return entry_.create(parent);
    }
    Q_INVOKABLE QString ProgId() const { return QString::fromLatin1(entry_.progId); }

private:
    const ClassEntry& entry_;
};

// A key as QSettings writes it into an ini file, read back: a backslash stands for "/", "%XX" and "%UXXXX"
// for other characters.
QString IniKey(QByteArrayView raw) {
    if (raw == QByteArrayView("%General"))
        return QStringLiteral("general");
    QString key;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\\') {
            key += QLatin1Char('/');
            continue;
        }
        if (c == '%') {
            const bool wide = i + 1 < raw.size() && raw[i + 1] == 'U';
            const qsizetype digits = wide ? 4 : 2;
            const qsizetype start = i + (wide ? 2 : 1);
            bool ok = false;
            const uint code =
                start + digits <= raw.size() ? raw.sliced(start, digits).toByteArray().toUInt(&ok, 16) : 0;
            if (ok) {
                key += QChar(char16_t(code));
                i = start + digits - 1;
                continue;
            }
        }
        key += QLatin1Char(c);
    }
    return key;
}

bool SameLibrary(const QString& recorded, const QString& own) {
    if (recorded.isEmpty() || own.isEmpty())
        return false;
    const QFileInfo file(recorded);
    const QString canonical = file.canonicalFilePath();
    return (canonical.isEmpty() ? file.absoluteFilePath() : canonical) == own;
}

// A value as QSettings writes it: blanks around dropped, and in double quotes with a backslash before a
// quote or a backslash.
QString IniValue(QByteArrayView raw) {
    const QByteArrayView value = raw.trimmed();
    if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"'))
        return QString::fromUtf8(value);
    QByteArray unquoted;
    const QByteArrayView inside = value.sliced(1, value.size() - 2);
    for (qsizetype i = 0; i < inside.size(); ++i) {
        if (inside[i] == '\\' && i + 1 < inside.size())
            ++i;
        unquoted += inside[i];
    }
    return QString::fromUtf8(unquoted);
}

// One "key=value" line of the registry, read by itself: the key with its section
// ("CLSID/{...}/InprocServer"), the value, and where the line lies in the text, its line break included.
struct RegistryEntry {
    QString key;
    QString value;
    qsizetype start = 0;
    qsizetype end = 0;
};

// The entries of the registry line by line. A line is never joined to the one after it, as QSettings does
// after a line that ends in a backslash: what a line says is what is found, and what is removed.
QList<RegistryEntry> Entries(const QByteArray& text) {
    QList<RegistryEntry> entries;
    QString section;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        const QByteArrayView content = QByteArrayView(text).sliced(start, end - start).trimmed();
        if (content.startsWith('[') && content.endsWith(']')) {
            const QByteArrayView name = content.sliced(1, content.size() - 2).trimmed();
            section = name == QByteArrayView("General") ? QString() : IniKey(name);
        } else if (!content.startsWith(';') && !content.startsWith('#')) {
            const qsizetype equals = content.indexOf('=');
            if (equals > 0) {
                const QString key = IniKey(content.first(equals).trimmed());
                entries.append({section.isEmpty() ? key : section + QLatin1Char('/') + key,
                                IniValue(content.sliced(equals + 1)), start, end});
            }
        }
        start = end;
    }
    return entries;
}

// The entries that belong to the library at `own`: every entry of a class whose server is that library,
// and every program identifier that names such a class. Another copy of the library (another path) keeps
// its entries.
QList<RegistryEntry> OwnEntries(const QList<RegistryEntry>& entries, const QString& own) {
    QSet<QString> classes;
    for (const RegistryEntry& entry : entries) {
        const QStringList parts = entry.key.split(QLatin1Char('/'));
        if (parts.size() == 3 && parts[0] == QLatin1String("CLSID") &&
            parts[2] == QLatin1String("InprocServer") && SameLibrary(entry.value, own))
            classes.insert(parts[1]);
    }
    QList<RegistryEntry> found;
    for (const RegistryEntry& entry : entries) {
        const QStringList parts = entry.key.split(QLatin1Char('/'));
        if ((parts.size() >= 2 && parts[0] == QLatin1String("CLSID") && classes.contains(parts[1])) ||
            (parts.size() == 2 && parts[0] == QLatin1String("ProgID") &&
             classes.contains(entry.value.trimmed())))
            found.append(entry);
    }
    return found;
}

// The text without the lines of those entries; every other line stays byte for byte as it was.
QByteArray WithoutEntries(const QByteArray& text, const QList<RegistryEntry>& removed) {
    QByteArray result;
    result.reserve(text.size());
    qsizetype from = 0;
    for (const RegistryEntry& entry : removed) {
        result += QByteArrayView(text).sliced(from, entry.start - from);
        from = entry.end;
    }
    result += QByteArrayView(text).sliced(from);
    return result;
}

} // namespace

QString OrvRegistry::Path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/OrvComponents/registry.ini");
}

QString OrvRegistry::LibraryPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) == 0 || info.dli_fname == nullptr)
        return {};
    const QFileInfo file(QString::fromLocal8Bit(info.dli_fname));
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

namespace {
// The registry is an ini file in the form QSettings writes ("%7B" for "{", "\\" for "/" in keys), edited
// line by line: a line that is not one of our entries (a comment, a line without "=", another library's
// entry) stays exactly as it was.
struct RegistryLine {
    QByteArray text;
};

QByteArray EscapedKey(const QString& key) {
    QByteArray out;
    for (const char c : key.toUtf8()) {
        if (c == '/')
            out += '\\';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_')
            out += c;
        else
            out +=
                '%' + QByteArray::number(static_cast<unsigned char>(c), 16).toUpper().rightJustified(2, '0');
    }
    return out;
}

QString UnescapedKey(const QByteArray& raw) {
    QByteArray bytes = raw.trimmed();
    bytes.replace('\\', '/');
    QString key;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '%' && i + 5 < bytes.size() && bytes[i + 1] == 'U') {
            bool ok = false;
            const ushort unit = bytes.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                key += QChar(unit);
                i += 5;
                continue;
            }
        }
        if (bytes[i] == '%' && i + 2 < bytes.size()) {
            bool ok = false;
            const ushort byte = bytes.mid(i + 1, 2).toUShort(&ok, 16);
            if (ok) {
                key += QChar(byte);
                i += 2;
                continue;
            }
        }
        key += QChar::fromLatin1(bytes[i]);
    }
    return key;
}

QByteArray EscapedValue(const QString& value) {
    QByteArray bytes = value.toUtf8();
    bool plain = !bytes.isEmpty() && bytes.trimmed() == bytes;
    for (const char c : bytes)
        plain = plain && c != '"' && c != '\\' && c != ';' && c != ',' && c != '=' && c != '#' &&
                static_cast<unsigned char>(c) >= 0x20;
    if (plain)
        return bytes;
    QByteArray quoted = "\"";
    for (const char c : bytes) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

class RegistryFile {
public:
    // False when the path exists but is not a regular file (a FIFO or a device would hang the reader) or
    // cannot be read.
    bool Load(const QString& path) {
        const QFileInfo info(path);
        if (!info.exists())
            return true;
        if (!info.isFile())
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        eol_ = bytes.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
        for (const QByteArray& line : bytes.split('\n'))
            lines_.append(line.endsWith('\r') ? line.chopped(1) : line);
        if (!lines_.isEmpty() && lines_.last().isEmpty())
            lines_.removeLast(); // the break after the last line
        return true;
    }

    // The indexes of the entries `key` (without regard to case) in every section `section`.
    QList<qsizetype> Find(const QString& section, const QString& key) const {
        QList<qsizetype> found;
        bool inside = false;
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            const QByteArray trimmed = lines_[i].trimmed();
            if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
                inside =
                    UnescapedKey(trimmed.mid(1, trimmed.size() - 2)).compare(section, Qt::CaseInsensitive) ==
                    0;
                continue;
            }
            if (!inside || trimmed.startsWith(';') || trimmed.startsWith('#'))
                continue;
            const qsizetype equals = trimmed.indexOf('=');
            if (equals > 0 && UnescapedKey(trimmed.left(equals)).compare(key, Qt::CaseInsensitive) == 0)
                found.append(i);
        }
        return found;
    }

    // Writes the entry in place of the first with its key, drops the others, or adds it to the section.
    void Set(const QString& section, const QString& key, const QString& value) {
        const QByteArray line = EscapedKey(key) + '=' + EscapedValue(value);
        const QList<qsizetype> found = Find(section, key);
        if (!found.isEmpty()) {
            lines_[found.first()] = line;
            for (qsizetype i = found.size() - 1; i > 0; --i)
                lines_.removeAt(found[i]);
            return;
        }
        qsizetype end = -1;
        bool inside = false;
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            const QByteArray trimmed = lines_[i].trimmed();
            if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
                if (inside)
                    break;
                inside =
                    UnescapedKey(trimmed.mid(1, trimmed.size() - 2)).compare(section, Qt::CaseInsensitive) ==
                    0;
                if (inside)
                    end = i + 1;
                continue;
            }
            if (inside && !trimmed.isEmpty())
                end = i + 1;
        }
        if (end < 0) {
            if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
                lines_.append(QByteArray());
            lines_.append('[' + EscapedKey(section) + ']');
            end = lines_.size();
        }
        lines_.insert(end, line);
    }

    // Saves whole or not at all; a registry made here is private to the user whatever the umask.
    bool Save(const QString& path) const {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo::exists(folder)) {
            if (!QDir().mkpath(folder))
                return false;
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const bool fresh = !QFileInfo::exists(path);
        QSaveFile save(path);
        if (!save.open(QIODevice::WriteOnly))
            return false;
        if (fresh)
            save.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QByteArray out;
        for (const QByteArray& line : lines_)
            out += line + eol_;
        if (save.write(out) != out.size()) {
            save.cancelWriting();
            return false;
        }
        return save.commit();
    }

private:
    QList<QByteArray> lines_;
    QByteArray eol_ = "\n";
};

QString ClsidKey(const ClassEntry& entry, const char* name) {
    return QStringLiteral("%1/%2").arg(QLatin1String(entry.clsid), QLatin1String(name));
}
} // namespace

extern "C" std::int32_t DllRegisterServer(void) {
    const QString library = OrvRegistry::LibraryPath();
    if (library.isEmpty())
        return OrvRegistry::kFail;
    const QString path = OrvRegistry::Path();
    RegistryFile registry;
    if (!registry.Load(path))
        return OrvRegistry::kSelfRegClass;
    for (const ClassEntry& entry : kClasses) {
        const QString clsid = QString::fromLatin1(entry.clsid);
        const QString progId = QString::fromLatin1(entry.progId);
        registry.Set(QStringLiteral("ProgID"), progId, clsid);
        registry.Set(QStringLiteral("CLSID"), ClsidKey(entry, "InprocServer"), library);
        registry.Set(QStringLiteral("CLSID"), ClsidKey(entry, "ProgID"), progId);
    }
    return registry.Save(path) ? OrvRegistry::kOk : OrvRegistry::kSelfRegClass;
}

extern "C" std::int32_t DllUnregisterServer(void) {
    const QString path = OrvRegistry::Path();
    if (!QFileInfo::exists(path))
        return OrvRegistry::kOk;
    // A FIFO or a device would hang the reader.
    if (!QFileInfo(path).isFile())
        return OrvRegistry::kSelfRegClass;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OrvRegistry::kSelfRegClass;
    const QByteArray text = file.readAll();
    file.close();
    const QList<RegistryEntry> own = OwnEntries(Entries(text), OrvRegistry::LibraryPath());
    if (own.isEmpty())
        return OrvRegistry::kOk;
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly) || save.write(WithoutEntries(text, own)) < 0 || !save.commit())
        return OrvRegistry::kSelfRegClass;
    return OrvRegistry::kOk;
}

extern "C" std::int32_t DllGetClassObject(const char* clsid, const char* iid, void** object) {
    if (object == nullptr)
        return OrvRegistry::kPointer;
    *object = nullptr;
    if (clsid == nullptr || iid == nullptr)
        return OrvRegistry::kPointer;
    const ClassEntry* entry = FindClass(clsid);
    if (entry == nullptr)
        return OrvRegistry::kClassNotAvailable;
    if (std::strcmp(iid, "IClassFactory") != 0 && std::strcmp(iid, "IUnknown") != 0)
        return OrvRegistry::kNoInterface;
    *object = static_cast<QObject*>(new OrvClassFactory(*entry));
    return OrvRegistry::kOk;
}

extern "C" std::int32_t DllCanUnloadNow(void) {
    return OrvLiveObjects::Count() == 0 ? OrvRegistry::kOk : OrvRegistry::kFalse;
}

#include "OrvServer.moc"
