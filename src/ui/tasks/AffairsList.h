#pragma once

#include <QTreeWidget>

// A list of the My Affairs window: a report of rows that each stand for a record under the key "K" and the
// record's identifier. It tells its window what the user does to it; the window decides what that means.
class AffairsList final : public QTreeWidget {
    Q_OBJECT

public:
    explicit AffairsList(const QString& name, QWidget* parent = nullptr);

    // The key of a row, "K" and the record's identifier.
    static QString Key(const QTreeWidgetItem* item);
    static void SetKey(QTreeWidgetItem* item, const QString& key);

    // The selected row, or null.
    QTreeWidgetItem* SelectedRow() const;
    // Takes a row out and selects the one that took its place, or the one before it when it was the last,
    // so pressing Delete again walks down the list.
    void RemoveRow(QTreeWidgetItem* item);
    // Selects the row at `index`, or the last row when there are fewer; nothing in an empty list.
    void SelectRowAt(int index);

Q_SIGNALS:
    void focusReceived();
    void doubleClickedAnywhere();
    void deletePressed();
    void insertPressed();
    // The right button went down (the row under it is selected by then), or the menu key was pressed.
    void menuWanted(const QPoint& globalPos);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
