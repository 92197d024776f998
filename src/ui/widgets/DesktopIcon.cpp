#include "widgets/DesktopIcon.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {
struct ThemeLookups {
    QString theme;
    QStringList folders;
    bool checked = false;
    bool present = false;
    QHash<QString, QIcon> found; // a null icon for a name the theme lacks
};

bool ThemeInstalled(const QString& theme, const QStringList& folders) {
    if (theme.isEmpty())
        return false;
    return std::any_of(folders.begin(), folders.end(), [&theme](const QString& folder) {
        return QFileInfo::exists(folder + QLatin1Char('/') + theme + QStringLiteral("/index.theme"));
    });
}
} // namespace

QIcon DesktopIcon(const QString& name, const QIcon& fallback) {
    static ThemeLookups lookups;
    const QString theme = QIcon::themeName();
    const QStringList folders = QIcon::themeSearchPaths();
    if (!lookups.checked || theme != lookups.theme || folders != lookups.folders)
        lookups = ThemeLookups{theme, folders, true, ThemeInstalled(theme, folders), {}};
    if (name.isEmpty() || !lookups.present)
        return fallback;
    auto known = lookups.found.constFind(name);
    if (known == lookups.found.constEnd())
        known = lookups.found.insert(name, QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon());
    return known->isNull() ? fallback : *known;
}
