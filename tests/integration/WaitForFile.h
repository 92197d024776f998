#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

// Waits for a file the program makes during start-up; polling because the program is another process.
// False when the program ends first or a minute passes.
inline bool WaitForFile(const QString& path, QProcess& process) {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (QFile::exists(path))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    return false;
}
