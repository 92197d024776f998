#pragma once

#include "calendar/Holidays.h"
#include "widgets/TrayMenu.h"

#include <QSystemTrayIcon>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QAction;
class QTimer;

// The hidden host of the program's background life: the tray icon with its menu and the reminder timer
// timRemind. Shown on request as the About box; a click on it hides it again. Closing it quits the program.
class frmAbout final : public QWidget {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);
    ~frmAbout() override;
    // Loads the window hidden: version text, tray icon, the start-up reminders, then the timer.
    void Load();

    // The main window's ShowMe; until one is set, "显示(&S)" and a left click on the icon do nothing.
    std::function<void()> showMain;

    QMenu* SystemMenu() const { return mnuSystem; }
    static QString WebAddress();
    static QString MailAddress();

    // What a click on the tray icon does.
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Arms timRemind for the scheduler's next moment of work (a minute at most); idle, the program sleeps.
    void ArmRemindTimer();

    QTimer* timRemind;
    QLabel* lblWeb;
    QLabel* lblMail;
    QLabel* lblVer;
    QLabel* lblVerSoft;
    QLabel* lblThank;
    TrayMenu* mnuSystem;
    QAction* mnuAbout;
    QAction* mnuShowMain;
    QAction* mnuSyncNow;
    QAction* mnuExit;
    // The holidays' pop-ups, once a day: at start-up and at the first tick after midnight.
    HolidayWatch holidays_;
};
