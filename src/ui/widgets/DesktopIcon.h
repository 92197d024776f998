#pragma once

#include <QIcon>
#include <QString>

class QLineEdit;

// The desktop theme's icon `name`, else `fallback`. The theme is searched only when the desktop has one (a
// theme name other than hicolor whose folder holds an index.theme), and each name once for that theme: a name
// the theme lacks costs a walk through the folders of the theme and of those it inherits from, at every
// window that asks.
QIcon DesktopIcon(const QString& name, const QIcon& fallback);

// One of the program's own pictures (the toolbar's, "quillon" for the program's icon), drawn from its SVG at
// build time at the usual sizes, those up to `largest`; a null icon for a name it does not have.
QIcon OwnPicture(const QString& name, int largest = 256);

// A button at the end of the line that empties it, shown while the line holds text ("清除"); its icon is
// the theme's "edit-clear" as DesktopIcon finds it.
void AddClearButton(QLineEdit* line);
