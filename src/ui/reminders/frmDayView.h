#pragma once

#include "reminders/cReminds.h"
#include "widgets/ChildWindow.h"

#include <QDateTime>
#include <QWidget>

class QAction;
class QMenu;
class QTabWidget;
class QTableWidget;

// The schedule grid: one day's reminders by hour on the page "天" (four rows an hour), the month of that
// day as a calendar on the page "月". From the day page the user adds a reminder at an hour and deletes one.
class frmDayView final : public QWidget, public IChildWindow {
    Q_OBJECT

public:
    explicit frmDayView(QWidget* parent = nullptr);

    // The grid shows `date` (an invalid date-time: now); the window comes to the front, both pages are
    // refilled and the day page shows 08:00 (row 32) as its first row, as soon as the window is shown.
    void ShowMe(const QDateTime& date) override;
    bool IsCanEdit() const override { return false; }
    // Opens the reminder editor (modal) at the hour of the day grid's current row, on the grid's day, and
    // refills the grid once it has closed, so a new reminder shows at once.
    void AddNew() override;
    // Refills both pages; an error stops the refill with its description in a message box.
    void LoadData() override;

    QDateTime GridDate() const { return gridDate_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillDayLabels();
    void FillMonth(const QDate& day, QString* error);
    void DeleteCurrent();
    bool IsCurrentCellEmpty() const;
    void ScrollToMorning();

    QTabWidget* tabDays;
    QTableWidget* hgThis;
    QTableWidget* hgMonth;
    QMenu* mnuGrid;
    QAction* mnuAdd;
    QAction* mnuShow;
    QAction* mnuDelete;
    QDateTime gridDate_;
    cReminds shown_;
    bool morningDue_ = false; // ShowMe asked for 08:00 at the top before the grid could be shown
};
