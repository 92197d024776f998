#include "reminders/RemindPopups.h"

#include "app/Scheduler.h"
#include "app/mdMain.h"
#include "reminders/RemindCodes.h"
#include "reminders/ShapeForm.h"
#include "reminders/TodayReminds.h"
#include "services/Clock.h"
#include "services/MessageBox.h"
#include "services/Notifier.h"
#include "store/Setup.h"
#include "store/StoredText.h"
#include "widgets/WindowHelpers.h"
#include "widgets/mdNotify.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {
QFont Song(qreal points) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(points);
    return font;
}

QPlainTextEdit* MakeReminderBox(QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("txtRemind"));
    box->setReadOnly(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setFont(Song(10.5));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 192));
    box->setPalette(palette);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// A fixed single border without minimise, maximise or close box.
constexpr Qt::WindowFlags kFixedFrame =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
} // namespace

QImage PopupBackgroundPicture() {
    return QImage(QStringLiteral(":/remind_pic.png"));
}
QImage PopupDrawnPicture() {
    return QImage(QStringLiteral(":/remind_draw.png"));
}

RemindPopup::RemindPopup(const QString& timePrefix, const QString& snoozeCaption) : timePrefix_(timePrefix) {
    setWindowTitle(QStringLiteral("提醒"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A reminder must never be answered by the user's typing into another window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);

    lblTime = new QLabel(this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    cboMinutes = new QComboBox(this);
    cboMinutes->setObjectName(QStringLiteral("cboMinutes"));
    cboMinutes->setEditable(true);
    cboMinutes->addItems({QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20"),
                          QStringLiteral("30"), QStringLiteral("60")});
    cboMinutes->setCurrentText(QString::number(kDefaultSnoozeMinutes));
    // The list holds suggestions only: what is typed is taken as typed ("1" stays one minute, never 10).
    cboMinutes->setCompleter(nullptr);
    cboMinutes->setValidator(new QIntValidator(1, kMaxSnoozeMinutes, cboMinutes));
    cboMinutes->setAccessibleName(QStringLiteral("分钟数")); // no label of its own beside it
    cboMinutes->installEventFilter(this);
    cboMinutes->lineEdit()->installEventFilter(this);
    // Minutes typed (an input method's too) are a snooze, however the cursor got into the box.
    connect(cboMinutes->lineEdit(), &QLineEdit::textEdited, this, [this] { optSnooze->setChecked(true); });
    optSnooze = new QRadioButton(snoozeCaption, this);
    optSnooze->setObjectName(QStringLiteral("optSnooze"));
    optKnow = new QRadioButton(QStringLiteral("知道了"), this);
    optKnow->setObjectName(QStringLiteral("optKnow"));
    optKnow->setChecked(true);
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &RemindPopup::Answer);

    timFlash = new QTimer(this);
    timFlash->setObjectName(QStringLiteral("timFlash"));
    timFlash->setInterval(500);
    connect(timFlash, &QTimer::timeout, this, [this] {
        ++flashes_;
        QApplication::alert(this, 400);
    });
}

void RemindPopup::BuildAnswerControls(QWidget* parent) {
    setTabOrder(optSnooze, cboMinutes);
    setTabOrder(cboMinutes, optKnow);
    setTabOrder(optKnow, cmdOK);
    auto* grid = new QGridLayout(parent);
    grid->setContentsMargins(8, 6, 8, 6);
    cboMinutes->setMaximumWidth(64);
    grid->addWidget(optSnooze, 0, 0);
    grid->addWidget(cboMinutes, 0, 1);
    grid->addWidget(optKnow, 1, 0);
    grid->addWidget(cmdOK, 1, 1, 1, 2, Qt::AlignRight);
    grid->setColumnStretch(2, 1);
}

void RemindPopup::ShowMe(cRemindRef remind) {
    remind_ = std::move(remind);
    if (remind_) {
        // The date shows too once a snooze gave the time one.
        QString time = timePrefix_ + remind_->RemindTime.ToString();
        if (remind_->FiredLate) {
            // Shown after the machine slept through its minute: say so, and that its action was left out.
            time += QStringLiteral(" (已过时 %1)").arg(remind_->RemindTime.HourMinute());
            for (const WorkTypeEntry& action : WorkTypeEntries()) {
                if (action.value == remind_->WorkType && action.value != WorkType::None)
                    time += QStringLiteral("\n未执行: ") + action.caption;
            }
        }
        lblTime->setText(time);
        SetText(remind_->RemindText);
    }
    show();
    // Whatever window is in front, a reminder must be seen: raised, activated where the window manager
    // allows it, and marked as asking for attention where it does not. "确定" holds the focus, so a key
    // typed for another window acknowledges rather than snoozes.
    raise();
    activateWindow();
    QApplication::alert(this);
    Notify();
}

void RemindPopup::Notify() {
    if (!remind_ || notification_ != 0 || !Service<INotifier>::IsSet())
        return;
    const QString enabled = GetSetup(QStringLiteral("IsNotify"));
    if (!enabled.trimmed().isEmpty() && LenientInt16(enabled) == 0)
        return;
    const bool power = remind_->WorkType == WorkType::Restart || remind_->WorkType == WorkType::Shutdown;
    QPointer<RemindPopup> self(this);
    // Answered on the notification as in the window: the window closes, and the minutes typed into its box
    // are left aside (the user answering there has not looked at them).
    QList<NotificationAction> actions{
        {QStringLiteral("知道了"),
         [self] {
             if (self)
                 self->Reply(true, 0);
         }},
        {QStringLiteral("稍后提醒"),
         [self] {
             if (self)
                 self->Reply(false, kDefaultSnoozeMinutes);
         }},
    };
    notification_ = Service<INotifier>::Get().Notify(
        QStringLiteral("提醒 %1").arg(remind_->RemindTime.HourMinute()), remind_->RemindText, power,
        [self] {
            if (!self)
                return;
            self->show();
            self->raise();
            self->activateWindow();
        },
        std::move(actions));
}

void RemindPopup::CloseMe() {
    closeAllowed_ = true;
    close();
}

void RemindPopup::reject() {
    // Esc: answering is the only way out, or the reminder would be gone for the day unanswered.
}

void RemindPopup::closeEvent(QCloseEvent* event) {
    // The window manager's close box or keyboard shortcut arrives as a spontaneous event; quitting and
    // answering close the window from the program.
    if (event->spontaneous() && !closeAllowed_) {
        event->ignore();
        return;
    }
    if (notification_ != 0 && Service<INotifier>::IsSet())
        Service<INotifier>::Get().Withdraw(notification_);
    notification_ = 0;
    // Not QDialog's: it would route the close through reject(), which stays shut.
    QWidget::closeEvent(event); // NOLINT(bugprone-parent-virtual-call)
}

void RemindPopup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_)
        return;
    loaded_ = true;
    if (gIsUpForm == 1)
        SetTopMost(this);
    OnLoad();
    // "确定" holds the focus from the start, so the window's activation never lands in the minutes box.
    cmdOK->setFocus(Qt::OtherFocusReason);
    timFlash->start();
}

