/*
 * Shows one day as a grid of quarter-hour rows and its month as a grid of weeks, on two tabs, and
 * lets the user add or delete reminders from the day grid. ShowMe fixes the date, shows the window
 * and then calls LoadData, which rebuilds the day grid, places the reminders in it and passes the
 * date on to FillMonth. Each placed cell carries its reminder's ID, which is what a later delete
 * goes by. Adding reloads both grids, while deleting clears just the one cell.
 */
#include "reminders/frmDayView.h"

#include "calendar/DayGrid.h"
#include "reminders/MonthCellDelegate.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "reminders/frmAdd.h"
#include "services/Clock.h"
#include "services/MessageBox.h"
#include "store/OfficialDays.h"
#include "widgets/WindowHelpers.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Yellow marks a cell with reminders in both grids; a deleted reminder's cell goes back to kFree.
const QColor kTaken(255, 255, 0);
const QColor kFree(Qt::white);
constexpr int kHourColumnWidth = 64;
// Holds the reminder's ID on day cells, whereas kTodayRole is set on month cells.
constexpr int kRemindIdRole = Qt::UserRole + 1;
constexpr int kTodayRole = MonthCellDelegate::kTodayRole;

// The flags leave out editing, and the caller passes ownership to the table through setItem.
QTableWidgetItem* NewCell(const QString& text = QString()) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    item->setBackground(kFree);
    return item;
}

} // namespace

frmDayView::frmDayView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmDayView"));
    setWindowTitle(QStringLiteral("日程安排"));

    tabDays = new QTabWidget(this);
    tabDays->setObjectName(QStringLiteral("tabDays"));

    hgThis = new QTableWidget(DayGrid::kRows, 2, tabDays);
    hgThis->setObjectName(QStringLiteral("hgThis"));
    hgThis->setAccessibleName(QStringLiteral("当天的提醒"));
    hgThis->horizontalHeader()->hide();
    hgThis->verticalHeader()->hide();
    hgThis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hgThis->setSelectionMode(QAbstractItemView::SingleSelection);
    hgThis->setColumnWidth(0, kHourColumnWidth);
    hgThis->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    hgThis->horizontalHeader()->setStretchLastSection(true);
    hgThis->setContextMenuPolicy(Qt::CustomContextMenu);
    tabDays->addTab(hgThis, QStringLiteral("天"));

    hgMonth = new QTableWidget(DayGrid::kWeeks, 7, tabDays);
    hgMonth->setObjectName(QStringLiteral("hgMonth"));
    hgMonth->setAccessibleName(QStringLiteral("本月的提醒"));
    hgMonth->verticalHeader()->hide();
    hgMonth->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hgMonth->setWordWrap(true);
    hgMonth->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hgMonth->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The seven days share the width and the six weeks the height below the weekday header.
    hgMonth->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    hgMonth->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    hgMonth->setTextElideMode(Qt::ElideNone);
    hgMonth->horizontalHeader()->setSectionsClickable(false);
    hgMonth->setItemDelegate(new MonthCellDelegate(hgMonth));
    tabDays->addTab(hgMonth, QStringLiteral("月"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabDays);

    mnuGrid = new QMenu(this);
    mnuGrid->setObjectName(QStringLiteral("mnuGrid"));
    mnuAdd = mnuGrid->addAction(QStringLiteral("新增提醒"));
    mnuAdd->setObjectName(QStringLiteral("mnuAdd"));
    mnuShow = mnuGrid->addAction(QStringLiteral("显示/修改"));
    mnuShow->setObjectName(QStringLiteral("mnuShow"));
    mnuShow->setEnabled(false);
    mnuDelete = mnuGrid->addAction(QStringLiteral("删除"));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    connect(mnuAdd, &QAction::triggered, this, [this] { AddNew(); });
    connect(mnuDelete, &QAction::triggered, this, [this] { DeleteCurrent(); });
    // The position arrives in viewport coordinates, so it must be mapped from the viewport and not
    // from the table, whose frame would shift the menu.
    connect(hgThis, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuGrid->exec(hgThis->viewport()->mapToGlobal(at)); });
    // Double-clicking a cell that has text does nothing, so an occupied quarter does not open the
    // editor for a new reminder.
    connect(hgThis, &QTableWidget::cellDoubleClicked, this, [this] {
        if (IsCurrentCellEmpty())
            AddNew();
    });

    // The cells must exist before the first show: ShowMe calls show() ahead of LoadData, and the
    // show event already scrolls to one of them.
    FillDayLabels();
    resize(640, 520);
}

