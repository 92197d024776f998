#include "settings/frmBackup.h"

#include "app/mdMain.h"
#include "backup/Backup.h"
#include "services/MessageBox.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
enum Column { ColDate, ColSize, ColReminders, ColTasks, ColContacts };

QString CountText(qint64 count) {
    return count < 0 ? QStringLiteral("—") : QString::number(count);
}
} // namespace

frmBackup::frmBackup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("备份与恢复"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("document-save"), QIcon(QStringLiteral(":/quillon.svg"))));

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
    lblHint->setText(
        QStringLiteral("Quillon 每天自动备份一次，保留最近七天。恢复前，现在的数据会另存在 %1 中。")
            .arg(QDir::toNativeSeparators(BackupFolder())));
    lblHint->setTextInteractionFlags(Qt::TextSelectableByMouse);

    cmdRestore = new QPushButton(QStringLiteral("恢复(&R)"), this);
    cmdRestore->setObjectName(QStringLiteral("cmdRestore"));
    cmdRestore->setIcon(QIcon::fromTheme(QStringLiteral("document-revert")));
    cmdRestore->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    connect(cmdRestore, &QPushButton::clicked, this, &frmBackup::RestoreSelected);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lvwBackup, &QTreeWidget::itemSelectionChanged, this, &frmBackup::UpdateButtons);
    connect(lvwBackup, &QTreeWidget::itemActivated, this, [this] { RestoreSelected(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdRestore);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblBackup);
    layout->addWidget(lvwBackup, 1);
    layout->addWidget(lblHint);
    layout->addLayout(buttons);
    setTabOrder(lvwBackup, cmdRestore);
    setTabOrder(cmdRestore, cmdClose);
    resize(520, 360);

    LoadData();
}

QString frmBackup::SizeText(qint64 bytes) {
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

void frmBackup::LoadData() {
    lvwBackup->clear();
    for (const BackupInfo& info : ListBackups()) {
        auto* item = new QTreeWidgetItem(lvwBackup);
        item->setText(ColDate, info.date.toString(QStringLiteral("yyyy-MM-dd")));
        item->setData(ColDate, Qt::UserRole, info.date);
        item->setText(ColSize, SizeText(info.size));
        item->setText(ColReminders, CountText(info.reminders));
        item->setText(ColTasks, CountText(info.tasks));
        item->setText(ColContacts, CountText(info.contacts));
        for (int column = ColSize; column <= ColContacts; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        if (!info.problem.isEmpty()) {
            for (int column = ColDate; column <= ColContacts; ++column)
                item->setToolTip(column, QStringLiteral("无法读取：%1").arg(info.problem));
        }
    }
    if (lvwBackup->topLevelItemCount() > 0)
        lvwBackup->setCurrentItem(lvwBackup->topLevelItem(0));
    UpdateButtons();
}

void frmBackup::UpdateButtons() {
    cmdRestore->setEnabled(!lvwBackup->selectedItems().isEmpty());
}

void frmBackup::RestoreSelected() {
    const QList<QTreeWidgetItem*> selected = lvwBackup->selectedItems();
    if (selected.isEmpty())
        return;
    const QDate day = selected.first()->data(ColDate, Qt::UserRole).toDate();
    const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
    if (MsgBox(QStringLiteral("用 %1 的备份替换现在的全部提醒、任务、联系人、待办事项和设置吗？\n"
                              "现在的数据会另存在备份文件夹中。")
                   .arg(dayText),
               IMessageBox::Buttons::YesNoDefaultNo, IMessageBox::Icon::Question) != IMessageBox::Answer::Yes)
        return;
    QString error;
    if (!RestoreBackup(day, &error)) {
        MsgBox(QStringLiteral("没有恢复 %1 的备份：%2").arg(dayText, error), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Warning);
        return;
    }
    // The program's lists and the open windows show the restored files, and later write those back.
    if (!ReloadAfterRestore(&error))
        MsgBox(error, IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
    LoadData();
    if (restored)
        restored();
    MsgBox(QStringLiteral("已恢复 %1 的备份。").arg(dayText), IMessageBox::Buttons::Ok,
           IMessageBox::Icon::Information);
}
