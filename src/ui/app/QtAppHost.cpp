#include "app/QtAppHost.h"

#include "app/frmAbout.h"
#include "app/mdMain.h"
#include "mainwindow/frmMain.h"
#include "memo/frmMemo.h"
#include "settings/frmLogin.h"
#include "widgets/mdNotify.h"

#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

bool QtAppHost::AskPassword() {
    frmLogin login;
    login.exec();
    return login.Passed();
}

QtAppHost::QtAppHost() = default;
QtAppHost::~QtAppHost() {
    // Windows closed while quitting are only marked for deletion; the event loop has ended by now.
    delete mainWindow_.data();
    delete frmMemo::Instance();
}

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
    // A main window closed earlier loads afresh.
    if (!mainWindow_)
        mainWindow_ = new frmMain;
    mainWindow_->ShowWindow();
}

namespace {
QDateTime ChildDate(const QDate& day) {
    return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
}
} // namespace

void QtAppHost::ShowMyAffairs(const QDate& day) {
    if (mainWindow_)
        mainWindow_->OpenMyAffairs(ChildDate(day));
}

void QtAppHost::ShowScheduleGrid(const QDate& day) {
    if (mainWindow_)
        mainWindow_->OpenScheduleGrid(ChildDate(day));
}

void QtAppHost::RemoveTrayIcon() {
    ::RemoveTrayIcon();
}

void QtAppHost::SetTrayTip(const QString& tip) {
    ::SetTrayTip(tip);
}

void QtAppHost::CloseAllWindows() {
    // The main window closes for good here: without a tray it would otherwise only minimise.
    QPointer<QWidget> main = mainWindow_.data();
    if (mainWindow_)
        mainWindow_->QuitClose();
    // Each top-level window runs its own closing steps in its close event, hidden ones too (the main
    // window hidden to the tray still holds the to-do list). A window may take others with it as it
    // closes, so each is closed only while it still exists.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows) {
        if (window && window != main)
            window->close();
    }
}

void QtAppHost::ReloadWindows() {
    if (mainWindow_)
        mainWindow_->ReloadData();
    if (frmMemo* memo = frmMemo::Instance())
        memo->Reload();
}

void QtAppHost::ExitProcess(int code) {
    exitRequested_ = true;
    QCoreApplication::exit(code);
}
