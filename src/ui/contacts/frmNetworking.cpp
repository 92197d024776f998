/*
 * Runs the modal editor for one contact. Add and Edit set the mode and identifier, let Init fill
 * the boxes and then block in exec until the dialog closes; they return result_, which only a
 * completed save sets to true. The OK button and DialogKeys both lead to SaveData, which checks
 * the birthday, gathers the fields and hands them to cPerson. A wrong birthday or a failed save
 * leaves the dialog open with what was typed.
 */
#include "contacts/frmNetworking.h"

#include "contacts/Birthday.h"
#include "contacts/ContactForm.h"
#include "contacts/Person.h"
#include "contacts/ShowErrMsg.h"
#include "services/MessageBox.h"
#include "widgets/ControlHost.h"
#include "widgets/DialogKeys.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

frmNetworking::frmNetworking(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmNetworking"));
    setWindowTitle(QStringLiteral("人员信息"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Modal to the window that opened it only: a reminder that pops up meanwhile stays answerable.
    setWindowModality(Qt::WindowModal);

    form_ = new ContactForm(ContactForm::Kind::Editor, this);
    auto* buttons = new QVBoxLayout;
    QString error;
    cmdOK = ControlHost::CreateCommandButton(QStringLiteral("确定"), this, &error);
    cmdCancel = ControlHost::CreateCommandButton(QStringLiteral("取消"), this, &error);
    // Either button may be null, so each use here and below checks for it first.
    for (QWidget* button : {cmdOK, cmdCancel}) {
        if (!button)
            continue;
        button->setMinimumSize(
            QSize(fontMetrics().horizontalAdvance(QStringLiteral("取消")) * 3, fontMetrics().height() * 2));
        button->setFocusPolicy(Qt::StrongFocus);
        buttons->addWidget(button);
    }
    if (cmdOK) {
        cmdOK->setObjectName(QStringLiteral("cmdOK"));
        cmdOK->setAccessibleName(QStringLiteral("确定"));
        ControlHost::ConnectEvent(cmdOK, "Click", this, [this] { SaveData(); });
    }
    if (cmdCancel) {
        cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
        cmdCancel->setAccessibleName(QStringLiteral("取消"));
        ControlHost::ConnectEvent(cmdCancel, "Click", this, [this] {
            result_ = false;
            reject();
        });
    }
    // Gets the same two actions as the buttons and does not depend on the buttons having been
    // created.
    new DialogKeys(
        this, [this] { SaveData(); },
        [this] {
            result_ = false;
            reject();
        });
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(form_->Tabs(), 1);
    layout->addLayout(buttons);
    if (cmdOK && cmdCancel) {
        QWidget::setTabOrder(form_->TabOrder().constLast(), cmdOK);
        QWidget::setTabOrder(cmdOK, cmdCancel);
    }
}

bool frmNetworking::Add(const QString& group) {
    mode_ = Mode::Add;
    id_.clear();
    group_ = group;
    Init();
    exec();
    return result_;
}

bool frmNetworking::Edit(const QString& id) {
    mode_ = Mode::Edit;
    id_ = id;
    Init();
    exec();
    return result_;
}

void frmNetworking::Init() {
    // Closing the dialog without a save therefore reports false to the caller.
    result_ = false;
    layout()->activate();
    setFixedSize(sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    form_->Tabs()->setCurrentIndex(0);
    form_->txtName->setFocus();
    // Only the group is preset. Nothing clears the other boxes, so Add relies on a newly built
    // dialog, as the contact list gives it.
    if (mode_ == Mode::Add) {
        form_->txtSubjection->setText(group_);
        return;
    }
    const std::optional<RecordSet> found = cPerson().GetPersonByID(id_);
    if (found && !found->IsEmpty()) {
        form_->FromRecord(found->rows.first());
        return;
    }
    // A failed query has shown its own message already; a contact that is not there gets this one.
    MsgBox(QStringLiteral("Error 3021 (%1) in procedure Init of Form frmbus_person")
               .arg(found ? QStringLiteral("没有找到这个联系人") : QStringLiteral("读取联系人失败")));
}

bool frmNetworking::CheckBirthday() {
    const QString text = form_->txtBirthday->text().trimmed();
    if (text.isEmpty() || ParseBirthday(text))
        return true;
    MsgBox(QStringLiteral("请输入正确的生日！"), IMessageBox::Buttons::Ok, IMessageBox::Icon::Information);
    form_->Tabs()->setCurrentIndex(0);
    form_->txtBirthday->setFocus();
    return false;
}

void frmNetworking::SaveData() {
    result_ = false;
    if (!CheckBirthday())
        return;
    cPersonFields fields = form_->ToFields();
    // Without a parsed day the birthday stays unset, as ToFields left it.
    if (const std::optional<QDate> birthday = ParseBirthday(form_->txtBirthday->text()))
        fields.birthday = *birthday;
    // Each try in Add mode starts from an empty identifier. SavePerson gets a pointer to it, and
    // id_ takes the outcome only after success.
    QString id = mode_ == Mode::Add ? QString() : id_;
    QString error;
    switch (cPerson().SavePerson(&id, fields, form_->txtTag->text(), &error)) {
    case cPerson::UpdateResult::Saved:
        break;
    case cPerson::UpdateResult::NotFound:
        reject(); // deleted meanwhile: nothing to save into
        return;
    case cPerson::UpdateResult::Failed:
        ShowErrMsg(error, QStringLiteral("保存数据时出错，请稍后重试！"));
        return;
    }
    id_ = id;
    // The group comes from the box, so it may differ from the one given to Add.
    savedGroup_ = fields.subjection;
    result_ = true;
    accept();
}
