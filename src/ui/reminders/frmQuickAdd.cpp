/*
 * Keeps one quick-add window at a time: ShowQuickAdd makes it when none is alive, otherwise brings
 * the existing one forward, and a saved reminder closes it.
 */
#include "reminders/frmQuickAdd.h"

#include "reminders/QuickAddBox.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

frmQuickAdd::frmQuickAdd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmQuickAdd"));
    setWindowTitle(QStringLiteral("快速添加"));
    box_ = new QuickAddBox(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box_);
    layout->addStretch(1);
    setMinimumWidth(fontMetrics().height() * 22);
    connect(box_, &QuickAddBox::Saved, this, &QDialog::accept);
}

frmQuickAdd* frmQuickAdd::ShowQuickAdd() {
    // Closing deletes the window, and QPointer then turns null, so the next call makes a new one.
    static QPointer<frmQuickAdd> window;
    if (!window) {
        window = new frmQuickAdd;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    window->box_->Line()->setFocus();
    return window;
}
