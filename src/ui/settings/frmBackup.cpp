/*
 * Lists the backups and lets the user make one, restore one or take the last restore back.
 * LoadData rebuilds the rows from the backup folder and keeps each row's date and number as item
 * data; the other methods identify a backup by that pair, not by the text shown. Restore and undo
 * follow one path: ask with the counts of both sides, swap the files, then run Reloaded before
 * reporting success. A refusal or an error leaves before Reloaded, so the program's lists are
 * reloaded only once files have changed.
 */
#include "settings/frmBackup.h"

#include "app/mdMain.h"
#include "backup/Backup.h"
#include "services/MessageBox.h"
#include "widgets/DesktopIcon.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The order must match the header labels, and LoadData's loops rely on the size and count columns
// lying together after the date.
enum Column { ColDate, ColSize, ColReminders, ColTasks, ColContacts };

// DateRole and NumberRole sit on the date column and name the backup. CountRole sits on each count
// column with the raw number, so that the restore question can format it anew.
enum Role { DateRole = Qt::UserRole, NumberRole, CountRole };

// Keeps an unknown count, which is negative, apart from a real 0.
QString CountText(qint64 count) {
    return count < 0 ? QStringLiteral("—") : QString::number(count);
}

// "提醒 120、任务 8、联系人 35"
QString CountsText(qint64 reminders, qint64 tasks, qint64 contacts) {
    return QStringLiteral("提醒 %1、任务 %2、联系人 %3")
        .arg(CountText(reminders), CountText(tasks), CountText(contacts));
}

// Counted when the question is put, not when the dialog opened, as the data may change in between.
QString NowText() {
    const DataCounts now = CurrentCounts();
    return QStringLiteral("当前：") + CountsText(now.reminders, now.tasks, now.contacts);
}

// "2009-03-15" for a day's first backup, "2009-03-15 (2)" for the further ones made by hand.
QString BackupName(const QDate& day, int number) {
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    return number <= 1 ? date : QStringLiteral("%1 (%2)").arg(date).arg(number);
}
} // namespace

frmBackup::frmBackup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("备份与恢复"));
    setWindowIcon(
        QIcon::fromTheme(QStringLiteral("document-save"), OwnPicture(QStringLiteral("quillon"), 128)));

    // A dialog of the settings window: modal to it alone, so a reminder popping up meanwhile is answered.
    setWindowModality(Qt::WindowModal);

    lblBackup = new QLabel(QStringLiteral("每日备份(&B)："), this);
    lblBackup->setObjectName(QStringLiteral("lblBackup"));

    lvwBackup = new QTreeWidget(this);
    lvwBackup->setObjectName(QStringLiteral("lvwBackup"));
    lvwBackup->setAccessibleName(QStringLiteral("每日备份"));
    lvwBackup->setRootIsDecorated(false);
    lvwBackup->setAllColumnsShowFocus(true);
    lvwBackup->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwBackup->setHeaderLabels({QStringLiteral("日期"), QStringLiteral("大小"), QStringLiteral("提醒"),
                                QStringLiteral("任务"), QStringLiteral("联系人")});
    lvwBackup->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lvwBackup->header()->setStretchLastSection(false);
    lvwBackup->header()->setMinimumSectionSize(72);
    lblBackup->setBuddy(lvwBackup);

    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    lblHint->setText(QStringLiteral("Quillon 每天自动备份一次，保留最近七天；\"立即备份\"随时再备份一份。"
                                    "恢复前，现在的数据会另存在 %1 中，\"撤销上次恢复\"可以放回。")
                         .arg(QDir::toNativeSeparators(BackupFolder())));
    lblHint->setTextInteractionFlags(Qt::TextSelectableByMouse);

    cmdBackupNow = new QPushButton(QStringLiteral("立即备份(&N)"), this);
    cmdBackupNow->setObjectName(QStringLiteral("cmdBackupNow"));
    cmdBackupNow->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
    // No button here is auto-default, so Enter in the list activates the row, which asks about
    // restoring, and presses no button besides.
    cmdBackupNow->setAutoDefault(false);
    cmdRestore = new QPushButton(QStringLiteral("恢复(&R)"), this);
    cmdRestore->setObjectName(QStringLiteral("cmdRestore"));
    cmdRestore->setIcon(QIcon::fromTheme(QStringLiteral("document-revert")));
    cmdRestore->setAutoDefault(false);
    cmdUndo = new QPushButton(QStringLiteral("撤销上次恢复(&U)"), this);
    cmdUndo->setObjectName(QStringLiteral("cmdUndo"));
    cmdUndo->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    cmdUndo->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    connect(cmdBackupNow, &QPushButton::clicked, this, &frmBackup::BackupNow);
    connect(cmdRestore, &QPushButton::clicked, this, &frmBackup::RestoreSelected);
    connect(cmdUndo, &QPushButton::clicked, this, &frmBackup::UndoRestore);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lvwBackup, &QTreeWidget::itemSelectionChanged, this, &frmBackup::UpdateButtons);
    connect(lvwBackup, &QTreeWidget::itemActivated, this, [this] { RestoreSelected(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdBackupNow);
    buttons->addWidget(cmdRestore);
    buttons->addWidget(cmdUndo);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblBackup);
    layout->addWidget(lvwBackup, 1);
    layout->addWidget(lblHint);
    layout->addLayout(buttons);
    // Tab goes from the list straight to restoring the chosen row, so this order differs from that
    // of the buttons on screen.
    setTabOrder(lvwBackup, cmdRestore);
    setTabOrder(cmdRestore, cmdBackupNow);
    setTabOrder(cmdBackupNow, cmdUndo);
    setTabOrder(cmdUndo, cmdClose);
    resize(560, 360);

    LoadData();
}

