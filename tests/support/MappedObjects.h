#pragma once

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

// Whether this process has a shared object whose file name starts with `name` mapped: what a module
// loaded on first use has brought in, or not yet.
inline bool Mapped(const QString& name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QRegularExpression object(QStringLiteral("/%1[^/]*$").arg(QRegularExpression::escape(name)));
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (object.match(QString::fromLocal8Bit(line)).hasMatch())
            return true;
    }
    return false;
}
