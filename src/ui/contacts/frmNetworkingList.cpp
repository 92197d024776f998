/*
 * Shows contacts as a group tree, a tag list, a contact list and a detail pane, and starts
 * editing, deletion and vCard import and export. Rows carry keys as item data. LoadData fills the
 * contact list from the search text or, when that is blank, from the selection on the current tab;
 * choosing a contact then fills the detail pane. Rebuilding the tree and tags deletes their items,
 * so selections are carried over by key. Import works on a worker thread while a local event loop
 * keeps the window answering.
 */
#include "contacts/frmNetworkingList.h"

#include "contacts/ContactForm.h"
#include "contacts/Person.h"
#include "contacts/RemoveSelectedItem.h"
#include "contacts/ShowErrMsg.h"
#include "contacts/Tags.h"
#include "contacts/VCard.h"
#include "contacts/frmNetworking.h"
#include "services/FileDialog.h"
#include "services/MessageBox.h"
#include "store/Database.h"
#include "widgets/DesktopIcon.h"
#include "widgets/ImportProgress.h"
#include "widgets/WindowHelpers.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {
// A key is "k" followed by a group name or an identifier: the group "Work" has "kWork", and the
// tree's root has "k" alone. An empty key therefore means that there is no item, while "k" means
// the root.
constexpr int kKeyRole = Qt::UserRole + 1;
const QString kFilter = QStringLiteral("vCard 联系人 (*.vcf *.vcard);;所有文件 (*)");

QString Key(const QTreeWidgetItem* item) {
    return item ? item->data(0, kKeyRole).toString() : QString();
}

// Builds a flat list with one column per header. Single selection matters to the rest of the code,
// which takes the first selected item as the only one. Uniform row heights spare Qt from measuring
// each row, so all rows must stay equally tall.
QTreeWidget* NewList(const char* name, const QStringList& headers, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setColumnCount(static_cast<int>(headers.size()));
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    return list;
}

// Turns a stored day into the system's short date format. Only the first ten characters are
// parsed, so "1980-05-17 00:00:00" is read as 1980-05-17. Text that gives no valid date is shown
// as it was stored.
QString Birthday(const QLocale& locale, const QString& stored) {
    if (stored.isEmpty())
        return stored;
    const QDate day = QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? locale.toString(day, QLocale::ShortFormat) : stored;
}

// Asks for the whole of its fields, so they scroll only when the window is too low to show them all.
class FieldsScroll final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The width of the vertical scroll bar is added so that the fields keep their full width when
    // the bar appears. The frame counts twice, once for each side.
    QSize sizeHint() const override {
        if (!widget())
            return QScrollArea::sizeHint();
        return widget()->sizeHint() + QSize(verticalScrollBar()->sizeHint().width(), 0) +
               QSize(2 * frameWidth(), 2 * frameWidth());
    }
};

// Keys and icons belong together by position, so both lists must keep the same order. The style's
// arrows serve where the icon theme has no sort icons.
ImageList SortImages(const QWidget* widget) {
    ImageList images;
    images.keys = {QStringLiteral("Ascending"), QStringLiteral("Descending")};
    images.icons = {QIcon::fromTheme(QStringLiteral("view-sort-ascending"),
                                     widget->style()->standardIcon(QStyle::SP_ArrowUp)),
                    QIcon::fromTheme(QStringLiteral("view-sort-descending"),
                                     widget->style()->standardIcon(QStyle::SP_ArrowDown))};
    return images;
}
} // namespace

