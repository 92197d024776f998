#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

// Debian's Radicale on 127.0.0.1 at a free port with an empty storage folder, for a test program to start
// once and stop at its end. With users, it asks for a password (htpasswd, plain), and each user reaches
// only their own collections.
class RadicaleServer {
public:
    ~RadicaleServer() { Stop(); }

    // Starts the server; false with the reason in `error`.
    bool Start(const QList<std::pair<QString, QString>>& users, QString* error) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("radicale"));
        if (program.isEmpty()) {
            *error = QStringLiteral("radicale is not installed (scripts/packages.txt)");
            return false;
        }
        if (!storage_.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        {
            // A free port: the system picks one, we let it go and Radicale takes it.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0)) {
                *error = probe.errorString();
                return false;
            }
            port_ = probe.serverPort();
        }
        QStringList arguments = {QStringLiteral("--config"),
                                 QString(),
                                 QStringLiteral("--server-hosts"),
                                 QStringLiteral("127.0.0.1:%1").arg(port_),
                                 QStringLiteral("--storage-filesystem-folder"),
                                 storage_.path() + QStringLiteral("/collections"),
                                 QStringLiteral("--rights-type"),
                                 QStringLiteral("owner_only"),
                                 QStringLiteral("--logging-level"),
                                 QStringLiteral("warning")};
        if (users.isEmpty()) {
            arguments += {QStringLiteral("--auth-type"), QStringLiteral("none")};
        } else {
            QFile file(storage_.path() + QStringLiteral("/users"));
            if (!file.open(QIODevice::WriteOnly)) {
                *error = file.errorString();
                return false;
            }
            for (const auto& [user, password] : users)
                file.write((user + QLatin1Char(':') + password + QLatin1Char('\n')).toUtf8());
            file.close();
            arguments += {QStringLiteral("--auth-type"),
                          QStringLiteral("htpasswd"),
                          QStringLiteral("--auth-htpasswd-filename"),
                          file.fileName(),
                          QStringLiteral("--auth-htpasswd-encryption"),
                          QStringLiteral("plain")};
        }
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program, arguments);
        if (!process_.waitForStarted()) {
            *error = process_.errorString();
            return false;
        }
        // Ready when it accepts a connection.
        for (int attempt = 0; attempt < 200 && process_.state() == QProcess::Running; ++attempt) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port_);
            if (socket.waitForConnected(100))
                return true;
            process_.waitForFinished(50);
        }
        *error = QStringLiteral("radicale did not start");
        return false;
    }

    void Stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished();
    }

    quint16 Port() const { return port_; }
    QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_)); }

private:
    QTemporaryDir storage_;
    QProcess process_;
    quint16 port_ = 0;
};
