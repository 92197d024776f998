#pragma once

#include <QDialog>
#include <QString>

class QListWidget;

// The category editor: the values remembered under one list code, one item each. The Delete key deletes
// the selected value (without asking); Insert does nothing. Make one per opening:
//
//   frmTypeEdit editor(this);
//   editor.ShowMe(kRemindAssortList);
class frmTypeEdit final : public QDialog {
    Q_OBJECT

public:
    explicit frmTypeEdit(QWidget* parent = nullptr);

    // Remembers the code, fills the list and shows the window modal over its parent; returns when it closes.
    void ShowMe(const QString& code);
    void CloseMe();
    bool IsCanEdit() const { return true; }
    // Values are added only by the editors that remember them.
    void AddNew() {}
    // Deletes the selected value from the store and, when that worked, from the list; otherwise says so.
    void Delete();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadList();

    QListWidget* lvwThis;
    QString code_;
};
