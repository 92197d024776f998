#pragma once

#include "sync/SyncEngine.h"

#include <QDialog>
#include <QList>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "同步冲突": the items both this machine and another device changed, one line each; the selected one shows
// the server's version and this machine's side by side, and "保留本机", "保留服务器" or "两者都保留" settles
// it (the next sync takes the choice to the server). A deletion against a change is listed too: the change
// was kept, and "两者都保留" takes it off the list.
class frmSyncConflicts final : public QDialog {
    Q_OBJECT

public:
    explicit frmSyncConflicts(QWidget* parent = nullptr);
    void Add(const QList<SyncConflict>& conflicts);
    int Count() const { return int(conflicts_.size()); }

private:
    void ShowSelected();
    void Settle(int choice);

    QListWidget* lstConflicts;
    QPlainTextEdit* txtServer;
    QPlainTextEdit* txtLocal;
    QPushButton* cmdKeepLocal;
    QPushButton* cmdKeepServer;
    QPushButton* cmdKeepBoth;
    QList<SyncConflict> conflicts_;
};

// The one conflict window: made when none is open, given the new conflicts, shown and raised.
frmSyncConflicts* ShowSyncConflicts(const QList<SyncConflict>& conflicts);
