/*
 * Runs a window with three task lists (week, month, year), a reminder list for the chosen period
 * and a list of missed reminders. The constructor restores the filters before connecting them;
 * LoadData then refills the first four lists from day_ and the filters, and showEvent fills the
 * missed list once. Adding, editing and deleting go by the focused list, while the task menu goes
 * by menuList_, which ShowMenu sets. Rows carry record keys instead of records, so actions work
 * from the identifier. closeEvent stores the filters for the next window.
 */
#include "tasks/frmDayRemind.h"

#include "calendar/CalendarFileDialogs.h"
#include "reminders/RemindCodes.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "reminders/frmAdd.h"
#include "services/Clock.h"
#include "services/MessageBox.h"
#include "store/Database.h"
#include "store/Setup.h"
#include "tasks/AffairsList.h"
#include "tasks/AffairsPictures.h"
#include "tasks/TaskManager.h"
#include "tasks/frmTaskEdit.h"
#include "widgets/UiLog.h"
#include "widgets/WindowHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>

namespace {
const QString kYearHint =
    QStringLiteral("    如果您初次使用本系统，建议您按周或月制订事务安排，系统会自动记录您当前的选择。\n"
                   "    点“新建”或按“Insert”可以增加事务安排；按鼠标右键可设置此事务是否已完成。");
const QString kRemindHint = QStringLiteral("    "
                                           "点“新建”或按“Insert”可以增加事务安排；按“Del”可以删除当前选择的提"
                                           "醒；按鼠标右键可设置此事务是否已完成。");
const QString kSeriesQuestion = QStringLiteral("这是一个周期性提醒，您是否要删除所有的提醒吗？");
const QString kNotDeleted = QStringLiteral("没有删除成功");

// Makes the coloured title above a list and gives the list the same text as its accessible name,
// since the list shows no title of its own.
QLabel* PanelHeader(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->setAlignment(Qt::AlignCenter);
    // Without this a label does not paint its own background, and the Window colour set below
    // would not show.
    label->setAutoFillBackground(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, QColor(0xdc, 0xe8, 0xf5));
    colours.setColor(QPalette::WindowText, QColor(0x1f, 0x3a, 0x5f));
    label->setPalette(colours);
    label->setMargin(3);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    buddy->setAccessibleName(text);
    return label;
}

// The picture says it to the eye, the description to a screen reader.
void ShowDonePicture(QTreeWidgetItem* row, bool done, const QIcon& yes, const QIcon& no) {
    row->setIcon(0, done ? yes : no);
    row->setData(0, Qt::AccessibleDescriptionRole,
                 done ? QStringLiteral("已完成") : QStringLiteral("未完成"));
}

// Grey marks a missed reminder as dealt with; black restores it when the tick is taken away.
void ShowDoneLook(QTreeWidgetItem* row, bool done) {
    row->setForeground(0, done ? QBrush(Qt::gray) : QBrush(Qt::black));
}
} // namespace

