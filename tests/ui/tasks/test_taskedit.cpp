/*
 * Drives the task dialog as a user would, with typed text, key presses and clicks, and then checks
 * what was stored. The tests open the dialog through WithModal, which takes one function that
 * opens it and one that works on it while it is open. Afterwards they read the task back through
 * cTaskManager or AffairsWorld and the remembered categories through cAutoRecord, so a check does
 * not rest on what the dialog still displays. Each test builds its own AffairsWorld before its
 * editor, and no test relies on rows left by another.
 */
#include "AffairsWorld.h"

#include "store/frmTypeEdit.h"
#include "tasks/frmTaskEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {
// Finds a descendant by object name and by type; a right name on a widget of another class counts
// as missing. qFatal ends the whole run, so callers can use the result without a null check. Ask
// for plain QWidget where the concrete class does not matter, as for cmdOK.
template <class W> W* Child(QWidget* parent, const char* name) {
    W* child = parent->findChild<W*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no %s", name);
    return child;
}

void Click(QWidget* dialog, const char* button) {
    QTest::mouseClick(Child<QWidget>(dialog, button), Qt::LeftButton);
}

QStringList Entries(QComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries.append(box->itemText(i));
    return entries;
}

int TaskCount() {
    return AffairsWorld::CountRows(QStringLiteral("select TaskID from tTask"));
}
} // namespace

