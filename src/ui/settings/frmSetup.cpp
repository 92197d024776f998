/*
 * Shows the stored preferences in a tabbed window and writes them back when OK is pressed. The
 * constructor builds the pages first and then calls LoadSettings, which fills their controls.
 * Holiday edits change only holidays_, the working copy from which FillHolidayList redraws the
 * list. cmdOK_Click checks the inputs, then writes settings, globals, holidays, the sync page and
 * the auto-run entry in that order; the official-day controls bypass it. Closing runs done, which
 * frees the dialog, and ShowSetupWindow learns of that through its QPointer and makes a new one
 * next time.
 */
#include "settings/frmSetup.h"

#include "app/mdMain.h"
#include "services/Clock.h"
#include "services/FileDialog.h"
#include "services/MessageBox.h"
#include "settings/StartupChecks.h"
#include "settings/SyncPage.h"
#include "settings/frmBackup.h"
#include "store/OfficialDays.h"
#include "store/Setup.h"
#include "store/StoredText.h"
#include "widgets/BuddyLabel.h"
#include "widgets/DialogKeys.h"
#include "widgets/StyledButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The stored form of a tick box. LoadSettings turns the text back into a number when it reads the
// setting.
QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QCheckBox* MakeCheck(const QString& text, const QString& name, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QLabel* MakePicture(const QString& resource, QWidget* parent) {
    auto* picture = new QLabel(parent);
    picture->setPixmap(QPixmap(resource));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return picture;
}

// An hour box: only its arrows, the arrow keys and the wheel change it, one hour at a time.
QSpinBox* MakeHourBox(const QString& name, int minimum, int maximum, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setSingleStep(1);
    box->setWrapping(false);
    // QSpinBox keeps its editor protected, so it is fetched as a child widget. Read-only stops
    // typing, while stepping still works.
    if (auto* edit = box->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    box->setMinimumWidth(64);
    return box;
}

QLineEdit* MakePasswordBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return box;
}

// The values are column numbers of lvwDay, so their order must match the header labels given in
// BuildHolidayPage.
enum HolidayColumn { ColumnName, ColumnDate, ColumnDays };
} // namespace

frmSetup::frmSetup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("设置"));
    setModal(false);

    tabSetup = new QTabWidget(this);
    tabSetup->setObjectName(QStringLiteral("tabSetup"));
    // The order of the tabs matters: cmdOK_Click brings up pages 0 and 1 by number, and
    // ReadHolidayInputs page 2. A tab inserted before these needs the numbers changed there. The
    // sync page is found by its pointer instead.
    tabSetup->addTab(BuildGeneralPage(), QStringLiteral(" 常规 "));
    tabSetup->addTab(BuildRemindPage(), QStringLiteral(" 提醒 "));
    tabSetup->addTab(BuildHolidayPage(), QStringLiteral(" 节日 "));
    syncPage_ = new SyncPage(this);
    tabSetup->addTab(syncPage_, QStringLiteral(" 同步 "));

    cmdOK =
        MakeStyledButton(QStringLiteral("确定"), QStringLiteral("cmdOK"), this, [this] { cmdOK_Click(); });
    cmdCancel = MakeStyledButton(QStringLiteral("取消"), QStringLiteral("cmdCancel"), this,
                                 [this] { cmdCancel_Click(); });
    cmdDefault = MakeStyledButton(QStringLiteral("默认值"), QStringLiteral("cmdDefault"), this,
                                  [this] { cmdDefault_Click(); });
    auto* keys = new DialogKeys(
        this, [this] { cmdOK_Click(); }, [this] { cmdCancel_Click(); });
    // Enter in the holiday name box gets its own action, AddHoliday. The box is made by
    // BuildHolidayPage, so this has to come after the pages are built.
    keys->OnEnter(txtDayName, [this] { AddHoliday(); });
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 24, 0, 0);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addSpacing(12);
    buttons->addWidget(cmdDefault);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tabSetup, 1);
    layout->addLayout(buttons);

    // Writes into controls of the general, reminder and holiday pages, so those must exist by now.
    LoadSettings();
    adjustSize();
    // The window is at least 600 by 400 and grows when its contents ask for more; the user cannot
    // resize it.
    setFixedSize(sizeHint().expandedTo(QSize(600, 400)));
}

