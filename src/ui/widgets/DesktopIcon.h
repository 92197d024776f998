#pragma once

#include <QIcon>
#include <QString>

class QLineEdit;

// The desktop theme's icon `name`, else `fallback`. The theme is searched only when the desktop has one (a
// theme name other than hicolor whose folder holds an index.theme), and each name once for that theme: a name
// the theme lacks costs a walk through the folders of the theme and of those it inherits from, at every
// window that asks.
QIcon DesktopIcon(const QString& name, const QIcon& fallback);

// A button at the end of the line that empties it, shown while the line holds text ("清除"); its icon is
// the theme's "edit-clear" as DesktopIcon finds it.
void AddClearButton(QLineEdit* line);
