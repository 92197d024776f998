#include "widgets/ControlHost.h"

#include "services/ErrorOut.h"
#include "services/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMetaMethod>
#include <QStandardPaths>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace {

using GetClassObject = std::int32_t (*)(const char* clsid, const char* iid, void** object);

// Carries a signal of a control to a function; it lives as long as the context it belongs to.
class EventRelay final : public QObject {
    Q_OBJECT
public:
    EventRelay(QObject* context, std::function<void()> handler)
        : QObject(context), handler_(std::move(handler)) {}
public Q_SLOTS:
    void Fire() {
        if (handler_)
            handler_();
    }

private:
    std::function<void()> handler_;
};

// Libraries once loaded stay loaded (never destroyed, not even at exit): controls made from them may live
// until the program ends.
GetClassObject LoadEntryPoint(const QString& path, QString* error) {
    static auto* const loaded = new QHash<QString, QLibrary*>;
    QLibrary*& library = (*loaded)[path];
    if (library == nullptr) {
        auto candidate = std::make_unique<QLibrary>(path);
        if (!candidate->load()) {
            SetError(error, QStringLiteral("控件库 %1 无法加载：%2").arg(path, candidate->errorString()));
            loaded->remove(path);
            return nullptr;
        }
        library = candidate.release();
    }
    auto entry = reinterpret_cast<GetClassObject>(library->resolve("DllGetClassObject"));
    if (entry == nullptr)
        SetError(error, QStringLiteral("%1 不是控件库：没有 DllGetClassObject。").arg(path));
    return entry;
}

// The entries of the component registry, an ini file in the form QSettings writes ("%7B" for "{", "\\" for
// "/" in keys). Comments, lines without "=" and anything else that is not an entry are passed over, so a
// line the user added never stops the controls from loading. Sections and keys without regard to case.
class Registry {
public:
    // False with a description when the file is not a regular file (a FIFO or a device would hang start-up)
    // or cannot be read; a missing file is an empty registry.
    bool Load(const QString& path, QString* error) {
        const QFileInfo info(path);
        if (!info.exists())
            return true;
        if (!info.isFile()) {
            SetError(
                error,
                QStringLiteral("控件注册表 %1 不是普通文件，无法读取。").arg(QDir::toNativeSeparators(path)));
            return false;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            SetError(error, QStringLiteral("控件注册表 %1 无法读取：%2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
            return false;
        }
        QString section;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith('[') && line.endsWith(']')) {
                section = Unescaped(line.mid(1, line.size() - 2)).toLower();
                continue;
            }
            const qsizetype equals = line.indexOf('=');
            if (line.startsWith(';') || line.startsWith('#') || equals <= 0)
                continue;
            const QString key = section + QLatin1Char('/') + Unescaped(line.left(equals)).toLower();
            if (!entries_.contains(key)) // the first entry counts, as with QSettings
                entries_.insert(key, Value(line.mid(equals + 1)));
        }
        return true;
    }

    QString Value(const QString& section, const QString& key) const {
        return entries_.value(section.toLower() + QLatin1Char('/') + key.toLower());
    }

private:
    static QString Unescaped(const QByteArray& raw) {
        QByteArray bytes = raw.trimmed();
        bytes.replace('\\', '/');
        QString text;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            bool ok = false;
            if (bytes[i] == '%' && i + 5 < bytes.size() && bytes[i + 1] == 'U') {
                const ushort unit = bytes.mid(i + 2, 4).toUShort(&ok, 16);
                if (ok) {
                    text += QChar(unit);
                    i += 5;
                    continue;
                }
            }
            if (bytes[i] == '%' && i + 2 < bytes.size()) {
                const ushort byte = bytes.mid(i + 1, 2).toUShort(&ok, 16);
                if (ok) {
                    text += QChar(byte);
                    i += 2;
                    continue;
                }
            }
            text += QChar::fromLatin1(bytes[i]);
        }
        return text;
    }

    static QString Value(const QByteArray& raw) {
        const QByteArray bytes = raw.trimmed();
        if (bytes.size() < 2 || !bytes.startsWith('"') || !bytes.endsWith('"'))
            return QString::fromUtf8(bytes);
        QByteArray out;
        for (qsizetype i = 1; i + 1 < bytes.size(); ++i) {
            if (bytes[i] == '\\' && i + 2 < bytes.size())
                ++i;
            out += bytes[i];
        }
        return QString::fromUtf8(out);
    }

    QHash<QString, QString> entries_;
};

QString NotRegistered(const QString& progId) {
    return QStringLiteral("控件 %1 没有注册。请先注册 OrvButton 控件库（运行 ./run.sh，或 orvregsvr "
                          "libOrvButton.so）。")
        .arg(progId);
}

QString CannotCreate(const QString& progId) {
    return QStringLiteral("控件 %1 无法创建。").arg(progId);
}

} // namespace