// Qt Test runs the private slots as tests, except initTestCase, which it calls once beforehand,
// and slots ending in _data, which supply rows to the test of the same name.
class TestTaskEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip the tests of this class, so a missing control library
    // shows up as one error with its reason.
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    void newTaskOpensOnTheGivenMomentAsAYearTaskOfOrdinaryImportance() {
        // Declared before the editor because locals are destroyed in reverse order: the editor
        // goes first, while the world still stands. The other tests keep the same order.
        AffairsWorld world;
        frmTaskEdit editor;
        // A failed QCOMPARE or QVERIFY inside the second function returns from that function only.
        // The test itself carries on after WithModal, so later checks may report follow-on
        // failures.
        WithModal<frmTaskEdit>(
            [&] { editor.ShowMe(QDateTime(AffairsWorld::kToday, QTime(14, 31))); },
            [&world](frmTaskEdit* dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("任务"));
                QCOMPARE(Child<QDateEdit>(dialog, "dtpDate")->date(), AffairsWorld::kToday);
                QCOMPARE(Child<QComboBox>(dialog, "cboKind")->currentText(), QStringLiteral("年任务"));
                QCOMPARE(Entries(Child<QComboBox>(dialog, "cboKind")),
                         (QStringList{"年任务", "月任务", "周任务"}));
                QCOMPARE(Child<QComboBox>(dialog, "cboValue")->currentText(), QStringLiteral("3 普通事务"));
                QCOMPARE(Entries(Child<QComboBox>(dialog, "cboValue")),
                         (QStringList{"0 紧急重要", "1 重要事务", "2 紧急事务", "3 普通事务"}));
                auto* category = Child<QComboBox>(dialog, "cboPrament");
                // QString() is null, but Qt compares null and empty strings as equal, so this asks
                // only that no category is preselected.
                QCOMPARE(category->currentText(), QString());
                // A new database remembers the seven categories of the design.
                QCOMPARE(Entries(category),
                         (QStringList{"未知", "工作", "家庭", "成长", "人际", "健康", "财务"}));
                QCOMPARE(Child<QToolButton>(dialog, "cmdEditType")->toolTip(),
                         QStringLiteral("编辑分类信息"));
                QCOMPARE(Child<QWidget>(dialog, "cmdOK")->property("Caption").toString(),
                         QStringLiteral("确定"));
                QCOMPARE(Child<QWidget>(dialog, "cmdCancel")->property("Caption").toString(),
                         QStringLiteral("取消"));
                // The editor coming to the front empties the main window's help.
                QCOMPARE(world.mainFrame.help, QString());
            });
    }

    void everyInputIsNamedByItsLabel() {
        AffairsWorld world;
        frmTaskEdit editor;
        // Direct children only, which leaves out labels nested inside other controls.
        const QList<QLabel*> labels = editor.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        QStringList named;
        for (QLabel* label : labels) {
            // Must come before the next check, which dereferences the buddy; on failure the macro
            // leaves the test and prints the label's text.
            QVERIFY2(label->buddy(), qPrintable(label->text()));
            QCOMPARE(label->buddy()->accessibleName(), label->text());
            named.append(label->text());
        }
        // Both lists are sorted so that the order of creation does not matter, while a missing,
        // additional or doubled label still fails the comparison.
        named.sort();
        QStringList expected{"任务名称", "时间", "任务性质", "属性", "重要程度", "备注说明"};
        expected.sort();
        QCOMPARE(named, expected);
    }

    void savingRemembersTheTrimmedCategoryAndStoresItAsTyped() {
        AffairsWorld world;
        frmTaskEdit editor;
        WithModal<frmTaskEdit>(
            [&] { editor.ShowMe(QDateTime(QDate(2009, 4, 2), QTime(9, 45)), kWeekTask); },
            [](frmTaskEdit* dialog) {
                TypeText(Child<QLineEdit>(dialog, "txtName"), QStringLiteral("读完一本书"));
                TypeText(Child<QComboBox>(dialog, "cboPrament")->lineEdit(), QStringLiteral("  学习 "));
                auto* value = Child<QComboBox>(dialog, "cboValue");
                value->setFocus();
                // A new task starts on "3 普通事务", the last of four entries; one step up selects "2
                // 紧急事务", hence the TaskValue of 2 below.
                QTest::keyClick(value, Qt::Key_Up);
                TypeText(Child<QPlainTextEdit>(dialog, "txtContent"), QStringLiteral("每天 30 页"));
                Click(dialog, "cmdOK");
            });
        const cTasks tasks = cTaskManager().GetTask(cTaskCondition());
        QCOMPARE(tasks.Count(), 1);
        // Items count from 1, so with a count of 1 this is the only task. The count is checked
        // first because the result is dereferenced.
        const cTask task = *tasks.Item(1);
        QCOMPARE(task.TaskName, QStringLiteral("读完一本书"));
        // The task keeps the blanks as typed, while the remembered list further down holds the
        // trimmed "学习".
        QCOMPARE(task.TaskPrament, QStringLiteral("  学习 "));
        QCOMPARE(task.TaskType, qint16(kWeekTask));
        QCOMPARE(task.TaskValue, qint16(2));
        QCOMPARE(task.TaskContent, QStringLiteral("每天 30 页"));
        QCOMPARE(task.TaskTime, QDateTime(QDate(2009, 4, 2), QTime(9, 45)));
        QCOMPARE(task.DoState, qint16(0));
        QVERIFY(cAutoRecord().GetRecordValues(kTaskPramentList).contains(QStringLiteral("学习")));

        // The next opening offers what was remembered.
        WithModal<frmTaskEdit>(
            [&] { editor.ShowMe(QDateTime()); },
            [](frmTaskEdit* dialog) {
                QVERIFY(Entries(Child<QComboBox>(dialog, "cboPrament")).contains(QStringLiteral("学习")));
                // The same editor object saved "读完一本书" a moment ago; a new opening has to clear
                // that text.
                QCOMPARE(Child<QLineEdit>(dialog, "txtName")->text(), QString());
                Click(dialog, "cmdCancel");
            });
    }

    void editingKeepsTheIdentifierAndTheDoneState() {
        AffairsWorld world;
        const QString id = AffairsWorld::AddTask(kMonthTask, QDateTime(QDate(2009, 3, 20), QTime(8, 5, 0)),
                                                 QStringLiteral("旧名字"), 1);
        // The dialog has no input for the done state, so it is set here; the check for 1 after
        // saving shows that an edit carries it over.
        QVERIFY(cTaskManager().ChangeState(id, 1));
        frmTaskEdit editor;
        WithModal<frmTaskEdit>(
            [&] { editor.ShowEdit(AffairsWorld::ReadTask(id)); },
            [](frmTaskEdit* dialog) {
                QCOMPARE(Child<QComboBox>(dialog, "cboKind")->currentText(), QStringLiteral("月任务"));
                QCOMPARE(Child<QComboBox>(dialog, "cboValue")->currentText(), QStringLiteral("1 重要事务"));
                QCOMPARE(Child<QComboBox>(dialog, "cboPrament")->currentText(), QStringLiteral("工作"));
                auto* name = Child<QLineEdit>(dialog, "txtName");
                // Typing replaces the selection; without it the old name would stay in the field
                // along with the new one.
                name->selectAll();
                TypeText(name, QStringLiteral("新名字"));
                Click(dialog, "cmdOK");
            });
        // Still one row: saving an edit updates the task and does not add a second.
        QCOMPARE(TaskCount(), 1);
        const cTask task = AffairsWorld::ReadTask(id);
        QCOMPARE(task.TaskName, QStringLiteral("新名字"));
        QCOMPARE(task.DoState, qint16(1));
        QCOMPARE(task.TaskTime, QDateTime(QDate(2009, 3, 20), QTime(8, 5)));
    }

    void awkwardTextsComeBackWhole() {
        AffairsWorld world;
        // The apostrophe would end a quoted SQL text, the percent sign is a wildcard in LIKE, and
        // the emoji takes two UTF-16 units. With the 10000 repeated characters the name is 10014
        // units long, which also shows up any cut.
        const QString name = QStringLiteral("it's 100% \t😀 ") + QString(10000, QChar(u'长'));
        const QString category = QStringLiteral("O'Neil's 50%");
        const QString remark =
            QStringLiteral("line 1\nline 2\t'quoted' 🎉 ") + QString(10000, QLatin1Char('x'));
        cTask task;
        task.TaskType = kYearTask;
        task.TaskTime = QDateTime(AffairsWorld::kToday, QTime(10, 0));
        task.TaskName = name;
        task.TaskPrament = category;
        task.TaskContent = remark;
        task.TaskValue = 0;
        const QString id = cTaskManager().Add(task);
        frmTaskEdit editor;
        // Saved without touching a field, so any difference below arises on the way through the
        // database and the dialog's inputs.
        WithModal<frmTaskEdit>([&] { editor.ShowEdit(AffairsWorld::ReadTask(id)); },
                               [](frmTaskEdit* dialog) { Click(dialog, "cmdOK"); });
        const cTask read = AffairsWorld::ReadTask(id);
        QCOMPARE(read.TaskName, name);
        QCOMPARE(read.TaskPrament, category);
        QCOMPARE(read.TaskContent, remark);
        QCOMPARE(read.TaskValue, qint16(0));
        QVERIFY(cAutoRecord().GetRecordValues(kTaskPramentList).contains(category));
    }

    void cancelChangesNothing_data() {
        // The column's name and type must match the QFETCH in the test, which runs once for each
        // row.
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("取消") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelChangesNothing() {
        QFETCH(bool, byEscape);
        AffairsWorld world;
        // Taken before the dialog opens, because a new database already remembers categories; the
        // whole list is compared afterwards, not just the absence of "新分类".
        const QStringList remembered = cAutoRecord().GetRecordValues(kTaskPramentList);
        frmTaskEdit editor;
        // Starts as true so that the check below passes only if WithModal reports the dialog
        // closed. The test of a failed save starts from false for the same reason.
        bool leftOpen = true;
        WithModal<frmTaskEdit>([&] { editor.ShowMe(QDateTime()); },
                               [&](frmTaskEdit* dialog) {
                                   TypeText(Child<QLineEdit>(dialog, "txtName"), QStringLiteral("不要了"));
                                   TypeText(Child<QComboBox>(dialog, "cboPrament")->lineEdit(),
                                            QStringLiteral("新分类"));
                                   // Escape is sent to the text field, not to the dialog, so it
                                   // has to get past the field that has the input.
                                   if (byEscape)
                                       QTest::keyClick(Child<QLineEdit>(dialog, "txtName"), Qt::Key_Escape);
                                   else
                                       Click(dialog, "cmdCancel");
                               },
                               &leftOpen);
        QVERIFY(!leftOpen);
        QCOMPARE(TaskCount(), 0);
        QCOMPARE(cAutoRecord().GetRecordValues(kTaskPramentList), remembered);
    }

    void enterSaves() {
        AffairsWorld world;
        frmTaskEdit editor;
        bool leftOpen = true;
        WithModal<frmTaskEdit>([&] { editor.ShowMe(QDateTime()); },
                               [](frmTaskEdit* dialog) {
                                   auto* name = Child<QLineEdit>(dialog, "txtName");
                                   TypeText(name, QStringLiteral("回车保存"));
                                   // Only the name was filled in, so this also shows that a task
                                   // can be saved with its category left empty.
                                   QTest::keyClick(name, Qt::Key_Return);
                               },
                               &leftOpen);
        QVERIFY(!leftOpen);
        QCOMPARE(TaskCount(), 1);
    }

    void aFailedSaveSaysSoAndKeepsTheDialogOpen() {
        AffairsWorld world;
        // With the table gone the save must fail, while the remembered categories can still be
        // written and read.
        QVERIFY(Execute(QStringLiteral("drop table tTask")) >= 0);
        frmTaskEdit editor;
        bool leftOpen = false;
        WithModal<frmTaskEdit>(
            [&] { editor.ShowMe(QDateTime()); },
            [](frmTaskEdit* dialog) {
                TypeText(Child<QLineEdit>(dialog, "txtName"), QStringLiteral("存不进去"));
                TypeText(Child<QComboBox>(dialog, "cboPrament")->lineEdit(), QStringLiteral(" 先记住 "));
                Click(dialog, "cmdOK");
                // The dialog and its text have to survive the failure, so the user loses nothing
                // that was typed.
                QVERIFY(dialog->isVisible());
                QCOMPARE(Child<QLineEdit>(dialog, "txtName")->text(), QStringLiteral("存不进去"));
            },
            &leftOpen);
        QVERIFY(leftOpen);
        // Compares the whole list of messages, so a second message would fail as well.
        QCOMPARE(world.services.messageBox.shown, QStringList{QStringLiteral("没有保存成功")});
        // The category is remembered, trimmed, even though its task was not stored.
        QVERIFY(cAutoRecord().GetRecordValues(kTaskPramentList).contains(QStringLiteral("先记住")));
    }

    void categoryButtonOpensTheCategoryEditorOfTaskCategories() {
        AffairsWorld world;
        frmTaskEdit editor;
        WithModal<frmTaskEdit>(
            [&] { editor.ShowMe(QDateTime()); },
            [](frmTaskEdit* dialog) {
                // Nested: the category editor is opened and worked on while the task dialog is
                // still open beneath it.
                WithModal<frmTypeEdit>(
                    [&] { QTest::mouseClick(Child<QToolButton>(dialog, "cmdEditType"), Qt::LeftButton); },
                    [](frmTypeEdit* types) {
                        auto* list = Child<QListWidget>(types, "lvwThis");
                        QCOMPARE(list->count(), 7);
                        QCOMPARE(list->item(0)->text(), QStringLiteral("未知"));
                        // Delete acts on the current row, so "未知" at row 0 is made current first;
                        // seven entries then become six.
                        list->setCurrentRow(0);
                        list->setFocus();
                        QTest::keyClick(list, Qt::Key_Delete);
                        QCOMPARE(list->count(), 6);
                        types->CloseMe();
                    });
                // This dialog's list stays as it was; the deletion shows the next time it opens.
                QVERIFY(Entries(Child<QComboBox>(dialog, "cboPrament")).contains(QStringLiteral("未知")));
                Click(dialog, "cmdCancel");
            });
        // The task dialog was cancelled, yet the deletion holds: it belongs to the category editor
        // and is not undone with the task.
        WithModal<frmTaskEdit>(
            [&] { editor.ShowMe(QDateTime()); },
            [](frmTaskEdit* dialog) {
                QVERIFY(!Entries(Child<QComboBox>(dialog, "cboPrament")).contains(QStringLiteral("未知")));
                Click(dialog, "cmdCancel");
            });
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTaskEdit)
#include "test_taskedit.moc"