void frmDayView::ShowMe(const QDateTime& date) {
    gridDate_ = date.isValid() ? date : Now();
    // Must be set before show(), because showEvent reads it. If the window stays hidden behind its
    // parent, the flag survives until the real show event.
    morningDue_ = true;
    FillChild(this);
    show();
    raise();
    activateWindow();
    LoadData();
    // The refill puts back the current cell and scrolls to it: a grid that took the focus on showing has
    // its current cell at 00:00. A grid inside a hidden main window scrolls once it is shown.
    if (isVisible())
        ScrollToMorning();
}

void frmDayView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (morningDue_)
        ScrollToMorning();
}

void frmDayView::ScrollToMorning() {
    // Cleared first, so hiding and showing the window again later keeps the user's own scroll
    // position.
    morningDue_ = false;
    // With four rows to the hour, 8 o'clock is row 32, which goes to the top of the view.
    hgThis->scrollToItem(hgThis->item(8 * DayGrid::kRowsPerHour, 0), QAbstractItemView::PositionAtTop);
}

// Replaces the items of both columns, and setItem deletes the old ones. Texts, colours and
// reminder IDs of the previous load vanish with them, so no item pointer may be kept across a
// call.
void frmDayView::FillDayLabels() {
    hgThis->setUpdatesEnabled(false);
    hgThis->clearSpans();
    const QColor header = palette().color(QPalette::Button);
    for (int row = 0; row < DayGrid::kRows; ++row) {
        auto* label = new QTableWidgetItem(DayGrid::HourLabel(row));
        label->setFlags(Qt::ItemIsEnabled);
        // An hour's label heads its block of four rows, beside the first quarter it names.
        label->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setBackground(header);
        hgThis->setItem(row, 0, label);
        hgThis->setItem(row, 1, NewCell());
    }
    // Merges the label column per hour: hour 8 starts at row 32 and covers rows 32 to 35.
    for (int hour = 0; hour < DayGrid::kRows / DayGrid::kRowsPerHour; ++hour)
        hgThis->setSpan(hour * DayGrid::kRowsPerHour, 0, DayGrid::kRowsPerHour, 1);
    hgThis->setUpdatesEnabled(true);
}

