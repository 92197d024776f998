#include "settings/StartupChecks.h"

#include "reminders/clsRemind.h"
#include "services/MessageBox.h"
#include "settings/Password.h"
#include "store/Setup.h"

namespace {
const QString kPasswordKey = QStringLiteral("pw");
} // namespace

bool AcceptStartupPassword(const QString& typed) {
    const QString stored = GetSetup(kPasswordKey);
    if (!CheckPassword(typed, stored))
        return false;
    if (PasswordFormOf(stored) == PasswordForm::Plain) {
        const QString hashed = MakePasswordHash(typed);
        if (!hashed.isEmpty())
            SetSetup(kPasswordKey, hashed);
    }
    return true;
}

bool StoreStartupPassword(const QString& password) {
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
    const std::optional<cReminds> missed = GetMissedReminds(now);
    return missed && missed->Count() > 0;
}
