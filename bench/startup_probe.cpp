// Runs the real start-up with the real services (the tray icon and the main window are up once it returns),
// then quits as soon as the event loop is idle. bench/startup.sh and bench/tray_startup.sh time it; its
// folders are the caller's XDG ones. With --rss it prints its resident memory at that moment.
#include "ProcessMemory.h"

#include "RealServices.h"
#include "app/mdMain.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillon.svg")));
    const bool rss = QApplication::arguments().contains(QStringLiteral("--rss"));
    RealServices services;
    if (!RunStartup())
        return 1;
    QTimer::singleShot(0, &app, [rss] {
        if (rss)
            PrintResidentMemory();
        QApplication::exit(0);
    });
    return QApplication::exec();
}
