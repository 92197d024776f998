#pragma once

#include <QWidget>

class QPlainTextEdit;

// The memo "备忘录": a sizeable tool window above all others, not in the task bar. Its text and place live
// in config.ini ("MyRemind", "FormMyRemind") and are written on every close, quitting included.
class frmMemo final : public QWidget {
    Q_OBJECT

public:
    // The one memo window: made and loaded when there is none, then shown.
    static frmMemo* ShowMemo();
    // The memo window while it is loaded, else nullptr.
    static frmMemo* Instance();
    // Shows the text and place that config.ini holds now, in place of what the window held (a restore
    // replaced the file): closing then writes back the restored text, not the old one.
    void Reload() { Load(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmMemo();
    void Load();
    void Save();

    QPlainTextEdit* txtMyRemind;
};
