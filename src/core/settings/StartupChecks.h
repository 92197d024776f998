#pragma once

#include <QDateTime>
#include <QString>

// The password prompt's "确定": true when `typed` is the start-up password stored under "pw". A plain
// stored value that matched is replaced by its hash form; should that write fail, the store shows its
// message, the user is still let in and the value is converted at the next start.
bool AcceptStartupPassword(const QString& typed);

// True when "pw" holds a damaged digest ("sha256$" followed by anything but a salt and a digest): no typed
// text can pass it, so the prompt says so and how to reset it instead of asking again and again.
bool StartupPasswordDamaged();
// What the prompt shows then: that the stored password is damaged, that nobody is let in, and the steps
// that reset it (the README gives the same), with this database's path.
QString DamagedPasswordMessage();

// Stores a new start-up password under "pw" in its hash form. False when no hash could be made (nothing
// is stored then, and the old password stays) or the write failed (the store has shown its message).
bool StoreStartupPassword(const QString& password);

// True when the user asked to see forgotten affairs at start ("IsShowNoRemind" "1") and reminders before
// `now` are still not dealt with.
bool HasForgottenAffairs(const QDateTime& now);