frmDayRemind::frmDayRemind(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmDayRemind"));
    setWindowTitle(QStringLiteral("我的事务"));
    // Closing deletes the window, so it has to be created with new, and pointers to it end with
    // the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Gives LoadData a valid day until ShowMe sets another.
    day_ = Now().date();

    // The lists come before their headers because PanelHeader needs the list as its buddy.
    lvwTaskWeek = MakeTaskList(QStringLiteral("lvwTaskWeek"));
    lvwTaskMonth = MakeTaskList(QStringLiteral("lvwTaskMonth"));
    lvwTask = MakeTaskList(QStringLiteral("lvwTask"));
    lblWeek = PanelHeader(QStringLiteral("本周"), lvwTaskWeek, this);
    lblMonth = PanelHeader(QStringLiteral("本月"), lvwTaskMonth, this);
    lblYear = PanelHeader(QStringLiteral("本年"), lvwTask, this);

    lblToday = new QLabel(QStringLiteral("今日"), this);
    lblToday->setObjectName(QStringLiteral("lblToday"));
    QFont bold = lblToday->font();
    bold.setBold(true);
    lblToday->setFont(bold);
    optDay = new QRadioButton(QStringLiteral("当天"), this);
    optDay->setObjectName(QStringLiteral("optDay"));
    optWeek = new QRadioButton(QStringLiteral("本周"), this);
    optWeek->setObjectName(QStringLiteral("optWeek"));
    optMonth = new QRadioButton(QStringLiteral("本月"), this);
    optMonth->setObjectName(QStringLiteral("optMonth"));
    auto* periods = new QButtonGroup(this);
    periods->addButton(optDay);
    periods->addButton(optWeek);
    periods->addButton(optMonth);
    chkGroup = new QCheckBox(QStringLiteral("周期性事务"), this);
    chkGroup->setObjectName(QStringLiteral("chkGroup"));
    chkDoes = new QCheckBox(QStringLiteral("已完成事务"), this);
    chkDoes->setObjectName(QStringLiteral("chkDoes"));
    chkDoes->setToolTip(QStringLiteral("显示已处理完的事务"));

    lvwThis = new AffairsList(QStringLiteral("lvwThis"), this);
    lvwThis->setHeaderLabels({QStringLiteral("提醒时间"), QStringLiteral("提醒方式"), QStringLiteral("分类"),
                              QStringLiteral("提醒内容")});
    lvwThis->setAccessibleName(QStringLiteral("提醒"));
    // The widths are measured from sample texts in the list's own font plus some fixed room, so
    // they follow the font size. The last column takes what is left.
    lvwThis->header()->resizeSection(
        0, lvwThis->fontMetrics().horizontalAdvance(QStringLiteral("00月00 00:00")) + 48);
    lvwThis->header()->resizeSection(
        1, lvwThis->fontMetrics().horizontalAdvance(QStringLiteral("只当天提醒")) + 24);
    lvwThis->header()->resizeSection(
        2, lvwThis->fontMetrics().horizontalAdvance(QStringLiteral("分类分类分类")));
    lvwPast = new AffairsList(QStringLiteral("lvwPast"), this);
    lvwPast->setHeaderLabels({QStringLiteral("过期事务")});
    lvwPast->setAccessibleName(QStringLiteral("过期事务"));

    mnuTask = new QMenu(this);
    mnuTask->setObjectName(QStringLiteral("mnuTask"));
    mnuTaskDone = mnuTask->addAction(QStringLiteral("已完成"));
    mnuTaskDone->setObjectName(QStringLiteral("mnuTaskDone"));
    mnuRemind = new QMenu(this);
    mnuRemind->setObjectName(QStringLiteral("mnuRemind"));
    mnuRemindDone = mnuRemind->addAction(QStringLiteral("已完成(&O)"));
    mnuRemindDone->setObjectName(QStringLiteral("mnuRemindDone"));
    mnuRemindDoing = mnuRemind->addAction(QStringLiteral("进行中"));
    mnuRemindDoing->setObjectName(QStringLiteral("mnuRemindDoing"));
    mnuRemindDoing->setVisible(false);
    mnuPast = new QMenu(this);
    mnuPast->setObjectName(QStringLiteral("mnuPast"));
    mnuPastKnow = mnuPast->addAction(QStringLiteral("知道了"));
    mnuPastKnow->setObjectName(QStringLiteral("mnuPastKnow"));
    mnuPastDone = mnuPast->addAction(QStringLiteral("已处理"));
    mnuPastDone->setObjectName(QStringLiteral("mnuPastDone"));
    // Calendars in and out, in every list's menu and on its empty space.
    mnuExportCalendar = new QAction(QString::fromUtf8(kExportCalendarCaption), this);
    mnuExportCalendar->setObjectName(QStringLiteral("mnuExportCalendar"));
    mnuImportCalendar = new QAction(QString::fromUtf8(kImportCalendarCaption), this);
    mnuImportCalendar->setObjectName(QStringLiteral("mnuImportCalendar"));
    mnuCalendar = new QMenu(this);
    mnuCalendar->setObjectName(QStringLiteral("mnuCalendar"));
    // The four menus share the same two actions, so one connection each serves them all.
    // mnuCalendar holds nothing else and needs no separator.
    for (QMenu* menu : {mnuTask, mnuRemind, mnuPast, mnuCalendar}) {
        if (menu != mnuCalendar)
            menu->addSeparator();
        menu->addAction(mnuExportCalendar);
        menu->addAction(mnuImportCalendar);
    }

    // Layout: the three task panels of equal width above, the filter bar, then the reminders and the missed.
    auto* tasks = new QHBoxLayout;
    for (const auto& [header, list] :
         {std::pair{lblWeek, lvwTaskWeek}, std::pair{lblMonth, lvwTaskMonth}, std::pair{lblYear, lvwTask}}) {
        auto* panel = new QVBoxLayout;
        panel->setSpacing(0);
        panel->addWidget(header);
        panel->addWidget(list, 1);
        tasks->addLayout(panel, 1);
    }
    auto* bar = new QHBoxLayout;
    bar->addWidget(lblToday);
    bar->addSpacing(12);
    bar->addWidget(optDay);
    bar->addWidget(optWeek);
    bar->addWidget(optMonth);
    bar->addSpacing(12);
    bar->addWidget(chkGroup);
    bar->addWidget(chkDoes);
    bar->addStretch(1);
    auto* reminds = new QHBoxLayout;
    reminds->addWidget(lvwThis, 3);
    reminds->addWidget(lvwPast, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tasks, 1);
    layout->addLayout(bar);
    layout->addLayout(reminds, 1);

    // Each call places its second widget right after its first, so the chain is built from front
    // to back. A new control in the middle needs a link on both sides.
    setTabOrder(lvwTaskWeek, lvwTaskMonth);
    setTabOrder(lvwTaskMonth, lvwTask);
    setTabOrder(lvwTask, optDay);
    setTabOrder(optDay, optWeek);
    setTabOrder(optWeek, optMonth);
    setTabOrder(optMonth, chkGroup);
    setTabOrder(chkGroup, chkDoes);
    setTabOrder(chkDoes, lvwThis);
    setTabOrder(lvwThis, lvwPast);

    // The filters as the settings left them, before any change can refill the lists.
    chkGroup->setChecked(GetSetup(QStringLiteral("ShowGroup")) == QLatin1String("1"));
    chkDoes->setChecked(GetSetup(QStringLiteral("ShowDoes")) == QLatin1String("1"));
    // There is no option for a year here, so a stored Year opens as the day, and closing then
    // stores Day.
    switch (PeriodFromShowCase(GetUserSettingNumber(QStringLiteral("ShowCase"), QStringLiteral("1")))) {
    case PeriodKind::Day:
    case PeriodKind::Year:
        optDay->setChecked(true);
        break;
    case PeriodKind::Week:
        optWeek->setChecked(true);
        break;
    case PeriodKind::Month:
        optMonth->setChecked(true);
        break;
    }

    // Changing the period toggles two buttons, one off and one on. Acting on the one that goes on
    // loads the lists once instead of twice.
    for (QRadioButton* option : {optDay, optWeek, optMonth}) {
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                LoadData();
        });
    }
    connect(chkGroup, &QCheckBox::toggled, this, [this] { LoadData(); });
    connect(chkDoes, &QCheckBox::toggled, this, [this] { LoadData(); });

    for (AffairsList* list : {lvwTaskWeek, lvwTaskMonth, lvwTask, lvwThis, lvwPast}) {
        SortOnHeaderClick(list, SortPictures());
        connect(list, &AffairsList::menuWanted, this, [this, list](const QPoint& at) { ShowMenu(list, at); });
        connect(list, &AffairsList::doubleClickedAnywhere, this, [this, list] { OnDoubleClick(list); });
        // In the missed list Delete and Insert are left unconnected, so those keys do nothing
        // there.
        if (list != lvwPast) {
            connect(list, &AffairsList::deletePressed, this, [this] { Delete(); });
            connect(list, &AffairsList::insertPressed, this, [this] { AddNew(); });
        }
    }
    connect(lvwTask, &AffairsList::focusReceived, this, [] { MainFrame().SetHelpText(kYearHint); });
    connect(lvwThis, &AffairsList::focusReceived, this, [] { MainFrame().SetHelpText(kRemindHint); });
    // itemChanged reports changes made by code as well as the user's ticks, so code that alters
    // these rows must block the list's signals first, as FillPastList and OnPastTicked do.
    connect(lvwPast, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* row, int) { OnPastTicked(row); });
    connect(mnuTaskDone, &QAction::triggered, this, [this] { MarkTaskDone(); });
    connect(mnuRemindDone, &QAction::triggered, this, [this] { MarkRemindDone(); });
    connect(mnuPastKnow, &QAction::triggered, this, [this] { SetPastState(DoRemind::Acknowledged); });
    connect(mnuPastDone, &QAction::triggered, this, [this] { SetPastState(DoRemind::Done); });
    connect(mnuExportCalendar, &QAction::triggered, this, [] { ExportCalendarThroughDialog(); });
    connect(mnuImportCalendar, &QAction::triggered, this, [this] {
        if (ImportCalendarThroughDialog(this))
            LoadData();
    });

    // The minimum size is counted in characters: a character 12 pixels wide gives 576 by 360.
    const int character = fontMetrics().horizontalAdvance(QStringLiteral("事"));
    setMinimumSize(character * 48, character * 30);
}

