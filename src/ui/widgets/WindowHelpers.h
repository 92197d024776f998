#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

class IFileDialog;
class QToolBar;
class QTreeWidget;
class QWidget;

// Places the window above all others, keeping its place and size, without activating it; shows it if hidden.
void SetTopMost(QWidget* window);

// Gives a child of the main window's document area the whole area.
void FillChild(QWidget* child);

// Pictures by key and by position, as a toolbar or a list header takes them.
struct ImageList {
    QList<QString> keys; // may hold empty keys
    QList<QIcon> icons;  // same length as keys
    QIcon ByKey(const QString& key) const;
    QIcon ByIndex(int index) const; // 1-based
};

// Each button takes the picture whose key is the button's key (its objectName); when the first button has
// no key, the picture at the button's position instead. Separators get none but count in the positions.
void SetToolbarImages(QToolBar* toolbar, const ImageList& images);

// Sorts the list by the clicked column: ascending first, and each further click on the same column flips the
// order. Only the sorted column's header shows the picture "Ascending" or "Descending" from `headerImages`.
void SortByColumn(QTreeWidget* list, int column, const ImageList& headerImages);
// Sorts a refilled list the way SortByColumn last sorted it, so a sorted list stays sorted; a list never
// sorted keeps the order its rows were added in.
void SortAgain(QTreeWidget* list);
// Makes the list's headers clickable, each click sorting through SortByColumn.
void SortOnHeaderClick(QTreeWidget* list, const ImageList& headerImages);

// Centres the frame in the window's outer size; a frame larger than the window stays where it is.
void CenterInWindow(QWidget* frame, const QWidget* window);

// Asks for a file to open, starting in the folder of `current` (or the home folder); cancelling keeps
// `current`.
QString GetOpenFile(IFileDialog& dialog, const QString& filter, const QString& current);
