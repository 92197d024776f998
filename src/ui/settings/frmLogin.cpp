/*
 * Holds up start-up until the right password is typed, or ends the program. OK and its key run
 * cmdOK_Click, which passes the text to AcceptStartupPassword: a miss leaves the dialog open for
 * another try, a match sets passed_ and accepts. The other ways out meet in reject, where passed_
 * and leaving_ decide whether QuitApp is still to be called.
 */
#include "settings/frmLogin.h"

#include "app/mdMain.h"
#include "services/MessageBox.h"
#include "settings/StartupChecks.h"
#include "widgets/DialogKeys.h"
#include "widgets/StyledButton.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("登录"));
    setModal(true);
    background_ = QPixmap(QStringLiteral(":/login.png"));

    auto* label = new QLabel(QStringLiteral("密码(&P):"), this);
    txtPw = new QLineEdit(this);
    txtPw->setObjectName(QStringLiteral("txtPw"));
    txtPw->setEchoMode(QLineEdit::Password);
    txtPw->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    txtPw->setAccessibleName(QStringLiteral("密码"));
    label->setBuddy(txtPw);

    cmdOK =
        MakeStyledButton(QStringLiteral("确定"), QStringLiteral("cmdOK"), this, [this] { cmdOK_Click(); });
    cmdCancel =
        MakeStyledButton(QStringLiteral("退出"), QStringLiteral("cmdCancel"), this, [this] { reject(); });
    new DialogKeys(
        this, [this] { cmdOK_Click(); }, [this] { reject(); });
    lblVer = new QLabel(this);
    lblVer->setObjectName(QStringLiteral("lblVer"));

    auto* grid = new QGridLayout;
    grid->addWidget(label, 0, 0);
    grid->addWidget(txtPw, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblVer, 1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    // The 96 pixel top margin keeps the widgets off the upper part of the picture that paintEvent
    // draws.
    layout->setContentsMargins(24, 96, 24, 14);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // Larger fonts make the dialog larger; the picture then stretches with it.
    setFixedSize(QSize(380, 190).expandedTo(sizeHint()));
    setTabOrder(txtPw, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    txtPw->setFocus();

    // Centring needs the final size, so it follows setFixedSize. At 380 by 190, rect().center() is
    // (189, 94); a screen centre of (959, 519) puts the corner at (770, 425).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmLogin::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // If the picture did not load, the plain dialog background stays.
    if (background_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), background_);
}

void frmLogin::cmdOK_Click() {
    if (!AcceptStartupPassword(txtPw->text())) {
        // A damaged stored password cannot be matched by any typing: say how to reset it.
        MsgBox(StartupPasswordDamaged() ? DamagedPasswordMessage() : QStringLiteral("无效的密码，请重试!"),
               IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
        // With the wrong text selected, the next key typed replaces it.
        txtPw->setFocus();
        txtPw->selectAll();
        return;
    }
    passed_ = true;
    txtPw->clear();
    accept();
}

void frmLogin::reject() {
    // QuitApp closes every window, this one too, which comes back here.
    if (!leaving_ && !passed_) {
        // Set before the call: the nested reject then skips this branch and only closes the
        // dialog. Set afterwards, QuitApp would be called again from within itself.
        leaving_ = true;
        QuitApp();
    }
    QDialog::reject();
}