bool RemindPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched != cboMinutes && watched != cboMinutes->lineEdit())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The click itself, not the focus it brings: a pop-up shown without the focus gets it only when the
        // window manager activates the window after the click, and that focus says nothing of the mouse.
        optSnooze->setChecked(true);
        break;
    case QEvent::KeyPress:
        // Working in the box (the arrows step through the minutes) is a snooze too; the keys that leave it or
        // answer are not.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            break;
        default:
            optSnooze->setChecked(true);
            break;
        }
        break;
    case QEvent::FocusIn:
        // Only the user's own move into the box chooses snooze: not the window being activated.
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            optSnooze->setChecked(true);
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void RemindPopup::Answer() {
    if (optKnow->isChecked()) {
        Reply(true, 0);
    } else if (optSnooze->isChecked()) {
        // One minute to a day: nothing typed, or less, is the next minute.
        Reply(false, qBound(1, int(LenientInt16(cboMinutes->currentText())), kMaxSnoozeMinutes));
    } else {
        Reply(false, 0);
    }
}

void RemindPopup::Reply(bool acknowledge, int snoozeMinutes) {
    SetTrayIcon(QApplication::windowIcon());
    if (remind_) {
        StopRemindSound(*remind_);
        if (acknowledge) {
            // The pop-up is answered either way; the user learns that a restart will still list it as missed.
            if (QString error; !AnswerTodayRemind(remind_, &error))
                MsgBox(error);
        } else if (snoozeMinutes > 0) {
            SnoozeTodayRemind(remind_, Now().addSecs(qint64(snoozeMinutes) * 60));
        }
    }
    CloseMe();
}

