#pragma once

#include "services/FileDialog.h"
#include "services/Power.h"

#include <QStringList>

// Answers the file dialogs with `chosen` (empty: the user cancelled) and records what they were asked.
class FakeFileDialog final : public IFileDialog {
public:
    QString chosen;
    QString lastFilter;
    QString lastFolder;
    QString GetOpenFileName(const QString& filter, const QString& folder) override {
        lastFilter = filter;
        lastFolder = folder;
        return chosen;
    }
    QString GetSaveFileName(const QString& filter, const QString& suggested) override {
        lastFilter = filter;
        lastFolder = suggested;
        return chosen;
    }
};

// Records requests instead of shutting anything down; `allowed` is what the system would say.
class FakePower final : public IPower {
public:
    bool allowed = true;
    bool accepts = true;
    QStringList calls;
    bool CanPowerOff() override {
        calls.append(QStringLiteral("CanPowerOff"));
        return allowed;
    }
    bool CanReboot() override {
        calls.append(QStringLiteral("CanReboot"));
        return allowed;
    }
    bool PowerOff() override {
        calls.append(QStringLiteral("PowerOff"));
        return accepts;
    }
    bool Reboot() override {
        calls.append(QStringLiteral("Reboot"));
        return accepts;
    }
};