// Sizes the first two columns at nine and four characters; the content column stretches over the
// rest.
AffairsList* frmDayRemind::MakeTaskList(const QString& name) {
    auto* list = new AffairsList(name, this);
    list->setHeaderLabels({QStringLiteral("目标"), QStringLiteral("属性"), QStringLiteral("内容")});
    const int character = list->fontMetrics().horizontalAdvance(QStringLiteral("事"));
    list->header()->resizeSection(0, character * 9);
    list->header()->resizeSection(1, character * 4);
    return list;
}

// An invalid date means today. On the first opening show() runs showEvent, which fills the missed
// list, and LoadData fills the other four. Calling this on an open window moves it to the new day.
void frmDayRemind::ShowMe(const QDateTime& date) {
    day_ = date.isValid() ? date.date() : Now().date();
    show();
    raise();
    activateWindow();
    LoadData();
}

void frmDayRemind::showEvent(QShowEvent* event) {
    // The missed list is read once a window, when it is first shown: a window built and not shown (or
    // shown later) reads nothing before it is seen.
    if (!pastFilled_) {
        // Set before the fill, so a show event arriving meanwhile does not start a second one.
        pastFilled_ = true;
        FillPastList();
    }
    QWidget::showEvent(event);
}

void frmDayRemind::CloseMe() {
    // Goes through closeEvent, which stores the filters, and then deletes the window.
    close();
}

