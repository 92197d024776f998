// Runs the real start-up with the real services, then quits as soon as the event loop is idle.
// bench/startup.sh times it; its folders are the caller's XDG ones.
#include "app/RealServices.h"
#include "app/mdMain.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    RealServices services;
    if (!RunStartup())
        return 1;
    QTimer::singleShot(0, &app, [] { QApplication::exit(0); });
    return QApplication::exec();
}
