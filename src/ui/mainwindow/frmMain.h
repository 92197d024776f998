#pragma once

#include "widgets/ChildWindow.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>

class QAction;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolBar;
class ToDoList;

// The frame of the program: the child windows open in its document area, the toolbar runs across the top,
// and a panel on the right holds the calendar steps, the date, the photo, the memo button, the to-do list
// and the help text. While it lives it is the Service<IMainFrame>.
//
// A child window plugs in at one place in frmMain.cpp (OpenMyAffairs, OpenScheduleGrid, OpenContacts) with
// ShowChild<ItsClass>(name, date); the editors and the settings dialog likewise in OpenReminderEditor,
// OpenTaskEditor and OpenSettings.
class frmMain final : public QMainWindow, public IMainFrame {
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Shows the window (maximised, in front), then the start window the settings choose.
    void ShowMe();
    // Shows the window, maximised and in front, and nothing else.
    void ShowWindow();
    // Closes for good, as quitting does: saves the to-do list and never minimises instead.
    void QuitClose();

    // IMainFrame
    QDateTime CurrentDate() const override;
    void SetHelpText(const QString& text) override;
    void SaveToDo() override;

    void LoadToDo();
    void Delete();
    // Shows everything afresh: the to-do list from gNotes and each child window's lists (a restore
    // replaced the files and the database).
    void ReloadData();
    // Reloads the open My Affairs window and schedule grid: rows came from elsewhere (a command line job).
    void ReloadLists() { ReloadAffairs(nullptr); }

    // The child windows, each opened (or brought back) for a date; an invalid date means today.
    void OpenMyAffairs(const QDateTime& date);
    void OpenScheduleGrid(const QDateTime& date);
    void OpenContacts();

    // Puts a window into the document area, maximised and active. The window must be an IChildWindow.
    QMdiSubWindow* AddChild(QWidget* child);
    // The active child, or nullptr.
    IChildWindow* ActiveChild() const;
    // Re-shows the active My Affairs window or schedule grid for the current date; others stay as they are.
    void RefreshChild();

    // The child window named `name` (without regard to case), made from W when there is none, shown for
    // `date` and made active.
    template <class W> W* ShowChild(const QString& name, const QDateTime& date) {
        W* child = qobject_cast<W*>(FindChild(name));
        if (!child) {
            child = new W;
            child->setObjectName(name);
        }
        AddChild(child);
        child->ShowMe(date);
        return child;
    }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildToolbar();
    // Enter (edit) and Delete for the lists of the child windows.
    void BuildListKeys();
    QWidget* BuildPanel();
    // Makes room for the panel's scroll bar while the panel is taller than the window.
    void FitPanel();
    void LoadWindow();
    bool LoadToolbarImages();
    bool LoadHelpPicture();
    bool LoadPhoto();

    QWidget* FindChild(const QString& name) const;
    QString ActiveChildName() const;
    void SetDate(const QDateTime& date);
    void Step(int step);

    void OnNew();
    void OnUpdate();
    void OnDel();
    void OnRefresh();
    void OnAbout();
    void OnClose();
    void OnNewTask();
    void OnNewRemind();
    void OpenReminderEditor(const QDateTime& moment, qint16 kind);
    void OpenTaskEditor(const QDateTime& moment, qint16 kind);
    void OpenSettings();
    // Reloads the open My Affairs window and schedule grid, but `except`, once something may have been added.
    void ReloadAffairs(const IChildWindow* except);

    void SelectPhoto();
    void DeletePhoto();
    void ShowPhoto(const QPixmap& picture);

    QToolBar* tbrThis;
    QMdiArea* mdiArea;
    QDateEdit* dtpDate;
    QLabel* imgThisPhoto;
    QPushButton* cmdSelectPhoto;
    QPushButton* cmdDeletePhoto;
    QWidget* cmdMemo = nullptr;
    ToDoList* lvwToDo;
    QLabel* imgTitle;
    QPlainTextEdit* txtHelp;
    QScrollArea* scrRight;
    QAction* editKey_ = nullptr;
    QAction* deleteKey_ = nullptr;
    QMetaObject::Connection focusWatch_;

    QTime timeOfDay_;   // the picker shows the day; the time it was set at is kept here
    QString photoPath_; // the picture chosen last while this window is loaded
    QPixmap photo_;
    bool quitting_ = false;
    bool dateBySteps_ = false;
};
