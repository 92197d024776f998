#pragma once

// Reads a file dialog's filter the way Qt's own dialogs read it. A test that includes this links
// Qt6::GuiPrivate.

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <qpa/qplatformdialoghelper.h>

#include <algorithm>

// The entries of a filter, as QFileDialog splits it.
inline QStringList FilterEntries(const QString& filter) {
    return filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
}

// True when every entry has the form "caption (patterns)" that Qt's dialogs read. An entry in another form
// (Windows' "caption|*.a;*.b") is taken whole as one pattern and lists nothing.
inline bool IsQtFilter(const QString& filter) {
    const QRegularExpression form(QString::fromLatin1(QPlatformFileDialogHelper::filterRegExp));
    const QStringList entries = FilterEntries(filter);
    return !entries.isEmpty() && std::all_of(entries.begin(), entries.end(), [&form](const QString& entry) {
        return form.match(entry).hasMatch();
    });
}

// The files of `folder` a file dialog lists under entry `entry` of the filter (0: the one it opens with),
// with the patterns Qt's dialogs take from that entry, sorted by name.
inline QStringList FilesListedBy(const QString& filter, const QString& folder, int entry = 0) {
    const QStringList entries = FilterEntries(filter);
    if (entry < 0 || entry >= entries.size())
        return {};
    return QDir(folder).entryList(QPlatformFileDialogHelper::cleanFilterList(entries.at(entry)), QDir::Files,
                                  QDir::Name | QDir::IgnoreCase);
}
