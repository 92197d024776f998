#pragma once

#include "calendar/Holidays.h"
#include "widgets/ChildWindow.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

// The settings dialog: how Quillon starts, the default window, the reminders and the hourly chime, the
// confirmation of power actions, the start-up password and the holidays. Not modal; one at a time (see
// ShowSetupWindow). It reads the stored values when it is made and writes them all back on "确定".
class frmSetup final : public QDialog, public IChildWindow {
    Q_OBJECT

public:
    explicit frmSetup(QWidget* parent = nullptr);

    // Shows the window centred and brings it to the front; the date is not used.
    void ShowMe(const QDateTime& date = QDateTime()) override;
    bool IsCanEdit() const override { return false; }
    void CloseMe() override;

public Q_SLOTS:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDefault_Click();
    void done(int result) override;

private:
    QWidget* BuildGeneralPage();
    QWidget* BuildRemindPage();
    QWidget* BuildHolidayPage();
    void LoadSettings();
    void FillHolidayList(int select);
    void ShowHolidayInputs();
    void LimitHolidayDay();
    // The holiday the inputs describe; false with a message when it cannot be stored.
    bool ReadHolidayInputs(Holiday* holiday);
    void AddHoliday();
    void ChangeHoliday();
    void DeleteHoliday();
    // The official arrangements: written at once, apart from the dialog's OK and Cancel.
    QWidget* BuildOfficialDayBox(QWidget* page);
    void ShowOfficialYears();
    void ShowOfficialDay();
    void SetOfficialDayByHand();
    void ClearOfficialDay();
    void ImportOfficialDayFile();

    QTabWidget* tabSetup;
    QCheckBox* chkAutoRun;
    QCheckBox* chkMin;
    QComboBox* cboTopShow;
    QCheckBox* chkCloseAuto;
    QCheckBox* chkPw;
    QLineEdit* txtPw1;
    QLineEdit* txtPW2;
    QCheckBox* chkUpForm;
    QCheckBox* chkShowNoRemind;
    QCheckBox* chkNotify;
    class QPushButton* cmdBackup;
    QCheckBox* chkBeepTime;
    QSpinBox* txtTimeMin;
    QSpinBox* txtTimeMax;
    QTreeWidget* lvwDay;
    QLineEdit* txtDayName;
    QComboBox* cboCalendar;
    QSpinBox* txtMonth;
    QSpinBox* txtDay;
    QCheckBox* chkLeap;
    QSpinBox* txtRemindDays;
    class QLabel* lblOfficialYears;
    class QDateEdit* dtpOfficialDay;
    QComboBox* cboOfficialKind;
    QLineEdit* txtOfficialName;
    QWidget* cmdOK;
    QWidget* cmdCancel;
    QWidget* cmdDefault;
    class SyncPage* syncPage_;
    QList<Holiday> holidays_;
    bool holidaysLoaded_ = false;
};

// The one settings dialog: made when none is open, then shown and brought to the front. The main window's
// toolbar button "设置" calls this.
frmSetup* ShowSetupWindow();
