#pragma once

#include <QByteArray>
#include <QFile>

#include <cstdio>

// Prints the process's resident memory (the VmRSS line of /proc/self/status).
inline void PrintResidentMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            std::printf("%s\n", line.constData());
    }
}
