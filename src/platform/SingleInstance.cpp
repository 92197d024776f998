#include "SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <limits>
#include <optional>
#include <utility>

namespace {
Q_LOGGING_CATEGORY(lcInstance, "quillon.instance", QtWarningMsg)

// A later start sends one line: "show\n", or "job\n" and then one frame with the arguments. The first
// answers a job with frames: "held" while it waits for its password, then the reply.
const QByteArray kShow = QByteArrayLiteral("show\n");
const QByteArray kJob = QByteArrayLiteral("job\n");
const char* const kState = "quillon.instance.state";
constexpr quint8 kAcceptedFrame = 'A';
constexpr quint8 kHeldFrame = 'H';
constexpr quint8 kReplyFrame = 'R';
// A command line is a few hundred bytes; anything near this is not one.
constexpr quint32 kMaxJobBytes = 1024 * 1024;
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// A frame: its length as four bytes, big-endian, then its bytes.
QByteArray Frame(const QByteArray& payload) {
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    return frame + payload;
}

// The next frame when all of it has come; none while it is incomplete. `tooLong` when its length passes
// `limit`.
std::optional<QByteArray> TakeFrame(QIODevice* device, quint32 limit, bool* tooLong) {
    if (device->bytesAvailable() < 4)
        return std::nullopt;
    const QByteArray head = device->peek(4);
    const quint32 size = qFromBigEndian<quint32>(head.constData());
    if (size > limit) {
        *tooLong = true;
        return std::nullopt;
    }
    if (device->bytesAvailable() < 4 + qint64(size))
        return std::nullopt;
    device->read(4);
    return device->read(size);
}

QByteArray KindFrame(quint8 kind) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << kind;
    return Frame(payload);
}

QByteArray ReplyFrame(const InstanceReply& reply) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << kReplyFrame << qint32(reply.code) << reply.out << reply.err;
    return Frame(payload);
}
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

bool SingleInstance::Claim(std::function<void()> showRequested, JobHandler runJob) {
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // A lock left by a process that no longer runs is taken over at once (the lock file names its owner).
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        AskFirstToShow();
        return false;
    }

    showRequested_ = std::move(showRequested);
    runJob_ = std::move(runJob);
    // A socket file left behind by a crash would make listening fail.
    QLocalServer::removeServer(socketPath_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath_))
        qCWarning(lcInstance) << "cannot listen for later starts:" << server_.errorString();
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Serve(socket); });
        }
    });
    return true;
}

void SingleInstance::Serve(QLocalSocket* socket) {
    for (;;) {
        const QByteArray state = socket->property(kState).toByteArray();
        if (state == "done") {
            socket->readAll();
            return;
        }
        if (state == "job") {
            bool tooLong = false;
            const std::optional<QByteArray> payload = TakeFrame(socket, kMaxJobBytes, &tooLong);
            if (tooLong) {
                qCWarning(lcInstance) << "a later start sent a job too long to be one: dropped";
                socket->setProperty(kState, QByteArrayLiteral("done"));
                socket->disconnectFromServer();
                return;
            }
            if (!payload)
                return;
            socket->setProperty(kState, QByteArrayLiteral("done"));
            QStringList arguments;
            QDataStream in(*payload);
            in.setVersion(kStreamVersion);
            in >> arguments;
            if (in.status() != QDataStream::Ok) {
                qCWarning(lcInstance) << "a later start sent a job that cannot be read: dropped";
                socket->disconnectFromServer();
                return;
            }
            if (!ready_) {
                qCInfo(lcInstance) << "a later start handed over a job: held until start-up has passed";
                heldJobs_.append({QPointer<QLocalSocket>(socket), arguments});
                socket->write(KindFrame(kHeldFrame));
                return;
            }
            socket->write(KindFrame(kAcceptedFrame));
            // Done from the event loop, not inside this socket's signal: a job may take a while.
            QMetaObject::invokeMethod(
                this, [this, s = QPointer<QLocalSocket>(socket), arguments] { RunJob(s, arguments); },
                Qt::QueuedConnection);
            return;
        }
        if (!socket->canReadLine())
            return;
        const QByteArray line = socket->readLine();
        if (line == kShow)
            ShowRequested();
        else if (line == kJob)
            socket->setProperty(kState, QByteArrayLiteral("job"));
    }
}

void SingleInstance::RunJob(QPointer<QLocalSocket> socket, const QStringList& arguments) {
    if (!socket) // the later start gave up waiting
        return;
    qCInfo(lcInstance) << "doing the job a later start handed over";
    InstanceReply reply;
    if (runJob_) {
        reply = runJob_(arguments);
    } else {
        reply.code = 1;
        reply.err = QStringLiteral("正在运行的 Quillon 不接受命令行任务。\n").toUtf8();
    }
    if (!socket)
        return;
    socket->write(ReplyFrame(reply));
    socket->flush();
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
    const QList<std::pair<QPointer<QLocalSocket>, QStringList>> jobs = std::exchange(heldJobs_, {});
    for (const auto& [socket, arguments] : jobs)
        RunJob(socket, arguments);
    if (!held_)
        return;
    held_ = false;
    qCInfo(lcInstance) << "showing the main window a later start asked for";
    if (showRequested_)
        showRequested_();
}

bool SingleInstance::SomeoneHoldsTheLock() const {
    QLockFile probe(lockPath_);
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

SingleInstance::HandOver SingleInstance::HandOverJob(const QStringList& arguments,
                                                     const std::function<void()>& held) {
    QLocalSocket socket;
    // The first may hold the lock a moment before it listens: try for a few seconds.
    QDeadlineTimer deadline(5000);
    for (;;) {
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(1000))
            break;
        if (!SomeoneHoldsTheLock())
            return {};
        if (deadline.hasExpired()) {
            qCWarning(lcInstance) << "Quillon runs already but does not answer";
            return {HandOverState::Failed, {}};
        }
        QThread::msleep(100);
    }

    QByteArray request;
    {
        QDataStream out(&request, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << arguments;
    }
    socket.write(kJob + Frame(request));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(5000))
            return {HandOverState::Failed, {}};
    }
    // A Quillon that takes jobs says at once that it took this one (or holds it); one from before jobs
    // existed says nothing. After that, as long as it takes: it may first wait for its user's password.
    bool acknowledged = false;
    bool open = true;
    for (;;) {
        bool tooLong = false;
        const std::optional<QByteArray> frame =
            TakeFrame(&socket, std::numeric_limits<quint32>::max(), &tooLong);
        if (!frame) {
            // It ended, or the connection broke, before a whole answer came.
            if (!open || socket.state() != QLocalSocket::ConnectedState)
                return {HandOverState::Failed, {}};
            open = socket.waitForReadyRead(acknowledged ? -1 : 10000);
            if (!open && !acknowledged && socket.state() == QLocalSocket::ConnectedState) {
                qCWarning(lcInstance) << "the running Quillon does not take jobs";
                return {HandOverState::Failed, {}};
            }
            continue;
        }
        acknowledged = true;
        QDataStream in(*frame);
        in.setVersion(kStreamVersion);
        quint8 kind = 0;
        in >> kind;
        if (kind == kAcceptedFrame)
            continue;
        if (kind == kHeldFrame) {
            if (held)
                held();
            continue;
        }
        HandOver answer{HandOverState::Answered, {}};
        qint32 code = 1;
        in >> code >> answer.reply.out >> answer.reply.err;
        if (kind != kReplyFrame || in.status() != QDataStream::Ok)
            return {HandOverState::Failed, {}};
        answer.reply.code = code;
        return answer;
    }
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
