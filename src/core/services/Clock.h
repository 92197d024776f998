#pragma once

#include "services/Service.h"

#include <QDateTime>

// Every "now" of the program comes from here, so tests can move time.
class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime Now() const = 0;
};

class SystemClock final : public IClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

inline QDateTime Now() {
    return Service<IClock>::Get().Now();
}
