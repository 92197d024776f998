#pragma once

#include <QDialog>

#include <functional>

class QString;

// What the reminder and task editors share: modal to the window that opened them only (a reminder that
// pops up meanwhile stays answerable), styled 确定 and 取消 with Enter, Space and Esc as dialogs use them,
// and an empty help text on the main window while the editor is shown or active.
class EditorDialog : public QDialog {
    Q_OBJECT

public:
    EditorDialog(QWidget* parent, const QString& name, const QString& title);

protected:
    // Makes the buttons cmdOK (running `confirm`) and cmdCancel (leaving the editor unsaved), and the
    // editor's keys: Enter confirms, Esc cancels.
    void MakeOkCancel(std::function<void()> confirm);

    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    QWidget* cmdOK = nullptr;
    QWidget* cmdCancel = nullptr;
};