AffairsFilter frmDayRemind::Filter() const {
    // The values are matched by position: periodic items first, finished ones second.
    return AffairsFilter{chkGroup->isChecked(), chkDoes->isChecked()};
}

// The day is the answer when neither of the other two options is on, so a period is returned in
// each case.
PeriodKind frmDayRemind::Period() const {
    if (optWeek->isChecked())
        return PeriodKind::Week;
    if (optMonth->isChecked())
        return PeriodKind::Month;
    return PeriodKind::Day;
}

// Refills the lists except lvwPast. The old rows are deleted, so a row pointer or selection taken
// before this call is no longer valid; callers keep the key or the index instead. The kinds paired
// with the lists here must agree with KindOf.
void frmDayRemind::LoadData() {
    FillTaskList(lvwTask, kYearTask);
    FillTaskList(lvwTaskMonth, kMonthTask);
    FillTaskList(lvwTaskWeek, kWeekTask);
    FillRemindList();
}

void frmDayRemind::FillTaskList(AffairsList* list, qint16 kind) {
    list->clear();
    const AffairsFilter filter = Filter();
    const ImageList pictures = ImportancePictures();
    // Rows are gathered first and added in one go, so the view handles one insertion instead of
    // one per task.
    QList<QTreeWidgetItem*> rows;
    for (const cTasks::Ptr& task : cTaskManager().GetTaskData(kind, day_)) {
        if (!ListsTask(*task, filter))
            continue;
        auto* row = new QTreeWidgetItem({task->TaskName, task->TaskPrament, task->TaskContent});
        row->setIcon(0, pictures.ByKey(TaskValuePictureKey(task->TaskValue)));
        // The icon has no text, so the grade is put into words for a screen reader.
        row->setData(0, Qt::AccessibleDescriptionRole, TaskValueLabel(task->TaskValue));
        // A task with the identifier 12 gets the key "K12"; the actions turn it back with KeyToID.
        AffairsList::SetKey(row, QLatin1Char('K') + task->TaskID);
        rows.append(row);
    }
    list->addTopLevelItems(rows);
    SortAgain(list);
}

