// The floor of start-up: what any Chinese Qt program with a main window and a tray icon must do and
// nothing more. A QMainWindow with a toolbar of eleven text buttons (Quillon's captions) and a line of
// Chinese text in the default font, shown maximised as Quillon's is, and a tray icon. bench/startup.sh
// measures it beside Quillon with the same probe (QUILLON_STARTUP_PROBE). With --tray-only it shows the tray
// icon alone, the floor of a start in the tray.
#include "StartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QToolBar>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallStartupProbe(app);
    QApplication::setQuitOnLastWindowClosed(false);
    const bool trayOnly = QApplication::arguments().contains(QStringLiteral("--tray-only"));

    QPixmap picture(22, 22);
    picture.fill(QColor(0x2f, 0x6f, 0xb5));
    QSystemTrayIcon tray{QIcon(picture)};
    tray.setToolTip(QStringLiteral("提醒程序"));
    tray.show();
    if (trayOnly)
        return QApplication::exec();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("提醒程序"));
    QToolBar* toolbar = window.addToolBar(QStringLiteral("工具栏"));
    for (const char* caption :
         {"新增", "修改", "删除", "刷新", "当前", "日程", "联系人", "设置", "关于", "隐藏", "退出"})
        toolbar->addAction(QString::fromUtf8(caption));
    window.setCentralWidget(new QLabel(QStringLiteral("今天是星期五，您有三条提醒和两项待办事务。")));
    window.showMaximized();
    return QApplication::exec();
}
