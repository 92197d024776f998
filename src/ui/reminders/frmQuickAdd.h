#pragma once

#include <QDialog>

class QuickAddBox;

// The quick-add box in a small window of its own, for the tray menu: it closes once a reminder is saved,
// and Esc closes it while the box is not showing what it understood.
class frmQuickAdd final : public QDialog {
    Q_OBJECT

public:
    explicit frmQuickAdd(QWidget* parent = nullptr);

    // Shows the one quick-add window, made when first asked for, in front with the focus in its line.
    static frmQuickAdd* ShowQuickAdd();

    QuickAddBox* Box() const { return box_; }

private:
    QuickAddBox* box_;
};
