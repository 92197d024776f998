#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

// "备份与恢复": the daily backups, newest first, with their size and counts, and the restore of one.
class frmBackup final : public QDialog {
    Q_OBJECT

public:
    explicit frmBackup(QWidget* parent = nullptr);

    // Reads the backup folder again.
    void LoadData();

    // Called after a successful restore, so that open windows show the restored data.
    std::function<void()> restored;

    // "12.3 KB", "4.5 MB": the size column's form.
    static QString SizeText(qint64 bytes);

private:
    void RestoreSelected();
    void UpdateButtons();

    QLabel* lblBackup;
    QTreeWidget* lvwBackup;
    QLabel* lblHint;
    QPushButton* cmdRestore;
    QPushButton* cmdClose;
};
