/*
 * Builds the tray menu's actions and registers the menu, so that other windows can reach it
 * through Current.
 */
#include "widgets/TrayMenu.h"

#include <QAction>
#include <QPointer>

namespace {
// The guarded pointer reads as null once its menu is deleted.
QPointer<TrayMenu>& CurrentMenu() {
    static QPointer<TrayMenu> menu;
    return menu;
}
} // namespace

TrayMenu::TrayMenu(QWidget* parent) : QMenu(QStringLiteral("系统"), parent) {
    setObjectName(QStringLiteral("mnuSystem"));
    about_ = addAction(QStringLiteral("关于..."));
    about_->setObjectName(QStringLiteral("mnuAbout"));
    showMain_ = addAction(QStringLiteral("显示(&S)"));
    showMain_->setObjectName(QStringLiteral("mnuShowMain"));
    syncNow_ = addAction(QStringLiteral("立即同步"));
    syncNow_->setObjectName(QStringLiteral("mnuSyncNow"));
    exit_ = addAction(QStringLiteral("退出(&X)"));
    exit_->setObjectName(QStringLiteral("mnuExit"));
    CurrentMenu() = this;
}

TrayMenu::~TrayMenu() {
    // A newer menu may have registered itself meanwhile; an older one must not clear that entry
    // when it goes.
    if (CurrentMenu() == this)
        CurrentMenu() = nullptr;
}

TrayMenu* TrayMenu::Current() {
    return CurrentMenu();
}
