#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Reads a file offered for import, whole, when it is something a file can be: a regular file (a link to
// one counts) of at most `maxBytes` bytes. A FIFO, a device such as /dev/zero, a socket or a folder is
// refused before a byte is read, so the caller never waits on a pipe nor reads without end. The limit is
// kept while reading, not taken from the size the file reports, so a file that grows meanwhile or reports
// no size is still cut off at the limit and refused. `progress`, when given, is told the bytes read so far
// after each slice; returning false stops the read (none, with no error text: the caller asked for it).
// None with the reason in `error` otherwise, a phrase about "it" for the caller to put after the file's
// name ("它不是普通文件，而是命名管道（FIFO），不会读取", "文件太大：大于 32 MB").
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* error,
                                          const std::function<bool(qint64 bytesRead)>& progress = {});
