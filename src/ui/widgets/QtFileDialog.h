/*
 * Answers the IFileDialog service with Qt's file dialogs, so callers need only the interface.
 */
#pragma once

#include "services/FileDialog.h"

class QtFileDialog final : public IFileDialog {
public:
    QString GetOpenFileName(const QString& filter, const QString& folder) override;
    QString GetSaveFileName(const QString& filter, const QString& suggested) override;
};
