/*
 * Shows a small message window before a shutdown or restart and, unless the user is to confirm by
 * hand, carries the action out after 30 seconds. ShowMe sets the mode, the text and the timers;
 * the countdown and the "立即执行" button both end in DoNow, which saves the to-do list and then asks
 * the power service. Closing the window, by button, Esc or CloseMe, is what cancels, because it
 * deletes the window together with its timers.
 */
#include "reminders/frmDoSystem.h"

#include "app/mdMain.h"
#include "reminders/RemindUi.h"
#include "services/Power.h"
#include "widgets/ChildWindow.h"
#include "widgets/DialogKeys.h"
#include "widgets/StyledButton.h"
#include "widgets/UiLog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A mode other than these two yields an empty string, so Message still reads as a sentence but
// names no action.
QString ModeText(qint16 mode) {
    switch (mode) {
    case kPowerShutdown:
        return QStringLiteral("关闭电脑");
    case kPowerRestart:
        return QStringLiteral("重新启动电脑");
    default:
        return QString();
    }
}
} // namespace

frmDoSystem::frmDoSystem(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::Tool) {
    setObjectName(QStringLiteral("frmDoSystem"));
    setWindowTitle(QStringLiteral("系统提醒"));
    // The window has to be created with new, since closing it deletes it.
    setAttribute(Qt::WA_DeleteOnClose);

    lblThis = new QLabel(this);
    lblThis->setObjectName(QStringLiteral("lblThis"));
    lblThis->setWordWrap(true);
    QFont font = lblThis->font();
    font.setPointSize(12);
    lblThis->setFont(font);

    cmdDo = MakeStyledButton(QStringLiteral("立即执行"), QStringLiteral("cmdDo"), this, [this] { DoNow(); });
    cmdCancel =
        MakeStyledButton(QStringLiteral("取消"), QStringLiteral("cmdCancel"), this, [this] { close(); });
    // No default action: Enter presses only the focused button, and Esc cancels.
    new DialogKeys(this, nullptr, [this] { close(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdDo);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(lblThis, 1);
    layout->addLayout(buttons);
    setFixedSize(420, 170);

    timeForm = new QTimer(this);
    timeForm->setObjectName(QStringLiteral("timeForm"));
    timeForm->setInterval(500);
    connect(timeForm, &QTimer::timeout, this, [this] {
        ++flashes_;
        QApplication::alert(this, 400);
    });
    timThis = new QTimer(this);
    timThis->setObjectName(QStringLiteral("timThis"));
    // This must match the 30 seconds written out in Message.
    timThis->setInterval(30000);
    timThis->setSingleShot(true);
    connect(timThis, &QTimer::timeout, this, &frmDoSystem::DoNow);
}

QString frmDoSystem::Message(qint16 mode, bool manual) {
    if (manual) {
        return QStringLiteral("根据您的设置，计算机需要您手工执行") + ModeText(mode) +
               QStringLiteral("！\r\n") +
               QStringLiteral("请保存您正在进行的工作，然后按“立即执行”按钮。如果取消操作请按“取消”按钮。");
    }
    return QStringLiteral("根据您的设置，计算机将在30秒后自动") + ModeText(mode) + QStringLiteral("！\r\n") +
           QStringLiteral("请保存您正在进行的工作！如果取消操作请按“取消”按钮。");
}

void frmDoSystem::ShowMe(qint16 mode) {
    mode_ = mode;
    const bool manual = gCloseAuto == 1;
    lblThis->setText(Message(mode, manual));
    // The fixed size makes rect() right even before the first show: the centre of 420 by 170 is
    // (209, 84), so an available centre of (959, 519) puts the corner at (750, 435).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // A keystroke meant for another window, landing here as it pops up, cancels rather than shuts down.
    cmdCancel->setFocus();
    show();
    timeForm->start();
    if (!manual)
        timThis->start();
}

void frmDoSystem::CloseMe() {
    close();
}

void frmDoSystem::DoNow() {
    MainFrame().SaveToDo();
    // Stopping the timer keeps a click at, say, second 29 from being followed by another request
    // at second 30.
    timThis->stop();
    if (!Service<IPower>::IsSet())
        return;
    // The mode is tested before the privilege is asked for, so an unknown mode requests nothing
    // and ends in the warning.
    IPower& power = Service<IPower>::Get();
    // A refusal does nothing more: the window stays open and the countdown does not try again.
    if (mode_ == kPowerShutdown && EnableShutdownPrivilege(power, false))
        power.PowerOff();
    else if (mode_ == kPowerRestart && EnableShutdownPrivilege(power, true))
        power.Reboot();
    else
        qCWarning(lcUi) << "The system refused the power action" << mode_ << "of a reminder";
}
