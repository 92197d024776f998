// Runs the real start-up with the real services, then quits as soon as the event loop is idle.
// bench/startup.sh times it; its folders are the caller's XDG ones.
#include "app/Clock.h"
#include "app/ProgramFolder.h"
#include "app/QtAppHost.h"
#include "app/QtMessageBox.h"
#include "app/UserSettings.h"
#include "app/mdMain.h"
#include "app/platform/XdgAutoStart.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    SystemClock clock;
    XdgProgramFolder folder;
    QtUserSettings userSettings;
    QtMessageBox messageBox;
    XdgAutoStart autoStart(QApplication::applicationFilePath());
    QtAppHost host;
    Service<IClock>::Set(&clock);
    Service<IProgramFolder>::Set(&folder);
    Service<IUserSettings>::Set(&userSettings);
    Service<IMessageBox>::Set(&messageBox);
    Service<IAutoStart>::Set(&autoStart);
    Service<IAppHost>::Set(&host);
    if (!RunStartup())
        return 1;
    QTimer::singleShot(0, &app, [] { QApplication::exit(0); });
    return QApplication::exec();
}
