#pragma once

#include "services/Service.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// Desktop notifications beside a reminder's pop-up, seen on another workspace or behind a locked screen.
class INotifier {
public:
    virtual ~INotifier() = default;
    // Shows a notification. `onActivated` runs when the user activates it (at most until it is withdrawn).
    // Returns a handle for Withdraw; 0 when no notification can be sent. Never blocks and never shows a
    // message: without a notification service nothing happens.
    virtual quint32 Notify(const QString& summary, const QString& body, bool critical,
                           std::function<void()> onActivated) = 0;
    // Takes the notification away; an unknown or spent handle is ignored.
    virtual void Withdraw(quint32 handle) = 0;
};
