#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The page " 同步 " of the settings dialog: the server, the user and the password, the three collections
// (chosen from what "查找" discovers, or found and made by the first sync), the interval and "立即同步".
// The password goes to the Secret Service, never to a file; the rest to group "Sync" of Quillon.conf.
class SyncPage final : public QWidget {
    Q_OBJECT

public:
    explicit SyncPage(QWidget* parent = nullptr);

    // Whether the fields may be saved; false after showing why (an address that may not be used).
    bool Check();
    // Saves the fields. False after showing why the password could not be kept in the Secret Service; it
    // is then used for this run of the program only.
    bool Save();

private:
    void Discover();
    void SyncNow();
    void FillCollections(QComboBox* box, const QString& current);

    QLineEdit* txtSyncUrl;
    QLineEdit* txtSyncUser;
    QLineEdit* txtSyncPassword;
    QComboBox* cboSyncCalendar;
    QComboBox* cboSyncTasks;
    QComboBox* cboSyncAddressBook;
    QSpinBox* txtSyncInterval;
    QCheckBox* chkSyncActions;
    QPushButton* cmdSyncDiscover;
    QPushButton* cmdSyncNow;
    QLabel* lblSyncStatus;
};
