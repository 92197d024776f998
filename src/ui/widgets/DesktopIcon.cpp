#include "widgets/DesktopIcon.h"

#include <QFileInfo>
#include <QHash>
#include <QLineEdit>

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
    // hicolor is where programs put their own application icons, the fallback of every theme, not a
    // desktop's choice: Qt names it when no desktop set one. Searching it for action icons only costs the
    // reading of its index (a few milliseconds of every start) to find nothing.
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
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

QIcon OwnPicture(const QString& name) {
    // Never destroyed: an icon's pixmaps must not outlive the application's end in a static's destructor.
    static auto* const made = new QHash<QString, QIcon>;
    auto known = made->constFind(name);
    if (known != made->constEnd())
        return *known;
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral(":/pictures/%1x%1/apps/%2.png").arg(size).arg(name);
        if (QFileInfo::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return *made->insert(name, icon);
}

void AddClearButton(QLineEdit* line) {
    // Qt's own clear button asks the style, which searches the theme (hicolor too) for "edit-clear".
    auto* clear = new QAction(DesktopIcon(QStringLiteral("edit-clear"), OwnPicture(QStringLiteral("Clear"))),
                              QStringLiteral("清除"), line);
    clear->setObjectName(QStringLiteral("actClear"));
    line->addAction(clear, QLineEdit::TrailingPosition);
    // After adding: the line shows the action's button as the action's change says.
    clear->setVisible(!line->text().isEmpty());
    QObject::connect(clear, &QAction::triggered, line, [line] {
        // As a user would clear it: one step on the undo stack, and textEdited for whoever listens.
        line->selectAll();
        line->del();
        line->setFocus(Qt::OtherFocusReason);
    });
    QObject::connect(line, &QLineEdit::textChanged, clear,
                     [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
}
