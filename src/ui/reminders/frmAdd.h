#pragma once

#include "reminders/cRemind.h"
#include "widgets/ChildWindow.h"
#include "widgets/EditorDialog.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

class QActionGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QToolBar;
class QToolButton;

// The reminder editor: creates a reminder (a series of rows) or changes one (one row or its whole series),
// then reloads today's list. Both openings are modal and return when the window has closed. Make one per
// opening; the caller owns it:
//
//   frmAdd editor(this);
//   editor.ShowMe(MainFrame().CurrentDate());   // or ShowMe(QDateTime()) for today and the present time
//   editor.ShowEdit(*remind);
class frmAdd final : public EditorDialog, public IChildWindow {
    Q_OBJECT

public:
    explicit frmAdd(QWidget* parent = nullptr);

    // A new reminder starting on the day and at the time of day of `moment`; an invalid moment means today
    // at the present time. `kind` is stored as the rows' TypeValue.
    void ShowMe(const QDateTime& moment, qint16 kind);
    void ShowMe(const QDateTime& moment) override { ShowMe(moment, 0); }
    // A new reminder at today and the present time whose text is already `text` (a quick-add line that
    // could not be read). True when it was saved.
    bool ShowWithText(const QString& text);
    // The stored reminder `remind`, saved back to its own row or to every row of its series.
    void ShowEdit(const cRemind& remind);
    void CloseMe() override;
    // The editor takes no list commands from the main window.
    bool IsCanEdit() const override { return false; }

    // The tab pages, for the picture of the second page.
    QTabWidget* Pages() const { return tabs_; }

private:
    enum class Mode { New = 1, Edit = 2 };

    void BuildGeneralPage(QWidget* page);
    void BuildRemindPage(QWidget* page);
    // Opening steps shared by both modes; `moment` invalid: today and now.
    void Prepare(const QDateTime& moment);
    void FillFromRecord(const cRemind& remind);
    void ShowRecurrence();
    // The hint under the recurrence: what the kind suggests, or that the past days of a series are skipped.
    void ShowHint();
    // Whether the chosen start lies before the present minute, and whether a later day of the series does
    // not.
    bool StartIsPast() const;
    bool SeriesGoesOn() const;
    void ApplyQuickTime(int index);
    void ChooseTargetKind(int kind);
    void OnWorkTypeChanged();
    void OpenTargetFile();
    void OpenSoundFile();
    void EditCategories();
    void cmdOK_Click();
    // The first failing check stops the save; true when every check passed.
    bool CheckInput();
    bool Save();
    QChar ChosenKind() const;
    int ChosenFormType() const;
    int ChosenTargetKind() const;

    Mode mode_ = Mode::New;
    QDateTime addMoment_;
    qint16 addKind_ = 0;
    QString remindID_;
    QString groupID_;

    QTabWidget* tabs_;
    QComboBox* cmbRemindType;
    QLabel* lblSetDay;
    QSpinBox* udUnit;
    QLineEdit* txtUnit; // the spin's own text box
    QLabel* lblUnit;
    QCheckBox* chkSkipHolidays; // daily and weekly series only
    QLineEdit* txtHelp;
    QDateEdit* dtpDate;
    QTimeEdit* dtpTime;
    QComboBox* cboAfterTime;
    QComboBox* cmbType;
    QToolButton* cmdSetupType;
    QPlainTextEdit* txtText;
    QCheckBox* chkIsShowForm;
    QToolBar* tbrFormType;
    QActionGroup* formTypes_;
    QCheckBox* chkBeep;  // chkSound 0
    QCheckBox* chkMusic; // chkSound 1
    QComboBox* cmbBeepType;
    QPushButton* cmdBeepTest;
    QLineEdit* txtSoundFile;
    QPushButton* cmdOpenSoundFile;
    QComboBox* imgcboWorkType;
    QGroupBox* fraWorkFile;
    QList<QRadioButton*> optFile;
    QLineEdit* txtFile;
    QToolButton* cmdOpen;
};

// The question a start in the past gets before it is saved: true when the user wants it so.
bool ConfirmPastStart();
