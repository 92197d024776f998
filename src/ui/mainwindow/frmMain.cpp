/*
 * Builds the main window from a toolbar, an area of child windows and a side panel, and passes
 * commands on to whichever child is active. The toolbar and the list keys share the same On...
 * methods, which reach a child through IChildWindow and tell children apart by object name. The
 * side panel's date steers the affairs and schedule windows, and the editors reload those two when
 * they return. The constructor builds all the controls before LoadWindow fills them. Closing saves
 * the to-do list first, then depends on whether the program is quitting and whether a tray exists.
 */
#include "mainwindow/frmMain.h"

#include "Version.h"
#include "app/mdMain.h"
#include "calendar/CalendarFileDialogs.h"
#include "calendar/ChineseCalendar.h"
#include "contacts/frmNetworkingList.h"
#include "mainwindow/MainFrameLogic.h"
#include "mainwindow/ToDoList.h"
#include "memo/MemoStore.h"
#include "memo/frmMemo.h"
#include "reminders/QuickAddBox.h"
#include "reminders/frmAdd.h"
#include "reminders/frmDayView.h"
#include "services/AppHost.h"
#include "services/Clock.h"
#include "services/FileDialog.h"
#include "services/MessageBox.h"
#include "services/ProgramFolder.h"
#include "settings/frmSetup.h"
#include "store/IniFile.h"
#include "tasks/frmDayRemind.h"
#include "tasks/frmTaskEdit.h"
#include "widgets/ControlHost.h"
#include "widgets/DesktopIcon.h"
#include "widgets/TrayMenu.h"
#include "widgets/UiLog.h"
#include "widgets/WindowHelpers.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The toolbar's keys, captions and the desktop icon each one prefers; an empty key is a separator.
struct ToolbarKey {
    // Serves as the action's object name, as the key of its handler in BuildToolbar and as the key
    // of its picture in ToolbarImages, so the three must agree.
    const char* key;
    const char* caption;
    const char* themeIcon;
};
// The keys a desktop user expects of the toolbar's buttons, by the button's key; shown in its tool tip.
struct ToolbarShortcut {
    // The object name of an action that BuildToolbar creates, either on the bar or in one of its
    // menus.
    const char* key;
    const char* tip;
    QList<QKeySequence> keys;
};
const ToolbarShortcut kShortcuts[] = {
    {"Newremind", "新增提醒", {QKeySequence(Qt::CTRL | Qt::Key_N)}},
    {"NewTask", "新增任务", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)}},
    {"Update", "修改", {QKeySequence(Qt::CTRL | Qt::Key_E)}},
    {"Refresh", "刷新", {QKeySequence(Qt::Key_F5)}},
    {"Setup", "设置", {QKeySequence(Qt::CTRL | Qt::Key_Comma)}},
    {"Exit", "退出", {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
};
// Enter and Delete act on the lists whose rows a child window edits; anywhere else (the to-do list, the
// contact groups where Enter chooses, an editor in a row, a text box) they keep their own meaning.
const QStringList kEditedLists = {QStringLiteral("lvwTaskWeek"), QStringLiteral("lvwTaskMonth"),
                                  QStringLiteral("lvwTask"),     QStringLiteral("lvwThis"),
                                  QStringLiteral("lvwPast"),     QStringLiteral("lvwPerson")};
// The keypad's Enter arrives with the keypad modifier set, so it needs a sequence of its own
// beside the plain one.
const QList<QKeySequence> kEditKeys = {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter),
                                       QKeySequence(Qt::KeypadModifier | Qt::Key_Enter)};
const QList<QKeySequence> kDeleteKeys = {QKeySequence(Qt::Key_Delete)};

// Sequences that read the same in the desktop's notation are named once.
QString KeysText(const QList<QKeySequence>& keys) {
    QStringList texts;
    for (const QKeySequence& key : keys)
        texts.append(key.toString(QKeySequence::NativeText));
    texts.removeDuplicates();
    return texts.join(QStringLiteral(", "));
}

// Where the desktop writes Ctrl+E that way, "修改" with that key becomes "修改 (Ctrl+E)".
QString TipWithKeys(const QString& tip, const QList<QKeySequence>& keys) {
    return QStringLiteral("%1 (%2)").arg(tip, KeysText(keys));
}

// The order here is the order on the bar. Each key that is not empty needs an entry among
// BuildToolbar's handlers: a missing one would leave an empty function, which throws when the
// button is clicked.
const ToolbarKey kToolbar[] = {
    {"New", "新增", "document-new"},
    {"Update", "修改", "document-edit"},
    {"Del", "删除", "edit-delete"},
    {"Refresh", "刷新", "view-refresh"},
    {"", "", ""},
    {"Show", "当前", "go-jump"},
    {"Calendar", "日程", "x-office-calendar"},
    {"Networking", "联系人", "x-office-address-book"},
    {"", "", ""},
    {"Setup", "设置", "preferences-system"},
    {"", "", ""},
    {"About", "关于", "help-about"},
    {"Close", "隐藏", "go-down"},
    {"Exit", "退出", ""},
};