frmNetworkingList::frmNetworkingList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmNetworkingList"));
    setWindowTitle(QStringLiteral("联系人"));

    auto* vertical = new QSplitter(Qt::Vertical, this);
    auto* top = new QSplitter(Qt::Horizontal, vertical);

    tabGroups = new QTabWidget(top);
    tabGroups->setObjectName(QStringLiteral("tabGroups"));
    tvwSubjection = new QTreeWidget(tabGroups);
    tvwSubjection->setObjectName(QStringLiteral("tvwSubjection"));
    tvwSubjection->setAccessibleName(QStringLiteral("隶属"));
    tvwSubjection->setHeaderHidden(true);
    tvwSubjection->setSelectionMode(QAbstractItemView::SingleSelection);
    tabGroups->addTab(tvwSubjection, QStringLiteral("隶属"));
    lvwTag = NewList("lvwTag", {QStringLiteral("名称"), QStringLiteral("人数")}, tabGroups);
    lvwTag->setAccessibleName(QStringLiteral("标签"));
    tabGroups->addTab(lvwTag, QStringLiteral("标签"));

    // The search above the contact list: what is typed finds contacts in every group at once.
    auto* persons = new QWidget(top);
    auto* personsLayout = new QVBoxLayout(persons);
    personsLayout->setContentsMargins(0, 0, 0, 0);
    auto* searchRow = new QHBoxLayout;
    auto* lblSearch = new QLabel(QStringLiteral("搜索"), persons);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    txtSearch = new QLineEdit(persons);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setAccessibleName(QStringLiteral("搜索"));
    txtSearch->setPlaceholderText(QStringLiteral("姓名、电话、邮箱或标签"));
    AddClearButton(txtSearch);
    lblSearch->setBuddy(txtSearch);
    const QKeySequence find(Qt::CTRL | Qt::Key_F);
    txtSearch->setToolTip(QStringLiteral("搜索 (%1)").arg(find.toString(QKeySequence::NativeText)));
    searchRow->addWidget(lblSearch);
    searchRow->addWidget(txtSearch, 1);
    personsLayout->addLayout(searchRow);
    auto* findAction = new QAction(QStringLiteral("搜索"), this);
    findAction->setObjectName(QStringLiteral("mnuFind"));
    findAction->setShortcut(find);
    // The shortcut works while the focus is on this widget or one of its children, so Ctrl+F
    // elsewhere in the program is not taken.
    findAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(findAction);
    connect(findAction, &QAction::triggered, this, [this] {
        txtSearch->setFocus(Qt::ShortcutFocusReason);
        txtSearch->selectAll();
    });
    // Each change of the text runs a new query. Emptying the box brings back the contacts of the
    // selected group or tag, because LoadData then falls through to the current tab.
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { LoadData(false); });

    lvwPerson = NewList("lvwPerson",
                        {QStringLiteral("姓名"), QStringLiteral("移动电话"), QStringLiteral("邮箱"),
                         QStringLiteral("生日"), QStringLiteral("固定电话")},
                        persons);
    personsLayout->addWidget(lvwPerson);
    lvwPerson->setAccessibleName(QStringLiteral("联系人列表"));
    // Column widths are counted in digits of the current font, so they grow with it: at 8 pixels a
    // digit, 12 digits make 96 pixels.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    lvwPerson->setColumnWidth(0, digit * 12);
    lvwPerson->setColumnWidth(1, digit * 14);
    lvwPerson->setColumnWidth(2, digit * 20);
    lvwPerson->setColumnWidth(3, digit * 12);
    lvwPerson->setContextMenuPolicy(Qt::CustomContextMenu);
    // On a low screen the detail pane scrolls rather than squeeze the list under the search box: it keeps
    // room for its header, a few rows and a scroll bar.
    lvwPerson->setMinimumHeight(lvwPerson->header()->sizeHint().height() + fontMetrics().height() * 4 +
                                lvwPerson->horizontalScrollBar()->sizeHint().height() +
                                2 * lvwPerson->frameWidth());
    top->addWidget(tabGroups);
    top->addWidget(persons);
    top->setStretchFactor(1, 1);

    detail_ = new ContactForm(ContactForm::Kind::Detail, vertical);
    // The fields are taller than a low screen leaves the list (1080 pixels at 200%): they scroll.
    auto* detailScroll = new FieldsScroll(vertical);
    detailScroll->setObjectName(QStringLiteral("scrDetail"));
    detailScroll->setAccessibleName(QStringLiteral("联系人信息"));
    detailScroll->setFrameShape(QFrame::NoFrame);
    detailScroll->setWidgetResizable(true);
    // The scroll area becomes the parent and owner of the tabs, and FieldsScroll takes its size
    // hint from them.
    detailScroll->setWidget(detail_->Tabs());
    vertical->addWidget(top);
    vertical->addWidget(detailScroll);
    // Extra height goes to the lists, while the detail pane stays near the height its fields ask
    // for.
    vertical->setStretchFactor(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vertical);

    mnuPerson = new QMenu(this);
    mnuPerson->setObjectName(QStringLiteral("mnuPerson"));
    mnuExport = mnuPerson->addAction(QIcon::fromTheme(QStringLiteral("document-export")),
                                     QStringLiteral("导出联系人(vCard)..."));
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    mnuImport = mnuPerson->addAction(QIcon::fromTheme(QStringLiteral("document-import")),
                                     QStringLiteral("导入联系人(vCard)..."));
    mnuImport->setObjectName(QStringLiteral("mnuImport"));
    connect(mnuExport, &QAction::triggered, this, &frmNetworkingList::ExportVCards);
    connect(mnuImport, &QAction::triggered, this, &frmNetworkingList::ImportVCards);
    // The position arrives in viewport coordinates. Mapping it through the list itself would put
    // the menu too high by the height of the header.
    connect(lvwPerson, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuPerson->exec(lvwPerson->viewport()->mapToGlobal(at)); });

    // A click chooses; Enter does the same for keyboard users.
    connect(tvwSubjection, &QTreeWidget::itemClicked, this, [this] { ChooseGroupOrTag(); });
    connect(tvwSubjection, &QTreeWidget::itemActivated, this, [this] { ChooseGroupOrTag(); });
    // A node that gets collapsed is opened again at once, so the groups stay in view.
    connect(tvwSubjection, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { tvwSubjection->expandItem(item); });
    connect(lvwTag, &QTreeWidget::itemClicked, this, [this] { ChooseGroupOrTag(); });
    connect(lvwTag, &QTreeWidget::itemActivated, this, [this] { ChooseGroupOrTag(); });
    SortOnHeaderClick(lvwPerson, SortImages(this));
    const auto show = [this](QTreeWidgetItem* item) { ShowPerson(KeyToID(Key(item))); };
    connect(lvwPerson, &QTreeWidget::itemClicked, this, show);
    connect(lvwPerson, &QTreeWidget::itemActivated, this, show);

    resize(760, 560);
}

