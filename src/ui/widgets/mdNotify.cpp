#include "widgets/mdNotify.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {
QPointer<QSystemTrayIcon> gTray;
// A tip set before the icon existed (start-up's backup runs before the tray is there).
QString gTip;
} // namespace

QSystemTrayIcon* AddTrayIcon(QWidget* window, const QString& tip) {
    RemoveTrayIcon();
    gTray = new QSystemTrayIcon(window ? window->windowIcon() : QIcon(), window);
    gTray->setToolTip(gTip.isEmpty() ? tip : gTip);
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

void SetTrayTip(const QString& tip) {
    gTip = tip;
    if (gTray)
        gTray->setToolTip(tip);
}

QSystemTrayIcon* TrayIcon() {
    return gTray;
}
