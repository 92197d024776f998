#pragma once

#include "services/Service.h"

#include <QString>

// The folder that holds everything Quillon stores: data/dat.db, data/Note.dat, config.ini, Image/, Media/.
class IProgramFolder {
public:
    virtual ~IProgramFolder() = default;
    virtual QString Path() const = 0;
};

// $XDG_DATA_HOME/Quillon (by default ~/.local/share/Quillon).
class XdgProgramFolder final : public IProgramFolder {
public:
    QString Path() const override;
};

inline QString ProgramFolder() {
    return Service<IProgramFolder>::Get().Path();
}

// Creates the program folder and its data folder, private to the user (0700).
// Returns false with a description when the folder cannot be made or written.
bool EnsureProgramFolder(QString* error);

// The data folder beneath the program folder, matched without regard to case ("data", "Data", ...).
// Returns the existing spelling, or "<folder>/data" when none exists yet.
QString DataFolder();
