#include "app/mdNotify.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {
QPointer<QSystemTrayIcon> gTray;
} // namespace

QSystemTrayIcon* AddTrayIcon(QWidget* window, const QString& tip) {
    RemoveTrayIcon();
    gTray = new QSystemTrayIcon(window ? window->windowIcon() : QIcon(), window);
    gTray->setToolTip(tip);
    // Shown even while no tray exists (a start at logon, before the panel): Qt adds the icon as soon as a
    // tray appears.
    gTray->show();
    return gTray;
}

void RemoveTrayIcon() {
    if (gTray) {
        gTray->hide();
        delete gTray;
    }
}

void SetTrayIcon(const QIcon& icon) {
    if (gTray && !icon.isNull())
        gTray->setIcon(icon);
}

QSystemTrayIcon* TrayIcon() {
    return gTray;
}
