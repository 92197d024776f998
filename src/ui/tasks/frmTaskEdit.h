#pragma once

#include "tasks/Task.h"
#include "widgets/EditorDialog.h"

#include <QDateTime>
#include <QDialog>
#include <QTime>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// The task editor: creates a task or changes one. Both openings are modal and return when the dialog has
// closed; callers reload their own lists afterwards. Make one per opening, or keep one and open it again:
//
//   frmTaskEdit editor(this);
//   editor.ShowMe(start, kMonthTask);
//   editor.ShowEdit(*task);
class frmTaskEdit final : public EditorDialog {
    Q_OBJECT

public:
    explicit frmTaskEdit(QWidget* parent = nullptr);

    // A new task placed at `start` (an invalid value means now) in the list of `kind` (0 year, 1 month,
    // 2 week; anything else the year).
    void ShowMe(const QDateTime& start, qint16 kind = kYearTask);
    // The stored task `task`, rewritten under its own TaskID; its done state is not touched.
    void ShowEdit(const cTask& task);
    void CloseMe();
    bool IsCanEdit() const { return false; }

private:
    enum class Mode { New = 1, Edit = 2 };

    // The opening steps of both modes.
    void Prepare(const QDateTime& start, qint16 kind);
    void cmdOK_Click();
    QDateTime ChosenTime() const;

    Mode mode_ = Mode::New;
    cTask task_;
    QTime timeOfDay_; // the picker shows the day; the time of day it was given is kept here

    QLineEdit* txtName;
    QDateEdit* dtpDate;
    QComboBox* cboKind;
    QComboBox* cboPrament;
    QToolButton* cmdEditType;
    QComboBox* cboValue;
    QPlainTextEdit* txtContent;
};
