// Draws the program's windows into PNG pictures for the README. Run by scripts/screenshots.sh under Xvfb,
// with its own XDG folders and the OrvButton library registered there.
#include "app/QtAppHost.h"
#include "app/frmAbout.h"
#include "app/mdMain.h"
#include "backup/Backup.h"
#include "contacts/Person.h"
#include "contacts/Tags.h"
#include "contacts/frmNetworking.h"
#include "contacts/frmNetworkingList.h"
#include "mainwindow/MainFrameLogic.h"
#include "mainwindow/Notes.h"
#include "mainwindow/frmMain.h"
#include "memo/MemoStore.h"
#include "memo/frmMemo.h"
#include "reminders/QuickAddBox.h"
#include "reminders/RemindCodes.h"
#include "reminders/RemindPopups.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "reminders/frmAdd.h"
#include "reminders/frmDayView.h"
#include "reminders/frmDoSystem.h"
#include "reminders/frmQuickAdd.h"
#include "services/AutoStart.h"
#include "services/Clock.h"
#include "services/MessageBox.h"
#include "services/ProgramFolder.h"
#include "services/UserSettings.h"
#include "settings/frmBackup.h"
#include "settings/frmLogin.h"
#include "settings/frmSetup.h"
#include "store/AutoRecord.h"
#include "store/Database.h"
#include "store/IniFile.h"
#include "store/Setup.h"
#include "store/frmTypeEdit.h"
#include "tasks/TaskManager.h"
#include "tasks/frmDayRemind.h"
#include "tasks/frmTaskEdit.h"
#include "widgets/ChineseTranslation.h"
#include "widgets/DesktopIcon.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Every picture is taken at this one moment, Thursday 17 December 2026 at 14:30, so a new run does
// not change what depends on the day. Dates written out further down are chosen to fit it, such as
// the backup days 15 to 17 December and the schedule's own "today"; move them together.
class FixedClock final : public IClock {
public:
    QDateTime Now() const override { return QDateTime(QDate(2026, 12, 17), QTime(14, 30)); }
};

// Answers Ok at once and opens nothing, because nobody is there to press a button and a modal box
// would hold up the run. The text still reaches the log through qWarning.
class QuietBox final : public IMessageBox {
public:
    Answer Show(const QString& text, Buttons, Icon) override {
        qWarning("message: %s", qPrintable(text));
        return Answer::Ok;
    }
};

