#pragma once

#include <QByteArray>
#include <QString>

// Replaces (or creates) the file at `path` with `bytes` through a temporary file in the same folder that
// is renamed over it: a crash or a full disk leaves the old file or the new one, never half of one.
// False with the reason in `error` (which may be null) when the file could not be written.
bool SaveFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
