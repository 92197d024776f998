// A bare Qt 6 window that quits as soon as its event loop is idle: the yardstick beside which
// bench/tray_startup.sh measures Quillon's start-up time and memory. With --rss it prints its resident memory
// at that moment.
#include "ProcessMemory.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const bool rss = QApplication::arguments().contains(QStringLiteral("--rss"));
    QWidget window;
    window.resize(400, 300);
    window.show();
    QTimer::singleShot(0, &app, [rss] {
        if (rss)
            PrintResidentMemory();
        QApplication::exit(0);
    });
    return QApplication::exec();
}
