#pragma once

#include "services/Service.h"

#include <QString>

// The file-open dialog; tests preset the chosen file.
class IFileDialog {
public:
    virtual ~IFileDialog() = default;
    // The chosen file, or the empty text when the user cancelled.
    virtual QString GetOpenFileName(const QString& filter, const QString& folder) = 0;
};