// The window as the screen shows it: outside its outline (if it has one) stays transparent.
bool Save(QWidget* window, const QString& file) {
    window->show();
    QEventLoop settle; // let the window be laid out and painted
    // The wait is a fixed time and not a single pass through the queue, so events and short timers
    // that set off further ones are handled too. When the call comes from inside a modal dialog,
    // this loop nests in the dialog's own and then hands back to it.
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    // grab() renders the widget itself, with its children, and does not copy the screen, so
    // another window lying over it does no harm. It does not cut the picture to the window's mask,
    // which is why the painter below does.
    const QPixmap content = window->grab();
    QImage picture(content.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // An empty mask means the window has no outline of its own. Used as a clip region, an empty
    // one would shut out all painting and leave a transparent picture.
    if (!window->mask().isEmpty())
        painter.setClipRegion(window->mask());
    painter.drawPixmap(0, 0, content);
    painter.end();
    // The window is left showing, since some callers photograph it again in another state; hiding
    // or closing it is up to them. A file that can't be written gives false.
    return picture.save(file);
}
// The reminder editor's two pages (the second with "打开文件" chosen) and the category editor over it.
bool SaveEditors(const QString& folder) {
    QString error;
    if (!EnsureProgramFolder(&error) || !OpenDatabase(&error)) {
        qWarning("no database: %s", qPrintable(error));
        return false;
    }
    // These are recorded before the editor is constructed, so whatever it reads on opening already
    // finds them.
    for (const QString& value : {QStringLiteral("工作"), QStringLiteral("家庭"), QStringLiteral("健康")})
        cAutoRecord().DoAutoRecord(kRemindAssortList, value);
    bool ok = true;
    frmAdd editor;
    // Queued before ShowMe, because ShowMe returns only when the editor closes. The timer fires in
    // the event loop that runs meanwhile, and the CloseMe at the end of this block is what lets
    // ShowMe return.
    QTimer::singleShot(0, &editor, [&] {
        editor.findChild<QComboBox*>(QStringLiteral("cmbRemindType"))->setCurrentIndex(1);
        editor.findChild<QComboBox*>(QStringLiteral("cmbType"))->setEditText(QStringLiteral("健康"));
        editor.findChild<QPlainTextEdit*>(QStringLiteral("txtText"))
            ->setPlainText(QStringLiteral("每天晨跑三公里，跑前记得热身。"));
        ok &= Save(&editor, folder + QStringLiteral("/editor_general.png"));
        editor.Pages()->setCurrentIndex(1);
        editor.findChild<QComboBox*>(QStringLiteral("imgcboWorkType"))->setCurrentIndex(2);
        editor.findChild<QLineEdit*>(QStringLiteral("txtFile"))
            ->setText(QStringLiteral("/home/lin/文档/晨跑路线.pdf"));
        ok &= Save(&editor, folder + QStringLiteral("/editor_remind.png"));
        editor.Pages()->setCurrentIndex(0);
        // The same arrangement one level deeper: the click below opens the category editor as a
        // modal window and waits in it, so the step that photographs and closes it has to be
        // queued first.
        QTimer::singleShot(0, &editor, [&] {
            if (auto* types = qobject_cast<frmTypeEdit*>(QApplication::activeModalWidget())) {
                ok &= Save(types, folder + QStringLiteral("/category_editor.png"));
                types->CloseMe();
            } else {
                // No category editor came up as the modal window, so the picture is missing and
                // the run counts as failed.
                ok = false;
            }
        });
        editor.findChild<QToolButton*>(QStringLiteral("cmdSetupType"))->click();
        editor.CloseMe();
    });
    editor.ShowMe(QDateTime(QDate(2026, 12, 18), QTime(7, 0)));
    return ok;
}

// The main window at a first start (no settings yet, so My Affairs shows today), with a few to-do entries and
// a photo, at the size of the virtual screen.
bool ShootMainWindow(const QString& folder) {
    QString error;
    // SaveEditors may have left the database open already. It is opened here only if it is not, so
    // this step also works when that one gave up early.
    if (!EnsureProgramFolder(&error) || (!gConn().isOpen() && !OpenDatabase(&error))) {
        qWarning("no program folder or database: %s", qPrintable(error));
        return false;
    }
    // Only a pointer is registered, so the object is static: it must still exist after this
    // function returns, when later windows ask for the settings.
    static QtUserSettings settings;
    Service<IUserSettings>::Set(&settings);
    gNotes.Clear();
    const QStringList entries = {QStringLiteral("周五前交季度报告"), QStringLiteral("给王老师回电话"),
                                 QStringLiteral("预约体检"), QStringLiteral("续交宽带费"),
                                 QStringLiteral("整理出差发票")};
    for (const QString& entry : entries)
        gNotes.Add(QString(), entry, false);
    // A photo: a small landscape drawn here, stored as the window stores a chosen picture.
    QImage photo(320, 200, QImage::Format_RGB32);
    // A QImage made from a size holds undefined pixels until something is painted on all of them;
    // the fill doubles as the sky.
    photo.fill(QColor(150, 200, 240));
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 214, 90));
    painter.drawEllipse(QPointF(250, 55), 28, 28);
    painter.setBrush(QColor(90, 150, 90));
    // The centre lies below the picture's lower edge, so only the crown shows, as a hill: 230 - 90
    // puts its top at y = 140 of 200. The nearer hill below starts at 240 - 80 = 160.
    painter.drawEllipse(QPointF(90, 230), 170, 90);
    painter.setBrush(QColor(60, 120, 70));
    painter.drawEllipse(QPointF(260, 240), 150, 80);
    painter.end();
    // The format is named outright, so it does not depend on the suffix of the path.
    photo.save(PhotoFilePath(), "BMP");
    // The program's own way: the main window, then the start window the settings choose.
    auto* host = new QtAppHost; // kept to the end, as the program keeps its own
    // Registered before the two calls below, so that code opening the windows can already reach
    // the host.
    Service<IAppHost>::Set(host);
    host->ShowMainWindow();
    ShowDefaultWindow();
    frmMain* window = host->MainWindow();
    // Xvfb runs no window manager to maximise it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->availableGeometry());
    const bool ok = Save(window, folder + QStringLiteral("/main_window.png"));
    // Save leaves the window showing. It is hidden and not deleted, as the host made it and is
    // kept to the end.
    window->hide();
    return ok;
}

