#include "OrvServer.h"

#include "OrvLiveObjects.h"
#include "xpcheckbox.h"
#include "xpcmdbutton.h"
#include "xpradiobutton.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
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
    QSettings registry(path, QSettings::IniFormat);
    for (const ClassEntry& entry : kClasses) {
        registry.remove(QStringLiteral("ProgID/") + QString::fromLatin1(entry.progId));
        registry.remove(QStringLiteral("CLSID/") + QString::fromLatin1(entry.clsid));
    }
    registry.sync();
    return registry.status() == QSettings::NoError ? OrvRegistry::kOk : OrvRegistry::kSelfRegClass;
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
