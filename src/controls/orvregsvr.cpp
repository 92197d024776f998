// Registers or unregisters a component library in the per-user component registry by loading it and
// calling its DllRegisterServer or DllUnregisterServer.
//
//   orvregsvr [-u] [-s] <library>
//     -u  unregister
//     -s  silent: print nothing on success

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <QTextStream>

#include <cstdint>
#include <cstdio>

namespace {
using EntryPoint = std::int32_t (*)();

int Fail(const QString& message) {
    QTextStream(stderr) << "orvregsvr: " << message << Qt::endl;
    return 1;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bool unregister = false;
    bool silent = false;
    QString library;
    const QStringList args = app.arguments().mid(1);
    for (const QString& arg : args) {
        if (arg == QLatin1String("-u") || arg == QLatin1String("/u"))
            unregister = true;
        else if (arg == QLatin1String("-s") || arg == QLatin1String("/s"))
            silent = true;
        else if (library.isEmpty() && !arg.startsWith(QLatin1Char('-')))
            library = arg;
        else
            return Fail(QStringLiteral("usage: orvregsvr [-u] [-s] <library>"));
    }
    if (library.isEmpty())
        return Fail(QStringLiteral("usage: orvregsvr [-u] [-s] <library>"));
    const QFileInfo file(library);
    if (!file.exists())
        return Fail(QStringLiteral("%1 does not exist").arg(library));

    // An absolute path, so the library can record where it lives.
    QLibrary lib(file.absoluteFilePath());
    if (!lib.load())
        return Fail(QStringLiteral("cannot load %1: %2").arg(library, lib.errorString()));
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<EntryPoint>(lib.resolve(name));
    if (entry == nullptr)
        return Fail(QStringLiteral("%1 has no entry point %2").arg(library, QLatin1String(name)));
    const std::int32_t result = entry();
    if (result != 0)
        return Fail(QStringLiteral("%1 in %2 failed with 0x%3")
                        .arg(QLatin1String(name), library)
                        .arg(static_cast<std::uint32_t>(result), 8, 16, QLatin1Char('0')));
    if (!silent)
        QTextStream(stdout) << name << " in " << file.absoluteFilePath() << " succeeded." << Qt::endl;
    return 0;
}
