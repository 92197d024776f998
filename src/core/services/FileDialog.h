#pragma once

#include "services/Service.h"

#include <QString>

// The file dialogs; tests preset the chosen file. A filter is in Qt's form, entries "caption (*.a *.b)"
// joined by ";;", the first one shown first: Qt's dialogs read any other form as one literal pattern that
// matches no file.
class IFileDialog {
public:
    virtual ~IFileDialog() = default;
    // The chosen file, or the empty text when the user cancelled.
    virtual QString GetOpenFileName(const QString& filter, const QString& folder) = 0;
    // The file to write, starting from `suggested` (a folder or a full path), or the empty text when the
    // user cancelled. The dialog itself asks before an existing file is replaced.
    virtual QString GetSaveFileName(const QString& filter, const QString& suggested) = 0;
};
