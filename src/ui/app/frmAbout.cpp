#include "app/frmAbout.h"

#include "Version.h"
#include "app/Scheduler.h"
#include "app/mdMain.h"
#include "reminders/TodayReminds.h"
#include "reminders/frmQuickAdd.h"
#include "services/Clock.h"
#include "services/Shell.h"
#include "sync/SyncScheduler.h"
#include "widgets/mdNotify.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

frmAbout::frmAbout(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于 Quillon"));
    setWindowIcon(QApplication::windowIcon());
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* logo = new QLabel(this);
    logo->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    logo->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("Quillon 个人事务提醒"), this);
    QFont big = title->font();
    big.setPointSize(16);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    auto* lower = new QWidget(this);
    lower->setObjectName(QStringLiteral("fraLower"));
    auto* grid = new QGridLayout(lower);
    auto* home = new QLabel(QStringLiteral("主页"), lower);
    lblWeb = new QLabel(WebAddress(), lower);
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    auto* mailbox = new QLabel(QStringLiteral("邮箱"), lower);
    lblMail = new QLabel(MailAddress(), lower);
    lblMail->setObjectName(QStringLiteral("lblMail"));
    // Blue through the palette: a style sheet here put Qt's style-sheet machinery into every start.
    QPalette blue = lblWeb->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    for (QLabel* link : {lblWeb, lblMail}) {
        link->setPalette(blue);
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    lblThank = new QLabel(QStringLiteral("感谢每一位提出意见和建议的朋友！"), lower);
    lblThank->setObjectName(QStringLiteral("lblThank"));
    lblVer = new QLabel(lower);
    lblVer->setObjectName(QStringLiteral("lblVer"));
    lblVer->setAlignment(Qt::AlignCenter);
    lblVerSoft = new QLabel(lower);
    lblVerSoft->setObjectName(QStringLiteral("lblVerSoft"));
    lblVerSoft->setAlignment(Qt::AlignCenter);
    grid->addWidget(home, 0, 0);
    grid->addWidget(lblWeb, 0, 1);
    grid->addWidget(mailbox, 1, 0);
    grid->addWidget(lblMail, 1, 1);
    grid->addWidget(lblThank, 2, 0, 1, 2);
    grid->addWidget(lblVer, 3, 0, 1, 2);
    grid->addWidget(lblVerSoft, 4, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logo);
    layout->addWidget(title);
    layout->addWidget(lower);
    setFixedSize(380, 300);

    mnuSystem = new TrayMenu(this);
    mnuAbout = mnuSystem->About();
    mnuShowMain = mnuSystem->ShowMain();
    mnuSyncNow = mnuSystem->SyncNow();
    mnuExit = mnuSystem->Exit();
    {
        // Quick add from the tray, without the main window.
        auto* mnuQuickAdd = new QAction(QStringLiteral("快速添加..."), mnuSystem);
        mnuQuickAdd->setObjectName(QStringLiteral("mnuQuickAdd"));
        mnuSystem->insertAction(mnuShowMain, mnuQuickAdd);
        connect(mnuQuickAdd, &QAction::triggered, this, [] { frmQuickAdd::ShowQuickAdd(); });
    }
    connect(mnuAbout, &QAction::triggered, this, [this] {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
        raise();
    });
    connect(mnuShowMain, &QAction::triggered, this, [this] {
        if (showMain)
            showMain();
    });
    connect(mnuSyncNow, &QAction::triggered, this, [] { AppSyncScheduler().SyncNow(Now()); });
    connect(mnuExit, &QAction::triggered, this, [] { QuitApp(); });

    timRemind = new QTimer(this);
    timRemind->setObjectName(QStringLiteral("timRemind"));
    timRemind->setSingleShot(true);
    // A coarse timer may run up to 5% late: a reminder would pop up seconds after its minute began.
    timRemind->setTimerType(Qt::PreciseTimer);
    connect(timRemind, &QTimer::timeout, this, [this] {
        OnRemindTimer();
        if (QuitRequested())
            return;
        holidays_.Tick(Now());
        // At start-up, every interval and a while after a change (the timer wakes at least once a minute);
        // the tooltip tells how it went.
        AppSyncScheduler().Tick(Now());
        if (!QuitRequested())
            ArmRemindTimer();
    });
}

frmAbout::~frmAbout() {
    SetTodayRemindsChanged({});
    SetSchedulerWake({});
}

void frmAbout::ArmRemindTimer() {
    const QDateTime now = Now();
    // Never a zero wait: a reminder due in this minute is fired by the tick that follows at once, and a
    // clock that stands still in a test must not spin the loop.
    constexpr qint64 kLeastWaitMs = 50;
    const qint64 wait = std::clamp(now.msecsTo(NextSchedulerWake(now)), kLeastWaitMs, kMaxSchedulerSleepMs);
    timRemind->start(int(wait));
}

QString frmAbout::WebAddress() {
    return QStringLiteral("https://quillon.example.org");
}
QString frmAbout::MailAddress() {
    return QStringLiteral("quillon@example.org");
}

void frmAbout::Load() {
    lblVer->setText(QStringLiteral("版本 ") + QStringLiteral(QUILLON_VERSION));
    if (QSystemTrayIcon* tray = AddTrayIcon(this, QStringLiteral("Quillon"))) {
        tray->setContextMenu(mnuSystem);
        connect(tray, &QSystemTrayIcon::activated, this, &frmAbout::OnTrayActivated);
    }
    FireStartupReminds();
    // A start-up reminder may have closed the program: then nothing more may fire or show.
    if (QuitRequested())
        return;
    holidays_.Tick(Now());
    // A reminder added, snoozed or reloaded may be due before the moment the timer sleeps to.
    SetTodayRemindsChanged([this] {
        if (!QuitRequested())
            ArmRemindTimer();
    });
    // The clock was set or the machine woke: the tick runs now, not when the sleeping timer ends.
    SetSchedulerWake([this] {
        if (!QuitRequested())
            timRemind->start(0);
    });
    ArmRemindTimer();
}

void frmAbout::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    // The menu opens by itself on the context click; only the plain click has a job here.
    if (reason == QSystemTrayIcon::Trigger && showMain)
        showMain();
}

void frmAbout::mouseReleaseEvent(QMouseEvent* event) {
    hide();
    event->accept();
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblWeb) {
            OpenWorkTarget(QStringLiteral("Http:") + lblWeb->text());
            return true;
        }
        if (watched == lblMail) {
            OpenWorkTarget(QStringLiteral("Mail:") + lblMail->text());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmAbout::closeEvent(QCloseEvent* event) {
    event->accept();
    QuitApp();
}
