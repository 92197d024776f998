/*
 * Deletes a tree widget's selected top-level row and moves the selection on.
 */
#include "contacts/RemoveSelectedItem.h"

#include <QTreeWidget>

void RemoveSelectedItem(QTreeWidget* list) {
    if (!list)
        return;
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    const int index = list->indexOfTopLevelItem(selected.first());
    if (index < 0)
        return;
    // takeTopLevelItem only detaches the row; the caller then owns it, hence the delete.
    delete list->takeTopLevelItem(index);
    list->setFocus();
    if (list->topLevelItemCount() == 0) {
        list->setCurrentItem(nullptr);
        return;
    }
    // Removing row 3 selects row 2.
    QTreeWidgetItem* neighbour = list->topLevelItem(index == 0 ? 0 : index - 1);
    list->setCurrentItem(neighbour);
    neighbour->setSelected(true);
}