// The toolbar's image list: each key's desktop icon, else our own picture. Exit has none.
ImageList ToolbarImages() {
    ImageList images;
    for (const ToolbarKey& entry : kToolbar) {
        const QString key = QString::fromLatin1(entry.key);
        if (key.isEmpty() || key == QLatin1String("Exit"))
            continue;
        // keys and icons run in parallel, so each key is appended together with its icon.
        images.keys.append(key);
        images.icons.append(DesktopIcon(QString::fromLatin1(entry.themeIcon), OwnPicture(key)));
    }
    // Note has no button in the table above, so its picture is added by hand.
    images.keys.append(QStringLiteral("Note"));
    images.icons.append(
        DesktopIcon(QStringLiteral("accessories-text-editor"), OwnPicture(QStringLiteral("Note"))));
    return images;
}

// These are the object names by which FindChild and the toolbar commands recognise the child
// windows.
const QString kMyAffairs = QStringLiteral("frmDayRemind");
const QString kScheduleGrid = QStringLiteral("frmDayView");
const QString kContacts = QStringLiteral("frmNetworkingList");

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// With no host service set a tray is assumed, so closing and hiding take their usual course.
bool TrayAvailable() {
    return !Service<IAppHost>::IsSet() || Service<IAppHost>::Get().TrayAvailable();
}

QPushButton* SmallButton(const QString& caption, const QString& name, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip.isEmpty() ? caption : tip);
    // One line height on top of the text leaves room for the button's edges; the narrow captions
    // of the date steps would otherwise get wide default buttons or be cut.
    const int width = button->fontMetrics().horizontalAdvance(caption) + button->fontMetrics().height();
    button->setMinimumWidth(width);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

// The built-in help picture, written into the program folder when the user has none there.
void ProvideHelpPicture() {
    const QString path = HelpPicturePath();
    // A picture the user put there is left as it is.
    if (QFileInfo::exists(path))
        return;
    QFile source(QStringLiteral(":/Title.jpg"));
    // Without it the help shows no picture; the program goes on.
    if (!source.open(QIODevice::ReadOnly) || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCWarning(lcUi) << "The help picture's folder could not be made";
        return;
    }
    // The data goes to a temporary file that takes the final name only on commit, so a failed
    // write leaves no half picture that the check above would accept next time.
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) != source.size() ||
        !target.commit())
        qCWarning(lcUi) << "The help picture could not be written:" << target.errorString();
}
} // namespace

