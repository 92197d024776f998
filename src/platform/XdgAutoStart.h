#pragma once

#include "services/AutoStart.h"

// $XDG_CONFIG_HOME/autostart/OrvQuillon.desktop. Switched off, the entry stays with an empty Exec,
// Hidden=true and X-GNOME-Autostart-enabled=false.
class XdgAutoStart final : public IAutoStart {
public:
    explicit XdgAutoStart(QString programPath);
    bool IsOn() const override;
    bool Set(bool on, QString* error) override;

    static QString EntryPath();

private:
    QString programPath_;
};