// Loads the groups and tags only; the contact list waits for a choice or a search.
void frmNetworkingList::ShowMe(const QDateTime&) {
    FillChild(this);
    show();
    raise();
    activateWindow();
    LoadSubjection();
    LoadTags();
}

// Clearing deletes the old nodes, so no item pointer may be kept across this call. The root is
// added before the query and stays even if that fails, which SelectGroup relies on when it takes
// top-level item 0.
void frmNetworkingList::LoadSubjection() {
    tvwSubjection->clear();
    auto* root = new QTreeWidgetItem(tvwSubjection, {QStringLiteral("我的联系人")});
    root->setData(0, kKeyRole, QStringLiteral("k"));
    if (const std::optional<RecordSet> groups = cPerson().GetSubjection()) {
        for (const QSqlRecord& row : groups->rows) {
            // A blank group name would give its node the key "k", the same as the root's.
            const QString name = NullToText(row.value(QStringLiteral("subjection")));
            if (name.isEmpty())
                continue;
            auto* node = new QTreeWidgetItem(root, {name});
            node->setData(0, kKeyRole, QStringLiteral("k") + name);
        }
    }
    tvwSubjection->expandItem(root);
}

void frmNetworkingList::LoadTags() {
    lvwTag->clear();
    const std::optional<RecordSet> tags = GetTags();
    if (!tags)
        return;
    // The rows are collected first and added in one call, which spares the view an update for each
    // row.
    QList<QTreeWidgetItem*> items;
    for (const QSqlRecord& row : tags->rows) {
        auto* item = new QTreeWidgetItem({NullToText(row.value(QStringLiteral("tag_name"))),
                                          NullToText(row.value(QStringLiteral("tag_count")))});
        item->setData(0, kKeyRole, QStringLiteral("k") + NullToText(row.value(QStringLiteral("tag_id"))));
        items.append(item);
    }
    lvwTag->addTopLevelItems(items);
}