// The quick-add window of the tray menu showing what it understood, before Enter saves it.
bool ShootQuickAdd(const QString& folder) {
    frmQuickAdd* window = frmQuickAdd::ShowQuickAdd();
    window->Box()->Line()->setText(QStringLiteral("明天下午3点开会"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the box has dealt with it by the time the
    // picture is taken; it also leaves ownership with the caller, so the event can live on the
    // stack. One Enter is sent and no second, which keeps the entry at the stage of being shown.
    QApplication::sendEvent(window->Box()->Line(), &enter);
    const bool ok = Save(window, folder + QStringLiteral("/quick_add.png"));
    window->close();
    return ok;
}

// The memo with two lines at its stored place.
bool ShootMemo(const QString& folder) {
    // The text and the placement are both stored before ShowMemo, so the memo finds them when it
    // opens.
    WriteIni(QStringLiteral("MyRemind"),
             MemoTextToStore(QStringLiteral("明早九点：项目例会\n下班前把合同寄出")));
    WriteIni(QStringLiteral("FormMyRemind"), FormatMemoPlacement({1500, 1500, 4200, 2400}));
    return Save(frmMemo::ShowMemo(), folder + QStringLiteral("/memo.png"));
}

// 备份与恢复 over three days of backups of a small database, the last day with a second copy made by hand.
bool ShotBackup(const QString& folder) {
    QString error;
    if (!OpenDatabase(&error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    // Each round adds 40 reminders and one contact before its backup, so the copies of 15, 16 and
    // 17 December hold 40, 80 and 120 of these rows and differ in content. The day in the RemindID
    // keeps the ids apart, from 0-0 to 2-39.
    for (int day = 0; day < 3; ++day) {
        for (int i = 0; i < 40; ++i) {
            Execute(QStringLiteral("insert into tRemind (RemindID, RemindText) values (?, ?)"),
                    {QStringLiteral("%1-%2").arg(day).arg(i), QStringLiteral("提醒").repeated(20)});
        }
        Execute(QStringLiteral("insert into bus_person (personID, personName) values (?, '联系人')"),
                {QString::number(day)});
        if (!MakeDailyBackup(QDate(2026, 12, 15).addDays(day), &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
    }
    // "立即备份" later the same day, and a restore of the day before, so that it can be undone.
    Execute(QStringLiteral("insert into tRemind (RemindID, RemindText) values ('now', '下午的提醒')"));
    // The order counts: the copy made by hand has to be taken while the afternoon's row is still
    // there, before the restore goes back to the 16th. If the copy fails, the restore is not
    // tried.
    if (!MakeBackupNow(&error) || !RestoreBackup(QDate(2026, 12, 16), &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    bool ok = true;
    {
        // The form has a block of its own so that it is destroyed before the restore is undone and
        // the database closed beneath it.
        frmBackup form;
        ok = Save(&form, folder + QStringLiteral("/backup.png"));
    }
    // The undo stands first in the condition so that it runs even when the picture failed; after
    // "ok &&" it would then be skipped.
    ok = UndoLastRestore(&error) && ok;
    // From here on the database is closed, so the next step that needs it has to open it again.
    CloseDatabase();
    return ok;
}

// The My Affairs window over a week of plans and reminders, and the task editor on one of the tasks.
bool ShootAffairs(const QString& folder) {
    static QtUserSettings settings;
    Service<IUserSettings>::Set(&settings);
    QString error;
    if (!gConn().isOpen() && !OpenDatabase(&error)) {
        qWarning("database: %s", qPrintable(error));
        return false;
    }
    const QDate today = Now().date();
    // Hands back what Add returns, which ChangeState needs further down to find the rent plan
    // again.
    const auto task = [](qint16 type, const QDate& day, qint16 value, const QString& name,
                         const QString& category, const QString& remark) {
        cTask plan;
        plan.TaskType = type;
        plan.TaskTime = QDateTime(day, QTime(9, 0));
        plan.TaskValue = value;
        plan.TaskName = name;
        plan.TaskPrament = category;
        plan.TaskContent = remark;
        return cTaskManager().Add(plan);
    };
    task(kWeekTask, today, 0, QStringLiteral("交季度报告"), QStringLiteral("工作"),
         QStringLiteral("周五前发给经理"));
    task(kWeekTask, today, 2, QStringLiteral("修自行车"), QStringLiteral("家庭"), QStringLiteral("后轮漏气"));
    task(kWeekTask, today, 3, QStringLiteral("跑步三次"), QStringLiteral("健康"),
         QStringLiteral("每次五公里"));
    task(kMonthTask, today, 1, QStringLiteral("读完《围城》"), QStringLiteral("成长"),
         QStringLiteral("每天三十页"));
    const QString paid =
        task(kMonthTask, today, 2, QStringLiteral("交房租"), QStringLiteral("财务"), QString());
    cTaskManager().ChangeState(paid, 1);
    task(kMonthTask, today, 3, QStringLiteral("给父母打电话"), QStringLiteral("家庭"),
         QStringLiteral("周末"));
    task(kYearTask, today, 1, QStringLiteral("学会游泳"), QStringLiteral("健康"), QStringLiteral("夏天报班"));
    task(kYearTask, today, 0, QStringLiteral("考取驾照"), QStringLiteral("成长"),
         QStringLiteral("科目一已过"));
    const auto remind = [](const QString& type, const QDate& day, const QTime& time, const QString& text,
                           const QString& category) {
        // The arguments that are the same for all these reminders are filled in here. The return
        // value identifies the new one, as SetIsDoRemind uses it for the lunch.
        return clsRemind().Add(type, time, day, 1, 1, text, 0, QStringLiteral("File:"), QString(), 0,
                               QStringLiteral("0"), 0, category);
    };
    remind(QStringLiteral(" 000"), today, QTime(9, 30), QStringLiteral("项目周会，三楼会议室"),
           QStringLiteral("工作"));
    const QString lunch = remind(QStringLiteral(" 000"), today, QTime(12, 0), QStringLiteral("和小王吃午饭"),
                                 QStringLiteral("人际"));
    clsRemind().SetIsDoRemind(lunch, 1);
    remind(QStringLiteral("D030"), today, QTime(15, 0), QStringLiteral("起来活动活动，喝水"),
           QStringLiteral("健康"));
    remind(QStringLiteral(" 000"), today.addDays(1), QTime(19, 30), QStringLiteral("羽毛球"),
           QStringLiteral("健康"));
    remind(QStringLiteral(" 000"), today.addDays(-1), QTime(8, 0), QStringLiteral("交水电费"),
           QStringLiteral("财务"));
    remind(QStringLiteral(" 000"), today.addDays(-2), QTime(20, 0), QStringLiteral("给花浇水"),
           QStringLiteral("家庭"));
    // Called after the last reminder is added, so that what it loads includes them all.
    LoadTodayReminds();
    // The two switches live in different places, ShowGroup in the setup and ShowCase in the user
    // settings. Both are set before the window is constructed.
    SetSetup(QStringLiteral("ShowGroup"), QStringLiteral("1"));
    settings.SetValue(QStringLiteral("ShowCase"), QStringLiteral("1"));

    auto* affairs = new frmDayRemind;
    affairs->resize(960, 600);
    affairs->ShowMe(QDateTime());
    bool ok = Save(affairs, folder + QStringLiteral("/affairs.png"));

    // The editor needs a stored plan to open on; the three month plans added above see to it that
    // this list has some.
    const cTasks plans = cTaskManager().GetTaskData(kMonthTask, today);
    frmTaskEdit editor;
    // Queued ahead of ShowEdit for the same reason as in SaveEditors; reject() ends the dialog and
    // lets ShowEdit return.
    QTimer::singleShot(0, &editor, [&] {
        ok &= Save(&editor, folder + QStringLiteral("/task_editor.png"));
        editor.reject();
    });
    editor.ShowEdit(*plans.Item(1));
    affairs->close();
    return ok;
}

// February 2026 on the month page: 立春, 除夕 and 春节 on the lunar line, the week off of 春节 marked 休 and
// its two make-up Saturdays 班.
bool ShootHolidayMonth(frmDayView* grid, const QString& folder) {
    // Added only now, when the December pictures are done. 16 February 2026 is the eve of the
    // lunar new year, so the dinner falls on the day marked 除夕.
    clsRemind().Add(QStringLiteral(" "), QTime(18, 0), QDate(2026, 2, 16), 1, 1, QStringLiteral("年夜饭"), 0,
                    QString(), QString(), 0, QStringLiteral("0"), 0, QString());
    grid->ShowMe(QDateTime(QDate(2026, 2, 16), QTime(9, 0)));
    // Chosen after ShowMe, so the month page is in front whichever page that call leaves open.
    grid->findChild<QTabWidget*>(QStringLiteral("tabDays"))->setCurrentIndex(1);
    return Save(grid, folder + QStringLiteral("/schedule_february_2026.png"));
}

// The schedule grid: the day page with a full hour and a long text, the month page with several days.
bool ShootScheduleGrid(const QString& folder) {
    // Drawn last, on tables of their own: the pictures before leave rows (and a closed database) behind.
    QString error;
    if (!OpenDatabase(&error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    // The table names are put into the text because SQL parameters can stand for values only, not
    // for names. They come from this fixed list.
    for (const char* table : {"tRemind", "bus_person", "bus_tag"})
        Execute(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    // The same day as FixedClock gives. The grid is opened below without a date, so the two have
    // to agree for these entries to be on the page shown.
    const QDate today(2026, 12, 17);
    const auto add = [](const QDate& day, const QTime& time, const QString& text) {
        clsRemind().Add(QStringLiteral(" "), time, day, 1, 1, text, 0, QString(), QString(), 0,
                        QStringLiteral("0"), 0, QString());
    };
    // Three entries at 8:00, 8:20 and 8:45 make the full hour; the one at 9:30 carries the long
    // text.
    add(today, QTime(8, 0), QStringLiteral("晨会"));
    add(today, QTime(8, 20), QStringLiteral("给王经理回电话"));
    add(today, QTime(8, 45), QStringLiteral("检查邮件"));
    add(today, QTime(9, 30),
        QStringLiteral("下午两点半在三楼会议室开项目周会，记得带上季度报告和下季度的预算草案。"));
    add(today, QTime(11, 0), QStringLiteral("交水电费"));
    add(QDate(2026, 12, 3), QTime(19, 0), QStringLiteral("妈妈生日"));
    add(QDate(2026, 12, 24), QTime(18, 30), QStringLiteral("平安夜聚餐"));
    add(QDate(2026, 12, 24), QTime(9, 0), QStringLiteral("买礼物"));
    add(QDate(2026, 12, 31), QTime(23, 0), QStringLiteral("跨年"));
    LoadTodayReminds();

    auto* grid = new frmDayView;
    grid->resize(720, 560);
    grid->ShowMe(QDateTime());
    bool ok = Save(grid, folder + QStringLiteral("/schedule_day.png"));
    grid->findChild<QTabWidget*>(QStringLiteral("tabDays"))->setCurrentIndex(1);
    ok &= Save(grid, folder + QStringLiteral("/schedule_month.png"));
    // Last, because it moves this same grid from December to February.
    ok &= ShootHolidayMonth(grid, folder);
    return ok;
}

// The contact list with a group chosen and a contact shown, the search for a tag, and the editor on the
// first contact.
bool ShootContacts(const QString& folder) {
    // Only what tells the contacts apart is passed in; the rest is the same for each. The returned
    // id is what ShowPerson and Edit take later.
    const auto add = [](const QString& name, const QString& group, const QString& tags, const QString& mobile,
                        const QString& mail, const QDate& birthday) {
        cPersonFields f;
        f.personName = name;
        f.sex = QStringLiteral("男");
        f.subjection = group;
        // The result is dereferenced on the spot, so the tags given must be ones CountTags
        // accepts.
        f.thetag = *CountTags(tags, true);
        f.mobilePhone = mobile;
        f.EMail = mail;
        f.birthday = birthday;
        f.fixedPhone = QStringLiteral("010-62345678");
        f.address = QStringLiteral("海淀区中关村大街 27 号");
        f.city = QStringLiteral("北京");
        f.province = QStringLiteral("北京");
        f.postcode = QStringLiteral("100080");
        f.country = QStringLiteral("中国");
        f.QQ = QStringLiteral("12345678");
        f.company = QStringLiteral("星辰软件有限公司");
        f.Position = QStringLiteral("项目经理");
        f.memorandum = QStringLiteral("喜欢喝茶，不吃辣。");
        return cPerson().AddPerson(f);
    };
    const QString shown =
        add(QStringLiteral("张伟"), QStringLiteral("同事"), QStringLiteral("项目 羽毛球"),
            QStringLiteral("13800138000"), QStringLiteral("zhangwei@example.com"), QDate(1985, 4, 12));
    add(QStringLiteral("李娜"), QStringLiteral("同事"), QStringLiteral("项目"), QStringLiteral("13900139000"),
        QStringLiteral("lina@example.com"), QDate(1990, 9, 3));
    // The null date stands for a contact whose birthday is not known.
    add(QStringLiteral("王芳"), QStringLiteral("同事"), QStringLiteral("读书会"),
        QStringLiteral("13700137000"), QStringLiteral("wangfang@example.com"), QDate());
    add(QStringLiteral("陈静"), QStringLiteral("家人"), QStringLiteral("家人"), QStringLiteral("13600136000"),
        QStringLiteral("chenjing@example.com"), QDate(1962, 12, 3));
    const QString liu =
        add(QStringLiteral("刘洋"), QStringLiteral("同学"), QStringLiteral("羽毛球 读书会"),
            QStringLiteral("13500135000"), QStringLiteral("liuyang@example.com"), QDate(1986, 7, 21));

    auto* list = new frmNetworkingList;
    list->resize(820, 620);
    list->ShowMe(QDateTime());
    auto* tree = list->findChild<QTreeWidget*>(QStringLiteral("tvwSubjection"));
    QTreeWidgetItem* root = tree->topLevelItem(0);
    // The group is looked up by its text, so the order in which the tree lists the groups does not
    // matter.
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->text(0) == QStringLiteral("同事"))
            tree->setCurrentItem(root->child(i));
    }
    // Has to come after the group is chosen and before the search for 张伟: constFirst() needs at
    // least one match, and he is in the list only once it is filled.
    list->LoadData(false);
    auto* persons = list->findChild<QTreeWidget*>(QStringLiteral("lvwPerson"));
    persons->setCurrentItem(persons->findItems(QStringLiteral("张伟"), Qt::MatchExactly).constFirst());
    list->ShowPerson(shown);
    bool ok = Save(list, folder + QStringLiteral("/contact_list.png"));

    // "搜索" with a tag typed: the contacts of every group that carry it.
    auto* search = list->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
    search->setFocus();
    // 张伟 among the colleagues and 刘洋 among the classmates both carry this tag, so the result
    // crosses groups although 同事 is still chosen in the tree. The lookup below counts on the list
    // being refilled by the time setText returns.
    search->setText(QStringLiteral("羽毛球"));
    persons->setCurrentItem(persons->findItems(QStringLiteral("刘洋"), Qt::MatchExactly).constFirst());
    list->ShowPerson(liu);
    ok &= Save(list, folder + QStringLiteral("/contact_search.png"));
    search->clear();

    frmNetworking editor;
    QTimer::singleShot(0, &editor, [&] {
        ok &= Save(&editor, folder + QStringLiteral("/contact_editor.png"));
        editor.reject();
    });
    editor.Edit(shown);
    return ok;
}

// Reports that the program starts with the session and accepts a change without making one, so the
// settings dialog can be shown without touching the real autostart entry.
class NoAutoStart final : public IAutoStart {
public:
    bool IsOn() const override { return true; }
    bool Set(bool, QString*) override { return true; }
};

// The settings dialog's three pages and the start-up password prompt, over a fresh database.
bool SettingsShots(const QString& folder) {
    static QtUserSettings userSettings;
    static NoAutoStart autoStart;
    Service<IUserSettings>::Set(&userSettings);
    Service<IAutoStart>::Set(&autoStart);
    QString error;
    if (!OpenDatabase(&error)) {
        qWarning("no database: %s", qPrintable(error));
        return false;
    }
    bool ok = true;
    auto* setup = new frmSetup;
    setup->ShowMe();
    auto* tabs = setup->findChild<QTabWidget*>(QStringLiteral("tabSetup"));
    // The position in this list is the index of the tab, from 0 for the general page to 3 for the
    // sync page. A page added or moved in the dialog needs the same change here, or pictures get
    // the wrong names.
    const QStringList files = {QStringLiteral("/setup_general.png"), QStringLiteral("/setup_remind.png"),
                               QStringLiteral("/setup_holidays.png"), QStringLiteral("/setup_sync.png")};
    // The sync page as a user fills it in for a Nextcloud account.
    setup->findChild<QLineEdit*>(QStringLiteral("txtSyncUrl"))
        ->setText(QStringLiteral("https://cloud.example.org/remote.php/dav/"));
    setup->findChild<QLineEdit*>(QStringLiteral("txtSyncUser"))->setText(QStringLiteral("alice"));
    setup->findChild<QLineEdit*>(QStringLiteral("txtSyncPassword"))->setText(QStringLiteral("password"));
    for (int page = 0; page < files.size(); ++page) {
        tabs->setCurrentIndex(page);
        ok &= Save(setup, folder + files.at(page));
    }
    auto* login = new frmLogin;
    login->findChild<QLineEdit*>(QStringLiteral("txtPw"))->setText(QStringLiteral("password"));
    ok &= Save(login, folder + QStringLiteral("/login.png"));
    login->hide();
    setup->hide();
    return ok;
}
} // namespace

// The steps share one process, its services and one database, so their order matters. SaveEditors
// opens the database, and the quick-add and memo steps open none themselves; ShotBackup closes it
// and SettingsShots opens it again. ShootScheduleGrid empties the reminder and contact tables, so
// it comes after the steps whose rows it clears and before ShootContacts, which then finds only
// its own contacts.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallChineseTranslation();
    QApplication::setWindowIcon(OwnPicture(QStringLiteral("quillon"), 128));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    // Saving a picture does not create folders, so without this every Save would fail on a new
    // target folder.
    QDir().mkpath(folder);

    FixedClock clock;
    QuietBox box;
    XdgProgramFolder programFolder;
    // The services are set before the first window is made. They are registered by address, and
    // the objects live in main, so they last through every step.
    Service<IClock>::Set(&clock);
    Service<IMessageBox>::Set(&box);
    Service<IProgramFolder>::Set(&programFolder);

    auto remind = std::make_shared<cRemind>();
    remind->RemindText = QStringLiteral("下午两点半在三楼会议室开项目周会，记得带上季度报告。");
    remind->RemindTime = cMoment::TimeOfDay(QTime(14, 30));

    bool ok = true;
    auto* plain = new frmRemindShow;
    plain->ShowMe(remind);
    ok &= Save(plain, folder + QStringLiteral("/popup_plain.png"));
    auto* picture = new frmRemindShowPic;
    picture->ShowMe(remind);
    ok &= Save(picture, folder + QStringLiteral("/popup_picture.png"));
    auto* drawn = new frmRemindShowDraw(PopupDrawnPicture());
    // After a snooze the time carries its date.
    auto snoozed = std::make_shared<cRemind>(*remind);
    // A copy is changed and not the reminder itself, which the first two pop-ups were given and
    // from which the late one is copied below, still with 14:30.
    snoozed->RemindTime = cMoment::At(QDate(2026, 12, 17), QTime(14, 40));
    drawn->ShowMe(snoozed);
    ok &= Save(drawn, folder + QStringLiteral("/popup_drawn.png"));

    // Shown after the machine slept through its minute: late, and its action left out.
    auto late = std::make_shared<cRemind>(*remind);
    late->FiredLate = true;
    late->WorkType = WorkType::Shutdown;
    auto* latePopup = new frmRemindShow;
    latePopup->ShowMe(late);
    ok &= Save(latePopup, folder + QStringLiteral("/popup_late.png"));

    auto* countdown = new frmDoSystem;
    countdown->ShowMe(1);
    ok &= Save(countdown, folder + QStringLiteral("/countdown.png"));

    frmAbout about;
    about.Load();
    about.SystemMenu()->actions().constFirst()->trigger();
    ok &= Save(&about, folder + QStringLiteral("/about.png"));

    ok &= SaveEditors(folder);
    ok &= ShootMainWindow(folder);
    ok &= ShootQuickAdd(folder);
    ok &= ShootMemo(folder);
    ok &= ShotBackup(folder);
    ok &= SettingsShots(folder);
    ok &= ShootAffairs(folder);
    ok &= ShootScheduleGrid(folder);
    ok &= ShootContacts(folder);
    // "ok &=" still runs the call on its right after a failure, where && would skip it. One failed
    // picture therefore does not stop the others, yet the exit code tells the calling script.
    return ok ? 0 : 1;
}