void frmDayView::LoadData() {
    // Keeps the user's row over the refill but always returns to column 1, the one DeleteCurrent
    // accepts.
    const int currentRow = hgThis->currentRow();
    FillDayLabels();
    if (currentRow >= 0)
        hgThis->setCurrentCell(currentRow, 1);

    hgMonth->clearContents();
    hgMonth->setHorizontalHeaderLabels(
        {QStringLiteral("周日"), QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
         QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六")});

    const QDate day = gridDate_.isValid() ? gridDate_.date() : Now().date();
    QString error;
    // Today comes from the shared list in memory; other days are read from the store. Now() is
    // asked on each load, so the choice follows a change of date.
    if (day == Now().date()) {
        shown_ = gReminds;
    } else {
        const std::optional<cReminds> read = clsRemind().GetTheseRemind(day, PeriodKind::Day, &error);
        if (!read) {
            // Drops the previous day's reminders so they don't pass for this day's. Both grids are
            // already blank here, and the month stays so.
            shown_ = cReminds();
            MsgBox(error);
            return;
        }
        shown_ = *read;
    }
    for (const DayGrid::Placed& placed : DayGrid::PlaceDay(shown_)) {
        QTableWidgetItem* cell = hgThis->item(placed.row, 1);
        cell->setText(placed.text);
        cell->setToolTip(placed.remind->RemindText);
        cell->setData(kRemindIdRole, placed.remind->RemindID);
        cell->setBackground(kTaken);
    }

    // A failed month read leaves its message in error, which is reported after the grid has been
    // filled.
    FillMonth(day, &error);
    if (!error.isEmpty())
        MsgBox(error);
}

void frmDayView::FillMonth(const QDate& day, QString* error) {
    const QList<QDate> days = DayGrid::MonthDays(day);
    const std::optional<cReminds> month =
        clsRemind().GetTheseRemind(QDate(day.year(), day.month(), 1), PeriodKind::Month, error);
    QList<bool> marked;
    // When the read failed, an empty list stands in, so the calendar lines still appear. The days,
    // texts and marks run in parallel, one entry per cell.
    QList<QString> texts = DayGrid::MonthTexts(days, month ? *month : cReminds(), &marked);
    // The month's days off and make-up workdays: a grid without them is still a grid, so a failed read
    // only leaves the marks out.
    const QDate first(day.year(), day.month(), 1);
    // Both ends belong to the month: with 30 days, the first plus 29 gives the 30th.
    const std::optional<OfficialDayMap> official =
        LoadOfficialDays(first, first.addDays(day.daysInMonth() - 1));
    DayGrid::AddCalendarLines(days, official.value_or(OfficialDayMap()), &texts);
    const QDate today = Now().date();
    for (int cell = 0; cell < days.size(); ++cell) {
        const QString& text = texts.at(cell);
        QTableWidgetItem* item = NewCell(text);
        // Takes away the selectable flag NewCell set, as month cells are for reading only.
        item->setFlags(Qt::ItemIsEnabled);
        item->setToolTip(text); // a busy day holds more than its cell shows
        if (marked.at(cell))
            item->setBackground(kTaken);
        if (days.at(cell) == today) {
            item->setData(kTodayRole, true);
            item->setData(Qt::AccessibleDescriptionRole, QStringLiteral("今天"));
        }
        // Seven cells make a week starting on Sunday: cell 9 lands in row 1, column 2, a Tuesday.
        hgMonth->setItem(cell / 7, cell % 7, item);
    }
}

// No current cell counts as empty too.
bool frmDayView::IsCurrentCellEmpty() const {
    const QTableWidgetItem* cell = hgThis->currentItem();
    return !cell || cell->text().trimmed().isEmpty();
}

void frmDayView::AddNew() {
    // Without a current cell currentRow() is -1, which becomes row 0. The minute is fixed at 0, so
    // any quarter proposes its full hour.
    const int row = qMax(0, hgThis->currentRow());
    const QDate day = gridDate_.isValid() ? gridDate_.date() : Now().date();
    const QDateTime moment(day, QTime(DayGrid::HourOfRow(row), 0));
    frmAdd editor(this);
    editor.ShowMe(moment);
    // The editor is modal, so this runs after it has closed, whether or not anything was saved.
    LoadData();
}

void frmDayView::DeleteCurrent() {
    QTableWidgetItem* cell = hgThis->currentItem();
    if (!cell || hgThis->currentColumn() != 1 || cell->text().trimmed().isEmpty())
        return;
    // The cell knows its own reminder: two reminders at the same minute must not be mistaken for each other.
    const QString remindID = cell->data(kRemindIdRole).toString();
    if (remindID.isEmpty())
        return;
    // The store goes first: if it refuses, the list in memory and the cell stay as they were.
    if (!clsRemind().Del(remindID)) {
        MsgBox(QStringLiteral("没有删除成功"));
        return;
    }
    // Today's grid is filled from the list in memory, so a reminder left there would come back
    // with the next LoadData.
    RemoveTodayRemind(remindID);
    cell->setText(QString());
    cell->setToolTip(QString());
    cell->setData(kRemindIdRole, QVariant());
    cell->setBackground(kFree);
}
