#pragma once

#include <QMenu>

class QAction;

// The tray icon's menu: "关于...", "显示(&S)", "立即同步", "退出(&X)". The host window builds it and answers
// its actions; the main window's 关于 goes through the same action, so it needs no header of the host.
class TrayMenu final : public QMenu {
public:
    explicit TrayMenu(QWidget* parent);
    ~TrayMenu() override;

    QAction* About() const { return about_; }
    QAction* ShowMain() const { return showMain_; }
    QAction* SyncNow() const { return syncNow_; }
    QAction* Exit() const { return exit_; }

    // The menu of the living host window, else nullptr.
    static TrayMenu* Current();

private:
    QAction* about_;
    QAction* showMain_;
    QAction* syncNow_;
    QAction* exit_;
};