QWidget* frmSetup::BuildGeneralPage() {
    auto* page = new QWidget;
    chkAutoRun = MakeCheck(QStringLiteral("开机自动运行"), QStringLiteral("chkAutoRun"), page);
    chkMin = MakeCheck(QStringLiteral("启动时最小化"), QStringLiteral("chkMin"), page);
    cboTopShow = new QComboBox(page);
    cboTopShow->setObjectName(QStringLiteral("cboTopShow"));
    // The position in this list is the number stored as TopShow, 0 to 3, and cmdDefault_Click
    // picks 1. Reordering the entries would change what already stored numbers mean; a new one
    // belongs at the end.
    cboTopShow->addItems({QStringLiteral("无"), QStringLiteral("当前事务"), QStringLiteral("今日日程"),
                          QStringLiteral("过期事务")});
    QLabel* topShowLabel = BuddyLabel(QStringLiteral("默认显示窗口:"), cboTopShow, page);

    auto* frame = new QGroupBox(QStringLiteral("安全设置"), page);
    frame->setObjectName(QStringLiteral("fraSafe"));
    chkCloseAuto = MakeCheck(QStringLiteral("手工执行关机或重启"), QStringLiteral("chkCloseAuto"), frame);
    auto* explanation = new QLabel(
        QStringLiteral(
            "    选择“手工执行”后，在执行关机或重启电脑时，需要您手工按“执行”按钮方能关机或重启电脑。"),
        frame);
    explanation->setObjectName(QStringLiteral("lblCloseAuto"));
    explanation->setWordWrap(true);
    auto* line = new QFrame(frame);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    chkPw = MakeCheck(QStringLiteral("启动时输入密码"), QStringLiteral("chkPw"), frame);
    txtPw1 = MakePasswordBox(QStringLiteral("txtPw1"), frame);
    txtPW2 = MakePasswordBox(QStringLiteral("txtPW2"), frame);
    auto* passwords = new QGridLayout;
    passwords->addWidget(BuddyLabel(QStringLiteral("密码输入"), txtPw1, frame), 0, 0);
    passwords->addWidget(txtPw1, 0, 1);
    passwords->addWidget(BuddyLabel(QStringLiteral("重复输入"), txtPW2, frame), 1, 0);
    passwords->addWidget(txtPW2, 1, 1);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(chkCloseAuto);
    frameLayout->addWidget(explanation);
    frameLayout->addWidget(line);
    frameLayout->addWidget(chkPw);
    frameLayout->addLayout(passwords);

    auto* topShow = new QHBoxLayout;
    topShow->addWidget(topShowLabel);
    topShow->addWidget(cboTopShow);
    topShow->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(chkAutoRun);
    left->addWidget(chkMin);
    left->addLayout(topShow);
    left->addWidget(frame);
    cmdBackup = new QPushButton(QStringLiteral("备份与恢复..."), page);
    cmdBackup->setObjectName(QStringLiteral("cmdBackup"));
    // The backup dialog lives on the stack and exec blocks until it closes, so its callback cannot
    // outlive it. Reloading after a restore matters because this window still holds the earlier
    // values: OK would otherwise write them over the restored ones. Unsaved edits in the controls
    // that LoadSettings fills are replaced.
    connect(cmdBackup, &QPushButton::clicked, this, [this] {
        frmBackup backups(this);
        // A restore brings back the settings of that day as well.
        backups.restored = [this] { LoadSettings(); };
        backups.exec();
    });
    auto* backupRow = new QHBoxLayout;
    backupRow->addWidget(cmdBackup);
    backupRow->addStretch(1);
    left->addLayout(backupRow);
    left->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addWidget(MakePicture(QStringLiteral(":/setup_general.png"), page));
    return page;
}

QWidget* frmSetup::BuildRemindPage() {
    auto* page = new QWidget;
    chkUpForm = MakeCheck(QStringLiteral("将提醒窗口显示在最上层"), QStringLiteral("chkUpForm"), page);
    chkShowNoRemind =
        MakeCheck(QStringLiteral("启动时显示遗忘事务"), QStringLiteral("chkShowNoRemind"), page);
    chkNotify = MakeCheck(QStringLiteral("同时显示桌面通知"), QStringLiteral("chkNotify"), page);
    chkBeepTime = MakeCheck(QStringLiteral("启用整点报时"), QStringLiteral("chkBeepTime"), page);
    // The start can be 0 to 23 and the end 1 to 24, so 24 can stand for the end of the day. The
    // ranges overlap: 20 and 9 each fit their box, and only cmdOK_Click refuses the pair.
    txtTimeMin = MakeHourBox(QStringLiteral("txtTimeMin"), 0, 23, page);
    txtTimeMax = MakeHourBox(QStringLiteral("txtTimeMax"), 1, 24, page);
    auto* hours = new QGridLayout;
    hours->addWidget(new QLabel(QStringLiteral("报时起止时间"), page), 0, 0, 1, 3);
    hours->addWidget(BuddyLabel(QStringLiteral("开始时间"), txtTimeMin, page), 1, 0);
    hours->addWidget(txtTimeMin, 1, 1);
    hours->addWidget(BuddyLabel(QStringLiteral("结束时间"), txtTimeMax, page), 2, 0);
    hours->addWidget(txtTimeMax, 2, 1);
    hours->setColumnStretch(2, 1);
    hours->setContentsMargins(20, 0, 0, 0);

    auto* left = new QVBoxLayout;
    left->addWidget(chkUpForm);
    left->addWidget(chkShowNoRemind);
    left->addWidget(chkNotify);
    left->addWidget(chkBeepTime);
    left->addLayout(hours);
    left->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addWidget(MakePicture(QStringLiteral(":/setup_remind.png"), page));
    return page;
}

