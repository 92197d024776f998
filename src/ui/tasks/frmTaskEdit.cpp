/*
 * Builds the task form in the constructor and runs it as a modal dialog, for a new task or for a
 * copy of a stored one. ShowMe and ShowEdit set mode_ and task_, then call Prepare, which resets
 * the fields, before exec blocks until the dialog closes. OK gathers the fields into a fresh cTask
 * and hands it to cTaskManager, which answers with an id, or an empty one on failure. The boxes
 * for kind and importance store their row index as the value, so the order of their rows is part
 * of the data.
 */
#include "tasks/frmTaskEdit.h"

#include "services/Clock.h"
#include "services/MessageBox.h"
#include "store/AutoRecord.h"
#include "store/frmTypeEdit.h"
#include "tasks/TaskManager.h"
#include "widgets/BuddyLabel.h"
#include "widgets/StyledButton.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <limits>

frmTaskEdit::frmTaskEdit(QWidget* parent)
    : EditorDialog(parent, QStringLiteral("frmTaskEdit"), QStringLiteral("任务")) {
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    // A stored name of any length must come back whole when the task is edited.
    txtName->setMaxLength(std::numeric_limits<int>::max());

    dtpDate = new QDateEdit(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDate->setCalendarPopup(true);
    // Room for the whole date beside the drop-down arrow, whatever the font.
    dtpDate->setMinimumWidth(dtpDate->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) +
                             dtpDate->fontMetrics().height() * 3);

    cboKind = new QComboBox(this);
    cboKind->setObjectName(QStringLiteral("cboKind"));
    // The row index is stored as TaskType, so the rows must stay in this order: 0 year, 1 month, 2
    // week.
    for (int kind : {kYearTask, kMonthTask, kWeekTask})
        cboKind->addItem(TaskKindLabel(kind));

    cboPrament = new QComboBox(this);
    cboPrament->setObjectName(QStringLiteral("cboPrament"));
    cboPrament->setEditable(true);
    // Enter in the box must not add the typed text to the list; cmdOK_Click remembers it through
    // cAutoRecord instead.
    cboPrament->setInsertPolicy(QComboBox::NoInsert);
    cboPrament->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    cboPrament->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The design's own entries; the remembered list replaces them whenever the dialog opens.
    cboPrament->addItems({QStringLiteral("未知"), QStringLiteral("工作"), QStringLiteral("家庭"),
                          QStringLiteral("成长"), QStringLiteral("人际"), QStringLiteral("健康"),
                          QStringLiteral("财务")});

    cmdEditType = new QToolButton(this);
    cmdEditType->setObjectName(QStringLiteral("cmdEditType"));
    cmdEditType->setToolTip(QStringLiteral("编辑分类信息"));
    cmdEditType->setAccessibleName(QStringLiteral("编辑分类信息"));
    cmdEditType->setIcon(QIcon::fromTheme(QStringLiteral("document-edit"),
                                          QIcon::fromTheme(QStringLiteral("accessories-text-editor"))));
    // A theme with neither icon would leave the button blank.
    if (cmdEditType->icon().isNull())
        cmdEditType->setText(QStringLiteral("…"));
    cmdEditType->setFocusPolicy(Qt::StrongFocus);
    connect(cmdEditType, &QToolButton::clicked, this, [this] {
        // The list in this dialog stays as it is; the changes show the next time it opens.
        frmTypeEdit editor(this);
        editor.ShowMe(kTaskPramentList);
    });

    cboValue = new QComboBox(this);
    cboValue->setObjectName(QStringLiteral("cboValue"));
    for (int value = 0; value <= 3; ++value)
        cboValue->addItem(TaskValueLabel(value));

    txtContent = new QPlainTextEdit(this);
    txtContent->setObjectName(QStringLiteral("txtContent"));
    // Without this, Tab would type a tab character here instead of moving on to OK.
    txtContent->setTabChangesFocus(true);
    txtContent->setMinimumHeight(txtContent->fontMetrics().lineSpacing() * 5);

    MakeOkCancel([this] { cmdOK_Click(); });
    cmdOK->setProperty("State", 1); // the styled button's look of the default button

    auto* grid = new QGridLayout;
    grid->addWidget(BuddyLabel(QStringLiteral("任务名称"), txtName, this), 0, 0);
    grid->addWidget(txtName, 0, 1, 1, 3);
    grid->addWidget(BuddyLabel(QStringLiteral("时间"), dtpDate, this), 1, 0);
    grid->addWidget(dtpDate, 1, 1);
    grid->addWidget(BuddyLabel(QStringLiteral("任务性质"), cboKind, this), 1, 2);
    grid->addWidget(cboKind, 1, 3);
    grid->addWidget(BuddyLabel(QStringLiteral("属性"), cboPrament, this), 2, 0);
    auto* category = new QHBoxLayout;
    category->setSpacing(2);
    category->addWidget(cboPrament, 1);
    category->addWidget(cmdEditType);
    grid->addLayout(category, 2, 1);
    grid->addWidget(BuddyLabel(QStringLiteral("重要程度"), cboValue, this), 2, 2);
    grid->addWidget(cboValue, 2, 3);
    auto* remark = BuddyLabel(QStringLiteral("备注说明"), txtContent, this);
    grid->addWidget(remark, 3, 0, Qt::AlignTop);
    grid->addWidget(txtContent, 3, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("任")) * 30);

    // Each call puts the second widget right after the first, so a field added in between has to
    // be linked to both of its neighbours.
    setTabOrder(txtName, dtpDate);
    setTabOrder(dtpDate, cboKind);
    setTabOrder(cboKind, cboPrament);
    setTabOrder(cboPrament, cmdEditType);
    setTabOrder(cmdEditType, cboValue);
    setTabOrder(cboValue, txtContent);
    setTabOrder(txtContent, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
}