namespace ControlHost {

QString RegistryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/OrvComponents/registry.ini");
}

namespace {
// The class factory of the control that `progId` names, from the library the registry gives for it; null
// with the reason when the control is not registered or its library cannot give it.
std::unique_ptr<QObject> ClassFactory(const QString& progId, QString* error) {
    const QString path = RegistryPath();
    if (!QFileInfo::exists(path)) {
        SetError(error, NotRegistered(progId));
        return nullptr;
    }
    Registry registry;
    if (!registry.Load(path, error))
        return nullptr;
    const QString clsid = registry.Value(QStringLiteral("ProgID"), progId).trimmed();
    if (clsid.isEmpty()) {
        SetError(error, NotRegistered(progId));
        return nullptr;
    }
    const QString library = registry.Value(QStringLiteral("CLSID"), clsid + QStringLiteral("/InprocServer"));
    if (library.isEmpty()) {
        SetError(error, NotRegistered(progId));
        return nullptr;
    }
    if (!QFileInfo(library).isFile()) {
        SetError(error, QStringLiteral("控件 %1 的控件库 %2 不存在。请重新注册 OrvButton 控件库。")
                            .arg(progId, QDir::toNativeSeparators(library)));
        return nullptr;
    }
    const GetClassObject getClassObject = LoadEntryPoint(library, error);
    if (getClassObject == nullptr)
        return nullptr;

    void* object = nullptr;
    const QByteArray clsidText = clsid.toLatin1();
    const std::int32_t result = getClassObject(clsidText.constData(), "IClassFactory", &object);
    std::unique_ptr<QObject> factory(static_cast<QObject*>(object));
    if (result != 0 || factory == nullptr) {
        SetError(error, QStringLiteral("控件库 %1 不提供控件 %2（错误 0x%3）。")
                            .arg(QDir::toNativeSeparators(library), progId)
                            .arg(static_cast<std::uint32_t>(result), 8, 16, QLatin1Char('0')));
        return nullptr;
    }
    return factory;
}
} // namespace

QWidget* CreateControl(const QString& progId, QWidget* parent, QString* error) {
    const std::unique_ptr<QObject> factory = ClassFactory(progId, error);
    if (factory == nullptr)
        return nullptr;
    QWidget* control = nullptr;
    const bool invoked = QMetaObject::invokeMethod(factory.get(), "CreateInstance", Qt::DirectConnection,
                                                   Q_RETURN_ARG(QWidget*, control), Q_ARG(QWidget*, parent));
    if (!invoked || control == nullptr) {
        SetError(error, CannotCreate(progId));
        return nullptr;
    }
    return control;
}

QWidget* CreateCommandButton(const QString& caption, QWidget* parent, QString* error) {
    QWidget* button = CreateControl(QLatin1String(kCommandButton), parent, error);
    if (button == nullptr)
        return nullptr;
    if (parent != nullptr)
        button->setProperty("Font", parent->font());
    button->setProperty("Caption", caption);
    return button;
}

bool ConnectEvent(QObject* control, const char* name, QObject* context, std::function<void()> handler) {
    if (control == nullptr || context == nullptr || name == nullptr)
        return false;
    const QMetaObject* meta = control->metaObject();
    const QByteArray wanted(name);
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod signal = meta->method(i);
        if (signal.methodType() != QMetaMethod::Signal || signal.name() != wanted ||
            signal.parameterCount() != 0)
            continue;
        auto* relay = new EventRelay(context, std::move(handler));
        const QMetaMethod fire = relay->metaObject()->method(relay->metaObject()->indexOfSlot("Fire()"));
        if (QObject::connect(control, signal, relay, fire))
            return true;
        delete relay;
        return false;
    }
    return false;
}

// Each control's factory, and that it can make one: a control made only to be thrown away cost a few
// milliseconds of every start (the fonts and the layout of three widgets before any window needed them).
bool CheckControls(QString* error) {
    for (const char* progId : {kCommandButton, kCheckBox, kRadioButton}) {
        const std::unique_ptr<QObject> factory = ClassFactory(QLatin1String(progId), error);
        if (factory == nullptr)
            return false;
        if (factory->metaObject()->indexOfMethod("CreateInstance(QWidget*)") < 0) {
            SetError(error, CannotCreate(QLatin1String(progId)));
            return false;
        }
    }
    return true;
}

bool CheckControlsAtStartup() {
    QString error;
    if (CheckControls(&error))
        return true;
    MsgBox(QStringLiteral("Quillon 需要的 OrvButton 控件库不可用，程序不能启动。\n\n%1").arg(error),
           IMessageBox::Buttons::Ok, IMessageBox::Icon::Critical);
    return false;
}

} // namespace ControlHost

#include "ControlHost.moc"
