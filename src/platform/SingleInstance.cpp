#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

namespace {
Q_LOGGING_CATEGORY(lcInstance, "quillon.instance", QtWarningMsg)

const QByteArray kShow = QByteArrayLiteral("show\n");
} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    lockPath_ = folder + QStringLiteral("/Quillon.lock");
    socketPath_ = folder + QStringLiteral("/Quillon.socket");
}

SingleInstance::~SingleInstance() {
    server_.close();
}

bool SingleInstance::Claim(std::function<void()> showRequested) {
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // A lock left by a process that no longer runs is taken over at once (the lock file names its owner).
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        AskFirstToShow();
        return false;
    }

    showRequested_ = std::move(showRequested);
    // A socket file left behind by a crash would make listening fail.
    QLocalServer::removeServer(socketPath_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath_))
        qCWarning(lcInstance) << "cannot listen for later starts:" << server_.errorString();
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    if (socket->readLine() == kShow)
                        ShowRequested();
                }
            });
        }
    });
    return true;
}

void SingleInstance::ShowRequested() {
    if (!ready_) {
        qCInfo(lcInstance) << "a later start asked to show the main window: held until start-up has passed";
        held_ = true;
        return;
    }
    qCInfo(lcInstance) << "a later start asked to show the main window";
    if (showRequested_)
        showRequested_();
}

void SingleInstance::Ready() {
    ready_ = true;
    if (!held_)
        return;
    held_ = false;
    qCInfo(lcInstance) << "showing the main window a later start asked for";
    if (showRequested_)
        showRequested_();
}

bool SingleInstance::AskFirstToShow() {
    // The first may hold the lock a moment before it listens: try for a few seconds.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(1000)) {
            socket.write(kShow);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return sent;
        }
        QThread::msleep(100);
    }
    qCWarning(lcInstance) << "Quillon runs already but does not answer";
    return false;
}