// Callers must test this key for emptiness, not the name that KeyToID makes of it: with the root
// selected the key is "k" but the name is empty.
QString frmNetworkingList::SelectedGroupKey() const {
    const QList<QTreeWidgetItem*> selected = tvwSubjection->selectedItems();
    return selected.isEmpty() ? QString() : Key(selected.first());
}

QString frmNetworkingList::SelectedTagKey() const {
    const QList<QTreeWidgetItem*> selected = lvwTag->selectedItems();
    return selected.isEmpty() ? QString() : Key(selected.first());
}

void frmNetworkingList::ChooseGroupOrTag() {
    // Choosing a group or a tag ends a search: the list shows what was chosen.
    const QSignalBlocker quiet(txtSearch);
    // Clearing would emit textChanged and so load the list a first time; with the signal blocked,
    // only the call below loads it.
    txtSearch->clear();
    LoadData(false);
}

// Refills the contact list. With reload set, the tree and tags are rebuilt first, so that the
// query goes by the renewed selection.
void frmNetworkingList::LoadData(bool reload) {
    if (reload)
        RebuildKeepingSelection();
    // Cleared before anything can fail, so each early return below leaves an empty list rather
    // than contacts that no longer match the choice.
    lvwPerson->clear();
    std::optional<RecordSet> persons;
    // A search takes precedence over both tabs. Text of blanks only counts as no search.
    if (!txtSearch->text().trimmed().isEmpty()) {
        persons = cPerson().FindPersons(txtSearch->text());
    } else if (tabGroups->currentWidget() == tvwSubjection) {
        // The root passes this test with its key "k", and the query then gets an empty group name.
        const QString key = SelectedGroupKey();
        if (key.isEmpty())
            return;
        persons = cPerson().GetPersonBySubjection(KeyToID(key));
    } else {
        const QList<QTreeWidgetItem*> selected = lvwTag->selectedItems();
        if (selected.isEmpty())
            return;
        // Tags are looked up by the name in the first column, unlike groups and contacts, which go
        // by their key.
        persons = cPerson().GetPersonByTag(selected.first()->text(0));
    }
    // No record set means that the query failed; a query that found nothing gives an empty set and
    // simply leaves the list empty.
    if (!persons) {
        ShowErrMsg(ErrorText(gConn().lastError()),
                   QStringLiteral("装入数据错误！\r\nin procedure LoadData of Form frmbus_personList"));
        return;
    }
    QList<QTreeWidgetItem*> items;
    items.reserve(persons->RecordCount());
    // Taking the first row needs at least one to be there.
    if (!persons->IsEmpty()) {
        // Every row has the same columns: find them once, not by name in each of thousands of rows.
        const QSqlRecord& first = persons->rows.first();
        const int name = first.indexOf(QStringLiteral("personName"));
        const int mobile = first.indexOf(QStringLiteral("mobilePhone"));
        const int mail = first.indexOf(QStringLiteral("EMail"));
        const int birthday = first.indexOf(QStringLiteral("birthday"));
        const int fixed = first.indexOf(QStringLiteral("fixedPhone"));
        const int id = first.indexOf(QStringLiteral("personID"));
        const QLocale locale = QLocale::system();
        for (const QSqlRecord& row : persons->rows) {
            auto* item = new QTreeWidgetItem(
                {NullToText(row.value(name)), NullToText(row.value(mobile)), NullToText(row.value(mail)),
                 Birthday(locale, NullToText(row.value(birthday))), NullToText(row.value(fixed))});
            // The identifier travels with the row, so showing, editing, deleting and exporting
            // still find the right contact after the list has been sorted.
            item->setData(0, kKeyRole, QStringLiteral("k") + NullToText(row.value(id)));
            items.append(item);
        }
    }
    lvwPerson->addTopLevelItems(items);
}

