#include "ClockChangeWatch.h"
#include "CommandLine.h"
#include "InstalledFiles.h"
#include "QuitSignals.h"
#include "RealServices.h"
#include "SingleInstance.h"
#include "StartupProbe.h"
#include "Version.h"
#include "app/Scheduler.h"
#include "app/mdMain.h"
#include "power/LogindPower.h"
#include "settings/frmSyncConflicts.h"
#include "sync/SyncScheduler.h"
#include "widgets/ChineseTranslation.h"
#include "widgets/ControlHost.h"
#include "widgets/DesktopIcon.h"

#include <QApplication>
#include <QIcon>
#include <QInputDialog>

#include <cstdlib>

#include <sys/stat.h>

namespace {
// Wayland does not let a program keep a window on top, shape it or place it; XWayland does.
void PreferXcbOnWayland() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") &&
        qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}
} // namespace

int main(int argc, char* argv[]) {
    // Every file and folder the program makes holds the user's own data: private from its first byte.
    ::umask(077);
    // --export-ics, --import-ics, --help, --version: one job without a window (or handed to the Quillon
    // already running), then out.
    if (const std::optional<int> code = RunCommandLine(argc, argv))
        return *code;
    PreferXcbOnWayland();
    QApplication app(argc, argv);
    InstallStartupProbe(app);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QApplication::setOrganizationName(QStringLiteral("Quillon"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));
    // Every window, each pop-up too, hands the X server its icon in every size the icon has; the 256
    // drawing alone was 72% of those 363 KB, and no window manager shows a window's icon that large.
    QApplication::setWindowIcon(OwnPicture(QStringLiteral("quillon"), 128));
    QApplication::setQuitOnLastWindowClosed(false);
    InstallChineseTranslation();

    RealServices services;
    // Only the program itself can shut the computer down or restart it.
    LogindPower power;
    ServiceGuard<IPower> powerGuard(&power);

    // A second scheduler would fire every reminder twice and overwrite the note and ini files: a later
    // start shows this one's main window instead, and ends. Its request waits for Ready below.
    SingleInstance instance;
    // A job from a later start's command line (an import, an export) is done here, where the lists show it.
    const auto runJob = [&services](const QStringList& arguments) {
        return RunHandedOverJob(arguments, [&services] {
            if (frmMain* window = services.host.MainWindow())
                window->ReloadLists();
        });
    };
    if (!instance.Claim(
            [&services] {
                services.host.ShowMainWindow();
                ShowDefaultWindow();
            },
            runJob))
        return EXIT_SUCCESS;

    // Without a Secret Service the sync password is asked for once in this run.
    AppSyncScheduler().askPassword = [](const SyncConfig& config) -> std::optional<QString> {
        bool ok = false;
        const QString password = QInputDialog::getText(
            nullptr, QStringLiteral("同步密码"),
            QStringLiteral("桌面没有可用的密码库。请输入用户 %1 在 %2 的同步密码（只在本次运行中使用）：")
                .arg(config.user, config.url),
            QLineEdit::Password, QString(), &ok);
        return ok ? std::optional<QString>(password) : std::nullopt;
    };
    AppSyncScheduler().onConflicts = [](const SyncRunResult& result) {
        ShowSyncConflicts(result.summary.conflictList);
    };
    InstallQuitSignals(QuitApp);
    // The session manager may end the event loop itself; the windows still save what they hold.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] { QuitApp(); });

    // An installed program uses the library installed beside it; the check below says what went wrong.
    if (QString error; !PointAtInstalledFiles(QCoreApplication::applicationFilePath(), &error))
        qWarning("%s", qPrintable(error));

    // Every dialog's buttons come from the OrvButton library: without it registered, say so and stop.
    if (!ControlHost::CheckControlsAtStartup())
        return EXIT_FAILURE;

    if (!RunStartup())
        return EXIT_FAILURE;
    if (services.host.ExitRequested())
        return EXIT_SUCCESS;
    // Only now, past the password and with the data loaded, may a later start bring up the windows.
    instance.Ready();
    ClockChangeWatch clockWatch;
    QObject::connect(&clockWatch, &ClockChangeWatch::clockChanged, &app, [] { WakeScheduler(); });
    const int code = QApplication::exec();
    return code;
}