void frmDayRemind::FillRemindList() {
    lvwThis->clear();
    // A list the store cannot read stays empty: the window shows what it got.
    QString error;
    // No value means the read failed, which is logged; a set without reminders just leaves the
    // list empty.
    const std::optional<cReminds> reminds = RemindsForAffairs(day_, Period(), Now().date(), &error);
    if (!reminds) {
        qCWarning(lcUi) << "My Affairs shows no reminders, the store could not read them:" << error;
        return;
    }
    const AffairsFilter filter = Filter();
    const ImageList pictures = DonePictures();
    // Looked up once here, as they are the same two icons for all the rows.
    const QIcon yes = pictures.ByKey(QStringLiteral("Yes"));
    const QIcon no = pictures.ByKey(QStringLiteral("No"));
    QList<QTreeWidgetItem*> rows;
    for (const cRemindRef& remind : *reminds) {
        if (!ListsRemind(*remind, filter))
            continue;
        auto* row = new QTreeWidgetItem({RemindListTime(*remind), RemindKindLabel(remind->RemindType),
                                         remind->RemindAssort, remind->RemindText});
        ShowDonePicture(row, remind->IsDoRemind == DoRemind::Done, yes, no);
        AffairsList::SetKey(row, RemindKey(remind->RemindID));
        rows.append(row);
    }
    lvwThis->addTopLevelItems(rows);
    SortAgain(lvwThis);
}

void frmDayRemind::FillPastList() {
    const QSignalBlocker quiet(lvwPast); // filling is no ticking
    lvwPast->clear();
    QList<QTreeWidgetItem*> rows;
    for (const cRemindRef& remind : MissedRemindsForList(Now())) {
        auto* row = new QTreeWidgetItem({MissedListText(*remind)});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box only for an item that has a check state, so the flag above is not
        // enough.
        row->setCheckState(0, Qt::Unchecked);
        AffairsList::SetKey(row, RemindKey(remind->RemindID));
        rows.append(row);
    }
    lvwPast->addTopLevelItems(rows);
}

AffairsList* frmDayRemind::FocusedList() const {
    // focusWidget() gives the child of this window that last took the focus, even while a menu or
    // another window is active. The result is null when that child is one of the filter controls.
    QWidget* focused = focusWidget();
    for (AffairsList* list : {lvwTaskWeek, lvwTaskMonth, lvwTask, lvwThis, lvwPast}) {
        if (focused == list)
            return list;
    }
    return nullptr;
}

bool frmDayRemind::IsTaskList(const AffairsList* list) const {
    return list != nullptr && (list == lvwTask || list == lvwTaskMonth || list == lvwTaskWeek);
}

// Any list other than week and month counts as the year, the reminder list included, so callers
// test IsTaskList first.
qint16 frmDayRemind::KindOf(const AffairsList* list) const {
    if (list == lvwTaskWeek)
        return kWeekTask;
    if (list == lvwTaskMonth)
        return kMonthTask;
    return kYearTask;
}

// A task list with the focus opens the task editor with that list's kind; the reminder list, or no
// list at all, opens the reminder editor.
void frmDayRemind::AddNew() {
    AffairsList* list = FocusedList();
    // The start comes from the main window's current date, not from day_, so the two may differ.
    const QDateTime start = NewAffairStart(MainFrame().CurrentDate().date(), Now());
    if (IsTaskList(list)) {
        frmTaskEdit editor(this);
        editor.ShowMe(start, KindOf(list));
    } else {
        frmAdd editor(this);
        editor.ShowMe(start, 0);
    }
    // Reloads however the editor was closed, as its outcome is not asked for.
    LoadData();
}