QWidget* frmSetup::BuildHolidayPage() {
    auto* page = new QWidget;
    lvwDay = new QTreeWidget(page);
    lvwDay->setObjectName(QStringLiteral("lvwDay"));
    lvwDay->setAccessibleName(QStringLiteral("节日"));
    // The list is flat. Each row is a top-level item, so its index there is also its index in
    // holidays_.
    lvwDay->setRootIsDecorated(false);
    lvwDay->setHeaderLabels(
        {QStringLiteral("节日名称"), QStringLiteral("日期"), QStringLiteral("提前提醒(天)")});
    lvwDay->header()->setSectionResizeMode(ColumnName, QHeaderView::Stretch);
    lvwDay->header()->setSectionResizeMode(ColumnDate, QHeaderView::ResizeToContents);
    lvwDay->header()->setSectionResizeMode(ColumnDays, QHeaderView::ResizeToContents);
    lvwDay->header()->setStretchLastSection(false);
    // Moving to another row copies that holiday into the inputs below, replacing what was typed
    // there. FillHolidayList blocks this signal while it rebuilds the rows.
    connect(lvwDay, &QTreeWidget::currentItemChanged, this, [this] { ShowHolidayInputs(); });

    txtDayName = new QLineEdit(page);
    txtDayName->setObjectName(QStringLiteral("txtDayName"));
    cboCalendar = new QComboBox(page);
    cboCalendar->setObjectName(QStringLiteral("cboCalendar"));
    cboCalendar->addItems({QStringLiteral("公历"), QStringLiteral("农历")});
    cboCalendar->setAccessibleName(QStringLiteral("历法"));
    txtMonth = new QSpinBox(page);
    txtMonth->setObjectName(QStringLiteral("txtMonth"));
    txtMonth->setRange(1, 12);
    txtMonth->setSuffix(QStringLiteral("月"));
    txtMonth->setAccessibleName(QStringLiteral("月"));
    txtDay = new QSpinBox(page);
    txtDay->setObjectName(QStringLiteral("txtDay"));
    txtDay->setRange(1, 31);
    txtDay->setSuffix(QStringLiteral("日"));
    txtDay->setAccessibleName(QStringLiteral("日"));
    chkLeap = MakeCheck(QStringLiteral("闰月"), QStringLiteral("chkLeap"), page);
    txtRemindDays = new QSpinBox(page);
    txtRemindDays->setObjectName(QStringLiteral("txtRemindDays"));
    txtRemindDays->setRange(0, kMaxRemindDays);
    // The starting value for a new holiday; it holds until a selected row fills the inputs.
    txtRemindDays->setValue(3);
    // Both the calendar and the month decide how many days can be chosen. The handlers also touch
    // txtDay and chkLeap, so they are connected only once those exist.
    connect(cboCalendar, &QComboBox::currentIndexChanged, this, [this] { LimitHolidayDay(); });
    connect(txtMonth, &QSpinBox::valueChanged, this, [this] { LimitHolidayDay(); });
    // No signal has reached the handlers yet, so the first limits are set by hand; this also turns
    // the leap box off for the solar calendar.
    LimitHolidayDay();

    auto* add = new QPushButton(QStringLiteral("添加(&A)"), page);
    add->setObjectName(QStringLiteral("cmdAddDay"));
    auto* change = new QPushButton(QStringLiteral("修改(&E)"), page);
    change->setObjectName(QStringLiteral("cmdEditDay"));
    auto* remove = new QPushButton(QStringLiteral("删除(&D)"), page);
    remove->setObjectName(QStringLiteral("cmdDeleteDay"));
    // Push buttons in a QDialog are auto-default, which lets Enter press them. Turning that off
    // leaves Enter to DialogKeys.
    for (QPushButton* button : {add, change, remove})
        button->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { AddHoliday(); });
    connect(change, &QPushButton::clicked, this, [this] { ChangeHoliday(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteHoliday(); });

    auto* date = new QHBoxLayout;
    date->addWidget(cboCalendar);
    date->addWidget(txtMonth);
    date->addWidget(txtDay);
    date->addWidget(chkLeap);
    date->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow(BuddyLabel(QStringLiteral("节日名称:"), txtDayName, page), txtDayName);
    form->addRow(BuddyLabel(QStringLiteral("日期:"), cboCalendar, page), date);
    auto* advance = new QHBoxLayout;
    advance->addWidget(txtRemindDays);
    advance->addStretch(1);
    form->addRow(BuddyLabel(QStringLiteral("提前提醒(天):"), txtRemindDays, page), advance);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(add);
    actions->addWidget(change);
    actions->addWidget(remove);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lvwDay, 1);
    layout->addLayout(form);
    layout->addLayout(actions);
    // Being a child of this page, the box is disabled along with it when LoadSettings cannot read
    // the holidays.
    layout->addWidget(BuildOfficialDayBox(page));
    return page;
}

