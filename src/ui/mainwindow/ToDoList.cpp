/*
 * Keeps the to-do rows as the working copy of gNotes: LoadToDo copies the notes in, and SaveToDo
 * replaces them with the rows and writes them out. The end of an in-place edit saves at once;
 * clearing or moving a row only changes the rows, and those changes go out with the next save,
 * such as the one the main window makes on closing. Keys change texts, not the order of the items,
 * so a colour belongs to a row's position.
 */
#include "mainwindow/ToDoList.h"

#include "mainwindow/MainFrameLogic.h"
#include "mainwindow/Notes.h"
#include "widgets/ChildWindow.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace {
// Darker than pure red and blue: pure red on the list's white reads at 4:1, below the 4.5:1 that text needs.
const QColor kToDoRed(0xc0, 0x00, 0x00);
const QColor kToDoBlue(0x00, 0x00, 0xc0);
} // namespace

ToDoList::ToDoList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("lvwToDo"));
    setAccessibleName(QStringLiteral("待处理事务"));
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("待处理事务")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // FitColumn sets the width by hand; a stretched last section would override it.
    header()->setStretchLastSection(false);
    // Room for the nine rows the list always has.
    setMinimumHeight(header()->sizeHint().height() + kToDoMinimumRows * (fontMetrics().height() + 4) +
                     2 * frameWidth());
    // Space starts editing by hand; a click on the selected row does too.
    setEditTriggers(QAbstractItemView::SelectedClicked);
    // Cancelling an edit also ends it: saving then writes what the row already held.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { SaveToDo(); });
}

// Starts from an empty tree, so loading again never doubles the rows; texts not yet saved are
// replaced by what gNotes holds.
void ToDoList::LoadToDo() {
    clear();
    for (const cNotes::Ptr& note : gNotes) {
        auto* item = new QTreeWidgetItem(this, {note->Caption});
        item->setData(0, Qt::UserRole, note->meKey);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    // Three notes get six empty rows below them; twelve notes get none.
    while (topLevelItemCount() < kToDoMinimumRows) {
        auto* item = new QTreeWidgetItem(this, {QString()});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    ColorToDo();
    loaded_ = true;
}

// Keys are given anew by position, so an entry moved from row 3 to row 2 is saved as K2. Empty
// rows are passed on too, which keeps the gaps between entries.
void ToDoList::SaveToDo() {
    if (!loaded_)
        return;
    gNotes.Clear();
    for (int row = 0; row < topLevelItemCount(); ++row)
        gNotes.Add(QStringLiteral("K%1").arg(row + 1), topLevelItem(row)->text(0), true);
    gNotes.SaveNotes();
}

// The row itself stays, so the entries below keep their positions and colours.
void ToDoList::Delete() {
    if (QTreeWidgetItem* item = Selected())
        item->setText(0, QString());
}

void ToDoList::ColorToDo() {
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QColor colour = Qt::black;
        switch (ToDoRowColour(row + 1)) {
        case ToDoColour::Red:
            colour = kToDoRed;
            break;
        case ToDoColour::Blue:
            colour = kToDoBlue;
            break;
        case ToDoColour::Black:
            break;
        }
        topLevelItem(row)->setForeground(0, colour);
    }
}

// The lower bound keeps a viewport narrower than the margin from giving a negative width.
void ToDoList::FitColumn() {
    setColumnWidth(0, qMax(0, viewport()->width() - 4));
}

QTreeWidgetItem* ToDoList::Selected() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

// Both rows must exist, which keyPressEvent checks first. Only the texts change places.
void ToDoList::Swap(int from, int to) {
    QTreeWidgetItem* a = topLevelItem(from);
    QTreeWidgetItem* b = topLevelItem(to);
    const QString text = a->text(0);
    a->setText(0, b->text(0));
    b->setText(0, text);
    // The selection follows the text, so pressing again keeps moving the same entry.
    setCurrentItem(b);
}

void ToDoList::keyPressEvent(QKeyEvent* event) {
    QTreeWidgetItem* item = Selected();
    const int key = event->key();
    // Arrow keys can carry the keypad flag, which would make the exact comparison with Ctrl below
    // fail.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+Shift+Up counts as ours too but matches no move below, so it does nothing instead of
    // reaching the tree's own handling.
    const bool ours = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
                      key == Qt::Key_Delete || key == Qt::Key_Insert ||
                      ((key == Qt::Key_Up || key == Qt::Key_Down) && modifiers & Qt::ControlModifier);
    if (!ours) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when nothing is selected, so the key does not travel on to the parent widgets.
    event->accept();
    if (!item || state() == QAbstractItemView::EditingState)
        return;
    const int row = indexOfTopLevelItem(item);
    const int last = topLevelItemCount() - 1;
    switch (key) {
    case Qt::Key_Space:
        editItem(item, 0);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row < last)
            setCurrentItem(topLevelItem(row + 1));
        break;
    case Qt::Key_Delete:
        Delete();
        break;
    case Qt::Key_Up:
        if (modifiers == Qt::ControlModifier && row > 0)
            Swap(row, row - 1);
        break;
    case Qt::Key_Down:
        if (modifiers == Qt::ControlModifier && row < last)
            Swap(row, row + 1);
        break;
    default: // Insert: nothing
        break;
    }
    ColorToDo();
}

void ToDoList::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    MainFrame().SetHelpText(ToDoHelpText());
}