frmRemindShow::frmRemindShow()
    : RemindPopup(QStringLiteral("提醒时间: "), QStringLiteral("过几分钟后再提醒我")) {
    setObjectName(QStringLiteral("frmRemindShow"));
    setWindowFlags(kFixedFrame);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    txtRemind = MakeReminderBox(this);
    auto* answers = new QWidget(this);
    BuildAnswerControls(answers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 4);
    layout->addWidget(txtRemind, 1);
    layout->addWidget(lblTime);
    layout->addWidget(answers);
    setFixedSize(360, 240);
}

void frmRemindShow::SetText(const QString& text) {
    txtRemind->setPlainText(text);
}

frmRemindShowPic::frmRemindShowPic()
    : RemindPopup(QStringLiteral("提醒时间："), QStringLiteral("过几分钟后再提醒我")) {
    setObjectName(QStringLiteral("frmRemindShowPic"));
    setWindowFlags(kFixedFrame);
    setAttribute(Qt::WA_ShowWithoutActivating);
    const QImage background = PopupBackgroundPicture();
    if (!background.isNull()) {
        QPalette picture = palette();
        picture.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(background)));
        setPalette(picture);
        setAutoFillBackground(true);
    }
    txtRemind = MakeReminderBox(this);
    auto* answers = new QWidget(this);
    BuildAnswerControls(answers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 10, 8, 2);
    layout->addWidget(txtRemind, 1);
    layout->addWidget(lblTime);
    layout->addSpacing(40);
    layout->addWidget(answers);
    setFixedSize(283, 265);
}

void frmRemindShowPic::SetText(const QString& text) {
    txtRemind->setPlainText(text);
}

frmRemindShowDraw::frmRemindShowDraw(const QImage& picture)
    : RemindPopup(QStringLiteral("提醒时间："), QStringLiteral("几分钟后提醒我")), picture_(picture) {
    setObjectName(QStringLiteral("frmRemindShowDraw"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);

    lblRemind = new QLabel(this);
    lblRemind->setObjectName(QStringLiteral("lblRemind"));
    lblRemind->setWordWrap(true);
    lblRemind->setAlignment(Qt::AlignCenter);
    lblRemind->setFont(Song(12));
    lblRemind->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    lblTime->setFont(Song(10.5));
    // A light shade of the highlight's blue: the desktop's own highlight is about as dark as the picture.
    lblTime->setStyleSheet(QStringLiteral("color: rgb(200, 228, 255); background: transparent;"));

    auto* answers = new QWidget(this);
    answers->setObjectName(QStringLiteral("fraAnswer"));
    answers->setStyleSheet(QStringLiteral("#fraAnswer, QRadioButton { background: rgb(111, 176, 225); }"));
    BuildAnswerControls(answers);

    const QSize size = picture_.isNull() ? QSize(460, 381) : picture_.size();
    resize(size);
    const int answersTop = size.height() - 119;
    lblRemind->setGeometry(40, size.height() * 30 / 100, size.width() - 80, size.height() * 26 / 100);
    // Down to the answers, and no further: a late reminder's two lines stay clear of them.
    const int timeTop = size.height() * 57 / 100;
    lblTime->setGeometry(40, timeTop, size.width() - 80, answersTop - 4 - timeTop);
    lblTime->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    answers->setGeometry(26, answersTop, 290, 90);
}

void frmRemindShowDraw::SetText(const QString& text) {
    lblRemind->setText(text);
}

void frmRemindShowDraw::OnLoad() {
    int key = 0;
    ShapeFormFromPicture(this, picture_, key);
}

void frmRemindShowDraw::mousePressEvent(QMouseEvent* event) {
    // Without a caption bar, the background is where the window is grabbed to move it.
    if (windowHandle())
        windowHandle()->startSystemMove();
    event->accept();
}

void frmRemindShowDraw::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (picture_.isNull())
        painter.fillRect(rect(), QColor(40, 96, 170));
    else
        painter.drawImage(0, 0, picture_);
}