void frmDayRemind::Edit() {
    AffairsList* list = FocusedList();
    QTreeWidgetItem* row = list ? list->SelectedRow() : nullptr;
    if (!row)
        return;
    // Taken from the row up front; the record is then read afresh from the store, because it may
    // have changed or gone since the list was filled.
    const QString id = KeyToID(AffairsList::Key(row));
    if (IsTaskList(list)) {
        const cTasks found = cTaskManager().GetTask(cTaskCondition::ById(id));
        if (found.IsEmpty()) {
            // The record is gone, so the reload drops the stale row instead of opening an editor.
            LoadData();
            return;
        }
        frmTaskEdit editor(this);
        // Items are counted from 1, and the test above has ruled out an empty result.
        editor.ShowEdit(*found.Item(1));
    } else {
        // Serves the reminder list and the missed list alike. An unreadable record is treated like
        // a missing one: the lists are reloaded and no editor opens.
        const std::optional<cReminds> found = clsRemind().GetByID(id);
        if (!found || found->Count() == 0) {
            LoadData();
            return;
        }
        frmAdd editor(this);
        editor.ShowEdit(*found->Item(1));
    }
    LoadData();
}

void frmDayRemind::Delete() {
    AffairsList* list = FocusedList();
    QTreeWidgetItem* row = list ? list->SelectedRow() : nullptr;
    if (!row)
        return;
    // Exceptions must not travel through Qt's event handling, so they end here as a message. With
    // the focus in the missed list neither branch applies and nothing is deleted.
    try {
        if (IsTaskList(list))
            DeleteTask(list, row);
        else if (list == lvwThis)
            DeleteRemind(row);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
    }
}

// The row goes once the store has deleted the task. RemoveRow then selects a neighbour, so the
// next Delete has a row to act on.
void frmDayRemind::DeleteTask(AffairsList* list, QTreeWidgetItem* row) {
    const QString id = KeyToID(AffairsList::Key(row));
    if (cTaskManager().Del(id)) {
        list->RemoveRow(row);
        return;
    }
    // A task already deleted elsewhere is no failure to report.
    if (!cTaskManager().GetTask(cTaskCondition::ById(id)).IsEmpty())
        MsgBox(kNotDeleted);
}

void frmDayRemind::DeleteRemind(QTreeWidgetItem* row) {
    const QString key = AffairsList::Key(row);
    const QString id = KeyToID(key);
    QString readError;
    const std::optional<cReminds> found = clsRemind().GetByID(id, &readError);
    if (!found || found->Count() == 0) {
        // Gone meanwhile, or unreadable: nothing to delete; the list keeps the row until it is reloaded.
        if (!found)
            qCWarning(lcUi) << "A reminder to delete could not be read:" << readError;
        return;
    }
    const cRemindRef remind = found->Item(1);
    // A GroupID of blanks counts as none, so such a reminder is deleted on its own without the
    // question about the series.
    const QString groupID = remind->GroupID.trimmed();
    if (groupID.isEmpty()) {
        if (!clsRemind().Del(id)) {
            MsgBox(kNotDeleted);
            return;
        }
        // Today's list is kept apart from the store, so it has to be told as well, and only after
        // the store has agreed.
        RemoveTodayRemind(id);
        lvwThis->RemoveRow(row);
        return;
    }
    // Yes deletes the series, No just this reminder, and Cancel leaves both alone. No is the
    // default, so a hasty Enter does not remove a whole series.
    switch (
        MsgBox(kSeriesQuestion, IMessageBox::Buttons::YesNoCancelDefaultNo, IMessageBox::Icon::Question)) {
    case IMessageBox::Answer::Yes:
        // The stored GroupID is passed unchanged; the trimmed one just decides whether there is a
        // series.
        if (!clsRemind().DelGroupID(remind->GroupID)) {
            MsgBox(kNotDeleted);
            return;
        }
        // The rows of the series in today's list are gone: the reload leaves them out.
        if (QString error; !LoadTodayReminds(&error))
            MsgBox(error);
        {
            // Several rows may belong to the series, so the list is reloaded instead of losing one
            // row. The place is read first because LoadData deletes the row. SelectRowAt limits
            // it: place 7 with five rows left selects row 4.
            const int place = lvwThis->indexOfTopLevelItem(row);
            LoadData();
            lvwThis->SelectRowAt(place);
        }
        return;
    case IMessageBox::Answer::No:
        if (!clsRemind().Del(id)) {
            MsgBox(kNotDeleted);
            return;
        }
        RemoveTodayRemind(id);
        lvwThis->RemoveRow(row);
        return;
    default:
        return;
    }
}

