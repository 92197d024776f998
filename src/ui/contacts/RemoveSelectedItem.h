#pragma once

class QTreeWidget;

// Removes the selected row of a list, gives the list the focus and selects a neighbour: the new first row
// when the first was removed, otherwise the row before the removed one. The selection is set directly,
// so nothing that a click would do runs for it. Does nothing when no row is selected.
void RemoveSelectedItem(QTreeWidget* list);
