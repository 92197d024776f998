#pragma once

#include "reminders/cRemind.h"
#include "tasks/Affairs.h"
#include "widgets/ChildWindow.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

class AffairsList;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QRadioButton;
class QTreeWidgetItem;

// "我的事务": one day at a glance. Above, the tasks of the week, the month and the year that hold the
// window's date; below, the reminders of that day, week or month, and the reminders that were missed. The
// filters are kept in the settings when the window closes. AddNew, Edit and Delete act on the list that has
// the focus.
class frmDayRemind final : public QWidget, public IChildWindow {
    Q_OBJECT

public:
    // Reads the filters from the settings; the missed list is filled when the window is first shown, the
    // other lists by ShowMe.
    explicit frmDayRemind(QWidget* parent = nullptr);

    // Keeps the day of `date` (an invalid value means today), shows the window in front and fills its lists.
    void ShowMe(const QDateTime& date) override;
    bool IsCanEdit() const override { return true; }
    void AddNew() override;
    void Edit() override;
    void Delete() override;
    // Fills the three task lists and the reminder list for the window's day (not the missed list).
    void LoadData() override;
    void CloseMe() override;

    QDate Day() const { return day_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    AffairsList* MakeTaskList(const QString& name);
    AffairsFilter Filter() const;
    PeriodKind Period() const;
    void FillTaskList(AffairsList* list, qint16 kind);
    void FillRemindList();
    void FillPastList();
    // The list among the window's five that has (or last had) the focus within the window, or null.
    AffairsList* FocusedList() const;
    bool IsTaskList(const AffairsList* list) const;
    qint16 KindOf(const AffairsList* list) const;
    void DeleteTask(AffairsList* list, QTreeWidgetItem* row);
    void DeleteRemind(QTreeWidgetItem* row);
    void ShowMenu(AffairsList* list, const QPoint& globalPos);
    void MarkTaskDone();
    void MarkRemindDone();
    void SetPastState(qint16 state);
    void OnPastTicked(QTreeWidgetItem* row);
    void OnDoubleClick(AffairsList* list);

    QDate day_;
    bool pastFilled_ = false;
    QPointer<AffairsList> menuList_; // the list whose menu is open

    QLabel* lblWeek;
    QLabel* lblMonth;
    QLabel* lblYear;
    AffairsList* lvwTaskWeek;
    AffairsList* lvwTaskMonth;
    AffairsList* lvwTask;
    QLabel* lblToday;
    QRadioButton* optDay;
    QRadioButton* optWeek;
    QRadioButton* optMonth;
    QCheckBox* chkGroup;
    QCheckBox* chkDoes;
    AffairsList* lvwThis;
    AffairsList* lvwPast;
    QMenu* mnuTask;
    QAction* mnuTaskDone;
    QMenu* mnuRemind;
    QAction* mnuRemindDone;
    QAction* mnuRemindDoing;
    QMenu* mnuPast;
    QAction* mnuPastKnow;
    QAction* mnuPastDone;
    QMenu* mnuCalendar;
    QAction* mnuExportCalendar;
    QAction* mnuImportCalendar;
};
