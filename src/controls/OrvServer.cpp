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
#include <QSettings>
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

// The registry's keys that belong to the library at `own`: every entry of a class whose server is that
// library, and every program identifier that names such a class. Another copy of the library (another
// path) keeps its entries.
QSet<QString> OwnKeys(const QString& path, const QString& own) {
    QSet<QString> keys;
    const QSettings registry(path, QSettings::IniFormat);
    QSet<QString> classes;
    for (const QString& key : registry.allKeys()) {
        const QStringList parts = key.split(QLatin1Char('/'));
        if (parts.size() == 3 && parts[0] == QLatin1String("CLSID") &&
            parts[2] == QLatin1String("InprocServer") && SameLibrary(registry.value(key).toString(), own))
            classes.insert(parts[1]);
    }
    for (const QString& key : registry.allKeys()) {
        const QStringList parts = key.split(QLatin1Char('/'));
        if (parts.size() >= 2 && parts[0] == QLatin1String("CLSID") && classes.contains(parts[1]))
            keys.insert(key);
        else if (parts.size() == 2 && parts[0] == QLatin1String("ProgID") &&
                 classes.contains(registry.value(key).toString().trimmed()))
            keys.insert(key);
    }
    return keys;
}

// The ini text without the lines of those keys; every other line stays byte for byte as it was.
QByteArray WithoutKeys(const QByteArray& text, const QSet<QString>& keys) {
    QByteArray result;
    result.reserve(text.size());
    QString section;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        const QByteArrayView line = QByteArrayView(text).sliced(start, end - start);
        start = end;
        const QByteArrayView content = line.trimmed();
        if (content.startsWith('[') && content.endsWith(']')) {
            const QByteArrayView name = content.sliced(1, content.size() - 2).trimmed();
            section = name == QByteArrayView("General") ? QString() : IniKey(name);
        } else if (!content.startsWith(';') && !content.startsWith('#')) {
            const qsizetype equals = content.indexOf('=');
            if (equals > 0) {
                const QString key = IniKey(content.first(equals).trimmed());
                if (keys.contains(section.isEmpty() ? key : section + QLatin1Char('/') + key))
                    continue;
            }
        }
        result += line;
    }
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

extern "C" std::int32_t DllRegisterServer(void) {
    const QString library = OrvRegistry::LibraryPath();
    if (library.isEmpty())
        return OrvRegistry::kFail;
    const QString path = OrvRegistry::Path();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return OrvRegistry::kSelfRegClass;
    QSettings registry(path, QSettings::IniFormat);
    for (const ClassEntry& entry : kClasses) {
        const QString clsid = QString::fromLatin1(entry.clsid);
        const QString progId = QString::fromLatin1(entry.progId);
        registry.setValue(QStringLiteral("ProgID/") + progId, clsid);
        registry.setValue(QStringLiteral("CLSID/%1/ProgID").arg(clsid), progId);
        registry.setValue(QStringLiteral("CLSID/%1/InprocServer").arg(clsid), library);
    }
    registry.sync();
    return registry.status() == QSettings::NoError ? OrvRegistry::kOk : OrvRegistry::kSelfRegClass;
}

extern "C" std::int32_t DllUnregisterServer(void) {
    const QString path = OrvRegistry::Path();
    if (!QFileInfo::exists(path))
        return OrvRegistry::kOk;
    const QSet<QString> keys = OwnKeys(path, OrvRegistry::LibraryPath());
    if (keys.isEmpty())
        return OrvRegistry::kOk;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OrvRegistry::kSelfRegClass;
    const QByteArray text = file.readAll();
    file.close();
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly) || save.write(WithoutKeys(text, keys)) < 0 || !save.commit())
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
