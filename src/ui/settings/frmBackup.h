#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

// "备份与恢复": the backups, newest first, with their size and counts; "立即备份" makes one now, "恢复"
// restores the chosen one after a question that shows what it replaces, "撤销上次恢复" puts back what the
// last restore replaced. Modal to its window only, so reminder pop-ups stay answerable.
class frmBackup final : public QDialog {
    Q_OBJECT

public:
    explicit frmBackup(QWidget* parent = nullptr);

    // Reads the backup folder again.
    void LoadData();

    // Called after a successful restore or undo, so that open windows show the restored data.
    std::function<void()> restored;

    // "12.3 KB", "4.5 MB": the size column's form.
    static QString SizeText(qint64 bytes);

private:
    void BackupNow();
    void RestoreSelected();
    void UndoRestore();
    // After the files were swapped: the program's lists and the open windows show them.
    void Reloaded();
    void UpdateButtons();

    QLabel* lblBackup;
    QTreeWidget* lvwBackup;
    QLabel* lblHint;
    QPushButton* cmdBackupNow;
    QPushButton* cmdRestore;
    QPushButton* cmdUndo;
    QPushButton* cmdClose;
};
