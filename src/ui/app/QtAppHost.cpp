#include "app/QtAppHost.h"

#include "app/frmAbout.h"
#include "app/mdMain.h"
#include "app/mdNotify.h"

#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

bool QtAppHost::AskPassword() {
    // The start-up password prompt plugs in here.
    return true;
}

QtAppHost::QtAppHost() = default;
QtAppHost::~QtAppHost() = default;

void QtAppHost::LoadHostWindow() {
    if (!hostWindow_) {
        hostWindow_ = std::make_unique<frmAbout>();
        // The main window's ShowMe: the main window, then the default window.
        hostWindow_->showMain = [this] {
            ShowMainWindow();
            ShowDefaultWindow();
        };
        hostWindow_->Load();
    }
}

bool QtAppHost::TrayAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtAppHost::ShowMainWindow() {
    // The main window plugs in here.
}

void QtAppHost::ShowMyAffairs(const QDate&) {
    // The My Affairs window plugs in here.
}

void QtAppHost::ShowScheduleGrid(const QDate&) {
    // The schedule grid plugs in here.
}

void QtAppHost::RemoveTrayIcon() {
    ::RemoveTrayIcon();
}

void QtAppHost::SetTrayTip(const QString& tip) {
    ::SetTrayTip(tip);
}

void QtAppHost::CloseAllWindows() {
    // Each top-level window runs its own closing steps in its close event, hidden ones too (the main
    // window hidden to the tray still holds the to-do list). A window may take others with it as it
    // closes, so each is closed only while it still exists.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows) {
        if (window)
            window->close();
    }
}

void QtAppHost::ExitProcess(int code) {
    exitRequested_ = true;
    QCoreApplication::exit(code);
}
