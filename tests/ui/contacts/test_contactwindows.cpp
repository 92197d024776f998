/*
 * Exercises the contact list window, the modal contact editor and the main window commands that
 * reach them, against a database opened for each test. Contacts are stored first, a World or a
 * main window opens the list, and clicks on groups, tags and rows drive it; results are read from
 * the widgets, from bus_person and bus_tag, and from the fake message box. The editor and the
 * progress dialog block their caller, so a WhenOpen timer armed beforehand acts on them from
 * inside their event loop. The later tests move vCard files through the menus, two of them while a
 * second connection holds the database.
 */
#include "Fakes.h"
#include "FakesControls.h"
#include "FakesWindows.h"
#include "FileFilters.h"
#include "TestData.h"

#include "contacts/ContactForm.h"
#include "contacts/Person.h"
#include "contacts/RemoveSelectedItem.h"
#include "contacts/Tags.h"
#include "contacts/VCard.h"
#include "contacts/frmNetworking.h"
#include "contacts/frmNetworkingList.h"
#include "mainwindow/frmMain.h"
#include "services/ProgramFolder.h"
#include "store/Database.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {
// The group has three states: left out it is an empty string, a text names a group, and
// std::nullopt makes the column null. Tags left as std::nullopt are neither stored nor counted.
// Returns the new personID.
QString AddContact(const QString& name, const std::optional<QString>& group = QString(),
                   const std::optional<QString>& tags = std::nullopt,
                   const std::optional<QDate>& birthday = std::nullopt,
                   const QString& sex = QStringLiteral("男"), const QString& mobile = QString()) {
    cPersonFields f;
    f.personName = name;
    f.sex = sex;
    f.subjection = group.value_or(QString());
    f.birthday = birthday;
    f.mobilePhone = mobile;
    // Goes through CountTags so that bus_tag gains the same counts as after a save in the editor;
    // what it returns is stored as the contact's tags.
    if (tags)
        f.thetag = *CountTags(*tags, true);
    const QString id = cPerson().AddPerson(f);
    // AddPerson is given a plain string, which cannot express the null, so the column is changed
    // afterwards.
    if (!group) // a null group, as rows written before may hold
        Execute(QStringLiteral("update bus_person set subjection = null where personID = ?"), {id});
    return id;
}

// Gives "<no row>" for a missing contact or a failed query and "<null>" for a null column, so that
// a comparison can tell both from an empty text. The column name is put into the statement because
// only values can be bound.
QString Field(const QString& id, const QString& column) {
    const auto set = Select(QStringLiteral("select %1 from bus_person where personID = ?").arg(column), {id});
    if (!set || set->IsEmpty())
        return QStringLiteral("<no row>");
    const QVariant value = set->rows.first().value(0);
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

// -1 after a failed query, which matches no count a test expects.
int PersonCount() {
    const auto set = Select(QStringLiteral("select count(*) from bus_person"));
    return set ? set->rows.first().value(0).toInt() : -1;
}

// Ordered by tag_id, so the expected lists can be written in a fixed order. A tag whose contacts
// are gone still appears, as the counts are read from bus_tag and not worked out from the
// contacts.
QList<QPair<QString, QString>> TagCounts() {
    QList<QPair<QString, QString>> counts;
    if (const auto set = Select(QStringLiteral("select tag_name, tag_count from bus_tag order by tag_id")))
        for (const QSqlRecord& row : set->rows)
            counts.append({NullToText(row.value(0)), NullToText(row.value(1))});
    return counts;
}

// Goes through the top-level rows in the order they are displayed, so comparing the result checks
// the sorting as well as the content.
QStringList Texts(const QTreeWidget* list, int column = 0) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(column));
    return texts;
}

// Types `text` into the focused `box` one character at a time, as an input method hands over Chinese text
// (QTest::keyClicks knows ASCII keys only).
void Type(QWidget* box, const QString& text) {
    // Each character travels as the text of a key event with no known key code; the box inserts
    // the text and ignores the key.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Runs `answer` on a modal window of type T as soon as it is open. Stops when dropped.
template <typename T> class WhenOpen {
public:
    // The timer fires on each turn of the event loop, and so also inside the modal window's own
    // loop. Arm it before the call that opens the window: that call returns only after the window
    // is closed.
    explicit WhenOpen(std::function<void(T*)> answer) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            // The cast gives null for another kind of modal window, and a window may be registered
            // as modal before it is shown; the timer then simply tries again on the next turn.
            if (!window || !window->isVisible())
                return;
            // Has to come before the answer. Clicking or waiting in the answer can turn the event
            // loop, and a running timer would then answer the same window twice.
            timer_.stop();
            ran = true;
            answer(window);
        });
        timer_.start();
    }
    // Lets a test prove that the window opened or, where it must not open, that it did not.
    bool ran = false;

private:
    QTimer timer_;
};
using WhenEditorOpens = WhenOpen<frmNetworking>;

// Returned as a plain QWidget, which is enough for sending clicks and keeps the tests free of the
// control's own class. An unknown name gives null.
QWidget* Button(frmNetworking* editor, const char* name) {
    return editor->findChild<QWidget*>(QLatin1String(name));
}

// The window is the last member, so it is destroyed first, while the services and the file dialog
// it may use still exist. It is null until Open is called, and the accessors below need it.
struct World {
    TestServices services;
    FakeFileDialog fileDialog;
    ServiceGuard<IFileDialog> fileDialogGuard{&fileDialog};
    std::unique_ptr<frmNetworkingList> window;

    World() {
        if (!services.OpenDatabase())
            qFatal("no database");
    }
    // Contacts a test wants to see from the start have to be stored before this call, since the
    // window reads them as it opens.
    void Open() {
        window = std::make_unique<frmNetworkingList>();
        window->ShowMe(QDateTime());
        window->activateWindow();
        // Several tests ask QApplication for the focus widget, which exists only in an active
        // window.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("window not active");
    }
    QTreeWidget* Tree() const { return window->findChild<QTreeWidget*>(QStringLiteral("tvwSubjection")); }
    QTreeWidget* TagList() const { return window->findChild<QTreeWidget*>(QStringLiteral("lvwTag")); }
    QTreeWidget* Persons() const { return window->findChild<QTreeWidget*>(QStringLiteral("lvwPerson")); }
    QTabWidget* GroupTabs() const { return window->findChild<QTabWidget*>(QStringLiteral("tabGroups")); }
    template <typename T = QLineEdit> T* Detail(const char* name) const {
        return window->findChild<T*>(QLatin1String(name));
    }
    // Looks at the root and its direct children, the two levels the groups use. Null when no node
    // has the text, which Click reports as a failure.
    QTreeWidgetItem* Node(const QString& text) const {
        QTreeWidgetItem* root = Tree()->topLevelItem(0);
        if (text == root->text(0))
            return root;
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == text)
                return root->child(i);
        return nullptr;
    }
    // Static, so that the main window tests can click in a list that is not part of this World's
    // own window.
    static void Click(QTreeWidget* list, QTreeWidgetItem* item) {
        QVERIFY(item);
        // Without scrolling, the rectangle of a row out of view lies outside the viewport and the
        // click would miss it.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    void ClickGroup(const QString& text) {
        // The tree and the tag list share one tab widget; the page has to be in front before a
        // click can land on it.
        GroupTabs()->setCurrentWidget(Tree());
        Click(Tree(), Node(text));
    }
    void ClickTag(const QString& text) {
        GroupTabs()->setCurrentWidget(TagList());
        // An exact match, because one tag can be part of another: with "abc", "xab" and "ab" in
        // the list, only the last is clicked for "ab".
        const QList<QTreeWidgetItem*> found = TagList()->findItems(text, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        Click(TagList(), found.first());
    }
    // The row is the position in the list as now sorted, not the order in which the contacts were
    // added.
    void ClickPerson(int row) { Click(Persons(), Persons()->topLevelItem(row)); }
};
} // namespace

