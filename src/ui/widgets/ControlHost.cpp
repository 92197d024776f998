#include "widgets/ControlHost.h"

#include "services/ErrorOut.h"
#include "services/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMetaMethod>
#include <QSettings>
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

QString FindKey(QSettings& registry, const QString& group, const QString& name) {
    registry.beginGroup(group);
    const QStringList keys = registry.childKeys();
    registry.endGroup();
    for (const QString& key : keys) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return key;
    }
    return {};
}

QString NotRegistered(const QString& progId) {
    return QStringLiteral("控件 %1 没有注册。请先注册 OrvButton 控件库（运行 ./run.sh，或 orvregsvr "
                          "libOrvButton.so）。")
        .arg(progId);
}

} // namespace

namespace ControlHost {

QString RegistryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/OrvComponents/registry.ini");
}

QWidget* CreateControl(const QString& progId, QWidget* parent, QString* error) {
    const QString path = RegistryPath();
    if (!QFileInfo::exists(path)) {
        SetError(error, NotRegistered(progId));
        return nullptr;
    }
    QSettings registry(path, QSettings::IniFormat);
    if (registry.status() != QSettings::NoError) {
        SetError(error, QStringLiteral("控件注册表 %1 无法读取。").arg(QDir::toNativeSeparators(path)));
        return nullptr;
    }
    const QString progIdKey = FindKey(registry, QStringLiteral("ProgID"), progId);
    const QString clsid = progIdKey.isEmpty()
                              ? QString()
                              : registry.value(QStringLiteral("ProgID/") + progIdKey).toString().trimmed();
    if (clsid.isEmpty()) {
        SetError(error, NotRegistered(progId));
        return nullptr;
    }
    const QString library = registry.value(QStringLiteral("CLSID/%1/InprocServer").arg(clsid)).toString();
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
    QWidget* control = nullptr;
    const bool invoked = QMetaObject::invokeMethod(factory.get(), "CreateInstance", Qt::DirectConnection,
                                                   Q_RETURN_ARG(QWidget*, control), Q_ARG(QWidget*, parent));
    if (!invoked || control == nullptr) {
        SetError(error, QStringLiteral("控件 %1 无法创建。").arg(progId));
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

bool CheckControls(QString* error) {
    for (const char* progId : {kCommandButton, kCheckBox, kRadioButton}) {
        QWidget* control = CreateControl(QLatin1String(progId), nullptr, error);
        if (control == nullptr)
            return false;
        delete control;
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
