#pragma once

#include "mainwindow/frmMain.h"
#include "services/AppHost.h"

#include <QPointer>

#include <memory>

class frmAbout;

// The windows' side of start-up and quitting. Windows that do not exist yet are left out here,
// each where it will plug in.
class QtAppHost final : public IAppHost {
public:
    QtAppHost();
    ~QtAppHost() override;
    bool AskPassword() override;
    void LoadHostWindow() override;
    bool TrayAvailable() const override;
    void ShowMainWindow() override;
    void ShowMyAffairs(const QDate& day) override;
    void ShowScheduleGrid(const QDate& day) override;
    void RemoveTrayIcon() override;
    void SetTrayTip(const QString& tip) override;
    void CloseAllWindows() override;
    void ReloadWindows() override;
    void ExitProcess(int code) override;
    bool ExitRequested() const override { return exitRequested_; }

    frmAbout* HostWindow() const { return hostWindow_.get(); }
    // The main window while it is loaded, else nullptr.
    frmMain* MainWindow() const { return mainWindow_; }

private:
    std::unique_ptr<frmAbout> hostWindow_;
    QPointer<frmMain> mainWindow_; // deletes itself when closed
    bool exitRequested_ = false;
};
