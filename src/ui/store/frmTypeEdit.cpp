/*
 * Shows the values stored under one list code and deletes those the user picks. ShowMe sets code_
 * before LoadList reads it, then blocks in exec until the window closes. Keys pressed in the list
 * pass through eventFilter to keyPressEvent, which runs Delete or AddNew.
 */
#include "store/frmTypeEdit.h"

#include "services/MessageBox.h"
#include "store/AutoRecord.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

frmTypeEdit::frmTypeEdit(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmTypeEdit"));
    setWindowTitle(QStringLiteral("编辑"));
    // Modal to the window that opened it only: a reminder that pops up meanwhile stays answerable.
    setWindowModality(Qt::WindowModal);

    lvwThis = new QListWidget(this);
    lvwThis->setObjectName(QStringLiteral("lvwThis"));
    lvwThis->setAccessibleName(QStringLiteral("编辑"));
    lvwThis->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwThis->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lvwThis);
    setFixedSize(240, 280);
}

void frmTypeEdit::ShowMe(const QString& code) {
    code_ = code;
    LoadList();
    if (lvwThis->count() > 0)
        lvwThis->setCurrentRow(0);
    // Centres the fixed 240 by 280 window: on an available area of 1920 by 1040 at the origin the
    // centres are (959, 519) and (119, 139), so it moves to (840, 380).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
}

void frmTypeEdit::CloseMe() {
    reject();
}

void frmTypeEdit::LoadList() {
    lvwThis->clear();
    lvwThis->addItems(cAutoRecord().GetRecordValues(code_));
}

void frmTypeEdit::Delete() {
    QListWidgetItem* item = lvwThis->currentItem();
    // An item can be current without being selected, so both are checked.
    if (item == nullptr || !item->isSelected())
        return;
    // The store goes first; deleting the item also takes it out of the list.
    if (cAutoRecord().DelRecord(code_, item->text()))
        delete item;
    else
        MsgBox(QStringLiteral("没有删除成功！"));
}

void frmTypeEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        Delete();
        return;
    }
    if (event->key() == Qt::Key_Insert) {
        AddNew();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmTypeEdit::eventFilter(QObject* watched, QEvent* event) {
    // The list has the focus; its keys are the window's commands.
    if (watched == lvwThis && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true keeps these two keys from the list itself; the arrows and other keys
        // still reach it.
        if (key == Qt::Key_Delete || key == Qt::Key_Insert) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