// The order matters: BuildListKeys attaches its actions to mdiArea, and LoadWindow fills controls
// that BuildPanel makes. The window registers itself before loading, so that code reached from
// there can find the main frame.
frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    // An accepted close frees the window, so it must be created with new and not be used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QApplication::windowIcon());
    BuildToolbar();

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    mdiArea = new QMdiArea(central);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    layout->addWidget(mdiArea, 1);
    // On a low screen (768 pixels, or 1080 at 200%) the panel is taller than the window: it scrolls.
    QWidget* panel = BuildPanel();
    auto* scroll = new QScrollArea(central);
    scroll->setObjectName(QStringLiteral("scrRight"));
    scroll->setAccessibleName(QStringLiteral("侧栏"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(panel);
    // The width without a scroll bar; FitPanel widens it when the panel has to scroll.
    scroll->setFixedWidth(panel->width());
    scrRight = scroll;
    layout->addWidget(scroll);
    setCentralWidget(central);
    BuildListKeys();
    Service<IMainFrame>::Set(this);
    LoadWindow();
}

frmMain::~frmMain() {
    // Focus moves while the window's widgets go; by then this is no frmMain any more.
    disconnect(focusWatch_);
    // Only this window's own registration is withdrawn; one made since by another main window
    // stays.
    if (Service<IMainFrame>::IsSet() && &Service<IMainFrame>::Get() == this)
        Service<IMainFrame>::Set(nullptr);
}

// Runs in three stages: actions with their menus, then shortcuts, then the tool tips put together
// from the results. The later stages look actions up by name, so they cannot run earlier.
void frmMain::BuildToolbar() {
    tbrThis = addToolBar(QStringLiteral("工具栏"));
    tbrThis->setObjectName(QStringLiteral("tbrThis"));
    tbrThis->setMovable(false);
    tbrThis->setFloatable(false);
    tbrThis->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbrThis->setIconSize(QSize(24, 24));
    // The main window's context menu offers this action; disabled, it cannot be used to hide the
    // toolbar.
    tbrThis->toggleViewAction()->setEnabled(false);

    const QHash<QString, std::function<void()>> handlers = {
        {QStringLiteral("New"), [this] { OnNew(); }},
        {QStringLiteral("Update"), [this] { OnUpdate(); }},
        {QStringLiteral("Del"), [this] { OnDel(); }},
        {QStringLiteral("Refresh"), [this] { OnRefresh(); }},
        {QStringLiteral("Show"), [this] { OpenMyAffairs(CurrentDate()); }},
        {QStringLiteral("Calendar"), [this] { OpenScheduleGrid(QDateTime()); }},
        {QStringLiteral("Networking"), [this] { OpenContacts(); }},
        {QStringLiteral("Setup"), [this] { OpenSettings(); }},
        {QStringLiteral("About"), [this] { OnAbout(); }},
        {QStringLiteral("Close"), [this] { OnClose(); }},
        {QStringLiteral("Exit"), [] { QuitApp(); }},
    };
    for (const ToolbarKey& entry : kToolbar) {
        const QString key = QString::fromLatin1(entry.key);
        if (key.isEmpty()) {
            tbrThis->addSeparator();
            continue;
        }
        QAction* action = tbrThis->addAction(QString::fromUtf8(entry.caption));
        action->setObjectName(key);
        // The connection below keeps its own copy of the function, because the handlers table goes
        // when this method returns.
        const std::function<void()> handler = handlers.value(key);
        connect(action, &QAction::triggered, this, [handler] { handler(); });
        if (key == QLatin1String("New")) {
            auto* menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("mnuNew"));
            menu->setToolTipsVisible(true);
            QAction* task = menu->addAction(QStringLiteral("任务"));
            task->setObjectName(QStringLiteral("NewTask"));
            connect(task, &QAction::triggered, this, [this] { OnNewTask(); });
            QAction* remind = menu->addAction(QStringLiteral("提醒"));
            remind->setObjectName(QStringLiteral("Newremind"));
            connect(remind, &QAction::triggered, this, [this] { OnNewRemind(); });
            action->setMenu(menu);
            // In this mode a click on the button still runs OnNew, and only the arrow beside it
            // opens the menu. The other buttons with menus work the same way.
            if (auto* button = qobject_cast<QToolButton*>(tbrThis->widgetForAction(action)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        if (key == QLatin1String("Networking")) {
            // The address book's files in and out, also without opening the list's own menu first.
            auto* menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("mnuNetworking"));
            QAction* exportContacts = menu->addAction(QStringLiteral("导出联系人(vCard)..."));
            exportContacts->setObjectName(QStringLiteral("mnuExportContacts"));
            // The export belongs to the contacts window, so that window is opened or brought
            // forward first and then asked to run it.
            connect(exportContacts, &QAction::triggered, this,
                    [this] { ShowChild<frmNetworkingList>(kContacts, QDateTime())->ExportVCards(); });
            QAction* importContacts = menu->addAction(QStringLiteral("导入联系人(vCard)..."));
            importContacts->setObjectName(QStringLiteral("mnuImportContacts"));
            connect(importContacts, &QAction::triggered, this,
                    [this] { ShowChild<frmNetworkingList>(kContacts, QDateTime())->ImportVCards(); });
            action->setMenu(menu);
            if (auto* button = qobject_cast<QToolButton*>(tbrThis->widgetForAction(action)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        if (key == QLatin1String("Setup")) {
            // Calendars in and out sit beside the settings: both are about the data as a whole.
            auto* menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("mnuSetup"));
            QAction* exportCalendar = menu->addAction(QString::fromUtf8(kExportCalendarCaption));
            exportCalendar->setObjectName(QStringLiteral("mnuExportCalendar"));
            connect(exportCalendar, &QAction::triggered, this, [] { ExportCalendarThroughDialog(); });
            QAction* importCalendar = menu->addAction(QString::fromUtf8(kImportCalendarCaption));
            importCalendar->setObjectName(QStringLiteral("mnuImportCalendar"));
            // The active child is reloaded only when the import reports success; after a cancelled
            // or failed one it keeps its contents.
            connect(importCalendar, &QAction::triggered, this, [this] {
                if (ImportCalendarThroughDialog(this))
                    OnRefresh();
            });
            action->setMenu(menu);
            if (auto* button = qobject_cast<QToolButton*>(tbrThis->widgetForAction(action)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    // Must follow the loop above, since Newremind and NewTask live in a menu made there. The
    // lookup is not checked, so each key in kShortcuts has to name an existing action.
    for (const ToolbarShortcut& entry : kShortcuts) {
        QAction* action = findChild<QAction*>(QString::fromLatin1(entry.key));
        action->setShortcuts(entry.keys);
        action->setToolTip(TipWithKeys(QString::fromUtf8(entry.tip), entry.keys));
    }
    // Built from the two entries' finished tips, giving for example "新增：新增提醒 (Ctrl+N)，新增任务
    // (Ctrl+Shift+N)".
    QAction* add = findChild<QAction*>(QStringLiteral("New"));
    add->setToolTip(QStringLiteral("新增：%1，%2")
                        .arg(findChild<QAction*>(QStringLiteral("Newremind"))->toolTip(),
                             findChild<QAction*>(QStringLiteral("NewTask"))->toolTip()));
    // This action itself answers only to Ctrl+E; Enter belongs to editKey_. The key is added to a
    // copy of the shortcut list, so it appears in the tip without becoming a second, window-wide
    // shortcut.
    QAction* update = findChild<QAction*>(QStringLiteral("Update"));
    // Return and the keypad's Enter are both "Enter" on the keyboard's caps.
    update->setToolTip(
        TipWithKeys(QStringLiteral("修改"), update->shortcuts() << QKeySequence(Qt::Key_Enter)));
    // The action gets no shortcut here either: the Delete key is handled by deleteKey_, and only
    // the tip mentions it.
    findChild<QAction*>(QStringLiteral("Del"))->setToolTip(TipWithKeys(QStringLiteral("删除"), kDeleteKeys));
}

// Enter and Delete get actions separate from the toolbar's, so that they can be switched off
// wherever the focus is not on one of kEditedLists. While they are off, the key goes to the
// focused widget as an ordinary key press.
void frmMain::BuildListKeys() {
    const auto listKey = [this](const QString& name, const QList<QKeySequence>& keys,
                                void (frmMain::*run)()) {
        auto* action = new QAction(mdiArea);
        action->setObjectName(name);
        action->setShortcuts(keys);
        // The keys count only while the focus is inside the document area, so they leave the side
        // panel alone.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Off until the focus first reaches a fitting list.
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, run);
        mdiArea->addAction(action);
        return action;
    };
    editKey_ = listKey(QStringLiteral("EditKey"), kEditKeys, &frmMain::OnUpdate);
    deleteKey_ = listKey(QStringLiteral("DeleteKey"), kDeleteKeys, &frmMain::OnDel);
    // The connection is kept so that the destructor can cut it before the child widgets go. When
    // the focus leaves the program the new widget is null, the cast gives null and both keys go
    // off.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Only a list itself: the editor of one of its rows is a text box.
        const bool onList = qobject_cast<QAbstractItemView*>(now) && mdiArea->isAncestorOf(now) &&
                            kEditedLists.contains(now->objectName());
        editKey_->setEnabled(onList);
        deleteKey_->setEnabled(onList);
    });
}

QWidget* frmMain::BuildPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("fraRight"));
    // Sizes are multiples of the font's line height, so the panel grows with the font: at 18
    // pixels it is 16 * 18 = 288 wide.
    const int em = fontMetrics().height();
    panel->setFixedWidth(em * 16);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    // Quick add, first in the panel: a reminder from one line of plain Chinese.
    auto* quickAdd = new QuickAddBox(panel);
    // No window is exempt, because the box is not one of the children and has refreshed none of
    // them.
    connect(quickAdd, &QuickAddBox::Saved, this, [this] { ReloadAffairs(nullptr); });
    layout->addWidget(quickAdd);

    // The calendar steps.
    auto* steps = new QHBoxLayout;
    steps->setSpacing(1);
    struct StepButton {
        const char* caption;
        const char* name;
        const char* tip;
        int step; // a DateStep, or -1 for today
    };
    // The value -1 for today relies on every DateStep being zero or more, since Step takes any
    // negative number as today.
    const StepButton buttons[] = {
        {"<<", "cmdMonthBack", "上月", int(DateStep::MonthBack)},
        {"<", "cmdWeekBack", "上周", int(DateStep::WeekBack)},
        {"<", "cmdDayBack", "前一天", int(DateStep::DayBack)},
        {"今天", "cmdToday", "", -1},
        {">", "cmdDayForward", "后一天", int(DateStep::DayForward)},
        {">", "cmdWeekForward", "下周", int(DateStep::WeekForward)},
        {">>", "cmdMonthForward", "下月", int(DateStep::MonthForward)},
    };
    QWidget* previous = nullptr;
    for (const StepButton& entry : buttons) {
        QPushButton* button = SmallButton(QString::fromUtf8(entry.caption), QString::fromLatin1(entry.name),
                                          QString::fromUtf8(entry.tip), panel);
        // Copied so that the click handler does not refer to the table, which is gone once the
        // panel is built.
        const int step = entry.step;
        connect(button, &QPushButton::clicked, this, [this, step] { Step(step); });
        steps->addWidget(button, button->text() == QStringLiteral("今天") ? 2 : 1);
        // The first button follows the quick add line, and each later one follows the button
        // before it. The chain goes on below from the last button, kept in previous.
        setTabOrder(previous ? previous : static_cast<QWidget*>(quickAdd->Line()), button);
        previous = button;
    }
    layout->addLayout(steps);

    dtpDate = new QDateEdit(panel);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setAccessibleName(QStringLiteral("日期"));
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDate->setCalendarPopup(true);
    // Only a day picked by the user refreshes the child from here; while SetDate changes the day
    // the flag is up, and its caller decides about refreshing.
    connect(dtpDate, &QDateEdit::dateChanged, this, [this] {
        if (!dateBySteps_)
            RefreshChild();
    });
    layout->addWidget(dtpDate);
    // The picked day in the Chinese calendar; nothing for a day outside 1900 to 2100.
    auto* lblLunar = new QLabel(panel);
    lblLunar->setObjectName(QStringLiteral("lblLunar"));
    lblLunar->setAlignment(Qt::AlignCenter);
    const auto showLunar = [lblLunar](const QDate& day) {
        const std::optional<LunarDate> lunar = LunarDateOf(day);
        lblLunar->setText(lunar ? LunarDateText(*lunar) : QString());
    };
    // Not held back by dateBySteps_, so the label follows the steps as well as the user's own
    // picks.
    connect(dtpDate, &QDateEdit::dateChanged, lblLunar, showLunar);
    // The signal comes only on a change, so the starting day has to be shown by hand.
    showLunar(dtpDate->date());
    layout->addWidget(lblLunar);

    // The photo with its two buttons and the memo button.
    imgThisPhoto = new QLabel(panel);
    imgThisPhoto->setObjectName(QStringLiteral("imgThisPhoto"));
    imgThisPhoto->setAccessibleName(QStringLiteral("照片"));
    imgThisPhoto->setFrameShape(QFrame::StyledPanel);
    imgThisPhoto->setAlignment(Qt::AlignCenter);
    imgThisPhoto->setFixedSize(em * 16 - 2, em * 9);
    layout->addWidget(imgThisPhoto);
    auto* photoButtons = new QHBoxLayout;
    cmdSelectPhoto = new QPushButton(panel);
    cmdSelectPhoto->setObjectName(QStringLiteral("cmdSelectPhoto"));
    cmdSelectPhoto->setToolTip(QStringLiteral("选择图像"));
    cmdSelectPhoto->setAccessibleName(QStringLiteral("选择图像"));
    cmdSelectPhoto->setIcon(DesktopIcon(QStringLiteral("document-open"), OwnPicture(QStringLiteral("Open"))));
    connect(cmdSelectPhoto, &QPushButton::clicked, this, [this] { SelectPhoto(); });
    cmdDeletePhoto = new QPushButton(panel);
    cmdDeletePhoto->setObjectName(QStringLiteral("cmdDeletePhoto"));
    cmdDeletePhoto->setToolTip(QStringLiteral("删除图像"));
    cmdDeletePhoto->setAccessibleName(QStringLiteral("删除图像"));
    cmdDeletePhoto->setIcon(DesktopIcon(QStringLiteral("edit-delete"), OwnPicture(QStringLiteral("Del"))));
    connect(cmdDeletePhoto, &QPushButton::clicked, this, [this] { DeletePhoto(); });
    photoButtons->addWidget(cmdSelectPhoto);
    photoButtons->addWidget(cmdDeletePhoto);
    photoButtons->addStretch(1);
    // May come back null. The panel then has no memo button, and the tab order below goes straight
    // from the photo buttons to the to-do list.
    cmdMemo = ControlHost::CreateCommandButton(QStringLiteral("备忘"), panel);
    if (cmdMemo) {
        cmdMemo->setObjectName(QStringLiteral("cmdMemo"));
        cmdMemo->setAccessibleName(QStringLiteral("备忘"));
        cmdMemo->setFixedSize(em * 5, em * 2);
        cmdMemo->setFocusPolicy(Qt::StrongFocus);
        ControlHost::ConnectEvent(cmdMemo, "Click", this, [] { frmMemo::ShowMemo(); });
        photoButtons->addWidget(cmdMemo);
    }
    layout->addLayout(photoButtons);

    lvwToDo = new ToDoList(panel);
    // Height left over is shared three to two between this list and the help text.
    layout->addWidget(lvwToDo, 3);

    // The help panel.
    auto* lblHelp = new QLabel(QStringLiteral("帮助"), panel);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    layout->addWidget(lblHelp);
    imgTitle = new QLabel(panel);
    imgTitle->setObjectName(QStringLiteral("imgTitle"));
    imgTitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(imgTitle);
    txtHelp = new QPlainTextEdit(panel);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    txtHelp->setAccessibleName(QStringLiteral("帮助"));
    txtHelp->setReadOnly(true);
    txtHelp->setMinimumHeight(em * 5);
    lblHelp->setBuddy(txtHelp);
    layout->addWidget(txtHelp, 2);

    // Qt chains these pairwise, so each call starts from the widget the previous one ended with; a
    // gap would break the order from top to bottom.
    setTabOrder(previous, dtpDate);
    setTabOrder(dtpDate, cmdSelectPhoto);
    setTabOrder(cmdSelectPhoto, cmdDeletePhoto);
    if (cmdMemo) {
        setTabOrder(cmdDeletePhoto, cmdMemo);
        setTabOrder(cmdMemo, lvwToDo);
    } else {
        setTabOrder(cmdDeletePhoto, lvwToDo);
    }
    setTabOrder(lvwToDo, txtHelp);
    return panel;
}

// Each step on its own: one that fails leaves the others to run.
void frmMain::LoadWindow() {
    LoadToolbarImages();
    LoadHelpPicture();
    setWindowTitle(QStringLiteral("Quillon ") + QStringLiteral(QUILLON_VERSION));
    txtHelp->setPlainText(MainHelpText());
    // Sets day and time together without refreshing a child. CurrentDate has a time of day to work
    // with from here on.
    SetDate(Now());
    lvwToDo->FitColumn();
    LoadPhoto();
    if (MemoOpensAtLoad(ReadIni(QStringLiteral("MyRemind"))))
        frmMemo::ShowMemo();
    // Until this has run SaveToDo writes nothing, so a window closed early cannot replace the
    // stored notes with an empty list.
    LoadToDo();
}

bool frmMain::LoadToolbarImages() {
    SetToolbarImages(tbrThis, ToolbarImages());
    return true;
}

bool frmMain::LoadHelpPicture() {
    ProvideHelpPicture();
    QImageReader reader(HelpPicturePath());
    // The user may put any picture under this name, so the format is taken from the content and
    // not from the extension.
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    // A parent that has no width yet gives no limit, and the picture keeps its own size.
    const int width =
        imgTitle->parentWidget()->width() > 0 ? imgTitle->parentWidget()->width() : picture.width();
    // Only shrinks: in a panel 288 wide, a 600 by 300 picture becomes 288 by 144, while one 200
    // wide stays as it is.
    imgTitle->setPixmap(QPixmap::fromImage(
        picture.width() > width ? picture.scaledToWidth(width, Qt::SmoothTransformation) : picture));
    return true;
}

// A missing or unreadable file leaves the photo box as it was and counts as nothing loaded,
// without a message.
bool frmMain::LoadPhoto() {
    if (!QFileInfo::exists(PhotoFilePath()))
        return false;
    // The file keeps its .jpg name whatever its picture format: read it by its content.
    QImageReader reader(PhotoFilePath());
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    ShowPhoto(QPixmap::fromImage(picture));
    return true;
}

void frmMain::ShowMe() {
    ShowWindow();
    ::ShowDefaultWindow();
}

void frmMain::ShowWindow() {
    // Takes away the minimised state and adds the maximised one. Showing alone would leave a
    // minimised window minimised, and a visible one behind others, hence the raise and activation
    // below.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
    raise();
    activateWindow();
}

// The flag must be up before close() is called, because closeEvent reads it; without it a desktop
// with no tray would only minimise the window.
void frmMain::QuitClose() {
    quitting_ = true;
    close();
}

// The date box knows only the day; the time is the one last given to SetDate. If the window loaded
// at 09:30 and the user picks another day, the result is that day at 09:30.
QDateTime frmMain::CurrentDate() const {
    return QDateTime(dtpDate->date(), timeOfDay_);
}

void frmMain::SetHelpText(const QString& text) {
    txtHelp->setPlainText(text);
}

void frmMain::SaveToDo() {
    lvwToDo->SaveToDo();
}

void frmMain::LoadToDo() {
    lvwToDo->LoadToDo();
}

// Clears the selected to-do row; the toolbar's delete goes through OnDel to the active child
// instead.
void frmMain::Delete() {
    lvwToDo->Delete();
}

// Reloads from the stores, so to-do texts not saved before this call are lost.
void frmMain::ReloadData() {
    LoadToDo();
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        // The interface is not part of QWidget, so it is asked for at run time; a window without
        // it is passed over.
        if (auto* child = dynamic_cast<IChildWindow*>(sub->widget()))
            child->LoadData();
    }
}

// ---- Where the child windows, the editors and the settings dialog plug in ----

void frmMain::OpenMyAffairs(const QDateTime& date) {
    ShowChild<frmDayRemind>(kMyAffairs, date);
}

void frmMain::OpenScheduleGrid(const QDateTime& date) {
    ShowChild<frmDayView>(kScheduleGrid, date);
}

void frmMain::OpenContacts() {
    ShowChild<frmNetworkingList>(kContacts, QDateTime());
}

void frmMain::OpenReminderEditor(const QDateTime& moment, qint16 kind) {
    // Modal: a fresh editor each time serves the shared one as well, since only one can be open.
    frmAdd editor(this);
    editor.ShowMe(moment, kind);
    // Reached once the editor is closed. Its outcome is not asked for, so the windows reload after
    // a cancelled edit too.
    ReloadAffairs(nullptr);
}

void frmMain::OpenTaskEditor(const QDateTime& moment, qint16 kind) {
    // Modal, like the reminder editor: a fresh one each time serves as the shared one.
    frmTaskEdit editor(this);
    editor.ShowMe(moment, kind);
    ReloadAffairs(nullptr);
}

// Refreshes the two windows that show tasks and reminders, leaving out the one given, which has
// already updated itself. Null leaves out none.
void frmMain::ReloadAffairs(const IChildWindow* except) {
    for (const QString& name : {kMyAffairs, kScheduleGrid}) {
        // A window that is not open gives null here and is skipped; nothing is opened just to
        // reload it.
        auto* child = dynamic_cast<IChildWindow*>(FindChild(name));
        if (child && child != except)
            child->LoadData();
    }
}

void frmMain::OpenSettings() {
    ShowSetupWindow();
}

// ---- The children ----

QMdiSubWindow* frmMain::AddChild(QWidget* child) {
    QMdiSubWindow* sub = nullptr;
    for (QMdiSubWindow* existing : mdiArea->subWindowList()) {
        if (existing->widget() == child)
            sub = existing;
    }
    if (!sub) {
        // A child fills the document area: it has a close box, but nothing to minimise it to or to maximise.
        // Without the customising hint a sub-window shows every box whatever the other hints say.
        sub = mdiArea->addSubWindow(child, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        // Closing the sub-window frees it together with the child, so FindChild no longer finds it
        // and the next opening starts with a new one.
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    sub->showMaximized();
    mdiArea->setActiveSubWindow(sub);
    return sub;
}

QWidget* frmMain::FindChild(const QString& name) const {
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        // A sub-window can be without a widget, so that is checked before its name is read.
        if (sub->widget() && SameName(sub->widget()->objectName(), name))
            return sub->widget();
    }
    return nullptr;
}

// Null both when no child is open and when the active one does not offer the interface; callers
// have to check.
IChildWindow* frmMain::ActiveChild() const {
    QMdiSubWindow* sub = mdiArea->activeSubWindow();
    return sub ? dynamic_cast<IChildWindow*>(sub->widget()) : nullptr;
}

// Empty when no child is active, which matches none of the names it is compared with.
QString frmMain::ActiveChildName() const {
    QMdiSubWindow* sub = mdiArea->activeSubWindow();
    return sub && sub->widget() ? sub->widget()->objectName() : QString();
}

void frmMain::RefreshChild() {
    IChildWindow* child = ActiveChild();
    if (!child)
        return;
    const QString name = ActiveChildName();
    // Contacts do not depend on the date, so a change of day leaves that window untouched.
    if (SameName(name, kMyAffairs) || SameName(name, kScheduleGrid))
        child->ShowMe(CurrentDate());
}

// ---- The date ----

void frmMain::SetDate(const QDateTime& date) {
    dateBySteps_ = true;
    timeOfDay_ = date.time();
    dtpDate->setDate(date.date());
    dateBySteps_ = false;
}

void frmMain::Step(int step) {
    // Today takes the clock's time along with the day; the other steps start from the date shown
    // and the time kept.
    SetDate(step < 0 ? Now() : StepDate(CurrentDate(), DateStep(step)));
    // SetDate has silenced the signal, so the refresh is asked for here. It therefore happens
    // exactly once per click, even when today was already shown and the day did not change.
    RefreshChild();
}

// ---- The toolbar ----

void frmMain::OnNew() {
    // An active child that can edit decides what "new" means, such as a contact in the contacts
    // window. With none, a reminder is started at the chosen day.
    IChildWindow* child = ActiveChild();
    if (child && child->IsCanEdit()) {
        child->AddNew();
        // The child shows what it added itself; the other open windows show it too.
        ReloadAffairs(child);
    } else {
        OpenReminderEditor(CurrentDate(), 0);
    }
}

void frmMain::OnUpdate() {
    IChildWindow* child = ActiveChild();
    const QString name = ActiveChildName();
    // Goes by name and not by IsCanEdit, so the command and the Enter key reach only the affairs
    // and contacts windows.
    if (child && (SameName(name, kMyAffairs) || SameName(name, kContacts)))
        child->Edit();
}

void frmMain::OnDel() {
    // Asks nothing itself; whether anything is selected or confirmed is up to the child.
    if (IChildWindow* child = ActiveChild(); child && child->IsCanEdit())
        child->Delete();
}

void frmMain::OnRefresh() {
    if (IChildWindow* child = ActiveChild(); child && child->IsCanEdit())
        child->LoadData();
}

void frmMain::OnNewTask() {
    // The present moment cut to whole minutes, as a year task.
    const QDateTime now = Now();
    // At 14:37:52 the editor opens with 14:37:00.
    OpenTaskEditor(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())), 0);
}

void frmMain::OnNewRemind() {
    // An invalid moment is passed on purpose here, unlike in OnNew, which hands over the date
    // shown in the panel.
    OpenReminderEditor(QDateTime(), 0);
}

void frmMain::OnAbout() {
    // Reuses the tray menu's own entry, so both places show the same thing; without a tray menu
    // nothing happens.
    if (TrayMenu* menu = TrayMenu::Current())
        menu->About()->trigger();
}

void frmMain::OnClose() {
    // Without a tray nothing would bring a hidden window back.
    if (TrayAvailable())
        hide();
    else
        showMinimized();
}

// ---- The photo ----

void frmMain::SelectPhoto() {
    if (!Service<IFileDialog>::IsSet())
        return;
    const QString path =
        GetOpenFile(Service<IFileDialog>::Get(),
                    QStringLiteral("图像文件 (*.jpg *.jpeg *.png *.bmp *.gif);;所有文件 (*)"), photoPath_);
    photoPath_ = path;
    // Nothing was picked: the photo and its file stay as they are.
    if (path.isEmpty())
        return;
    // Decoded before anything is written, so a file that is no picture leaves the stored photo
    // untouched.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        MsgBox(QStringLiteral("无法读取图像文件“%1”：%2")
                   .arg(QDir::toNativeSeparators(path), reader.errorString()),
               IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
        return;
    }
    // Encoded in memory first, so that an encoding failure shows before the file is opened and the
    // number of bytes written can be checked.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSaveFile file(PhotoFilePath());
    // The steps run from left to right and stop at the first that fails; the old photo is replaced
    // only by the commit at the end. The format is BMP whatever was picked, which is why LoadPhoto
    // goes by content and not by name.
    if (!picture.save(&buffer, "BMP") || !QDir().mkpath(DataFolder()) || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        MsgBox(QStringLiteral("无法保存图像到“%1”：%2")
                   .arg(QDir::toNativeSeparators(PhotoFilePath()), file.errorString()),
               IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
    }
    // Also reached after a failed save: the picture is then shown in this window but will not be
    // there at the next load.
    ShowPhoto(QPixmap::fromImage(picture));
}

// The null picture empties the box. Removing a file that does not exist merely fails, so this
// works without a stored photo too.
void frmMain::DeletePhoto() {
    ShowPhoto(QPixmap());
    photoPath_.clear();
    QFile::remove(PhotoFilePath());
}

void frmMain::ShowPhoto(const QPixmap& picture) {
    // The full-size picture is kept; only the label gets a scaled copy.
    photo_ = picture;
    if (photo_.isNull()) {
        imgThisPhoto->clear();
        return;
    }
    // The tighter side decides: in an area of 286 by 160, an 800 by 400 picture becomes 286 by
    // 143. Small pictures are enlarged in the same way.
    imgThisPhoto->setPixmap(
        photo_.scaled(imgThisPhoto->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// ---- Window events ----

void frmMain::closeEvent(QCloseEvent* event) {
    // Comes before any decision, so the list is saved even when the window is only minimised.
    SaveToDo();
    if (!quitting_ && !TrayAvailable()) {
        // Without a tray a closed main window could not be brought back.
        event->ignore();
        showMinimized();
        return;
    }
    // Reached when quitting, or when a tray exists. The children are closed first, while the main
    // window is still whole; the accepted close then frees the window itself.
    mdiArea->closeAllSubWindows();
    event->accept();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FitPanel();
    // The list's only column does not stretch by itself, so each new size needs this call.
    lvwToDo->FitColumn();
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Measured again on showing, because sizes taken before that need not be the final ones.
    FitPanel();
    lvwToDo->FitColumn();
}

void frmMain::FitPanel() {
    // The scroll bar gets room beside the panel while it is there, so nothing of the panel is cut off. Laid
    // out at once: the document area's width is what the next click finds.
    QWidget* panel = scrRight->widget();
    // Compares the least height the panel can do with against the height it has, which tells
    // whether a scroll bar is needed.
    const bool scrolls = panel->minimumSizeHint().height() > scrRight->height();
    // With a panel of 288 and a bar of 14 the area becomes 302 wide, and it returns to 288 once
    // everything fits.
    const int width = panel->width() + (scrolls ? scrRight->verticalScrollBar()->sizeHint().width() : 0);
    // Most size changes leave the width alone; stopping here spares them another layout pass.
    if (scrRight->width() == width)
        return;
    scrRight->setFixedWidth(width);
    centralWidget()->layout()->activate();
}
