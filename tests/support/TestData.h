#pragma once

#include <QByteArray>
#include <QString>

// A file under tests/data.
QString TestDataPath(const QString& name);

// Builds the SQLite file `path` from the script tests/data/<scriptName> (statements separated by ";" at the
// end of a line), on a connection of its own. False with a warning when a statement fails.
bool BuildDatabase(const QString& path, const QString& scriptName);

// The whole content of a file, or an empty array when it cannot be read.
QByteArray FileBytes(const QString& path);

// While it lives, file modes hold for this process even when it runs as root: the capabilities that let
// root read and write past them are dropped from the effective set, and raised again at the end. A user
// other than root is bound by file modes anyway, and nothing changes for it.
class FileModesApply {
public:
    FileModesApply();
    ~FileModesApply();
    FileModesApply(const FileModesApply&) = delete;
    FileModesApply& operator=(const FileModesApply&) = delete;

private:
    bool dropped_ = false;
};