// Must run before ShowEdit fills in the task, because it clears what an earlier opening left
// behind. An invalid start becomes the current moment, and a kind outside 0 to 2 becomes the year:
// 7 selects row 0.
void frmTaskEdit::Prepare(const QDateTime& start, qint16 kind) {
    cboValue->setCurrentIndex(3);
    const QDateTime moment = start.isValid() ? start : Now();
    dtpDate->setDate(moment.date());
    timeOfDay_ = moment.time();
    cboKind->setCurrentIndex(kind >= kYearTask && kind <= kWeekTask ? int(kind) : int(kYearTask));
    cboPrament->clear();
    cboPrament->addItems(cAutoRecord().GetRecordValues(kTaskPramentList));
    // Filling an empty combo box selects its first row, which would give a new task that category
    // unasked.
    cboPrament->setCurrentIndex(-1);
    cboPrament->setEditText(QString());
    txtName->clear();
    txtContent->clear();
    txtName->setFocus();
    if (const QScreen* screen =
            parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()) {
        // The size must be settled before the dialog is centred: on a 1920x1040 area at the
        // origin, a 600x400 dialog goes to (959-299, 519-199), that is (660, 320).
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

void frmTaskEdit::ShowMe(const QDateTime& start, qint16 kind) {
    mode_ = Mode::New;
    // Drops the task of an earlier edit, so that no old TaskID stays in task_.
    task_ = cTask();
    Prepare(start, kind);
    exec();
}

void frmTaskEdit::ShowEdit(const cTask& task) {
    mode_ = Mode::Edit;
    task_ = task;
    Prepare(task.TaskTime, task.TaskType);
    txtName->setText(task.TaskName);
    // An importance outside 0 to 3 has no row; the box then stays at the 3 that Prepare chose, and
    // OK saves 3.
    if (task.TaskValue >= 0 && task.TaskValue <= 3)
        cboValue->setCurrentIndex(task.TaskValue);
    txtContent->setPlainText(task.TaskContent);
    cboPrament->setEditText(task.TaskPrament);
    exec();
}

void frmTaskEdit::CloseMe() {
    reject();
}

// Joins the picked day with the kept time: a task at 14:30 moved to 3 May stays at 14:30.
QDateTime frmTaskEdit::ChosenTime() const {
    return QDateTime(dtpDate->date(), timeOfDay_);
}

void frmTaskEdit::cmdOK_Click() {
    // The category is remembered first, also when the save then fails.
    cAutoRecord().DoAutoRecord(kTaskPramentList, cboPrament->currentText().trimmed());

    cTask task;
    task.TaskName = txtName->text();
    task.TaskValue = qint16(cboValue->currentIndex());
    task.TaskContent = txtContent->toPlainText();
    task.TaskTime = ChosenTime();
    task.TaskType = qint16(cboKind->currentIndex());
    task.TaskPrament = cboPrament->currentText();

    QString id;
    if (mode_ == Mode::New) {
        id = cTaskManager().Add(task);
    } else {
        // The fresh record does not carry the id; the one kept by ShowEdit tells Update which task
        // to rewrite.
        task.TaskID = task_.TaskID;
        id = cTaskManager().Update(task);
    }
    // The dialog stays open after a failed save, so the input is kept for another try.
    if (id.isEmpty()) {
        MsgBox(QStringLiteral("没有保存成功"));
        return;
    }
    accept();
}