// A rebuilt tree and tag list come back with the node or tag that was selected, so a refresh keeps the
// contacts in view.
void frmNetworkingList::RebuildKeepingSelection() {
    // Both keys must be read before the two loads, which delete the selected items.
    const QString group = SelectedGroupKey();
    const QString tag = SelectedTagKey();
    LoadSubjection();
    LoadTags();
    // The root's key "k" passes here and becomes an empty name, which SelectGroup takes as the
    // root. A group that has vanished leaves the tree without a selection.
    if (!group.isEmpty())
        SelectGroup(KeyToID(group));
    if (!tag.isEmpty()) {
        for (int i = 0; i < lvwTag->topLevelItemCount(); ++i) {
            if (Key(lvwTag->topLevelItem(i)) == tag) {
                // Setting the current item is not a click, so ChooseGroupOrTag does not run and a
                // search stays as typed.
                lvwTag->setCurrentItem(lvwTag->topLevelItem(i));
                break;
            }
        }
    }
}

// Selects a group by name, an empty name standing for the root. "Work" matches the child with the
// key "kWork"; a name without a node leaves the selection as it is. The contact list is not loaded
// here, so callers do that afterwards.
void frmNetworkingList::SelectGroup(const QString& group) {
    QTreeWidgetItem* root = tvwSubjection->topLevelItem(0);
    if (!root)
        return;
    QTreeWidgetItem* target = group.isEmpty() ? root : nullptr;
    for (int i = 0; !target && i < root->childCount(); ++i) {
        if (Key(root->child(i)) == QStringLiteral("k") + group)
            target = root->child(i);
    }
    if (target)
        tvwSubjection->setCurrentItem(target);
}

// Selects the contact's row and scrolls to it, or does nothing when the list does not hold it.
// ShowPerson does not run, because it is tied to clicks and activation.
void frmNetworkingList::SelectPerson(const QString& id) {
    for (int i = 0; i < lvwPerson->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvwPerson->topLevelItem(i);
        if (KeyToID(Key(item)) == id) {
            lvwPerson->setCurrentItem(item);
            lvwPerson->scrollToItem(item);
            return;
        }
    }
}

// Reads the contact by its identifier, since the list row holds only five of the fields.
void frmNetworkingList::ShowPerson(const QString& id) {
    detail_->txtName->clear();
    const std::optional<RecordSet> found = cPerson().GetPersonByID(id);
    if (found && !found->IsEmpty())
        detail_->FromRecord(found->rows.first());
}

void frmNetworkingList::AddNew() {
    QString group;
    // The group is preset only when the tree was the last child to have the focus. With the root
    // selected it stays empty, as it does without a selection.
    if (focusWidget() == tvwSubjection) {
        const QString key = SelectedGroupKey();
        if (!key.isEmpty())
            group = KeyToID(key);
    }
    frmNetworking editor(this);
    const bool saved = editor.Add(group);
    // An entry that was not saved still refreshes the tree, the tags and the list, keeping the
    // selection.
    if (saved)
        ShowSaved(editor.SavedGroup(), editor.PersonID());
    else
        LoadData(true);
}

// After the editor saved: the contact in its group, or among the search results while a search is on.
void frmNetworkingList::ShowSaved(const QString& group, const QString& id) {
    // The search is run again and stays in force. If the saved contact no longer matches it,
    // SelectPerson finds no row and selects nothing.
    if (!txtSearch->text().trimmed().isEmpty()) {
        LoadData(true);
    } else {
        // The order matters: LoadData goes by the current tab, and a group just created has no
        // node until the tree is rebuilt. The last call passes false because the tree and tags are
        // already fresh, and a second rebuild would be wasted.
        tabGroups->setCurrentWidget(tvwSubjection);
        LoadSubjection();
        LoadTags();
        SelectGroup(group);
        LoadData(false);
    }
    SelectPerson(id);
}

