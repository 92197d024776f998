#pragma once

#include "contacts/VCard.h"
#include "widgets/ChildWindow.h"

#include <QWidget>

class ContactForm;
class QAction;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The address book "联系人": the groups as a tree and the tags as a list, the contacts of the chosen group
// or tag (or those a search finds, "搜索", Ctrl+F), and every field of the contact clicked. Adds, edits and
// deletes contacts when the main window asks, through the contact editor; contacts come in and go out as
// vCard files from the list's menu.
class frmNetworkingList final : public QWidget, public IChildWindow {
    Q_OBJECT

public:
    explicit frmNetworkingList(QWidget* parent = nullptr);

    // Shows the window in front and rebuilds the group tree and the tag list; the date is not used.
    void ShowMe(const QDateTime& date) override;
    bool IsCanEdit() const override { return true; }
    // A new contact, in the group selected in the tree when the tree has the focus.
    void AddNew() override;
    // Edits the selected contact when the contact list has the focus.
    void Edit() override;
    // Deletes the selected contact at once when the contact list has the focus.
    void Delete() override;
    // The refresh command: rebuilds the tree and the tag list, then fills the contact list.
    void LoadData() override { LoadData(true); }
    // Fills the contact list: with the contacts the search box finds while it holds text, else with the
    // chosen group's or tag's.
    void LoadData(bool reload);
    void SetupList() {}

    void LoadSubjection();
    void LoadTags();
    void ShowPerson(const QString& id);

    void ExportVCards();
    // Asks for a vCard file and imports it with a progress dialog ("取消" stops it and imports nothing);
    // the window keeps answering meanwhile. Says what came of it.
    void ImportVCards();

private:
    VCardImportResult ImportWithProgress(const QString& path);
    void ChooseGroupOrTag();
    void ShowSaved(const QString& group, const QString& id);
    void SelectGroup(const QString& group);
    void SelectPerson(const QString& id);
    void RebuildKeepingSelection();
    QString SelectedGroupKey() const;
    QString SelectedTagKey() const;

    QTabWidget* tabGroups;
    QTreeWidget* tvwSubjection;
    QTreeWidget* lvwTag;
    QTreeWidget* lvwPerson;
    QLineEdit* txtSearch;
    ContactForm* detail_;
    QMenu* mnuPerson;
    QAction* mnuExport;
    QAction* mnuImport;
};
