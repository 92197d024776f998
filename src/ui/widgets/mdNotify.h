#pragma once

#include <QIcon>
#include <QString>

class QSystemTrayIcon;
class QWidget;

// The program's one tray icon, owned here from adding to removal.
// Adds the icon with the window's icon and the tip; nothing is reported when the desktop has no tray.
QSystemTrayIcon* AddTrayIcon(QWidget* window, const QString& tip);
void RemoveTrayIcon();
// Shows another picture in the tray; a null icon changes nothing.
void SetTrayIcon(const QIcon& icon);
// The tooltip from now on; set before the icon exists, it replaces the tip the icon is added with.
void SetTrayTip(const QString& tip);
// The icon while it exists, else nullptr.
QSystemTrayIcon* TrayIcon();
