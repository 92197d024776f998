#pragma once

#include "services/Service.h"

#include <QString>

// The entry that starts Quillon at logon.
class IAutoStart {
public:
    virtual ~IAutoStart() = default;
    // True when the entry exists and is switched on; every failure reads as off.
    virtual bool IsOn() const = 0;
    // Writes the entry; on failure returns false with a description.
    virtual bool Set(bool on, QString* error) = 0;
};
