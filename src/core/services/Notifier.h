#pragma once

#include "services/Service.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

// An answer offered on the notification itself ("知道了", "稍后提醒").
struct NotificationAction {
    QString caption;
    std::function<void()> run;
};

// Desktop notifications beside a reminder's pop-up, seen on another workspace or behind a locked screen.
class INotifier {
public:
    virtual ~INotifier() = default;
    // Shows a notification. `onActivated` runs when the user activates it, an action's `run` when the user
    // chooses that action (at most until it is withdrawn). A notification service that shows no actions
    // gets the plain notification. Returns a handle for Withdraw; 0 when no notification can be sent. Never
    // blocks and never shows a message: without a notification service nothing happens.
    virtual quint32 Notify(const QString& summary, const QString& body, bool critical,
                           std::function<void()> onActivated, QList<NotificationAction> actions) = 0;
    // Takes the notification away; an unknown or spent handle is ignored.
    virtual void Withdraw(quint32 handle) = 0;
};
