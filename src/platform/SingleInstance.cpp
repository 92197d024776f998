#include "SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {
Q_LOGGING_CATEGORY(lcInstance, "quillon.instance", QtWarningMsg)

// A later start sends one line: "show\n", or "job\n" and then one frame with the arguments. The first
// answers a job with frames: "held" while it waits for its password, then the reply.
const QByteArray kShow = QByteArrayLiteral("show\n");
const QByteArray kJob = QByteArrayLiteral("job\n");
constexpr quint8 kAcceptedFrame = 'A';
constexpr quint8 kHeldFrame = 'H';
constexpr quint8 kReplyFrame = 'R';
// A command line is a few hundred bytes; anything near this is not one.
constexpr quint32 kMaxJobBytes = 1024 * 1024;
constexpr qsizetype kMaxLineBytes = 64;
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// A frame: its length as four bytes, big-endian, then its bytes.
QByteArray Frame(const QByteArray& payload) {
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    return frame + payload;
}

// The next frame, taken from the front of `buffer`, when all of it has come; none while it is incomplete.
// `tooLong` when its length passes `limit`.
std::optional<QByteArray> TakeFrame(QByteArray* buffer, quint32 limit, bool* tooLong) {
    if (buffer->size() < 4)
        return std::nullopt;
    const quint32 size = qFromBigEndian<quint32>(buffer->constData());
    if (size > limit) {
        *tooLong = true;
        return std::nullopt;
    }
    if (buffer->size() < 4 + qint64(size))
        return std::nullopt;
    QByteArray payload = buffer->mid(4, qsizetype(size));
    buffer->remove(0, 4 + qsizetype(size));
    return payload;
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

// The socket's address; false when the path does not fit one.
bool SocketAddress(const QString& path, sockaddr_un* address) {
    const QByteArray name = QFile::encodeName(path);
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof(address->sun_path)))
        return false;
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Reads what has come on a non-blocking socket onto `buffer`; false once the other end has closed it or
// it broke.
bool ReadAvailable(int fd, QByteArray* buffer) {
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            buffer->append(chunk, qsizetype(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Sends as much of `data` as the socket takes now and drops it from `data`; false when it broke.
bool SendAvailable(int fd, QByteArray* data) {
    while (!data->isEmpty()) {
        const ssize_t sent = ::send(fd, data->constData(), size_t(data->size()), MSG_NOSIGNAL);
        if (sent > 0) {
            data->remove(0, qsizetype(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        return sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

// Waits until the socket can be read (or written); -1 waits as long as it takes. False at the timeout.
bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd one{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&one, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

// The later start's end: a blocking conversation with timeouts, on any thread.
class Client {
public:
    Client() = default;
    ~Client() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Connects to the first's socket, waiting at most `timeoutMs` for room in its queue.
    bool Connect(const QString& path, int timeoutMs) {
        sockaddr_un address;
        if (!SocketAddress(path, &address))
            return false;
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0)
            return false;
        // A blocking connect waits for room in a full queue as long as the send timeout.
        const timeval timeout{timeoutMs / 1000, static_cast<suseconds_t>(timeoutMs % 1000) * 1000};
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        int connected = -1;
        do
            connected = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        while (connected < 0 && errno == EINTR);
        if (connected < 0 || ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK) < 0) {
            ::close(fd_);
            fd_ = -1;
            return false;
        }
        return true;
    }

    // Writes all of `data`, each wait for room at most `timeoutMs`.
    bool Write(QByteArray data, int timeoutMs) {
        for (;;) {
            if (!SendAvailable(fd_, &data))
                return false;
            if (data.isEmpty())
                return true;
            if (!WaitFor(fd_, POLLOUT, timeoutMs))
                return false;
        }
    }

    enum class Read { Data, Timeout, Closed };
    // Waits at most `timeoutMs` (-1: as long as it takes) for more, and puts it on `buffer`.
    Read More(QByteArray* buffer, int timeoutMs) {
        if (!WaitFor(fd_, POLLIN, timeoutMs))
            return Read::Timeout;
        const qsizetype before = buffer->size();
        const bool open = ReadAvailable(fd_, buffer);
        if (buffer->size() > before)
            return Read::Data;
        return open ? Read::Data : Read::Closed;
    }

private:
    int fd_ = -1;
};
} // namespace

// One later start's connection on the first's side: what came and has not been taken, and what waits to
// be sent. Deleted when the later start closes it.
class InstanceConnection final : public QObject {
public:
    enum class State { Line, Job, Done };

    InstanceConnection(int fd, QObject* parent)
        : QObject(parent), fd_(fd), reader_(fd, QSocketNotifier::Read), writer_(fd, QSocketNotifier::Write) {
        writer_.setEnabled(false);
        QObject::connect(&writer_, &QSocketNotifier::activated, this, [this] { Flush(); });
    }
    ~InstanceConnection() override {
        reader_.setEnabled(false);
        writer_.setEnabled(false);
        ::close(fd_);
    }

    QSocketNotifier& Reader() { return reader_; }
    QByteArray& Input() { return input_; }
    State state = State::Line;

    // Reads what has come; false once the later start has closed its end.
    bool Receive() { return ReadAvailable(fd_, &input_); }

    void Write(const QByteArray& data) {
        output_ += data;
        Flush();
    }
    // Sends what waits, and the rest when the socket has room.
    void Flush() {
        if (!SendAvailable(fd_, &output_)) {
            output_.clear();
            writer_.setEnabled(false);
            return;
        }
        writer_.setEnabled(!output_.isEmpty());
    }
    // Hangs up: the later start closed its end, or sent what is not a request.
    void Drop() {
        reader_.setEnabled(false);
        deleteLater();
    }

private:
    int fd_;
    QSocketNotifier reader_;
    QSocketNotifier writer_;
    QByteArray input_;
    QByteArray output_;
};

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    lockPath_ = folder + QStringLiteral("/Quillon.lock");
    socketPath_ = folder + QStringLiteral("/Quillon.socket");
}

SingleInstance::~SingleInstance() {
    StopListening();
}

void SingleInstance::StopListening() {
    listenNotifier_.reset();
    if (listenFd_ < 0)
        return;
    ::close(listenFd_);
    listenFd_ = -1;
    QFile::remove(socketPath_);
    // Later starts still connected, among them those waiting for a held job, are told by the close.
    qDeleteAll(findChildren<InstanceConnection*>(Qt::FindDirectChildrenOnly));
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
    sockaddr_un address;
    if (!SocketAddress(socketPath_, &address)) {
        qCWarning(lcInstance) << "cannot listen for later starts: the path is too long:" << socketPath_;
        return true;
    }
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // A socket file left behind by a crash would make listening fail.
    ::unlink(address.sun_path);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) < 0 || ::listen(listenFd_, SOMAXCONN) < 0) {
        qCWarning(lcInstance) << "cannot listen for later starts:" << std::strerror(errno);
        if (listenFd_ >= 0)
            ::close(listenFd_);
        listenFd_ = -1;
        return true;
    }
    listenNotifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
    connect(listenNotifier_.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
    return true;
}

void SingleInstance::Accept() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        auto* connection = new InstanceConnection(fd, this);
        connect(&connection->Reader(), &QSocketNotifier::activated, this, [this, connection] {
            const bool open = connection->Receive();
            Serve(connection);
            if (!open)
                connection->Drop();
        });
    }
}

void SingleInstance::Serve(InstanceConnection* connection) {
    QByteArray& input = connection->Input();
    for (;;) {
        switch (connection->state) {
        case InstanceConnection::State::Done:
            input.clear();
            return;
        case InstanceConnection::State::Job: {
            bool tooLong = false;
            const std::optional<QByteArray> payload = TakeFrame(&input, kMaxJobBytes, &tooLong);
            if (tooLong) {
                qCWarning(lcInstance) << "a later start sent a job too long to be one: dropped";
                connection->state = InstanceConnection::State::Done;
                connection->Drop();
                return;
            }
            if (!payload)
                return;
            connection->state = InstanceConnection::State::Done;
            QStringList arguments;
            QDataStream in(*payload);
            in.setVersion(kStreamVersion);
            in >> arguments;
            if (in.status() != QDataStream::Ok) {
                qCWarning(lcInstance) << "a later start sent a job that cannot be read: dropped";
                connection->Drop();
                return;
            }
            if (!ready_) {
                qCInfo(lcInstance) << "a later start handed over a job: held until start-up has passed";
                heldJobs_.append({QPointer<InstanceConnection>(connection), arguments});
                connection->Write(KindFrame(kHeldFrame));
                return;
            }
            connection->Write(KindFrame(kAcceptedFrame));
            // Done from the event loop, not inside this socket's notification: a job may take a while.
            QMetaObject::invokeMethod(
                this,
                [this, c = QPointer<InstanceConnection>(connection), arguments] { RunJob(c, arguments); },
                Qt::QueuedConnection);
            return;
        }
        case InstanceConnection::State::Line: {
            const qsizetype end = input.indexOf('\n');
            if (end < 0) {
                // A request line is a few bytes: this later start speaks something else.
                if (input.size() > kMaxLineBytes) {
                    qCWarning(lcInstance) << "a later start sent a line too long to be a request: dropped";
                    connection->state = InstanceConnection::State::Done;
                    connection->Drop();
                }
                return;
            }
            const QByteArray line = input.left(end + 1);
            input.remove(0, end + 1);
            if (line == kShow)
                ShowRequested();
            else if (line == kJob)
                connection->state = InstanceConnection::State::Job;
            break;
        }
        }
    }
}

void SingleInstance::RunJob(const QPointer<InstanceConnection>& connection, const QStringList& arguments) {
    if (!connection) // the later start gave up waiting
        return;
    qCInfo(lcInstance) << "doing the job a later start handed over";
    InstanceReply reply;
    if (runJob_) {
        reply = runJob_(arguments);
    } else {
        reply.code = 1;
        reply.err = QStringLiteral("正在运行的 Quillon 不接受命令行任务。\n").toUtf8();
    }
    if (!connection)
        return;
    connection->Write(ReplyFrame(reply));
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
    const QList<std::pair<QPointer<InstanceConnection>, QStringList>> jobs = std::exchange(heldJobs_, {});
    for (const auto& [connection, arguments] : jobs)
        RunJob(connection, arguments);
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
    Client client;
    // The first may hold the lock a moment before it listens: try for a few seconds.
    QDeadlineTimer deadline(5000);
    for (;;) {
        if (client.Connect(socketPath_, 1000))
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
    if (!client.Write(kJob + Frame(request), 5000))
        return {HandOverState::Failed, {}};
    // A Quillon that takes jobs says at once that it took this one (or holds it); one from before jobs
    // existed says nothing. After that, as long as it takes: it may first wait for its user's password.
    bool acknowledged = false;
    bool open = true;
    QByteArray input;
    for (;;) {
        bool tooLong = false;
        const std::optional<QByteArray> frame =
            TakeFrame(&input, std::numeric_limits<quint32>::max(), &tooLong);
        if (!frame) {
            // It ended, or the connection broke, before a whole answer came.
            if (!open)
                return {HandOverState::Failed, {}};
            const Client::Read got = client.More(&input, acknowledged ? -1 : 10000);
            if (got == Client::Read::Timeout) {
                qCWarning(lcInstance) << "the running Quillon does not take jobs";
                return {HandOverState::Failed, {}};
            }
            open = got == Client::Read::Data;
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
        Client client;
        if (client.Connect(socketPath_, 1000))
            return client.Write(kShow, 1000);
        QThread::msleep(100);
    }
    qCWarning(lcInstance) << "Quillon runs already but does not answer";
    return false;
}