QWidget* frmSetup::BuildOfficialDayBox(QWidget* page) {
    auto* box = new QGroupBox(QStringLiteral("法定节假日与调休"), page);
    box->setObjectName(QStringLiteral("fraOfficialDay"));
    lblOfficialYears = new QLabel(box);
    lblOfficialYears->setObjectName(QStringLiteral("lblOfficialYears"));
    lblOfficialYears->setWordWrap(true);
    dtpOfficialDay = new QDateEdit(box);
    dtpOfficialDay->setObjectName(QStringLiteral("dtpOfficialDay"));
    dtpOfficialDay->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
    dtpOfficialDay->setCalendarPopup(true);
    // Set before dateChanged is connected, so ShowOfficialDay does not run while the other
    // controls are still missing.
    dtpOfficialDay->setDate(Now().date());
    cboOfficialKind = new QComboBox(box);
    cboOfficialKind->setObjectName(QStringLiteral("cboOfficialKind"));
    // Position 0 is a day off and 1 a working day. ShowOfficialDay and SetOfficialDayByHand both
    // convert by position, so this order must stay.
    cboOfficialKind->addItems({QStringLiteral("休（放假）"), QStringLiteral("班（调休上班）")});
    txtOfficialName = new QLineEdit(box);
    txtOfficialName->setObjectName(QStringLiteral("txtOfficialName"));
    txtOfficialName->setPlaceholderText(QStringLiteral("春节"));
    auto* set = new QPushButton(QStringLiteral("设置此日(&S)"), box);
    set->setObjectName(QStringLiteral("cmdSetOfficialDay"));
    auto* clear = new QPushButton(QStringLiteral("清除此日(&C)"), box);
    clear->setObjectName(QStringLiteral("cmdClearOfficialDay"));
    auto* import = new QPushButton(QStringLiteral("导入(&I)..."), box);
    import->setObjectName(QStringLiteral("cmdImportOfficialDays"));
    for (QPushButton* button : {set, clear, import})
        button->setAutoDefault(false);
    connect(dtpOfficialDay, &QDateEdit::dateChanged, this, [this] { ShowOfficialDay(); });
    connect(set, &QPushButton::clicked, this, [this] { SetOfficialDayByHand(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearOfficialDay(); });
    connect(import, &QPushButton::clicked, this, [this] { ImportOfficialDayFile(); });

    auto* grid = new QGridLayout(box);
    grid->addWidget(lblOfficialYears, 0, 0, 1, 6);
    grid->addWidget(BuddyLabel(QStringLiteral("安排日期:"), dtpOfficialDay, box), 1, 0);
    grid->addWidget(dtpOfficialDay, 1, 1);
    grid->addWidget(BuddyLabel(QStringLiteral("安排:"), cboOfficialKind, box), 1, 2);
    grid->addWidget(cboOfficialKind, 1, 3);
    grid->addWidget(BuddyLabel(QStringLiteral("名称:"), txtOfficialName, box), 1, 4);
    grid->addWidget(txtOfficialName, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(set);
    buttons->addWidget(clear);
    buttons->addWidget(import);
    grid->addLayout(buttons, 2, 0, 1, 6);
    grid->setColumnStretch(5, 1);
    // The label and the inputs are filled last, when the controls they write to exist. The
    // starting date raised no signal here, so its arrangement is looked up by hand.
    ShowOfficialYears();
    ShowOfficialDay();
    return box;
}

// Rebuilds the label that tells which years have arrangements. It is run again after a successful
// set, clear or import, since each can change the list of years. A failed read puts the error into
// the label instead of opening a message box.
void frmSetup::ShowOfficialYears() {
    QString error;
    const std::optional<QList<int>> years = OfficialYears(&error);
    if (!years) {
        lblOfficialYears->setText(QStringLiteral("放假安排读取失败：") + error);
        return;
    }
    // Runs of years read as spans: "2004–2026 年、2030 年".
    QStringList spans;
    // Each pass takes one run, from i to j. With 2004, 2005, 2006 and 2030, the first pass moves j
    // to 2 and gives "2004–2006 年"; the second starts at 3, finds no neighbour and gives "2030 年".
    // Only a year exactly one higher joins the run, so the list has to ascend for spans to form.
    for (qsizetype i = 0; i < years->size();) {
        qsizetype j = i;
        // The bound is tested first, so at(j + 1) is not called beyond the last year.
        while (j + 1 < years->size() && years->at(j + 1) == years->at(j) + 1)
            ++j;
        spans.append(j == i ? QStringLiteral("%1 年").arg(years->at(i))
                            : QStringLiteral("%1–%2 年").arg(years->at(i)).arg(years->at(j)));
        // j is never below i, so the loop moves on by at least one year and ends.
        i = j + 1;
    }
    lblOfficialYears->setText(spans.isEmpty()
                                  ? QStringLiteral("还没有任何年份的放假安排。")
                                  : QStringLiteral("已有放假安排：") + spans.join(QStringLiteral("、")) +
                                        QStringLiteral("。其他年份可导入 JSON 数据，或逐日设置。"));
}

// Brings the stored arrangement of the chosen date into the inputs. It loads the whole year of
// that date and looks for the day in it.
void frmSetup::ShowOfficialDay() {
    const QDate day = dtpOfficialDay->date();
    const std::optional<QList<OfficialDay>> year = LoadOfficialYear(day.year());
    // A year that cannot be read leaves the inputs as they are, without a message.
    if (!year)
        return;
    for (const OfficialDay& official : *year) {
        if (official.day == day) {
            cboOfficialKind->setCurrentIndex(official.offDay ? 0 : 1);
            txtOfficialName->setText(official.name);
            return;
        }
    }
    // The date has no arrangement. Only the name is cleared; the kind box keeps its last choice.
    txtOfficialName->clear();
}

void frmSetup::SetOfficialDayByHand() {
    QString error;
    // The fields are filled in order: the date, whether it is a day off, and the name without
    // outer spaces.
    const OfficialDay day{dtpOfficialDay->date(), cboOfficialKind->currentIndex() == 0,
                          txtOfficialName->text().trimmed()};
    if (!SetOfficialDay(day, &error)) {
        MsgBox(QStringLiteral("放假安排没有保存成功：") + error, IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Warning);
        // The inputs keep what was typed, so the user can try again.
        return;
    }
    ShowOfficialYears();
}

void frmSetup::ClearOfficialDay() {
    QString error;
    if (!RemoveOfficialDay(dtpOfficialDay->date(), &error)) {
        MsgBox(QStringLiteral("放假安排没有清除成功：") + error, IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Warning);
        return;
    }
    // Cleared only once the removal has succeeded; after a failure the name stays in view.
    txtOfficialName->clear();
    ShowOfficialYears();
}

void frmSetup::ImportOfficialDayFile() {
    const QString path = Service<IFileDialog>::Get().GetOpenFileName(
        QStringLiteral("节假日数据 (*.json);;所有文件 (*)"), QDir::homePath());
    // An empty path means no file was chosen, so the import ends silently.
    if (path.isEmpty())
        return;
    QString error;
    const std::optional<QList<int>> years = ImportOfficialDays(path, &error);
    if (!years) {
        // Here the error text is the whole message, unlike in the set and clear actions, which put
        // a sentence before it.
        MsgBox(error, IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
        return;
    }
    QStringList names;
    for (const int year : *years)
        names.append(QString::number(year));
    // The import may have added years and may also have changed the date now on show, so both the
    // label and the inputs are refreshed before the message appears.
    ShowOfficialYears();
    ShowOfficialDay();
    // The years are joined into one sentence: 2025 and 2026 give "已导入 2025、2026 年的放假安排。".
    MsgBox(QStringLiteral("已导入 %1 年的放假安排。").arg(names.join(QStringLiteral("、"))),
           IMessageBox::Buttons::Ok, IMessageBox::Icon::Information);
}

// Fills the controls from the stores, for a new dialog and again after a restore. On the way it
// also refreshes the globals for the power confirmation and the chime, so a restored value is in
// force without pressing OK. The second argument of GetUserSettingNumber names the fallback: the
// chime is on from 8 to 18, the others are off or 0.
void frmSetup::LoadSettings() {
    // Each step stands alone: a value that cannot be read leaves its control as it is.
    chkAutoRun->setChecked(IsAutoRun());
    chkMin->setChecked(GetUserSettingNumber(QStringLiteral("Min"), QStringLiteral("0")) == 1);
    const qint16 topShow = GetUserSettingNumber(QStringLiteral("TopShow"), QStringLiteral("0"));
    // The box has four entries, so a stored 4 or -1 fails this test and leaves the selection
    // alone.
    if (topShow >= 0 && topShow < cboTopShow->count())
        cboTopShow->setCurrentIndex(topShow);
    gCloseAuto = GetUserSettingNumber(QStringLiteral("CloseAuto"), QStringLiteral("0"));
    chkCloseAuto->setChecked(gCloseAuto == 1);
    gBeepTime = GetUserSettingNumber(QStringLiteral("BeepTime"), QStringLiteral("1"));
    chkBeepTime->setChecked(gBeepTime == 1);
    gBeepStartTime = GetUserSettingNumber(QStringLiteral("BeepStartTime"), QStringLiteral("8"));
    // The spin box limits what it shows to its own range; the global holds the number as read
    // until OK copies the box back.
    txtTimeMin->setValue(gBeepStartTime);
    gBeepEndTime = GetUserSettingNumber(QStringLiteral("BeepEndTime"), QStringLiteral("18"));
    txtTimeMax->setValue(gBeepEndTime);
    chkPw->setChecked(LenientInt16(GetSetup(QStringLiteral("IsSetupPassword"))) == 1);
    // The stored password is not brought into the boxes. Left empty, they tell cmdOK_Click that no
    // new one was given.
    txtPw1->clear();
    txtPW2->clear();
    chkUpForm->setChecked(LenientInt16(GetSetup(QStringLiteral("IsUpForm"))) == 1);
    chkShowNoRemind->setChecked(LenientInt16(GetSetup(QStringLiteral("IsShowNoRemind"))) == 1);
    // On unless turned off: a database from before the setting has no row.
    const QString notify = GetSetup(QStringLiteral("IsNotify"));
    // Unlike the settings tested for exactly 1, this one is off only when the text reads as 0.
    // Empty or blank text counts as on, and so does any other number.
    chkNotify->setChecked(notify.trimmed().isEmpty() || LenientInt16(notify) != 0);

    QString error;
    // A good read replaces the working copy and sets holidaysLoaded_, without which cmdOK_Click
    // does not write the holidays.
    if (std::optional<QList<Holiday>> holidays = LoadHolidays(&error)) {
        holidays_ = std::move(*holidays);
        holidaysLoaded_ = true;
    } else {
        // Saving a list that could not be read would wipe the stored one: the page stays read-only.
        lvwDay->parentWidget()->setEnabled(false);
    }
    // Starts on the first row, or on none when the list is empty.
    FillHolidayList(holidays_.isEmpty() ? -1 : 0);
}

// Centres the window only while it is hidden. When it is already open, it stays where the user
// moved it and just comes to the front.
void frmSetup::ShowMe(const QDateTime&) {
    if (!isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

// For a visible dialog, close leads through reject to done, so the window is freed as well as
// hidden.
void frmSetup::CloseMe() {
    close();
}

// Changes controls only. Nothing is stored and no global moves until cmdOK_Click runs, so Cancel
// still drops the defaults. These values are separate from the fallbacks in LoadSettings: the
// default window becomes entry 1 here, while an unset TopShow reads as 0 there.
void frmSetup::cmdDefault_Click() {
    chkAutoRun->setChecked(true);
    chkShowNoRemind->setChecked(true);
    chkNotify->setChecked(true);
    chkPw->setChecked(false);
    chkMin->setChecked(false);
    cboTopShow->setCurrentIndex(1);
    chkBeepTime->setChecked(true);
    chkCloseAuto->setChecked(false);
    txtTimeMax->setValue(18);
    txtTimeMin->setValue(8);
}

// Runs its checks before its first write, so a refusal leaves this dialog's stored settings as
// they were. From then on nothing is rolled back: each write stands even if a later step fails,
// and pressing OK again repeats them with the current inputs.
void frmSetup::cmdOK_Click() {
    // 1. The two refusals.
    if (txtPw1->text() != txtPW2->text()) {
        // The page comes forward first, so that the box given the focus is in view.
        tabSetup->setCurrentIndex(0);
        txtPw1->setFocus();
        MsgBox(QStringLiteral("您输入密码和确认密码不一样，请重新输入！"), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Warning);
        return;
    }
    // Equal hours pass: 8 to 8 is accepted, 20 to 9 is not.
    if (txtTimeMin->value() > txtTimeMax->value()) {
        MsgBox(QStringLiteral("您设置的报时起始时间或结束时间有问题，请重新设置！"), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Warning);
        tabSetup->setCurrentIndex(1);
        txtTimeMin->setFocus();
        return;
    }
    if (!syncPage_->Check()) {
        // No message is added here; the user is only taken to the page that did not pass.
        tabSetup->setCurrentWidget(syncPage_);
        return;
    }
    // 2 to 7: the per-user settings, and the globals the chime and the countdown read from the next tick.
    SetUserSetting(QStringLiteral("Min"), Flag(chkMin->isChecked()));
    SetUserSetting(QStringLiteral("TopShow"), QString::number(cboTopShow->currentIndex()));
    // The global and the stored text get the same 0 or 1, so the running program and the next
    // start agree.
    gCloseAuto = chkCloseAuto->isChecked() ? 1 : 0;
    SetUserSetting(QStringLiteral("CloseAuto"), QString::number(gCloseAuto));
    gBeepTime = chkBeepTime->isChecked() ? 1 : 0;
    SetUserSetting(QStringLiteral("BeepTime"), QString::number(gBeepTime));
    // The box stops at 23 and the end hour at 24, so the narrowing to 16 bits loses nothing.
    gBeepStartTime = qint16(txtTimeMin->value());
    SetUserSetting(QStringLiteral("BeepStartTime"), QString::number(gBeepStartTime));
    gBeepEndTime = qint16(txtTimeMax->value());
    SetUserSetting(QStringLiteral("BeepEndTime"), QString::number(gBeepEndTime));
    // 8 to 11: the database settings; an empty password box keeps the stored password.
    if (!txtPw1->text().isEmpty())
        StoreStartupPassword(txtPw1->text());
    // The dialog may stay open after a failure below. With the boxes empty, a second OK does not
    // store the password again.
    txtPw1->clear();
    txtPW2->clear();
    SetSetup(QStringLiteral("IsSetupPassword"), Flag(chkPw->isChecked()));
    gIsUpForm = chkUpForm->isChecked() ? 1 : 0;
    SetSetup(QStringLiteral("IsUpForm"), QString::number(gIsUpForm));
    SetSetup(QStringLiteral("IsShowNoRemind"), Flag(chkShowNoRemind->isChecked()));
    SetSetup(QStringLiteral("IsNotify"), Flag(chkNotify->isChecked()));
    // The holidays go with the rest; should they fail, the dialog stays open with the list as edited.
    bool holidaysSaved = true;
    if (holidaysLoaded_) {
        QString error;
        holidaysSaved = SaveHolidays(holidays_, &error);
        if (holidaysSaved) {
            // The list is read back so that holidays_ holds what the store now has. This counts
            // when the auto-run step fails and OK is pressed again. If the reading fails, the
            // edited list stays in use.
            if (std::optional<QList<Holiday>> stored = LoadHolidays())
                holidays_ = std::move(*stored);
        } else {
            MsgBox(QStringLiteral("节日没有保存成功：") + error, IMessageBox::Buttons::Ok,
                   IMessageBox::Icon::Warning);
        }
    }
    // Reached even when the holidays were not saved; that failure only keeps the dialog from
    // closing at the end.
    syncPage_->Save();
    // 12. The start-at-logon entry last: when it fails, everything else is already saved.
    if (!SetAutoRun(chkAutoRun->isChecked())) {
        MsgBox(QStringLiteral("自动运行没有保存成功！"));
        // The dialog stays open, so the user can untick the box or try again.
        return;
    }
    // Closes only when the holidays were stored or were left out because they had never been
    // loaded.
    if (holidaysSaved)
        accept();
}

void frmSetup::cmdCancel_Click() {
    reject();
}

void frmSetup::done(int result) {
    // Every way of closing ends here: the dialog is unloaded, and the next one reads the stores afresh.
    QDialog::done(result);
    // This often runs inside a click handler of one of the dialog's own buttons, so deleting at
    // once would destroy objects still in use. deleteLater waits for the event loop. The dialog
    // must therefore be made with new, never on the stack.
    deleteLater();
}

// Rebuilds the rows from holidays_, one row per entry in the same order; the other methods rely on
// this when they use a row number as an index. select is the row to make current, and -1 or a
// number past the end selects none.
void frmSetup::FillHolidayList(int select) {
    // Clearing and selecting would fire currentItemChanged in the middle of the rebuild and
    // overwrite the inputs from a half-built list. The signal is held back, and ShowHolidayInputs
    // is called once at the end instead.
    const QSignalBlocker blocker(lvwDay);
    lvwDay->clear();
    for (const Holiday& holiday : holidays_) {
        auto* item = new QTreeWidgetItem(lvwDay);
        item->setText(ColumnName, holiday.HolidayName);
        item->setText(ColumnDate, HolidayDateText(holiday));
        item->setText(ColumnDays, QString::number(holiday.RemindDays));
        item->setTextAlignment(ColumnDays, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (select >= 0 && select < lvwDay->topLevelItemCount())
        lvwDay->setCurrentItem(lvwDay->topLevelItem(select));
    ShowHolidayInputs();
}

// Copies the selected holiday into the inputs. With no row selected they keep their contents, so
// after the last holiday is deleted its values are still there to be added again.
void frmSetup::ShowHolidayInputs() {
    const int row = lvwDay->currentItem() ? lvwDay->indexOfTopLevelItem(lvwDay->currentItem()) : -1;
    if (row < 0 || row >= holidays_.size())
        return;
    const Holiday& holiday = holidays_.at(row);
    txtDayName->setText(holiday.HolidayName);
    cboCalendar->setCurrentIndex(holiday.IsLunar ? 1 : 0);
    txtMonth->setValue(holiday.HolidayMonth);
    // The limit must be that of the new month before the day is set. Coming from February, where
    // the limit is 29, a 31 set too early would be cut to 29.
    LimitHolidayDay();
    txtDay->setValue(holiday.HolidayDay);
    // The leap mark counts only for a lunar date; a solar one shows it unticked.
    chkLeap->setChecked(holiday.IsLunar && holiday.IsLeapMonth);
    txtRemindDays->setValue(holiday.RemindDays);
}

// Fits the day range to the calendar and month: 30 for any lunar month, otherwise the length of
// that month in the leap year 2000. Lowering the maximum also pulls the value down, so 31 in
// January becomes 30 when the month is changed to April.
void frmSetup::LimitHolidayDay() {
    const bool lunar = cboCalendar->currentIndex() == 1;
    // February keeps its 29th: such a holiday falls on the 28th in the other years.
    txtDay->setMaximum(lunar ? 30 : QDate(2000, txtMonth->value(), 1).daysInMonth());
    // A solar date has no leap month. The box is unticked as well as disabled, so no old tick
    // returns when the user switches back to the lunar calendar.
    chkLeap->setEnabled(lunar);
    if (!lunar)
        chkLeap->setChecked(false);
}

// The holiday passed in is both the old value and the result. Its old date is compared with the
// inputs before being overwritten, so the solar-term test has to stay first: for one shown as
// month 4, day 5, choosing day 6 sets SolarTerm to -1, while a new name alone keeps it. On false
// the object has already been changed, so callers pass a copy or a new one.
bool frmSetup::ReadHolidayInputs(Holiday* holiday) {
    // A holiday on a solar term (清明节) stays one while its date is left as shown.
    if (cboCalendar->currentIndex() != 0 || txtMonth->value() != holiday->HolidayMonth ||
        txtDay->value() != holiday->HolidayDay)
        holiday->SolarTerm = -1;
    holiday->HolidayName = txtDayName->text();
    holiday->IsLunar = cboCalendar->currentIndex() == 1;
    holiday->HolidayMonth = txtMonth->value();
    holiday->HolidayDay = txtDay->value();
    holiday->IsLeapMonth = holiday->IsLunar && chkLeap->isChecked();
    holiday->RemindDays = txtRemindDays->value();
    // An empty text means the holiday can be stored; otherwise the text is the message to show.
    const QString problem = CheckHoliday(*holiday);
    if (problem.isEmpty())
        return true;
    tabSetup->setCurrentIndex(2);
    txtDayName->setFocus();
    MsgBox(problem, IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
    return false;
}

// Adds to the working copy only; the store is written on OK. An input that is refused adds
// nothing.
void frmSetup::AddHoliday() {
    Holiday holiday;
    if (!ReadHolidayInputs(&holiday))
        return;
    holidays_.append(holiday);
    // The new entry is the last one, so it becomes the current row: going from 5 holidays to 6
    // selects row 5.
    FillHolidayList(int(holidays_.size()) - 1);
}

void frmSetup::ChangeHoliday() {
    const int row = lvwDay->currentItem() ? lvwDay->indexOfTopLevelItem(lvwDay->currentItem()) : -1;
    if (row < 0 || row >= holidays_.size()) {
        MsgBox(QStringLiteral("请先在列表中选择要修改的节日！"), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Information);
        return;
    }
    // Works on a copy, so a refused input leaves the list untouched. Starting from the old entry
    // also carries over its solar term, which has no input of its own.
    Holiday holiday = holidays_.at(row);
    if (!ReadHolidayInputs(&holiday))
        return;
    holidays_[row] = holiday;
    FillHolidayList(row);
}

void frmSetup::DeleteHoliday() {
    const int row = lvwDay->currentItem() ? lvwDay->indexOfTopLevelItem(lvwDay->currentItem()) : -1;
    if (row < 0 || row >= holidays_.size()) {
        MsgBox(QStringLiteral("请先在列表中选择要删除的节日！"), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Information);
        return;
    }
    holidays_.removeAt(row);
    // Keeps the selection at the same place, or on the new last row. Of three rows, deleting row 0
    // selects row 0 again and deleting row 2 gives min(2, 1) = 1. Deleting the only row gives
    // min(0, -1) = -1, which selects none.
    FillHolidayList(qMin(row, int(holidays_.size()) - 1));
}

frmSetup* ShowSetupWindow() {
    // QPointer turns null by itself when done has had the dialog deleted, so the next call makes a
    // new one with freshly read settings. The window has no parent to free it and depends on done
    // for that.
    static QPointer<frmSetup> window;
    if (!window)
        window = new frmSetup;
    window->ShowMe();
    return window;
}