// Each test builds its own World and so its own database content; none relies on what an earlier
// one stored.
class TestContactWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QString error;
        // The control has to be registered before a window that uses it is built; if this fails,
        // Qt Test runs none of the tests.
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    // The four contacts cover a named group, an empty group and a null group. Only the two named
    // groups become nodes, sorted by name although B was stored first.
    void openingShowsGroupsTagsAndAnEmptyList() {
        World world;
        AddContact(QStringLiteral("乙"), QStringLiteral("B"), QStringLiteral("x y"));
        AddContact(QStringLiteral("甲"), QString(), QStringLiteral("x"));
        AddContact(QStringLiteral("丙"), QStringLiteral("A"), QStringLiteral("x z z"));
        AddContact(QStringLiteral("丁"), std::nullopt);
        world.Open();
        QCOMPARE(world.window->windowTitle(), QStringLiteral("联系人"));
        QCOMPARE(world.GroupTabs()->tabText(0), QStringLiteral("隶属"));
        QCOMPARE(world.GroupTabs()->tabText(1), QStringLiteral("标签"));
        QCOMPARE(world.Tree()->topLevelItemCount(), 1);
        QTreeWidgetItem* root = world.Tree()->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("我的联系人"));
        QVERIFY(root->isExpanded());
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("A"));
        QCOMPARE(root->child(1)->text(0), QStringLiteral("B"));
        // Sorted by count, highest first. x is in three contacts and gives 3; z stands twice in
        // the tags of one contact and gives 2, so repeated words count each time; y gives 1.
        QCOMPARE(Texts(world.TagList()), QStringList({"x", "z", "y"}));
        QCOMPARE(Texts(world.TagList(), 1), QStringList({"3", "2", "1"}));
        QCOMPARE(world.TagList()->headerItem()->text(0), QStringLiteral("名称"));
        QCOMPARE(world.TagList()->headerItem()->text(1), QStringLiteral("人数"));
        // Nothing is listed before a group or a tag has been clicked.
        QCOMPARE(world.Persons()->topLevelItemCount(), 0);
        QCOMPARE(world.Persons()->columnCount(), 5);
        QCOMPARE(world.Persons()->headerItem()->text(4), QStringLiteral("固定电话"));
    }

    void rootListsTheContactsWithoutAGroupByName() {
        World world;
        AddContact(QStringLiteral("b"), QString(), std::nullopt, QDate(1980, 5, 17));
        AddContact(QStringLiteral("a"), QString(), std::nullopt, std::nullopt, QStringLiteral("男"),
                   QStringLiteral("139"));
        AddContact(QStringLiteral("null group"), std::nullopt);
        AddContact(QStringLiteral("in A"), QStringLiteral("A"));
        world.Open();
        world.ClickGroup(QStringLiteral("我的联系人"));
        // "b" was added first, so the order comes from the names. The contact whose group is null
        // is missing: the root lists the empty group only.
        QCOMPARE(Texts(world.Persons()), QStringList({"a", "b"}));
        QCOMPARE(world.Persons()->topLevelItem(0)->text(1), QStringLiteral("139"));
        QCOMPARE(world.Persons()->topLevelItem(0)->text(3), QString()); // no birthday: empty cell
        // The cell follows the system's short date format, so the expected text is worked out with
        // the same locale instead of being written down.
        QCOMPARE(world.Persons()->topLevelItem(1)->text(3),
                 QLocale::system().toString(QDate(1980, 5, 17), QLocale::ShortFormat));
        world.ClickGroup(QStringLiteral("A"));
        QCOMPARE(Texts(world.Persons()), QStringList({"in A"}));
    }

    // The tag is searched as a piece of the stored tag text. For "ab" that finds "abc", "xab" and
    // "ab", but not "a b", where a space stands between the letters.
    void tagListsEveryContactContainingIt() {
        World world;
        AddContact(QStringLiteral("1"), QString(), QStringLiteral("abc"));
        AddContact(QStringLiteral("2"), QString(), QStringLiteral("xab"));
        AddContact(QStringLiteral("3"), QString(), QStringLiteral("ab"));
        AddContact(QStringLiteral("4"), QString(), QStringLiteral("a b"));
        world.Open();
        world.ClickTag(QStringLiteral("ab"));
        QCOMPARE(Texts(world.Persons()), QStringList({"1", "2", "3"}));
        // Switching tabs alone does not reload the list.
        world.GroupTabs()->setCurrentWidget(world.Tree());
        QCOMPARE(Texts(world.Persons()), QStringList({"1", "2", "3"}));
    }

    // The Left key closes an expanded node in a QTreeWidget. The root has to be open again right
    // after the key, or the groups would be hidden from the user.
    void collapsingTheTreeIsUndone() {
        World world;
        AddContact(QStringLiteral("甲"), QStringLiteral("A"));
        world.Open();
        world.ClickGroup(QStringLiteral("我的联系人"));
        QTest::keyClick(world.Tree(), Qt::Key_Left);
        QVERIFY(world.Tree()->topLevelItem(0)->isExpanded());
    }

    void clickingAContactShowsEveryField() {
        World world;
        cPersonFields f;
        int n = 0;
        // Gives 26 fields a text of their own, from 值1 in the name to 值26 in the company's
        // country, so two fields swapped between database and form show up in the comparison.
        for (QString* field : {&f.personName,
                               &f.sex,
                               &f.mobilePhone,
                               &f.fixedPhone,
                               &f.EMail,
                               &f.address,
                               &f.city,
                               &f.province,
                               &f.postcode,
                               &f.country,
                               &f.ICQ,
                               &f.MSN,
                               &f.QQ,
                               &f.homepage,
                               &f.company,
                               &f.Position,
                               &f.fax,
                               &f.comfixedPhone,
                               &f.commobilePhone,
                               &f.comEMail,
                               &f.comhomepage,
                               &f.comaddress,
                               &f.comcity,
                               &f.comprovince,
                               &f.compostcode,
                               &f.comcountry})
            *field = QStringLiteral("值%1").arg(++n);
        // The line breaks in the memorandum and the address check that these boxes hold more than
        // one line.
        f.memorandum = QStringLiteral("第一行\n第二行");
        f.address = QStringLiteral("街道\n门牌");
        f.birthday = QDate(1980, 5, 17);
        f.thetag = QStringLiteral("朋友 同事");
        QVERIFY(!cPerson().AddPerson(f).isEmpty());
        world.Open();
        world.ClickGroup(QStringLiteral("我的联系人"));
        world.ClickPerson(0);
        ContactForm* form = world.window->findChild<ContactForm*>();
        QVERIFY(form);
        cPersonFields shown = form->ToFields();
        QCOMPARE(shown.personName, f.personName);
        QCOMPARE(shown.sex, f.sex);
        QCOMPARE(shown.comcountry, f.comcountry);
        QCOMPARE(shown.address, f.address);
        QCOMPARE(shown.memorandum, f.memorandum);
        // Comparing the written vCards covers the fields in one step and shows a readable
        // difference. Birthday and tags are taken out of the expected contact because the form's
        // ToFields has to come back without them; their boxes are checked by name below.
        QCOMPARE(WriteVCards({shown}), WriteVCards({[&] {
                     cPersonFields expected = f;
                     expected.birthday.reset();
                     expected.thetag.reset();
                     return expected;
                 }()}));
        // The box shows the date as year-month-day with zeros filled in, unlike the birthday
        // column of the list, which follows the locale.
        QCOMPARE(world.Detail("txtBirthday")->text(), QStringLiteral("1980-05-17"));
        QCOMPARE(world.Detail("txtTag")->text(), QStringLiteral("朋友 同事"));
        QCOMPARE(world.Detail("txtTag")->toolTip(), QStringLiteral("多个标签请用空格分开"));
        QCOMPARE(world.Detail("txtBirthday")->toolTip(), QStringLiteral("输入格式:年-月-日"));
    }

    // Return in the name box goes on to the sex box and the keypad's Enter leaves the homepage
    // box, but the tag box keeps the focus.
    void enterMovesOnInEveryDetailBoxButTheTags() {
        World world;
        world.Open();
        QLineEdit* name = world.Detail("txtName");
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), world.Detail("txtSex"));
        QLineEdit* tags = world.Detail("txtTag");
        tags->setFocus();
        QTest::keyClick(tags, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), tags);
        QLineEdit* homepage = world.Detail("txtHomepage");
        homepage->setFocus();
        QTest::keyClick(homepage, Qt::Key_Enter);
        QVERIFY(QApplication::focusWidget() != homepage);
    }

    // What is typed in the detail pane would never be saved: nothing can be typed there.
    void detailPaneTakesNoTyping() {
        World world;
        AddContact(QStringLiteral("甲"), QString());
        world.Open();
        world.ClickGroup(QStringLiteral("我的联系人"));
        world.ClickPerson(0);
        QLineEdit* name = world.Detail("txtName");
        QCOMPARE(name->text(), QStringLiteral("甲"));
        // The box does take the focus, so its text can be selected and copied; only changes by
        // typing or Backspace have no effect.
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("xyz"));
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(name->text(), QStringLiteral("甲"));
        auto* memo = world.Detail<QPlainTextEdit>("txtMemo");
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("abc"));
        QCOMPARE(memo->toPlainText(), QString());
        // It looks it: its boxes wear the window's colour, not the white of a box that takes input.
        QCOMPARE(name->palette().color(QPalette::Base), name->palette().color(QPalette::Window));
    }

    // "搜索" (Ctrl+F) finds contacts in every group by name, phone, mail or tag as the user types;
    // clicking a group afterwards shows that group again.
    void searchFiltersTheListAsYouType() {
        World world;
        AddContact(QStringLiteral("张三"), QStringLiteral("A"), std::nullopt, std::nullopt,
                   QStringLiteral("男"), QStringLiteral("138 0013 8000"));
        AddContact(QStringLiteral("李四"), QStringLiteral("B"), QStringLiteral("同事"));
        const QString wang = AddContact(QStringLiteral("王五"), QString());
        // AddContact has no parameter for a mail address, so the column is set directly; exactly
        // one row has to change.
        QVERIFY(Execute(QStringLiteral("update bus_person set EMail = 'wang@example.com' where personID = ?"),
                        {wang}) == 1);
        world.Open();
        world.ClickGroup(QStringLiteral("A"));
        QCOMPARE(Texts(world.Persons()), QStringList{"张三"});
        auto* search = world.window->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
        QVERIFY(search);
        QCOMPARE(world.window->findChild<QLabel*>(QStringLiteral("lblSearch"))->buddy(), search);
        QCOMPARE(world.window->findChild<QLabel*>(QStringLiteral("lblSearch"))->text(),
                 QStringLiteral("搜索"));

        // The shortcut is pressed with the focus in the contact list, to show that it works from
        // there and not just in the search box.
        world.Persons()->setFocus();
        QTest::keyClick(world.Persons(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), search);
        Type(search, QStringLiteral("同"));
        QCOMPARE(Texts(world.Persons()), QStringList{"李四"}); // by tag, from another group
        // Empties the box, which held one character, so the next search starts from nothing.
        QTest::keyClick(search, Qt::Key_Backspace);
        QTest::keyClicks(search, QStringLiteral("WANG@"));
        QCOMPARE(Texts(world.Persons()), QStringList{"王五"}); // by mail, without regard to case
        // Selects the whole text, so the first character typed next replaces the old search.
        QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
        // The stored number "138 0013 8000" becomes 13800138000 without its spaces, and 0013800 is
        // found in it across the gap between the second and third block.
        QTest::keyClicks(search, QStringLiteral("0013800"));
        QCOMPARE(Texts(world.Persons()), QStringList{"张三"}); // by phone, without its spaces
        QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
        Type(search, QStringLiteral("四"));
        QCOMPARE(Texts(world.Persons()), QStringList{"李四"}); // by name
        // Adds to the text in the box, so the search is now "四x", which no contact holds.
        QTest::keyClicks(search, QStringLiteral("x"));
        QCOMPARE(Texts(world.Persons()), QStringList());

        // A found contact shows its fields and edits as any other.
        QTest::keyClick(search, Qt::Key_Backspace);
        // The Backspace before this brings the search back to "四", which leaves one row to click.
        world.ClickPerson(0);
        QCOMPARE(world.Detail("txtName")->text(), QStringLiteral("李四"));

        // The same group was clicked before the search. Clicking it again has to clear the search
        // text too, or the box would no longer match the list.
        world.ClickGroup(QStringLiteral("A"));
        QCOMPARE(search->text(), QString());
        QCOMPARE(Texts(world.Persons()), QStringList{"张三"});
    }

    void headerClickSortsTheContactList() {
        World world;
        AddContact(QStringLiteral("a"), QString(), std::nullopt, std::nullopt, QStringLiteral("男"),
                   QStringLiteral("3"));
        AddContact(QStringLiteral("b"), QString(), std::nullopt, std::nullopt, QStringLiteral("男"),
                   QStringLiteral("1"));
        AddContact(QStringLiteral("c"), QString(), std::nullopt, std::nullopt, QStringLiteral("男"),
                   QStringLiteral("2"));
        world.Open();
        world.ClickGroup(QStringLiteral("我的联系人"));
        QHeaderView* header = world.Persons()->header();
        // Five pixels inside the second column, the mobile phone, in the coordinates of the
        // header's viewport, where the clicks are sent.
        const QPoint phone(header->sectionViewportPosition(1) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, phone);
        // The numbers are 3, 1 and 2 for a, b and c, so ascending order gives b, c, a; the second
        // click on the same column turns it round.
        QCOMPARE(Texts(world.Persons()), QStringList({"b", "c", "a"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, phone);
        QCOMPARE(Texts(world.Persons()), QStringList({"a", "c", "b"}));
    }

    // The window looks at which widget has the focus: with the tree focused, the editor opens with
    // the selected group already filled in.
    void addNewTakesTheGroupSelectedInTheFocusedTree() {
        World world;
        AddContact(QStringLiteral("甲"), QStringLiteral("A"));
        world.Open();
        world.ClickGroup(QStringLiteral("A"));
        QCOMPARE(world.window->focusWidget(), world.Tree());
        QString group;
        WhenEditorOpens answer([&group](frmNetworking* editor) {
            // Read before the boxes are changed, as this is the group the window passed to the
            // editor.
            group = editor->Form()->txtSubjection->text();
            editor->Form()->txtName->setText(QStringLiteral("新人"));
            editor->Form()->txtSubjection->setText(QStringLiteral("新组"));
            QTest::mouseClick(Button(editor, "cmdOK"), Qt::LeftButton);
        });
        // Returns when the editor is closed, so the checks below see the finished save.
        world.window->AddNew();
        QVERIFY(answer.ran);
        QCOMPARE(group, QStringLiteral("A"));
        // The saved contact is in view: its new group selected, the list filled, the contact current.
        QCOMPARE(world.Tree()->currentItem()->text(0), QStringLiteral("新组"));
        QCOMPARE(Texts(world.Persons()), QStringList({"新人"}));
        QCOMPARE(world.Persons()->currentItem()->text(0), QStringLiteral("新人"));
    }

    void addNewFromTheListStartsWithoutGroupAndCancelStillRebuilds() {
        World world;
        AddContact(QStringLiteral("甲"), QStringLiteral("A"));
        world.Open();
        world.ClickGroup(QStringLiteral("A"));
        world.ClickPerson(0);
        // The click on a row moved the focus from the tree to the contact list, and that alone
        // makes the new contact start without a group although A is still selected.
        QCOMPARE(world.window->focusWidget(), world.Persons());
        // A text no editor would show, so that the empty group expected below must really have
        // been read from the box.
        QString group = QStringLiteral("unset");
        WhenEditorOpens answer([&group](frmNetworking* editor) {
            group = editor->Form()->txtSubjection->text();
            // Stored while the editor is open. After the cancel, group B and the tag "new" can be
            // seen only if the window reads its groups and tags again even though nothing was
            // saved.
            AddContact(QStringLiteral("behind"), QStringLiteral("B"), QStringLiteral("new")); // meanwhile
            QTest::mouseClick(Button(editor, "cmdCancel"), Qt::LeftButton);
        });
        world.window->AddNew();
        QVERIFY(answer.ran);
        QCOMPARE(group, QString());
        QVERIFY(world.Node(QStringLiteral("B")));
        QCOMPARE(Texts(world.TagList()), QStringList({"new"}));
        // The refresh keeps the selected group, so its contacts stay listed.
        QCOMPARE(world.Tree()->currentItem()->text(0), QStringLiteral("A"));
        QCOMPARE(Texts(world.Persons()), QStringList({"甲"}));
    }

    // The window passes the current row's contact to the editor, and after OK both the stored name
    // and the listed one have to be the new one.
    void editSavesAndReloads() {
        World world;
        const QString id = AddContact(QStringLiteral("甲"), QStringLiteral("A"));
        world.Open();
        world.ClickGroup(QStringLiteral("A"));
        world.ClickPerson(0);
        WhenEditorOpens answer([](frmNetworking* editor) {
            QCOMPARE(editor->Form()->txtName->text(), QStringLiteral("甲"));
            editor->Form()->txtName->setText(QStringLiteral("甲改"));
            QTest::mouseClick(Button(editor, "cmdOK"), Qt::LeftButton);
        });
        world.window->Edit();
        QVERIFY(answer.ran);
        QCOMPARE(Field(id, QStringLiteral("personName")), QStringLiteral("甲改"));
        QCOMPARE(Texts(world.Persons()), QStringList({"甲改"}));
    }

    // Both commands ask for the focus to be in the contact list. A row stays selected throughout,
    // so the selection alone must not be enough to edit or delete it.
    void editAndDeleteDoNothingOutsideTheContactList() {
        World world;
        AddContact(QStringLiteral("甲"), QStringLiteral("A"));
        world.Open();
        world.ClickGroup(QStringLiteral("A"));
        world.ClickPerson(0);
        for (QWidget* focus :
             {static_cast<QWidget*>(world.Tree()), static_cast<QWidget*>(world.Detail("txtName"))}) {
            focus->setFocus();
            QCOMPARE(world.window->focusWidget(), focus);
            // Is not expected to run. If an editor did open, the answer would close it, so the
            // test fails at the check below instead of hanging.
            WhenEditorOpens answer([](frmNetworking* editor) { editor->reject(); });
            world.window->Edit();
            world.window->Delete();
            QVERIFY(!answer.ran);
            QCOMPARE(PersonCount(), 1);
            QCOMPARE(world.Persons()->topLevelItemCount(), 1);
        }
    }

    // After the first row goes, the one that moves into its place is selected; after the last
    // goes, the one above it. In both cases that is "b".
    void deletingSelectsTheNeighbour_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("selected");
        QTest::newRow("first of three") << 0 << QStringList({"b", "c"}) << QStringLiteral("b");
        QTest::newRow("third of three") << 2 << QStringList({"a", "b"}) << QStringLiteral("b");
    }
    void deletingSelectsTheNeighbour() {
        QFETCH(int, row);
        QFETCH(QStringList, left);
        QFETCH(QString, selected);
        World world;
        for (const char* name : {"a", "b", "c"})
            AddContact(QLatin1String(name), QString(), QStringLiteral("t"));
        world.Open();
        world.ClickGroup(QStringLiteral("我的联系人"));
        world.ClickPerson(row);
        // Kept for comparison: the detail pane goes on showing the contact that was just deleted.
        const QString shown = world.Detail("txtName")->text();
        world.window->Delete();
        QCOMPARE(Texts(world.Persons()), left);
        // Having a current row again matters for the next command, since Edit and Delete work on
        // the current contact.
        QCOMPARE(world.Persons()->currentItem()->text(0), selected);
        QVERIFY(world.Persons()->currentItem()->isSelected());
        QCOMPARE(PersonCount(), 2);
        // The tag counts, the tree and the detail pane stay as they were.
        QCOMPARE(TagCounts(), (QList<QPair<QString, QString>>{{QStringLiteral("t"), QStringLiteral("3")}}));
        QCOMPARE(world.Detail("txtName")->text(), shown);
        QCOMPARE(QApplication::focusWidget(), world.Persons());
    }

    // The selection moves to the row above the removed one. Of five rows the one at index 2, "3",
    // is removed, and index 1, "2", is selected, not the "4" that moved up. Removing the only row
    // leaves an empty list with nothing selected.
    void removeSelectedItemEdges() {
        QTreeWidget list;
        for (int i = 1; i <= 5; ++i)
            list.addTopLevelItem(new QTreeWidgetItem({QString::number(i)}));
        list.setCurrentItem(list.topLevelItem(2));
        RemoveSelectedItem(&list);
        QCOMPARE(Texts(&list), QStringList({"1", "2", "4", "5"}));
        QCOMPARE(list.selectedItems(), QList<QTreeWidgetItem*>{list.topLevelItem(1)});
        QTreeWidget one;
        one.addTopLevelItem(new QTreeWidgetItem({QStringLiteral("only")}));
        one.setCurrentItem(one.topLevelItem(0));
        RemoveSelectedItem(&one);
        QCOMPARE(one.topLevelItemCount(), 0);
        QVERIFY(one.selectedItems().isEmpty());
    }

    // ---- the editor ----

    // Enter saves, as in the other editors: a name typed and Enter is a contact.
    void editorEnterSaves() {
        World world;
        frmNetworking editor;
        bool stillOpen = false;
        WhenEditorOpens answer([&stillOpen](frmNetworking* open) {
            open->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(open));
            open->Form()->txtName->setFocus();
            Type(open->Form()->txtName, QStringLiteral("甲"));
            QTest::keyClick(open->Form()->txtName, Qt::Key_Return);
            // Read before anything else can close the editor. Should Enter not have saved, the
            // cancel below ends the modal loop, so the test fails instead of waiting without end.
            stillOpen = open->isVisible();
            if (stillOpen)
                QTest::mouseClick(Button(open, "cmdCancel"), Qt::LeftButton);
        });
        QVERIFY(editor.Add());
        QVERIFY(!stillOpen);
        QCOMPARE(Field(editor.PersonID(), QStringLiteral("personName")), QStringLiteral("甲"));
    }

    // A save the database refuses says so, and the tags typed are not counted.
    void editorFailedSaveCountsNoTags() {
        World world;
        // The trigger makes SQLite abort each insert into bus_person, which gives a save that
        // fails in the database while the editor's input is valid.
        QVERIFY(Execute(QStringLiteral("create trigger refuse before insert on bus_person "
                                       "begin select raise(abort, 'full'); end")) >= 0);
        frmNetworking editor;
        WhenEditorOpens answer([](frmNetworking* open) {
            open->Form()->txtTag->setText(QStringLiteral("a b"));
            QTest::mouseClick(Button(open, "cmdOK"), Qt::LeftButton);
            // After a failed save the editor may stay open with its input; Add returns only once
            // it is closed.
            if (open->isVisible())
                QTest::mouseClick(Button(open, "cmdCancel"), Qt::LeftButton);
        });
        QVERIFY(!editor.Add());
        QCOMPARE(world.services.messageBox.shown.size(), 1);
        // Shows that the tags are counted only for a save that succeeds, as otherwise "a" and "b"
        // would each stand here with 1.
        QVERIFY(TagCounts().isEmpty());
        QCOMPARE(PersonCount(), 0);
    }

    // Nothing is typed before OK. The male option is preselected and stored, an absent birthday
    // and absent tags are stored as null, but an empty name and memorandum are stored as empty
    // text.
    void editorEmptySaveStoresDefaults() {
        World world;
        frmNetworking editor;
        QString caption;
        bool hasPicture = false;
        WhenEditorOpens answer([&](frmNetworking* open) {
            caption = open->windowTitle();
            const QLabel* picture = open->findChild<QLabel*>(QStringLiteral("picPerson"));
            hasPicture = picture && !picture->pixmap().isNull();
            QVERIFY(open->Form()->optMale->isChecked());
            QTest::mouseClick(Button(open, "cmdOK"), Qt::LeftButton);
        });
        QVERIFY(editor.Add());
        QCOMPARE(caption, QStringLiteral("人员信息"));
        QVERIFY(hasPicture);
        const QString id = editor.PersonID();
        QCOMPARE(id.size(), 17);
        QCOMPARE(Field(id, QStringLiteral("sex")), QStringLiteral("男"));
        QCOMPARE(Field(id, QStringLiteral("birthday")), QStringLiteral("<null>"));
        QCOMPARE(Field(id, QStringLiteral("thetag")), QStringLiteral("<null>"));
        QCOMPARE(Field(id, QStringLiteral("personName")), QString());
        QCOMPARE(Field(id, QStringLiteral("memorandum")), QString());
        QVERIFY(TagCounts().isEmpty());
    }

    // Blanks alone count as no birthday and the contact is saved. Dates typed without zeros or
    // with 年月日 are brought to one stored form, so 1980-5-7 becomes 1980-05-07. A month 13, or a
    // 30th in February, which has 29 days in 2024, is refused.
    void editorBirthday_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("spaces only") << QStringLiteral("   ") << QStringLiteral("<null>");
        QTest::newRow("tooltip form") << QStringLiteral("1980-5-7") << QStringLiteral("1980-05-07");
        QTest::newRow("chinese form") << QStringLiteral("1980年5月7日") << QStringLiteral("1980-05-07");
        QTest::newRow("month 13") << QStringLiteral("1980-13-01") << QString();
        QTest::newRow("February 30") << QStringLiteral("2024-02-30") << QString();
        QTest::newRow("letters") << QStringLiteral("abc") << QString();
    }
    void editorBirthday() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        World world;
        frmNetworking editor;
        QWidget* focusAfterRefusal = nullptr;
        WhenEditorOpens answer([&](frmNetworking* open) {
            open->Form()->txtBirthday->setText(typed);
            QTest::mouseClick(Button(open, "cmdOK"), Qt::LeftButton);
            // Still visible means the birthday was refused. The focus is noted before the cancel,
            // because closing the editor can move it.
            if (open->isVisible()) {
                focusAfterRefusal = open->focusWidget();
                QTest::mouseClick(Button(open, "cmdCancel"), Qt::LeftButton);
            }
        });
        const bool saved = editor.Add();
        // An empty expected value stands for a refused input, so saving and having a stored value
        // must go together.
        QCOMPARE(saved, !stored.isEmpty());
        if (stored.isEmpty()) {
            QCOMPARE(world.services.messageBox.shown, QStringList{QStringLiteral("请输入正确的生日！")});
            QCOMPARE(focusAfterRefusal, editor.Form()->txtBirthday);
            QCOMPARE(PersonCount(), 0);
        } else {
            QCOMPARE(Field(editor.PersonID(), QStringLiteral("birthday")), stored);
        }
    }

    // An emptied birthday or tag box means "leave as it is" when an existing contact is saved: the
    // old values stay in the row. The empty sex, in contrast, is replaced, because the editor has
    // to show one of its two options and stores it.
    void editorKeepsBirthdayAndTagsWhenCleared() {
        World world;
        const QString id =
            AddContact(QStringLiteral("甲"), QString(), QStringLiteral("a b"), QDate(1980, 5, 7), QString());
        frmNetworking editor;
        bool female = false;
        WhenEditorOpens answer([&](frmNetworking* open) {
            female = open->Form()->optFemale->isChecked(); // an empty sex selects "女"
            open->Form()->txtBirthday->clear();
            open->Form()->txtTag->clear();
            QTest::mouseClick(Button(open, "cmdOK"), Qt::LeftButton);
        });
        QVERIFY(editor.Edit(id));
        QVERIFY(female);
        QCOMPARE(Field(id, QStringLiteral("sex")), QStringLiteral("女"));
        QCOMPARE(Field(id, QStringLiteral("birthday")), QStringLiteral("1980-05-07"));
        QCOMPARE(Field(id, QStringLiteral("thetag")), QStringLiteral("a b"));
    }

    // Saving without a change must not raise the counts of a and b, which each stand at 1.
    void editorUnchangedSaveKeepsCountsAndTagsAreNormalised() {
        World world;
        const QString id = AddContact(QStringLiteral("甲"), QString(), QStringLiteral("a b"));
        {
            frmNetworking editor;
            WhenEditorOpens answer(
                [](frmNetworking* open) { QTest::mouseClick(Button(open, "cmdOK"), Qt::LeftButton); });
            QVERIFY(editor.Edit(id));
        }
        QCOMPARE(TagCounts(), (QList<QPair<QString, QString>>{{"a", "1"}, {"b", "1"}}));
        {
            frmNetworking editor;
            WhenEditorOpens answer([](frmNetworking* open) {
                // Extra blanks are dropped, giving "a c". Only c is new to this contact and is
                // counted; a is not counted again.
                open->Form()->txtTag->setText(QStringLiteral("  a   c  "));
                QTest::mouseClick(Button(open, "cmdOK"), Qt::LeftButton);
            });
            QVERIFY(editor.Edit(id));
        }
        QCOMPARE(Field(id, QStringLiteral("thetag")), QStringLiteral("a c"));
        // b keeps its 1 although the contact no longer has it: replacing tags does not lower the
        // counts.
        QCOMPARE(TagCounts(), (QList<QPair<QString, QString>>{{"a", "1"}, {"b", "1"}, {"c", "1"}}));
    }

    // Both a plain field and the tags are changed before the cancel, since the tags go to a second
    // table that must stay untouched as well.
    void editorCancelWritesNothing() {
        World world;
        const QString id = AddContact(QStringLiteral("甲"));
        frmNetworking editor;
        WhenEditorOpens answer([](frmNetworking* open) {
            open->Form()->txtName->setText(QStringLiteral("改了"));
            open->Form()->txtTag->setText(QStringLiteral("x"));
            QTest::mouseClick(Button(open, "cmdCancel"), Qt::LeftButton);
        });
        QVERIFY(!editor.Edit(id));
        QCOMPARE(Field(id, QStringLiteral("personName")), QStringLiteral("甲"));
        QVERIFY(TagCounts().isEmpty());
    }

    void editorStoresAnApostropheAndLongTextWhole() {
        World world;
        frmNetworking editor;
        // 11 characters repeated 2000 times, so 22000 characters with an apostrophe in each line.
        // They have to come back unchanged, neither cut short nor ended by the apostrophe.
        const QString memo = QStringLiteral("很长的备注 it's\n").repeated(2000);
        WhenEditorOpens answer([&memo](frmNetworking* open) {
            QTest::keyClicks(open->Form()->txtName, QStringLiteral("O'Brien"));
            open->Form()->txtMemo->setPlainText(memo);
            QTest::mouseClick(Button(open, "cmdOK"), Qt::LeftButton);
        });
        QVERIFY(editor.Add());
        QCOMPARE(Field(editor.PersonID(), QStringLiteral("personName")), QStringLiteral("O'Brien"));
        QCOMPARE(Field(editor.PersonID(), QStringLiteral("memorandum")), memo);
    }

    void editorOfADeletedContactClosesSilently() {
        World world;
        const QString id = AddContact(QStringLiteral("甲"), QString(), QStringLiteral("a"));
        frmNetworking editor;
        WhenEditorOpens answer([&id](frmNetworking* open) {
            // Removes the row while the editor is open on it, so the save finds no contact to
            // update.
            QVERIFY(DelByKey(QStringLiteral("bus_person"), QStringLiteral("personID"), id));
            open->Form()->txtTag->setText(QStringLiteral("a neu"));
            QTest::mouseClick(Button(open, "cmdOK"), Qt::LeftButton);
        });
        // Edit reports that nothing was saved, and the editor closes without a message. The
        // contact is not created again and the new tag "neu" is not counted; the 1 for "a" dates
        // from AddContact.
        QVERIFY(!editor.Edit(id));
        QVERIFY(!editor.isVisible());
        QVERIFY(world.services.messageBox.shown.isEmpty());
        QCOMPARE(PersonCount(), 0);
        QCOMPARE(TagCounts(), (QList<QPair<QString, QString>>{{"a", "1"}}));
    }

    void editorTabOrder() {
        World world;
        frmNetworking editor;
        QStringList visited;
        WhenEditorOpens answer([&visited](frmNetworking* open) {
            open->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(open));
            open->Form()->txtName->setFocus();
            // 17 stops, each noted before Tab moves on. A box left out of the order, or visited
            // too early, shifts the names in the list.
            for (int i = 0; i < 17; ++i) {
                visited.append(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                           : QString());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QTest::mouseClick(Button(open, "cmdCancel"), Qt::LeftButton);
        });
        // The result is of no interest here, as the editor is cancelled after the last stop.
        editor.Add();
        // The unchecked option of the pair is reached with the arrow keys, as with every option group.
        QCOMPARE(visited, QStringList({"txtName", "optMale", "txtBirthday", "txtSubjection", "txtTag",
                                       "txtMobilePhone", "txtFixedPhone", "txtAddress", "txtCity",
                                       "txtPostcode", "txtProvince", "txtCountry", "txtEMail", "txtQQ",
                                       "txtMSN", "txtICQ", "txtHomepage"}));
    }

    // ---- vCard through the list's menu ----

    void exportListedAndImportThroughTheMenu() {
        World world;
        AddContact(QStringLiteral("甲"), QStringLiteral("A"), QStringLiteral("t"));
        AddContact(QStringLiteral("乙"), QStringLiteral("A"));
        AddContact(QStringLiteral("丙"), QStringLiteral("B"));
        world.Open();
        // The export covers what is listed, so choosing group A here is what keeps 丙 from group B
        // out of the file.
        world.ClickGroup(QStringLiteral("A"));
        QTemporaryDir dir;
        world.fileDialog.chosen = dir.filePath(QStringLiteral("a.vcf"));
        // Answers the first of two messages, the question that names the number of contacts; the
        // second only reports the result.
        world.services.messageBox.answers = {IMessageBox::Answer::Yes};
        world.window->findChild<QAction*>(QStringLiteral("mnuExport"))->trigger();
        QCOMPARE(world.services.messageBox.shown.size(), 2);
        QVERIFY(world.services.messageBox.shown.at(0).contains(QStringLiteral("2 个联系人")));
        QCOMPARE(world.services.messageBox.shown.at(1), QStringLiteral("已导出 2 个联系人。"));
        QFile file(world.fileDialog.chosen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QCOMPARE(written.count("BEGIN:VCARD"), 2);
        QVERIFY(!written.contains("丙"));

        // Empties the table directly, which leaves bus_tag alone: "t" stays at 1.
        QVERIFY(Execute(QStringLiteral("delete from bus_person")) == 3);
        world.services.messageBox.shown.clear();
        world.window->findChild<QAction*>(QStringLiteral("mnuImport"))->trigger();
        QCOMPARE(
            world.services.messageBox.shown,
            QStringList{QStringLiteral("导入完成：新增 2 个联系人，更新 0 个，跳过 0 个已有的联系人。")});
        // 乙 (U+4E59) comes before 甲 (U+7532), so the order by name differs from the order in which
        // they were added.
        QCOMPARE(Texts(world.Persons()), QStringList({"乙", "甲"})); // group A still selected, refilled
        // The import counts the tags of the contacts it adds, on top of the 1 left from before.
        QCOMPARE(TagCounts(), (QList<QPair<QString, QString>>{{"t", "2"}}));
        // Both dialogs list the vCard files, in the filter form Qt's dialogs read.
        QVERIFY2(IsQtFilter(world.fileDialog.lastFilter), qPrintable(world.fileDialog.lastFilter));
        QCOMPARE(FilesListedBy(world.fileDialog.lastFilter, dir.path()), QStringList{"a.vcf"});
    }

    void importOfABadFileSaysSoAndAddsNothing() {
        World world;
        world.Open();
        QTemporaryDir dir;
        world.fileDialog.chosen = dir.filePath(QStringLiteral("cut.vcf"));
        QFile file(world.fileDialog.chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first card is complete, the second lacks its END:VCARD. The whole file is refused,
        // so the complete contact is not stored either.
        file.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:b\r\n");
        file.close();
        world.window->findChild<QAction*>(QStringLiteral("mnuImport"))->trigger();
        QCOMPARE(world.services.messageBox.shown.size(), 1);
        QVERIFY(world.services.messageBox.shown.first().startsWith(QStringLiteral("导入失败：文件不完整")));
        QCOMPARE(PersonCount(), 0);
    }

    // The import runs beside the window: its progress dialog is up and the event loop turns while the
    // contacts wait for the database (another connection holds it), and "取消" stops it with nothing stored.
    void importShowsItsProgressAndCancelStoresNothing() {
        // To hold the import at a known point, a second connection takes the write lock before the
        // menu entry is triggered, and gives it up only after the cancel.
        World world;
        world.Open();
        QTemporaryDir dir;
        world.fileDialog.chosen = dir.filePath(QStringLiteral("many.vcf"));
        QList<cPersonFields> many(3000);
        for (int i = 0; i < many.size(); ++i)
            many[i].personName = QStringLiteral("联系人 %1").arg(i);
        QString error;
        QVERIFY2(ExportVCardFile(world.fileDialog.chosen, many, &error), qPrintable(error));
        {
            // A connection with its own name, separate from the program's own, so SQLite treats it
            // as another writer.
            QSqlDatabase writer =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            writer.setDatabaseName(DatabasePath());
            QVERIFY(writer.open());
            QSqlQuery lock(writer);
            // "begin immediate" takes SQLite's write lock at once, not at the first change. Others
            // can still read, which PersonCount needs below, but the import cannot write.
            QVERIFY(lock.exec(QStringLiteral("begin immediate")));
            // -1 until the dialog has been seen, so that 0 can only come from a real count.
            int storedMeanwhile = -1;
            WhenOpen<QProgressDialog> cancel([&](QProgressDialog* progress) {
                QCOMPARE(progress->objectName(), QStringLiteral("dlgImportProgress"));
                QCOMPARE(progress->windowTitle(), QStringLiteral("导入联系人"));
                QCOMPARE(progress->windowModality(), Qt::WindowModal);
                QVERIFY(progress->labelText().startsWith(QStringLiteral("正在")));
                storedMeanwhile = PersonCount();
                auto* button = progress->findChild<QPushButton*>();
                QVERIFY(button);
                QCOMPARE(button->text(), QStringLiteral("取消"));
                QTest::mouseClick(button, Qt::LeftButton);
            });
            // Returns once the import is over, here after the cancel, although the lock is still
            // held at that moment.
            world.window->findChild<QAction*>(QStringLiteral("mnuImport"))->trigger();
            QVERIFY(cancel.ran);
            QCOMPARE(storedMeanwhile, 0);
            // Gives up the lock before the block ends and the connection is closed.
            QVERIFY(lock.exec(QStringLiteral("rollback")));
        }
        // Has to stand outside the block: Qt wants the database and query objects of a connection
        // gone before it is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        QCOMPARE(world.services.messageBox.shown,
                 QStringList{QStringLiteral("导入已取消，没有导入任何联系人。")});
        QCOMPARE(PersonCount(), 0);
        // The dialog is a child of the window and would pile up with each import if it were not
        // deleted.
        QVERIFY(!world.window->findChild<QProgressDialog*>());
    }

    // While the import waits, the window's event loop runs (here it lets the other writer finish); the
    // import then stores everything and the list shows it.
    void importWaitingForTheDatabaseGoesOnWhenItIsFree() {
        // The other writer is released from within the progress dialog's event loop, so the import
        // can finish only if that loop goes on turning while it waits.
        World world;
        world.Open();
        QTemporaryDir dir;
        world.fileDialog.chosen = dir.filePath(QStringLiteral("two.vcf"));
        cPersonFields a;
        a.personName = QStringLiteral("甲");
        cPersonFields b;
        b.personName = QStringLiteral("乙");
        QString error;
        QVERIFY2(ExportVCardFile(world.fileDialog.chosen, {a, b}, &error), qPrintable(error));
        {
            QSqlDatabase writer =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            writer.setDatabaseName(DatabasePath());
            QVERIFY(writer.open());
            QSqlQuery lock(writer);
            QVERIFY(lock.exec(QStringLiteral("begin immediate")));
            // This row is not visible to the import until the commit, so its identifier becomes
            // known only while the import is waiting.
            QVERIFY(lock.exec(QStringLiteral("insert into bus_person (personID, personName) "
                                             "values ('20300101000000001', '丙')")));
            WhenOpen<QProgressDialog> release([&](QProgressDialog* progress) {
                QVERIFY(progress->isVisible());
                // Ends the other writer's transaction, which both frees the lock and makes 丙 part
                // of the table.
                QVERIFY(lock.exec(QStringLiteral("commit")));
            });
            world.window->findChild<QAction*>(QStringLiteral("mnuImport"))->trigger();
            QVERIFY(release.ran);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        QCOMPARE(
            world.services.messageBox.shown,
            QStringList{QStringLiteral("导入完成：新增 2 个联系人，更新 0 个，跳过 0 个已有的联系人。")});
        // The two imported contacts and the one from the other writer.
        QCOMPARE(PersonCount(), 3);
        // Identifiers after the one the other writer stored.
        const auto ids =
            Select(QStringLiteral("select min(personID) from bus_person where personName <> '丙'"));
        // The smallest identifier of the two imported contacts is compared, so both have to lie
        // above it. Comparing them as text gives the order of the numbers, as identifiers have 17
        // digits.
        QVERIFY(ids && ids->rows.first().value(0).toString() > QStringLiteral("20300101000000001"));
    }

    // "fifo" is a mark for the test to create a pipe of its own, while the other row is used as
    // the path itself. The second column is the word the message must contain.
    void importOfAPipeOrADeviceSaysSoAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("FIFO") << "fifo" << QStringLiteral("命名管道");
        QTest::newRow("/dev/zero") << "/dev/zero" << QStringLiteral("设备");
    }
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero has no end,
    // so the import has to refuse both by their kind before it tries to read them.
    void importOfAPipeOrADeviceSaysSoAtOnce() {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        World world;
        world.Open();
        QTemporaryDir dir;
        world.fileDialog.chosen = kind;
        if (kind == QLatin1String("fifo")) {
            world.fileDialog.chosen = dir.filePath(QStringLiteral("pipe.vcf"));
            // Made inside the temporary folder, so it disappears together with it.
            QCOMPARE(::mkfifo(QFile::encodeName(world.fileDialog.chosen).constData(), 0600), 0);
        }
        world.window->findChild<QAction*>(QStringLiteral("mnuImport"))->trigger();
        QCOMPARE(world.services.messageBox.shown.size(), 1);
        const QString message = world.services.messageBox.shown.first();
        QVERIFY2(message.startsWith(QStringLiteral("导入失败：")), qPrintable(message));
        QVERIFY2(message.contains(words), qPrintable(message));
        QCOMPARE(world.services.messageBox.icons.first(), IMessageBox::Icon::Warning);
        QCOMPARE(PersonCount(), 0);
    }

    // "联系人" opens the list inside the main window; "新增", "修改", "删除" and "刷新" reach it.
    void mainWindowCommandsReachTheContactList() {
        // The World's own window stays null here: the list under test is the one the main window
        // creates.
        World world;
        AddContact(QStringLiteral("甲"), QString());
        AddContact(QStringLiteral("乙"), QString());
        QString error;
        QVERIFY2(EnsureProgramFolder(&error), qPrintable(error));
        frmMain main;
        main.ShowWindow();
        auto* toolbar = main.findChild<QToolBar*>(QStringLiteral("tbrThis"));
        // Finds the button through its action's name and clicks near its left edge, away from a
        // drop-down arrow on the right.
        const auto click = [&](const char* key) {
            QWidget* button = toolbar->widgetForAction(main.findChild<QAction*>(QLatin1String(key)));
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        };
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        click("Networking");
        auto* list = main.findChild<frmNetworkingList*>();
        QVERIFY(list);
        auto* tree = list->findChild<QTreeWidget*>(QStringLiteral("tvwSubjection"));
        auto* persons = list->findChild<QTreeWidget*>(QStringLiteral("lvwPerson"));
        World::Click(tree, tree->topLevelItem(0));
        QCOMPARE(Texts(persons), QStringList({"乙", "甲"}));

        // Gives the list the focus and a current row, both of which "修改" needs; the toolbar click
        // must not take that focus away.
        World::Click(persons, persons->topLevelItem(0));
        QCOMPARE(list->focusWidget(), persons);
        WhenEditorOpens edit([](frmNetworking* editor) {
            editor->Form()->txtName->setText(QStringLiteral("丙"));
            QTest::mouseClick(Button(editor, "cmdOK"), Qt::LeftButton);
        });
        click("Update");
        QVERIFY(edit.ran);
        // The edited contact 丙 (U+4E19) sorts before 甲, so it is still in the first row.
        QCOMPARE(Texts(persons), QStringList({"丙", "甲"}));

        // "删除" works only with the focus in the contact list; without this line the test would
        // depend on where the closed editor left it.
        persons->setFocus();
        click("Del");
        QCOMPARE(Texts(persons), QStringList({"甲"}));
        QCOMPARE(PersonCount(), 1);

        // Stored past the window, so the group node can appear only through "刷新".
        AddContact(QStringLiteral("丁"), QStringLiteral("新组"));
        click("Refresh");
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QCOMPARE(root->childCount(), 1);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("新组"));

        // Focus in the tree, so the editor is opened from there; it is cancelled, as only the way
        // from the button to the editor matters.
        tree->setFocus();
        WhenEditorOpens add(
            [](frmNetworking* editor) { QTest::mouseClick(Button(editor, "cmdCancel"), Qt::LeftButton); });
        click("New");
        QVERIFY(add.ran);
    }

    // The toolbar's "联系人" drop-down imports a vCard file; the same file again adds nobody twice, and the
    // summary says how many were added, updated and passed over.
    void vCardFileImportedTwiceFromTheToolbar() {
        World world;
        QString error;
        QVERIFY2(EnsureProgramFolder(&error), qPrintable(error));
        frmMain main;
        main.ShowWindow();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // Set once and used by both imports, so the second one reads the same file.
        world.fileDialog.chosen = TestDataPath(QStringLiteral("PhoneExportWithAndWithoutUid.vcf"));
        auto* toolbar = main.findChild<QToolBar*>(QStringLiteral("tbrThis"));
        auto* button = qobject_cast<QToolButton*>(
            toolbar->widgetForAction(main.findChild<QAction*>(QStringLiteral("Networking"))));
        QVERIFY(button);
        // Opens the drop-down, notes its entries and chooses the import. The button's click
        // returns only when the menu is closed, so the timer has to be started first and does its
        // work inside the menu's event loop.
        const auto importFromTheMenu = [&] {
            QStringList entries;
            QTimer pick;
            pick.setInterval(0);
            QObject::connect(&pick, &QTimer::timeout, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                // Stopped before the click, because the chosen import may turn the event loop
                // itself and the timer would then look for a menu again.
                pick.stop();
                for (QAction* action : menu->actions())
                    entries.append(action->text());
                QAction* import = menu->findChild<QAction*>(QStringLiteral("mnuImportContacts"));
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(import).center());
            });
            pick.start();
            // The drop-down's arrow, at the button's right edge.
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
            // Filled by now: the click above has come back, so the menu has been open and is
            // closed again.
            return entries;
        };
        QCOMPARE(importFromTheMenu(), QStringList({QStringLiteral("导出联系人(vCard)..."),
                                                   QStringLiteral("导入联系人(vCard)...")}));
        QCOMPARE(
            world.services.messageBox.shown,
            QStringList{QStringLiteral("导入完成：新增 4 个联系人，更新 0 个，跳过 0 个已有的联系人。")});
        QCOMPARE(PersonCount(), 4);
        auto* list = main.findChild<frmNetworkingList*>();
        // The import from the toolbar also brings up the contact list, which nobody had opened
        // before.
        QVERIFY(list && list->isVisible());

        importFromTheMenu();
        QCOMPARE(world.services.messageBox.shown.size(), 2);
        // The four contacts of the file are all accounted for: 0 added, 2 updated and 2 passed
        // over. The number of rows below stays at 4.
        QCOMPARE(world.services.messageBox.shown.last(),
                 QStringLiteral("导入完成：新增 0 个联系人，更新 2 个，跳过 2 个已有的联系人。"));
        QCOMPARE(PersonCount(), 4);
        auto* persons = list->findChild<QTreeWidget*>(QStringLiteral("lvwPerson"));
        // The root has to be clicked to see them, as these contacts belong to no group.
        World::Click(list->findChild<QTreeWidget*>(QStringLiteral("tvwSubjection")),
                     list->findChild<QTreeWidget*>(QStringLiteral("tvwSubjection"))->topLevelItem(0));
        QCOMPARE(persons->topLevelItemCount(), 4);
    }

    // Reads the menu's entries without opening it, since it exists as a child of the window from
    // the start; their texts and order are the same as in the toolbar's drop-down.
    void contactListMenuOffersVCard() {
        World world;
        world.Open();
        auto* menu = world.window->findChild<QMenu*>(QStringLiteral("mnuPerson"));
        QStringList entries;
        for (QAction* action : menu->actions())
            entries.append(action->text());
        QCOMPARE(entries, QStringList({QStringLiteral("导出联系人(vCard)..."),
                                       QStringLiteral("导入联系人(vCard)...")}));
        QVERIFY(world.window->IsCanEdit());
    }
};

// Supplies main() and the QApplication that the windows need, then runs the private slots in the
// order of their declaration.
QTEST_MAIN(TestContactWindows)
#include "test_contactwindows.moc"
