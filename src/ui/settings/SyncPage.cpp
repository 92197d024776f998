/*
 * Lets the user edit the sync account, look up the server's collections and start a sync. The
 * constructor fills the fields from the stored configuration, Discover refills the three boxes
 * from the server and leaves storing to Save, and Save writes the fields back, reloads the
 * scheduler and hands over the password. SyncNow runs Check and Save first, so the sync works with
 * what is on the page. Each box carries the collection's address as item data, and an empty
 * address stands for the automatic choice.
 */
#include "settings/SyncPage.h"

#include "services/Clock.h"
#include "services/MessageBox.h"
#include "sync/CalendarSyncItems.h"
#include "sync/SyncConfig.h"
#include "sync/SyncRun.h"
#include "sync/SyncScheduler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kAutomatic = QStringLiteral("（自动：查找，没有则新建）");

QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// Reads the item's data, not its text: the automatic entry gives an empty string, a found
// collection its address.
QString Chosen(const QComboBox* box) {
    return box->currentData().toString();
}
} // namespace

SyncPage::SyncPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageSync"));
    txtSyncUrl = new QLineEdit(this);
    txtSyncUrl->setObjectName(QStringLiteral("txtSyncUrl"));
    txtSyncUrl->setPlaceholderText(QStringLiteral("https://dav.example.org/"));
    txtSyncUser = new QLineEdit(this);
    txtSyncUser->setObjectName(QStringLiteral("txtSyncUser"));
    txtSyncPassword = new QLineEdit(this);
    txtSyncPassword->setObjectName(QStringLiteral("txtSyncPassword"));
    txtSyncPassword->setEchoMode(QLineEdit::Password);
    txtSyncPassword->setPlaceholderText(QStringLiteral("留空则不改变已保存的密码"));
    cboSyncCalendar = new QComboBox(this);
    cboSyncCalendar->setObjectName(QStringLiteral("cboSyncCalendar"));
    cboSyncTasks = new QComboBox(this);
    cboSyncTasks->setObjectName(QStringLiteral("cboSyncTasks"));
    cboSyncAddressBook = new QComboBox(this);
    cboSyncAddressBook->setObjectName(QStringLiteral("cboSyncAddressBook"));
    txtSyncInterval = new QSpinBox(this);
    txtSyncInterval->setObjectName(QStringLiteral("txtSyncInterval"));
    // One minute up to a day, 1440 minutes; setValue clamps a value outside it, so 0 would show as
    // 1.
    txtSyncInterval->setRange(1, 24 * 60);
    txtSyncInterval->setSuffix(QStringLiteral(" 分钟"));
    chkSyncActions =
        new QCheckBox(QStringLiteral("允许本机执行服务器传来的提醒操作（打开文件或网页、关机等）"), this);
    chkSyncActions->setObjectName(QStringLiteral("chkSyncActions"));
    cmdSyncDiscover = new QPushButton(QStringLiteral("查找(&F)"), this);
    cmdSyncDiscover->setObjectName(QStringLiteral("cmdSyncDiscover"));
    cmdSyncNow = new QPushButton(QStringLiteral("立即同步"), this);
    cmdSyncNow->setObjectName(QStringLiteral("cmdSyncNow"));
    lblSyncStatus = new QLabel(this);
    lblSyncStatus->setObjectName(QStringLiteral("lblSyncStatus"));
    lblSyncStatus->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(Label(QStringLiteral("服务器地址(&A)："), txtSyncUrl, this), txtSyncUrl);
    form->addRow(Label(QStringLiteral("用户名(&U)："), txtSyncUser, this), txtSyncUser);
    form->addRow(Label(QStringLiteral("密码(&P)："), txtSyncPassword, this), txtSyncPassword);
    form->addRow(Label(QStringLiteral("提醒日历(&R)："), cboSyncCalendar, this), cboSyncCalendar);
    form->addRow(Label(QStringLiteral("任务列表(&T)："), cboSyncTasks, this), cboSyncTasks);
    form->addRow(Label(QStringLiteral("通讯录(&B)："), cboSyncAddressBook, this), cboSyncAddressBook);
    form->addRow(Label(QStringLiteral("同步间隔(&I)："), txtSyncInterval, this), txtSyncInterval);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSyncDiscover);
    buttons->addWidget(cmdSyncNow);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(chkSyncActions);
    layout->addLayout(buttons);
    layout->addWidget(lblSyncStatus);
    layout->addStretch(1);

    // No stored password is loaded: the field stays empty, which Save takes as no change.
    const SyncConfig config = LoadSyncConfig();
    txtSyncUrl->setText(config.url);
    txtSyncUser->setText(config.user);
    txtSyncInterval->setValue(config.interval);
    chkSyncActions->setChecked(config.actionsConfirmed);
    FillCollections(cboSyncCalendar, config.calendarUrl);
    FillCollections(cboSyncTasks, config.tasksUrl);
    FillCollections(cboSyncAddressBook, config.addressBookUrl);
    lblSyncStatus->setText(AppSyncScheduler().Status());

    connect(cmdSyncDiscover, &QPushButton::clicked, this, [this] { Discover(); });
    connect(cmdSyncNow, &QPushButton::clicked, this, [this] { SyncNow(); });
}

// Until Discover has run, the box offers the automatic entry and the stored address, which serves
// as its own caption and is selected. With nothing stored, the automatic entry at index 0 stays
// current.
void SyncPage::FillCollections(QComboBox* box, const QString& current) {
    box->clear();
    box->addItem(kAutomatic, QString());
    if (!current.isEmpty()) {
        box->addItem(current, current);
        box->setCurrentIndex(1);
    }
}