// The unit changes at 1048576 bytes, which give "1.0 MB", while 1048575 still give "1024.0 KB";
// 12595 bytes are 12.2998 KB and show as "12.3 KB".
QString frmBackup::SizeText(qint64 bytes) {
    if (bytes < qint64{1024} * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

// clear() deletes the items, so no QTreeWidgetItem pointer taken before a call may be used after
// it.
void frmBackup::LoadData() {
    lvwBackup->clear();
    for (const BackupInfo& info : ListBackups()) {
        auto* item = new QTreeWidgetItem(lvwBackup);
        item->setText(ColDate, BackupName(info.date, info.number));
        item->setData(ColDate, DateRole, info.date);
        item->setData(ColDate, NumberRole, info.number);
        item->setText(ColSize, SizeText(info.size));
        for (auto [column, count] : {std::pair{ColReminders, info.reminders}, std::pair{ColTasks, info.tasks},
                                     std::pair{ColContacts, info.contacts}}) {
            item->setText(column, CountText(count));
            item->setData(column, CountRole, count);
        }
        for (int column = ColSize; column <= ColContacts; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        // An unreadable backup keeps its row; the reason shows as a tool tip whichever column the
        // mouse is over.
        if (!info.problem.isEmpty()) {
            for (int column = ColDate; column <= ColContacts; ++column)
                item->setToolTip(column, QStringLiteral("无法读取：%1").arg(info.problem));
        }
    }
    if (lvwBackup->topLevelItemCount() > 0)
        lvwBackup->setCurrentItem(lvwBackup->topLevelItem(0));
    // Called outright because an empty list selects nothing and so reports no selection change,
    // and because the undo button depends on the kept copy, not on the rows.
    UpdateButtons();
}

void frmBackup::UpdateButtons() {
    cmdRestore->setEnabled(!lvwBackup->selectedItems().isEmpty());
    cmdUndo->setEnabled(LastRestoreKept().has_value());
}

void frmBackup::BackupNow() {
    QString error;
    const std::optional<BackupInfo> made = MakeBackupNow(&error);
    if (!made) {
        MsgBox(QStringLiteral("没有备份：%1").arg(error), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Warning);
        return;
    }
    LoadData();
    // The new copy is the newest: the first row, chosen, so that its counts are read at once.
    for (int row = 0; row < lvwBackup->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = lvwBackup->topLevelItem(row);
        // The date alone would not do: "2009-03-15" and "2009-03-15 (2)" share it, and the number
        // tells them apart.
        if (item->data(ColDate, DateRole).toDate() == made->date &&
            item->data(ColDate, NumberRole).toInt() == made->number) {
            lvwBackup->setCurrentItem(item);
            break;
        }
    }
}

void frmBackup::Reloaded() {
    // The program's lists and the open windows show the restored files, and later write those back.
    QString error;
    // A failed reload is shown but does not stop the rest: the files have been swapped already, so
    // the list and the open windows still need refreshing.
    if (!ReloadAfterRestore(&error))
        MsgBox(error, IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
    LoadData();
    // Calling an empty std::function throws, and the owner need not set this one.
    if (restored)
        restored();
}

void frmBackup::RestoreSelected() {
    const QList<QTreeWidgetItem*> selected = lvwBackup->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.first();
    // Date, number and name are copied out before the restore, since Reloaded rebuilds the list
    // and deletes the row.
    const QDate day = row->data(ColDate, DateRole).toDate();
    const int number = row->data(ColDate, NumberRole).toInt();
    const QString dayText = BackupName(day, number);
    // What is replaced by what, counted from both files, so that an empty backup is not taken unawares.
    const QString backupCounts = CountsText(row->data(ColReminders, CountRole).toLongLong(),
                                            row->data(ColTasks, CountRole).toLongLong(),
                                            row->data(ColContacts, CountRole).toLongLong());
    // No is the default answer, so a stray Enter replaces nothing. The three texts go in through
    // one arg call, which does not look for markers inside the inserted text.
    if (MsgBox(QStringLiteral("用 %1 的备份替换现在的全部提醒、任务、联系人、待办事项和设置吗？\n"
                              "%2；备份：%3\n"
                              "现在的数据会另存在备份文件夹中。")
                   .arg(dayText, NowText(), backupCounts),
               IMessageBox::Buttons::YesNoDefaultNo, IMessageBox::Icon::Question) != IMessageBox::Answer::Yes)
        return;
    QString error;
    if (!RestoreBackup(day, number, &error)) {
        MsgBox(QStringLiteral("没有恢复 %1 的备份：%2").arg(dayText, error), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Warning);
        return;
    }
    // Reloading comes before the success message, so the program does not go on showing the
    // replaced data while that message is open.
    Reloaded();
    MsgBox(QStringLiteral("已恢复 %1 的备份。").arg(dayText), IMessageBox::Buttons::Ok,
           IMessageBox::Icon::Information);
}

void frmBackup::UndoRestore() {
    const std::optional<BackupInfo> kept = LastRestoreKept();
    // The copy is looked up again on the click, as it may have gone since the button was enabled;
    // refreshing the buttons then disables this one.
    if (!kept) {
        UpdateButtons();
        return;
    }
    // Held as text across the undo, so the closing message names the restore that was undone.
    const QString when = kept->keptAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (MsgBox(QStringLiteral("撤销 %1 的恢复，放回恢复前的全部提醒、任务、联系人、待办事项和设置吗？\n"
                              "%2；恢复前：%3\n"
                              "现在的数据会另存在备份文件夹中。")
                   .arg(when, NowText(), CountsText(kept->reminders, kept->tasks, kept->contacts)),
               IMessageBox::Buttons::YesNoDefaultNo, IMessageBox::Icon::Question) != IMessageBox::Answer::Yes)
        return;
    QString error;
    if (!UndoLastRestore(&error)) {
        MsgBox(QStringLiteral("没有撤销上次恢复：%1").arg(error), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Warning);
        return;
    }
    Reloaded();
    MsgBox(QStringLiteral("已撤销 %1 的恢复。").arg(when), IMessageBox::Buttons::Ok,
           IMessageBox::Icon::Information);
}