void frmNetworkingList::Edit() {
    // Acts only when the contact list has the focus, so a command given while the tree or the
    // search box has it changes nothing.
    if (focusWidget() != lvwPerson || lvwPerson->selectedItems().isEmpty())
        return;
    frmNetworking editor(this);
    if (!editor.Edit(KeyToID(Key(lvwPerson->selectedItems().first()))))
        return;
    ShowSaved(editor.SavedGroup(), editor.PersonID());
    // Edit and Delete both require the focus on this list, so giving it back lets the next command
    // work at once.
    lvwPerson->setFocus();
}

void frmNetworkingList::Delete() {
    if (focusWidget() != lvwPerson || lvwPerson->selectedItems().isEmpty())
        return;
    // The identifier is taken while the row still exists. The row goes only after DeletePerson has
    // reported success, and without a reload, so the rest of the list keeps its place.
    const QString id = KeyToID(Key(lvwPerson->selectedItems().first()));
    if (cPerson().DeletePerson(id))
        RemoveSelectedItem(lvwPerson);
}

void frmNetworkingList::ExportVCards() {
    // An empty list skips the question and goes straight to exporting everything.
    const int listed = lvwPerson->topLevelItemCount();
    // "是" is the smaller step here, the contacts the user has narrowed the list to: it stays the default.
    const bool onlyListed =
        listed > 0 &&
        MsgBox(QStringLiteral("只导出列表中的 %1 个联系人吗？\r\n选“否”导出全部联系人。").arg(listed),
               IMessageBox::Buttons::YesNo, IMessageBox::Icon::Question) == IMessageBox::Answer::Yes;
    // An empty list of identifiers asks for all contacts. With 12 rows listed, "Yes" collects 12
    // identifiers and "No" leaves the list empty.
    QStringList ids;
    for (int i = 0; onlyListed && i < listed; ++i)
        ids.append(KeyToID(Key(lvwPerson->topLevelItem(i))));
    QString readError;
    const std::optional<QList<cPersonFields>> found = cPerson().PersonsForExport(ids, &readError);
    // A failed read and an empty result are told apart here: the first has no value at all, the
    // second is a list without contacts.
    if (!found) {
        MsgBox(QStringLiteral("导出失败：%1").arg(readError), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Warning);
        return;
    }
    const QList<cPersonFields>& contacts = *found;
    if (contacts.isEmpty()) {
        MsgBox(QStringLiteral("没有可以导出的联系人。"), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Information);
        return;
    }
    // The path is asked for only once there is something to write. An empty path means that the
    // user backed out, so it ends without a message.
    const QString path = Service<IFileDialog>::Get().GetSaveFileName(
        kFilter, QDir::home().filePath(QStringLiteral("联系人.vcf")));
    if (path.isEmpty())
        return;
    QString error;
    if (!ExportVCardFile(path, contacts, &error)) {
        MsgBox(QStringLiteral("导出失败：%1").arg(error), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Warning);
        return;
    }
    MsgBox(QStringLiteral("已导出 %1 个联系人。").arg(contacts.size()), IMessageBox::Buttons::Ok,
           IMessageBox::Icon::Information);
}