// With no row selected there is nothing to mark, so just the calendar commands are offered.
void frmDayRemind::ShowMenu(AffairsList* list, const QPoint& globalPos) {
    if (!list->SelectedRow()) {
        mnuCalendar->popup(globalPos);
        return;
    }
    // popup() returns at once and the command comes later, so the list is remembered for
    // MarkTaskDone.
    menuList_ = list;
    if (IsTaskList(list))
        mnuTask->popup(globalPos);
    else if (list == lvwThis)
        mnuRemind->popup(globalPos);
    else
        mnuPast->popup(globalPos);
}

void frmDayRemind::MarkTaskDone() {
    AffairsList* list = menuList_;
    // IsTaskList accepts null, so this also covers a command that arrives before any menu was
    // opened on a row.
    QTreeWidgetItem* row = IsTaskList(list) ? list->SelectedRow() : nullptr;
    if (!row)
        return;
    if (!cTaskManager().ChangeState(KeyToID(AffairsList::Key(row)), 1)) {
        MsgBox(QStringLiteral("未能设置成功！"), IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
        return;
    }
    // While finished tasks are shown the row stays; otherwise it is taken out directly, which
    // spares a reload and selects the next row.
    if (!chkDoes->isChecked())
        list->RemoveRow(row);
}

void frmDayRemind::MarkRemindDone() {
    QTreeWidgetItem* row = lvwThis->SelectedRow();
    if (!row)
        return;
    const QString key = AffairsList::Key(row);
    // A mark that is not stored leaves the row as it was, which shows it.
    if (!clsRemind().SetIsDoRemind(KeyToID(key), DoRemind::Done)) {
        qCWarning(lcUi) << "A reminder could not be marked done";
        return;
    }
    const ImageList pictures = DonePictures();
    // Unlike a finished task, the reminder keeps its row and just changes its picture, whatever
    // chkDoes says. The next reload applies the filter.
    ShowDonePicture(row, true, pictures.ByKey(QStringLiteral("Yes")), pictures.ByKey(QStringLiteral("No")));
    // Follows the store, so today's list does not call a reminder done that the store still holds
    // as open.
    MarkTodayRemind(KeyToID(key), DoRemind::Done);
}

// Serves both commands of the missed list's menu, which differ only in the state they store.
void frmDayRemind::SetPastState(qint16 state) {
    QTreeWidgetItem* row = lvwPast->SelectedRow();
    if (!row)
        return;
    if (!clsRemind().SetIsDoRemind(KeyToID(AffairsList::Key(row)), state))
        MsgBox(QStringLiteral("设置失败，请重试！"), IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
}

void frmDayRemind::OnPastTicked(QTreeWidgetItem* row) {
    // The signal comes after the tick has changed, so this is the new state, and a failure has to
    // turn it back.
    const bool done = row->checkState(0) == Qt::Checked;
    if (clsRemind().SetIsDoRemind(KeyToID(AffairsList::Key(row)),
                                  done ? DoRemind::Done : DoRemind::NotDone)) {
        // Changing the colour raises itemChanged again, which would store the state a second time.
        // The blocker silences the list widget but not its model, so the row is still repainted.
        const QSignalBlocker quiet(lvwPast);
        ShowDoneLook(row, done);
        return;
    }
    // The tick must not claim what the store did not take.
    const QSignalBlocker quiet(lvwPast);
    // A failed tick goes back to unchecked and a failed untick back to checked. The signals are
    // blocked, so the correction is not written to the store.
    row->setCheckState(0, done ? Qt::Unchecked : Qt::Checked);
}

void frmDayRemind::OnDoubleClick(AffairsList* list) {
    // The missed list never gets new entries by hand: a double click there without a selected row
    // reaches Edit, which returns at once. In the other lists it opens the editor for a new entry.
    if (list == lvwPast || list->SelectedRow())
        Edit();
    else
        AddNew();
}

// The filters are stored here and not on each change, so they last only if the window is closed.
// The "1" and "0" must match what the constructor compares with, and ShowCaseOf has to give a
// number that PeriodFromShowCase reads back.
void frmDayRemind::closeEvent(QCloseEvent* event) {
    SetSetup(QStringLiteral("ShowGroup"), chkGroup->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    SetSetup(QStringLiteral("ShowDoes"), chkDoes->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    SetUserSetting(QStringLiteral("ShowCase"), QString::number(ShowCaseOf(Period())));
    QWidget::closeEvent(event);
}
