#pragma once

#include <QIcon>
#include <QString>

// The desktop theme's icon `name`, else `fallback`. The theme is searched only when the desktop has one (a
// theme name whose folder holds an index.theme), and each name once for that theme: a name the theme lacks
// costs a walk through the folders of the theme and of those it inherits from, at every window that asks.
QIcon DesktopIcon(const QString& name, const QIcon& fallback);
