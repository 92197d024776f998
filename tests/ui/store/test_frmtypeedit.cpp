/*
 * Tests the editor that lists the recorded values of one code and deletes them with the Delete
 * key, including a store that refuses the delete or cannot be read. ShowMe blocks in a modal loop,
 * so WhileOpen queues the checks beforehand and they run inside that loop. Values are put into the
 * store before the editor opens on it, and the tests compare both the list and what cAutoRecord
 * reads back.
 */
#include "Fakes.h"

#include "store/AutoRecord.h"
#include "store/Database.h"
#include "store/frmTypeEdit.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {
// Keeps the row order, so comparing the result checks the order as well as the contents.
QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// Opens the editor on `code` and runs `drive` inside its modal loop; closes it afterwards if still open.
void WhileOpen(frmTypeEdit& editor, const QString& code, const std::function<void(QListWidget*)>& drive) {
    bool ran = false;
    // The zero timer cannot fire until ShowMe runs its event loop, so it must be queued first.
    // Capturing locals by reference works because ShowMe does not return while the dialog is open.
    QTimer::singleShot(0, &editor, [&] {
        ran = true;
        drive(editor.findChild<QListWidget*>(QStringLiteral("lvwThis")));
        // A failed QCOMPARE inside `drive` returns from `drive` alone, so this still closes the
        // dialog and lets ShowMe return.
        if (editor.isVisible())
            editor.CloseMe();
    });
    editor.ShowMe(code);
    // Catches an editor that came back without its loop having run the checks, which would
    // otherwise pass silently.
    QVERIFY(ran);
}
} // namespace

class TestFrmTypeEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsTheValuesOfItsCodeAndIsAModalFixedDialog() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cAutoRecord store;
        for (const QString& value :
             {QStringLiteral("工作"), QStringLiteral("it's"), QStringLiteral("100%_\\")})
            store.DoAutoRecord(kRemindAssortList, value);
        // Recorded under another code, so it must not turn up in the list below.
        store.DoAutoRecord(kTaskPramentList, QStringLiteral("家庭x"));
        frmTypeEdit editor;
        WhileOpen(editor, kRemindAssortList, [&](QListWidget* list) {
            QCOMPARE(editor.windowTitle(), QStringLiteral("编辑"));
            QVERIFY(editor.isModal());
            QCOMPARE(QApplication::activeModalWidget(), &editor);
            // Equal minimum and maximum sizes are what makes the dialog fixed.
            QCOMPARE(editor.minimumSize(), editor.maximumSize());
            QCOMPARE(Items(list), QStringList({QStringLiteral("工作"), QStringLiteral("it's"),
                                               QStringLiteral("100%_\\")}));
        });
    }

    void deleteKeyDeletesTheSelectedValueAtOnce() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cAutoRecord store;
        for (const QString& value : {QStringLiteral("工作"), QStringLiteral("it's"), QStringLiteral("家庭")})
            store.DoAutoRecord(kRemindAssortList, value);
        frmTypeEdit editor;
        WhileOpen(editor, kRemindAssortList, [&](QListWidget* list) {
            list->setFocus();
            // Row 1 is the value with the apostrophe, which has to pass through the delete
            // statement intact.
            list->setCurrentRow(1);
            QTest::keyClick(list, Qt::Key_Delete);
            QCOMPARE(Items(list), QStringList({QStringLiteral("工作"), QStringLiteral("家庭")}));
            // Asks the store itself, since a row could vanish from the widget and still be
            // recorded.
            QCOMPARE(store.GetRecordValues(kRemindAssortList),
                     QStringList({QStringLiteral("工作"), QStringLiteral("家庭")}));
            QVERIFY(services.messageBox.shown.isEmpty());
        });
    }

    void insertKeyAndDeleteWithoutSelectionDoNothing() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cAutoRecord().DoAutoRecord(kRemindAssortList, QStringLiteral("工作"));
        frmTypeEdit editor;
        WhileOpen(editor, kRemindAssortList, [&](QListWidget* list) {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Insert);
            QCOMPARE(Items(list), QStringList({QStringLiteral("工作")}));
            // Clears the selection but not the current item, so Delete has to go by what is
            // selected.
            list->clearSelection();
            QTest::keyClick(list, Qt::Key_Delete);
            QCOMPARE(Items(list), QStringList({QStringLiteral("工作")}));
            QCOMPARE(cAutoRecord().GetRecordValues(kRemindAssortList), QStringList({QStringLiteral("工作")}));
            QVERIFY(services.messageBox.shown.isEmpty());
        });
    }

    void failedDeleteSaysSoAndKeepsTheItem() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cAutoRecord().DoAutoRecord(kRemindAssortList, QStringLiteral("工作"));
        // The trigger aborts deletes on the table, so the statement fails although the row exists.
        // A result of 0 or more from Execute means the trigger was created.
        QVERIFY(Execute(QStringLiteral("create trigger refuse before delete on AutoRecord "
                                       "begin select raise(abort, 'refused'); end")) >= 0);
        frmTypeEdit editor;
        WhileOpen(editor, kRemindAssortList, [&](QListWidget* list) {
            list->setFocus();
            list->setCurrentRow(0);
            QTest::keyClick(list, Qt::Key_Delete);
            QCOMPARE(services.messageBox.shown, QStringList({QStringLiteral("没有删除成功！")}));
            QCOMPARE(services.messageBox.buttons, QList<IMessageBox::Buttons>({IMessageBox::Buttons::Ok}));
            QCOMPARE(Items(list), QStringList({QStringLiteral("工作")}));
        });
    }

    void unreadableListShowsEmpty() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // Without the table the read fails; the editor must still open, with no rows.
        QVERIFY(Execute(QStringLiteral("drop table AutoRecord")) >= 0);
        frmTypeEdit editor;
        WhileOpen(editor, kRemindAssortList, [&](QListWidget* list) { QCOMPARE(list->count(), 0); });
    }
};

QTEST_MAIN(TestFrmTypeEdit)
#include "test_frmtypeedit.moc"
