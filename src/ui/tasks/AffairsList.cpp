/*
 * A tree widget used as a flat list, which turns user input into signals and leaves their meaning
 * to the receiver. Rows carry a record key in their first column, and removal moves the selection
 * to a neighbour. The mouse and focus handlers run the base class before they signal, so the
 * selection is current by then, while plain Delete and Insert are taken before the base class sees
 * them.
 */
#include "tasks/AffairsList.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
constexpr int kKeyRole = Qt::UserRole;
}

AffairsList::AffairsList(const QString& name, QWidget* parent) : QTreeWidget(parent) {
    setObjectName(name);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    header()->setStretchLastSection(true);
    header()->setSectionsClickable(true);
}

QString AffairsList::Key(const QTreeWidgetItem* item) {
    return item ? item->data(0, kKeyRole).toString() : QString();
}

void AffairsList::SetKey(QTreeWidgetItem* item, const QString& key) {
    item->setData(0, kKeyRole, key);
}

QTreeWidgetItem* AffairsList::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void AffairsList::RemoveRow(QTreeWidgetItem* item) {
    const int index = indexOfTopLevelItem(item);
    if (index < 0)
        return;
    // takeTopLevelItem gives up ownership, so the row is deleted here; its index had to be read
    // while it was still in the tree.
    delete takeTopLevelItem(index);
    SelectRowAt(index);
}

void AffairsList::SelectRowAt(int index) {
    if (topLevelItemCount() == 0 || index < 0)
        return;
    // Removing row 4 of five leaves four rows, so min(4, 3) selects row 3, the new last one.
    QTreeWidgetItem* next = topLevelItem(qMin(index, topLevelItemCount() - 1));
    setCurrentItem(next);
    next->setSelected(true);
    scrollToItem(next);
}

void AffairsList::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    Q_EMIT focusReceived();
}

void AffairsList::mousePressEvent(QMouseEvent* event) {
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::RightButton)
        return;
    // The menu opens as the button goes down, on the row just selected, and the list takes the focus.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    Q_EMIT menuWanted(event->globalPosition().toPoint());
}

void AffairsList::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClickedAnywhere();
}

void AffairsList::keyPressEvent(QKeyEvent* event) {
    // The keypad's Del and Ins carry KeypadModifier and count too; combinations such as
    // Shift+Delete go to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Delete) {
            Q_EMIT deletePressed();
            return;
        }
        if (event->key() == Qt::Key_Insert) {
            Q_EMIT insertPressed();
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void AffairsList::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's menu already opened with the button; the menu key opens it at the selected row.
    if (event->reason() == QContextMenuEvent::Mouse) {
        event->accept();
        return;
    }
    QTreeWidgetItem* row = SelectedRow();
    const QRect place = row ? visualItemRect(row) : QRect();
    // visualItemRect answers in viewport coordinates, so the viewport does the mapping. With no
    // row selected the menu opens at its top left corner.
    Q_EMIT menuWanted(viewport()->mapToGlobal(row ? place.bottomLeft() : QPoint(0, 0)));
    event->accept();
}