void frmNetworkingList::ImportVCards() {
    const QString path = Service<IFileDialog>::Get().GetOpenFileName(kFilter, QDir::homePath());
    if (path.isEmpty())
        return;
    // The import runs a nested event loop, during which this widget can be deleted. The guarded
    // pointer lives on the stack and turns null then, so it must be tested before any member is
    // used.
    const QPointer<frmNetworkingList> self(this);
    const VCardImportResult result = ImportWithProgress(path);
    if (!self)
        return; // the window was closed by quitting meanwhile; the import was canceled with it
    if (result.canceled) {
        MsgBox(QStringLiteral("导入已取消，没有导入任何联系人。"), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Information);
        return;
    }
    if (!result.error.isEmpty()) {
        MsgBox(QStringLiteral("导入失败：%1\r\n没有导入任何联系人。").arg(result.error),
               IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
        return;
    }
    // Imported contacts can bring new groups and tags, so those are rebuilt along with the list.
    LoadData(true);
    QString message = QStringLiteral("导入完成：新增 %1 个联系人，更新 %2 个，跳过 %3 个已有的联系人。")
                          .arg(result.added)
                          .arg(result.updated)
                          .arg(result.known);
    if (result.skipped > 0)
        message += QStringLiteral("\r\n有 %1 张名片无法读取，已跳过。").arg(result.skipped);
    MsgBox(message, IMessageBox::Buttons::Ok, IMessageBox::Icon::Information);
}

VCardImportResult frmNetworkingList::ImportWithProgress(const QString& path) {
    // The file is read and the contacts stored on a worker, so the window (and every reminder pop-up) goes
    // on answering; the worker only reports how far it is and asks whether to go on.
    struct Shared {
        // Both threads use these values, hence the atomics. The worker writes progress and step
        // for the window to read, and cancel goes the other way.
        std::atomic<int> permille{0};
        std::atomic<int> step{int(ImportStep::Reading)};
        std::atomic<bool> cancel{false};
    };
    // Shared ownership keeps the values alive for as long as any of the lambdas below still holds
    // them.
    const auto shared = std::make_shared<Shared>();
    // The guarded pointer turns null if the dialog is destroyed while the import runs.
    const QPointer<QProgressDialog> progress =
        MakeImportProgress(this, QStringLiteral("导入联系人"), QStringLiteral("正在读取文件……"), 0);

    VCardImportResult result;
    // The worker writes into this function's local result by reference. That holds only because
    // the function waits for the thread before it returns.
    QThread* worker = QThread::create([shared, path, &result] {
        // Returning false from the callback asks the import to stop.
        result = ImportVCardFile(path, [shared](int permille, ImportStep step) {
            shared->permille = permille;
            shared->step = int(step);
            return !shared->cancel;
        });
    });
    QEventLoop loop;
    // The loop lives on this thread, so the signal from the worker is queued. Even a worker that
    // finishes before exec starts still ends the loop.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    connect(progress, &QProgressDialog::canceled, &loop, [shared, progress] {
        shared->cancel = true;
        progress->setLabelText(QStringLiteral("正在取消……"));
    });
    // A dialog that disappears counts as canceled. Deleting it at the end sets the flag too, but
    // by then the worker has finished.
    connect(progress, &QObject::destroyed, &loop, [shared] { shared->cancel = true; });
    QTimer tick;
    tick.setInterval(50);
    // Progress is polled every 50 milliseconds, at most 20 times a second, however often the
    // worker reports. With the dialog as context, the polling connection ends when the dialog is
    // destroyed.
    connect(&tick, &QTimer::timeout, progress, [shared, progress] {
        // Without this, the next tick would overwrite the text that says the import is being
        // canceled.
        if (shared->cancel)
            return;
        progress->setValue(shared->permille);
        switch (ImportStep(shared->step.load())) {
        case ImportStep::Reading:
            progress->setLabelText(QStringLiteral("正在读取文件……"));
            break;
        case ImportStep::Parsing:
            progress->setLabelText(QStringLiteral("正在读取名片……"));
            break;
        case ImportStep::Storing:
            progress->setLabelText(QStringLiteral("正在保存联系人……"));
            break;
        }
    });
    tick.start();
    worker->start();
    loop.exec();
    // The loop also ends when the program quits: the import is then canceled and waited for.
    if (worker->isRunning())
        shared->cancel = true;
    // The thread must have ended before it is deleted and before the result is read. After a
    // cancel this blocks until the worker has noticed the flag and returned.
    worker->wait();
    delete worker;
    // Deleting null does nothing, so a dialog that is already gone needs no check. From the end of
    // the loop on, no member is used, because the widget itself may be gone too.
    delete progress.data();
    return result;
}
