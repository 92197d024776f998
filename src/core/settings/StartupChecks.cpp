/*
 * Checks and stores the start-up password and looks for missed reminders, reading the setting
 * afresh through GetSetup on each check and keeping no state between calls.
 */
#include "settings/StartupChecks.h"

#include "reminders/clsRemind.h"
#include "services/MessageBox.h"
#include "settings/Password.h"
#include "store/Database.h"
#include "store/Setup.h"

#include <QDir>

namespace {
const QString kPasswordKey = QStringLiteral("pw");
} // namespace

bool AcceptStartupPassword(const QString& typed) {
    const QString stored = GetSetup(kPasswordKey);
    if (!CheckPassword(typed, stored))
        return false;
    // An empty stored value passes with nothing typed and must stay empty; hashing it would turn
    // no password into a stored one.
    if (PasswordFormOf(stored) == PasswordForm::Plain) {
        const QString hashed = MakePasswordHash(typed);
        // An empty text stored here would switch the password off.
        if (!hashed.isEmpty())
            SetSetup(kPasswordKey, hashed);
    }
    return true;
}

bool StartupPasswordDamaged() {
    return PasswordFormOf(GetSetup(kPasswordKey)) == PasswordForm::BrokenHash;
}

QString DamagedPasswordMessage() {
    return QStringLiteral(
               "保存的启动密码已损坏，任何密码都无法通过核对，Quillon 不会放行。\n\n"
               "重设密码的方法：点“退出”，然后在终端中运行\n"
               "sqlite3 \"%1\" \"delete from pSetup where SetupName in ('pw', 'IsSetupPassword')\"\n"
               "再启动 Quillon 时就不再询问密码，可以在“设置”中重新设置启动密码。"
               "README 的“Settings, the start-up password and holidays”一节有同样的说明。")
        .arg(QDir::toNativeSeparators(DatabasePath()));
}

bool StoreStartupPassword(const QString& password) {
    // An empty password is hashed too, so what is stored is a hash that empty typed text passes.
    const QString hashed = MakePasswordHash(password);
    if (hashed.isEmpty()) {
        MsgBox(QStringLiteral("无法生成密码的保存形式，密码没有更改！"), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Warning);
        return false;
    }
    return SetSetup(kPasswordKey, hashed);
}

bool HasForgottenAffairs(const QDateTime& now) {
    if (GetSetup(QStringLiteral("IsShowNoRemind")) != QLatin1String("1"))
        return false;
    // No result counts as nothing missed, like an empty list.
    const std::optional<cReminds> missed = GetMissedReminds(now);
    return missed && missed->Count() > 0;
}
