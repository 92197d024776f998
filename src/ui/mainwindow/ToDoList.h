#pragma once

#include <QTreeWidget>

// The main window's to-do list lvwToDo: one column "待处理事务", at least nine rows, coloured by position.
// Space edits the selected row, Enter moves to the next one, Delete clears it, Ctrl+Up and Ctrl+Down move its
// text up or down (the selection goes with the text). An edit that ends saves the list.
class ToDoList final : public QTreeWidget {
    Q_OBJECT

public:
    explicit ToDoList(QWidget* parent = nullptr);

    // Fills the rows from gNotes, then empty rows up to nine.
    void LoadToDo();
    // Copies the rows into gNotes and writes the note file. A list whose rows were never loaded writes
    // nothing: its empty rows would stand in for entries it never held.
    void SaveToDo();
    // Clears the text of the selected row.
    void Delete();
    void ColorToDo();
    // The column as wide as the list less a small margin.
    void FitColumn();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QTreeWidgetItem* Selected() const;
    void Swap(int from, int to);

    bool loaded_ = false; // LoadToDo ran
};