void SyncPage::Discover() {
    QString error;
    if (!CheckSyncAddress(txtSyncUrl->text(), &error)) {
        lblSyncStatus->setText(error);
        return;
    }
    // The account comes from the fields as typed, so a new address can be tried before it is
    // saved.
    SyncAccount account;
    account.url = QUrl(txtSyncUrl->text().trimmed());
    account.user = txtSyncUser->text().trimmed();
    account.password = txtSyncPassword->text();
    lblSyncStatus->setText(QStringLiteral("正在查找……"));
    cmdSyncDiscover->setEnabled(false);
    const std::optional<QList<SyncCollectionChoice>> found =
        Service<ISyncRunner>::Get().Discover(account, &error);
    cmdSyncDiscover->setEnabled(true);
    if (!found) {
        lblSyncStatus->setText(QStringLiteral("查找失败：%1").arg(error));
        return;
    }
    // Refills a box with the collections that fit it, keeping the user's choice by address. The
    // choice must be read before clear() drops it.
    const auto fill = [&found](QComboBox* box, auto fits) {
        const QString kept = Chosen(box);
        box->clear();
        box->addItem(kAutomatic, QString());
        for (const SyncCollectionChoice& choice : *found) {
            if (fits(choice))
                box->addItem(QStringLiteral("%1（%2）").arg(choice.name, choice.href), choice.href);
        }
        // findData gives -1 when the server no longer lists the kept address, and the box falls
        // back to the automatic entry. A kept empty string finds that entry itself at index 0.
        const int index = box->findData(kept);
        box->setCurrentIndex(index < 0 ? 0 : index);
    };
    fill(cboSyncCalendar, [](const SyncCollectionChoice& c) { return c.events; });
    fill(cboSyncTasks, [](const SyncCollectionChoice& c) { return c.todos; });
    fill(cboSyncAddressBook, [](const SyncCollectionChoice& c) { return c.addressBook; });
    // A collection holding both events and tasks is counted once. With one of events, one of tasks
    // and one of both, this says 3 although the calendar and task boxes list 2 each.
    const auto calendars = std::count_if(found->cbegin(), found->cend(),
                                         [](const SyncCollectionChoice& c) { return c.events || c.todos; });
    const auto books = std::count_if(found->cbegin(), found->cend(),
                                     [](const SyncCollectionChoice& c) { return c.addressBook; });
    lblSyncStatus->setText(QStringLiteral("找到 %1 个日历、%2 个通讯录。").arg(calendars).arg(books));
}

bool SyncPage::Check() {
    if (txtSyncUrl->text().trimmed().isEmpty())
        return true; // no sync
    QString error;
    if (CheckSyncAddress(txtSyncUrl->text(), &error))
        return true;
    txtSyncUrl->setFocus();
    MsgBox(error, IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
    return false;
}

bool SyncPage::Save() {
    // Starting from the stored configuration keeps any setting this page does not show.
    SyncConfig config = LoadSyncConfig();
    // True only when the tick is new, so it must be worked out before actionsConfirmed is
    // overwritten below. A later save with the tick still there gives false and releases nothing.
    const bool allowActions = chkSyncActions->isChecked() && !config.actionsConfirmed;
    config.url = txtSyncUrl->text().trimmed();
    config.user = txtSyncUser->text().trimmed();
    config.interval = txtSyncInterval->value();
    config.calendarUrl = Chosen(cboSyncCalendar);
    config.tasksUrl = Chosen(cboSyncTasks);
    config.addressBookUrl = Chosen(cboSyncAddressBook);
    config.actionsConfirmed = chkSyncActions->isChecked();
    SaveSyncConfig(config);
    // A failed release only warns, and the save carries on. With the automatic calendar there is
    // no address to release, so the step is skipped.
    QString error;
    // The reminders whose actions this machine held back come again with them at the next sync.
    if (allowActions && !config.calendarUrl.isEmpty() &&
        !ReleaseUnchangedReminders(config.calendarUrl, &error))
        MsgBox(QStringLiteral("无法取回服务器上提醒的操作：%1").arg(error), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Warning);
    SyncScheduler& scheduler = AppSyncScheduler();
    scheduler.Reload();
    const QString password = txtSyncPassword->text();
    // Cleared whatever happens next, so a later save does not hand the same password over again.
    txtSyncPassword->clear();
    if (password.isEmpty() || config.user.isEmpty())
        return true;
    if (Service<ISyncSecrets>::IsSet() &&
        Service<ISyncSecrets>::Get().SetPassword(config.url, config.user, password, &error))
        return true;
    // Reached when there is no secret store or when it refused; the password then goes to the
    // scheduler alone.
    scheduler.UsePassword(password);
    MsgBox(QStringLiteral("%1\n密码只在本次运行中使用，下次启动 Quillon 时会再次询问。").arg(error),
           IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
    return false;
}

void SyncPage::SyncNow() {
    if (!Check())
        return;
    // The result is not needed: when it is false, the scheduler already has the password for this
    // run, and the settings are stored either way.
    Save();
    lblSyncStatus->setText(QStringLiteral("正在同步……"));
    cmdSyncNow->setEnabled(false);
    QString error;
    AppSyncScheduler().SyncNow(Now(), &error);
    cmdSyncNow->setEnabled(true);
    lblSyncStatus->setText(AppSyncScheduler().Status());
}
