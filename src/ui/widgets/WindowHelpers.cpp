/*
 * Helpers for icon lookup, window placement, list sorting and asking for a file. The sorting ones
 * work together: SortOnHeaderClick sends header clicks to SortByColumn, which stores column and
 * order on the list, and SortAgain reads them back to repeat that sort. Those that take widget
 * pointers do nothing when given null.
 */
#include "widgets/WindowHelpers.h"

#include "services/FileDialog.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>

QIcon ImageList::ByKey(const QString& key) const {
    // Keys and icons are paired by position; an unknown key, or one beyond the last icon, gives a
    // null icon.
    const qsizetype i = keys.indexOf(key);
    return i >= 0 && i < icons.size() ? icons[i] : QIcon();
}

QIcon ImageList::ByIndex(int index) const {
    // Indexes count from 1: with three icons, 3 gives icons[2], while 0 and 4 give a null icon.
    return index >= 1 && index <= icons.size() ? icons[index - 1] : QIcon();
}

void SetTopMost(QWidget* window) {
    if (!window)
        return;
    const QRect geometry = window->geometry();
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    // Changing the flags hides a visible window; it comes back in the same place, not activated.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->setGeometry(geometry);
    window->show();
}

void FillChild(QWidget* child) {
    if (!child)
        return;
    QWidget* area = child->parentWidget();
    if (!area)
        return;
    // Set once, not tracked: after the parent is resized this has to be called again.
    child->setGeometry(area->contentsRect());
}

void SetToolbarImages(QToolBar* toolbar, const ImageList& images) {
    if (!toolbar)
        return;
    const QList<QAction*> actions = toolbar->actions();
    if (actions.isEmpty())
        return;
    // The first action decides for the whole toolbar: if it has an object name, icons go by name,
    // otherwise by position.
    const bool byKey = !actions.first()->objectName().isEmpty();
    for (int i = 0; i < actions.size(); ++i) {
        QAction* action = actions[i];
        if (action->isSeparator())
            continue;
        // A skipped separator still uses up its position: in button, separator, button, the second
        // button takes image 3.
        action->setIcon(byKey ? images.ByKey(action->objectName()) : images.ByIndex(i + 1));
    }
}

namespace {
// The sort state lives on the list itself, not in the header: a click flips the header's own indicator
// before the click reaches us, and the view's built-in sorting would sort a second time.
const char* const kSortColumn = "quillonSortColumn";
const char* const kSortOrder = "quillonSortOrder";
} // namespace

void SortByColumn(QTreeWidget* list, int column, const ImageList& headerImages) {
    if (!list || column < 0 || column >= list->columnCount())
        return;
    // A list that was never sorted counts as sorted by its first column, ascending.
    const QVariant sortedBy = list->property(kSortColumn);
    const int current = sortedBy.isValid() ? sortedBy.toInt() : 0;
    const auto currentOrder =
        sortedBy.isValid() ? Qt::SortOrder(list->property(kSortOrder).toInt()) : Qt::AscendingOrder;

    QTreeWidgetItem* header = list->headerItem();
    for (int c = 0; c < list->columnCount(); ++c)
        header->setIcon(c, QIcon());

    // Only a column already sorted ascending turns descending. On a list never sorted, clicking
    // column 0 gives descending; clicking column 2 gives ascending, and clicking it again
    // descending.
    Qt::SortOrder order = Qt::AscendingOrder;
    if (column == current && currentOrder == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    list->header()->setSortIndicatorShown(false);
    list->sortItems(column, order);
    list->setProperty(kSortColumn, column);
    list->setProperty(kSortOrder, int(order));
    header->setIcon(column, headerImages.ByKey(order == Qt::AscendingOrder ? QStringLiteral("Ascending")
                                                                           : QStringLiteral("Descending")));
}

void SortAgain(QTreeWidget* list) {
    if (!list)
        return;
    const QVariant sortedBy = list->property(kSortColumn);
    // A list that was never sorted keeps its present order.
    if (sortedBy.isValid())
        list->sortItems(sortedBy.toInt(), Qt::SortOrder(list->property(kSortOrder).toInt()));
}

void SortOnHeaderClick(QTreeWidget* list, const ImageList& headerImages) {
    if (!list)
        return;
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(true);
    // Call this once per list: a second connection would run SortByColumn twice per click and flip
    // the order back. The images are captured by value, so the caller's list need not outlive the
    // call.
    QObject::connect(list->header(), &QHeaderView::sectionClicked, list,
                     [list, headerImages](int column) { SortByColumn(list, column, headerImages); });
}

void CenterInWindow(QWidget* frame, const QWidget* window) {
    if (!frame || !window)
        return;
    const QSize outer = window->frameGeometry().size();
    if (frame->width() > outer.width() || frame->height() > outer.height())
        return;
    // The position is relative to the frame's parent: a frame 300 wide in a window 800 wide goes
    // to x = 400 - 150 = 250.
    frame->move(outer.width() / 2 - frame->width() / 2, outer.height() / 2 - frame->height() / 2);
}

QString GetOpenFile(IFileDialog& dialog, const QString& filter, const QString& current) {
    const QString folder = current.isEmpty() ? QDir::homePath() : QFileInfo(current).absolutePath();
    const QString chosen = dialog.GetOpenFileName(filter, folder);
    // Cancelling keeps the current path, so the caller cannot tell it from choosing the same file
    // again.
    return chosen.isEmpty() ? current : chosen;
}
